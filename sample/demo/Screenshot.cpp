/*
 * Captures the window's part of the screen until two looks in a row agree, then saves the picture.
 */
#include "sample/demo/Screenshot.h"

#include <cstdio>

#include "sample/Png.h"
#include "sample/Screen.h"
#include "sample/demo/Canvas.h"

namespace demo {

void SaveScreenshot(HWND window, const std::filesystem::path& file) {
    constexpr int kMostLooks = 20;
    constexpr DWORD kMillisecondsBetweenLooks = 200;

    RECT area = {};
    GetWindowRect(window, &area);
    sample::Image image;
    // The first look has only an empty image to compare with. If the screen never settles, the
    // last of 20 looks is saved after about 4 seconds.
    for (int look = 0; look < kMostLooks; ++look) {
        sample::Image next = sample::CaptureScreen(area);
        if (next == image)
            break;
        image = std::move(next);
        Sleep(kMillisecondsBetweenLooks);
    }
    std::filesystem::create_directories(file.parent_path());
    Require(sample::WritePng(image, file), "Writing a PNG");
    std::printf("wrote %s\n", file.filename().string().c_str());
}

}  // namespace demo
