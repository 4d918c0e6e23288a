// How a test sees and steers the stand-in decoder library.
#pragma once

#include <windows.h>

#include <atomic>
#include <functional>
#include <stdexcept>

#include "vistrel/DecoderLibrary.h"

namespace kelvor {

// Starts afresh each time that the library is loaded.
struct Control {
    // Set these while no other thread is in the library.
    std::function<bool(const KvOpenParams&)> onOpen;      // sees each call; false fails it
    std::function<bool(const KvDecodeParams&)> onDecode;  // likewise, detach requests included
    bool hasVideoProcessor = true;
    bool failProcessorInit = false;
    bool failProcessorBlt = false;

    // What has succeeded.
    std::atomic<int> opens = 0;
    std::atomic<int> frames = 0;
    std::atomic<int> swapChainFrames = 0;  // these count as frames too
    std::atomic<int> detaches = 0;
    std::atomic<int> processorBlts = 0;

    // What is alive.
    std::atomic<int> contexts = 0;
    std::atomic<int> qwsrContexts = 0;
    std::atomic<int> processors = 0;

    // Calls on a context that was in use on another thread.
    std::atomic<int> overlappingCalls = 0;
};

// Of the kelvor.dll that the process has loaded, and valid for as long as it is.
inline Control& LoadedControl() {
    const HMODULE module = GetModuleHandleW(L"kelvor.dll");
    const FARPROC entry = module ? GetProcAddress(module, "GetStandInControl") : nullptr;
    if (!entry)
        throw std::runtime_error("the stand-in decoder library is not loaded");
    return *reinterpret_cast<Control* (*)()>(reinterpret_cast<void*>(entry))();
}

}  // namespace kelvor

// The library's own way to it.
extern "C" kelvor::Control* GetStandInControl();
