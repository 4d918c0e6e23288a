/*
 * Takes a picture of a screen area by one of two routes and masks both results alike. If the
 * environment names a file, the rows needed are read from it and cropped; otherwise GDI copies the
 * screen into a memory bitmap, and its pixels are copied into the image.
 */
#include "sample/Screen.h"

#include <array>
#include <cstdlib>
#include <fstream>
#include <stdexcept>

#include "sample/graphics/DeviceContext.h"

namespace sample {
namespace {

// The header of an XWD file is a row of big-endian words, and is followed by a colour map.
enum XwdField { kHeaderSize = 0, kWidth = 4, kHeight = 5, kBitsPerPixel = 11, kPitch = 12, kColorCount = 19 };
constexpr size_t kXwdColorSize = 12;

Image ReadXwd(const char* path, const RECT& area) {
    std::ifstream file(path, std::ios::binary);
    std::array<uint32_t, kColorCount + 1> header{};
    file.read(reinterpret_cast<char*>(header.data()), sizeof(header));
    for (uint32_t& word : header)
        word = _byteswap_ulong(word);
    // A file that cannot be opened or is too short fails here too, because the read has then set
    // the stream's error state.
    if (!file || header[kBitsPerPixel] != 32)
        throw std::runtime_error("the screen's file is not a 32-bit XWD image");

    // An area from -10 to 20 reads rows 0 to 20, and Crop then gets -10 to 20 relative to that
    // band.
    const int top = std::clamp<int>(area.top, 0, header[kHeight]);
    const int bottom = std::clamp<int>(area.bottom, top, header[kHeight]);
    // The band is as wide as the pitch, padding included, so that one read fetches all its rows.
    Image band(header[kPitch] / sizeof(Pixel), bottom - top);
    file.seekg(header[kHeaderSize] + header[kColorCount] * kXwdColorSize + static_cast<size_t>(top) * header[kPitch]);
    file.read(reinterpret_cast<char*>(band.pixels.data()), band.pixels.size() * sizeof(Pixel));
    return band.Crop({area.left, area.top - top, area.right, area.bottom - top});
}

Image ReadThroughGdi(const RECT& area) {
    Image image(area.right - area.left, area.bottom - area.top);
    const DeviceContext memory(Area::Of(area));
    const HDC screen = GetDC(nullptr);
    BitBlt(memory.hdc, 0, 0, image.width, image.height, screen, area.left, area.top, SRCCOPY | CAPTUREBLT);
    ReleaseDC(nullptr, screen);
    // GDI may batch the BitBlt, so it must be flushed before the bits are read directly.
    GdiFlush();
    std::copy_n(static_cast<const Pixel*>(memory.bitmap->bits), image.pixels.size(), image.pixels.begin());
    return image;
}

}  // namespace

Image CaptureScreen(const RECT& area) {
    // Wine sends what GDI drew to the X server when a thread finds its message queue empty.
    MSG message;
    PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE);

    const char* file = std::getenv("VISTREL_SCREEN_FILE");
    Image image = file ? ReadXwd(file, area) : ReadThroughGdi(area);
    for (Pixel& pixel : image.pixels)
        pixel &= kRgbMask;
    return image;
}

}  // namespace sample
