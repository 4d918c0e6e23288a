#include "gpu/D3D11SwapChains.h"

#include <algorithm>

#include "core/log/Report.h"
#include "gpu/CopyRect.h"

namespace tev::gfx {
namespace {

constexpr UINT kBackBuffer = 0;
constexpr UINT kFrontBuffer = 1;

// Beyond this many rectangles, copying a little more is cheaper than keeping count.
constexpr size_t kMaxTrackedRects = 32;

// The buffers may be smaller than their window's rectangle, which is why the result can be empty.
std::optional<LvbRegion> GetBufferRegion(IDXGISwapChain1* swapChain, UINT index, const RECT& window, const RECT& rect) {
    LvbRegion region = {.origin = TopLeft(window)};
    if (Failed("GetLvbRegion", swapChain->GetBuffer(index, IID_PPV_ARGS(&region.buffer)), "GetBuffer"))
        return std::nullopt;
    D3D11_TEXTURE2D_DESC desc = {};
    region.buffer->GetDesc(&desc);
    region.rect = Intersection(Intersection(rect, window),
                               RectFromPositionSize(window.left, window.top, desc.Width, desc.Height));
    return region;
}

}  // namespace

void D3D11SwapChains::Set(const RECT& windowRect, IDXGISwapChain1* swapChain) {
    std::erase_if(windows_,
                  [&](const Window& old) { return old.rect == windowRect || old.swapChain.Get() == swapChain; });
    Window window = {.rect = windowRect, .swapChain = swapChain};
    swapChain->GetLastPresentCount(&window.presentCount);
    windows_.push_back(std::move(window));
}

void D3D11SwapChains::Remove(IDXGISwapChain1* swapChain) {
    std::erase_if(windows_, [&](const Window& window) { return window.swapChain.Get() == swapChain; });
}

std::optional<std::vector<LvbRegion>> D3D11SwapChains::GetLvbRegion(const RECT& rect) const {
    if (windows_.empty()) {
        LogError("%s :: swap chains are empty.\n", "GetLvbRegion");
        return std::nullopt;
    }
    std::vector<LvbRegion> regions;
    for (const Window& window : windows_) {
        if (!Intersects(window.rect, rect))
            continue;
        std::optional<LvbRegion> region = GetBufferRegion(window.swapChain.Get(), kBackBuffer, window.rect, rect);
        if (!region)
            return std::nullopt;
        if (!gfx::IsEmpty(region->rect))
            regions.push_back(std::move(*region));
    }
    return regions;
}

bool D3D11SwapChains::MarkDrawn(ID3D11DeviceContext* immediate, const RECT& rect) {
    FollowPresents();
    bool complete = true;
    for (Window& window : windows_) {
        const RECT drawn = Intersection(window.rect, rect);
        if (gfx::IsEmpty(drawn))
            continue;
        window.drawn.push_back(drawn);
        if (window.drawn.size() > kMaxTrackedRects)
            window.drawn = {GetBoundingRect(window.drawn)};
        RemoveFromRects(window.stale, drawn);
        if (window.stale.size() > kMaxTrackedRects)
            complete &= CatchUp(immediate, window, window.rect);
    }
    return complete;
}

bool D3D11SwapChains::CatchUp(ID3D11DeviceContext* immediate, const RECT& rect) {
    FollowPresents();
    return std::ranges::all_of(windows_, [&](Window& window) { return CatchUp(immediate, window, rect); });
}

// Nothing that is recorded touches a stale pixel, so these copies need not wait for it.
bool D3D11SwapChains::CatchUp(ID3D11DeviceContext* immediate, Window& window, const RECT& rect) {
    const std::vector<RECT> wanted = IntersectRects(rect, window.stale);
    if (wanted.empty())
        return true;
    const std::optional<LvbRegion> front = GetBufferRegion(window.swapChain.Get(), kFrontBuffer, window.rect, rect);
    const std::optional<LvbRegion> back = GetBufferRegion(window.swapChain.Get(), kBackBuffer, window.rect, rect);
    if (!front || !back)
        return false;
    for (const RECT& piece : IntersectRects(back->rect, wanted)) {
        const RECT inBuffer = Moved(piece, -int64_t{window.rect.left}, -int64_t{window.rect.top});
        CopyRect(immediate, back->buffer.Get(), TopLeft(inBuffer), front->buffer.Get(), inBuffer);
    }
    RemoveFromRects(window.stale, rect);
    return true;
}

void D3D11SwapChains::FollowPresents() {
    for (Window& window : windows_) {
        UINT count = 0;
        if (FAILED(window.swapChain->GetLastPresentCount(&count)) || count == window.presentCount)
            continue;
        window.presentCount = count;
        window.stale = std::exchange(window.drawn, {});
    }
}

void D3D11SwapChains::MarkReplaced() {
    FollowPresents();
    for (Window& window : windows_)
        window.drawn = {window.rect};
}

}  // namespace tev::gfx
