# Pixel and geometry code that needs nothing of Windows, and so also builds natively.
set(PURE_SOURCES
    core/Rect.cpp
)
list(TRANSFORM PURE_SOURCES PREPEND ${PROJECT_SOURCE_DIR}/src/)
