/*
 * Builds a memory context and selects a bitmap of its own into it, so that the pair can be drawn
 * on and moved as one. A failure at any step leaves the context null, which is what the bool test
 * looks at.
 */
#include "present/devices/GdiDeviceContext.h"

#include "core/log/Log.h"

namespace tev::gfx {

GdiDeviceContext::GdiDeviceContext(HDC reference, int32_t width, int32_t height) : dc_(CreateCompatibleDC(reference)) {
    constexpr char kName[] = "tev::gfx::GdiDeviceContext::GdiDeviceContext";
    if (!dc_) {
        LogError("%s: returns false, CreateCompatibleDC(0x%p) failed", kName, reference);
        return;
    }
    const BITMAPINFO info = {{.biSize = sizeof(BITMAPINFOHEADER),
                              .biWidth = width,
                              .biHeight = height,
                              .biPlanes = 1,
                              .biBitCount = 24,
                              .biCompression = BI_RGB}};
    void* bits = nullptr;
    bitmap_.reset(CreateDIBSection(Get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    if (!bitmap_ || !SelectObject(Get(), bitmap_.get())) {
        LogError("%s: returns false, CreateDIBSection(_hHdc 0x%p) failed", kName, Get());
        dc_.reset();
    }
}

// Written out because memberwise assignment would follow the declaration order and replace the
// bitmap first, while the old context still has it selected.
GdiDeviceContext& GdiDeviceContext::operator=(GdiDeviceContext&& other) noexcept {
    dc_ = std::move(other.dc_);
    bitmap_ = std::move(other.bitmap_);
    return *this;
}

}  // namespace tev::gfx
