#pragma once

#include <windows.h>

#include <filesystem>

namespace demo {

// Waits until the screen has settled where the window is, then writes a PNG of that and says so.
void SaveScreenshot(HWND window, const std::filesystem::path& file);

}  // namespace demo
