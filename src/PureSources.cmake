# Pixel and geometry code that needs nothing of Windows, and so also builds natively.
set(PURE_SOURCES
    core/Rect.cpp
    video/color/Avx2Kernels.cpp
    video/color/Avx512Kernels.cpp
    video/color/Kernels.cpp
    video/color/RgbToRgb.cpp
    video/color/ScalarKernels.cpp
    video/color/Ssse3Kernels.cpp
    video/color/YuvToRgb.cpp
    gdi_d3d9/gdi/GlyphMask.cpp
    gdi_d3d9/gdi/PathWalk.cpp
)
list(TRANSFORM PURE_SOURCES PREPEND ${PROJECT_SOURCE_DIR}/src/)
