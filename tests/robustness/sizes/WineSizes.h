// The largest sizes that Wine gives a window or a back buffer, and the sizes that the process asks of its swap chains.
#pragma once

#include <algorithm>
#include <mutex>
#include <stdexcept>
#include <utility>
#include <vector>

#include "core/Rect.h"
#include "tests/support/PlainWine.h"
#include "tests/support/WineHooks.h"

namespace test {

using tev::gfx::PixelSize;

// -333 once narrowed to int32_t.
inline constexpr uint32_t kNegativeSide = 4294966963;

// The largest back buffer of the devices, as the platform tells it.
inline PixelSize LargestBackBuffer(const WineHooks& platform, Presenter presenter) {
    return presenter == Presenter::Direct3D9 ? platform.Direct3D9Largest() : platform.Direct3D11Largest();
}

// The largest window, as SetWindowPos leaves one that is asked to be larger than any can be.
inline PixelSize LargestWindow() {
    const tev::gfx::UniqueHandleOf<HWND, DestroyWindow> window{
        CreateWindowW(L"STATIC", L"", WS_POPUP, 0, 0, 64, 48, nullptr, nullptr, nullptr, nullptr)};
    RECT rect = {};
    if (!SetWindowPos(window.get(), nullptr, 0, 0, INT32_MAX, INT32_MAX, SWP_NOZORDER | SWP_NOACTIVATE) ||
        !GetWindowRect(window.get(), &rect))
        throw std::runtime_error("a window of the test cannot be sized");
    return {static_cast<uint32_t>(tev::gfx::Width(rect)), static_cast<uint32_t>(tev::gfx::Height(rect))};
}

// The shortest side above the largest window's that Wine makes a window of, when asked to. One more than the largest
// would do, but Wine makes a window asked for a side of 32768 with no size at all.
inline uint32_t SideBeyondAnyWindow() {
    return LargestWindow().width + 2;
}

// Every size that the process asks of Wine's swap chains, and the windows whose swap chains it presents.
class SwapChainSizes : public WineHooks {
public:
    SwapChainSizes() {
        Listen([](Call call, PixelSize size, HWND window) {
            const std::lock_guard lock(mutex_);
            if (call == Call::Make || call == Call::Resize)
                taken_.push_back(size);
            else if (call == Call::Present)
                presented_.push_back(window);
        });
    }

    // Since the last call.
    static std::vector<PixelSize> Taken() {
        const std::lock_guard lock(mutex_);
        return std::exchange(taken_, {});
    }
    static std::vector<HWND> Presented() {
        const std::lock_guard lock(mutex_);
        return std::exchange(presented_, {});
    }

private:
    static inline std::mutex mutex_;
    static inline std::vector<PixelSize> taken_;
    static inline std::vector<HWND> presented_;
};

// The present parameters of a Direct3D 9 target that a test makes at the class.
inline constexpr D3DPRESENT_PARAMETERS kTargetParameters = {
    .BackBufferFormat = D3DFMT_A8R8G8B8, .BackBufferCount = 1, .SwapEffect = D3DSWAPEFFECT_DISCARD, .Windowed = TRUE};

}  // namespace test
