#include "present/devices/WindowCopies.h"

#include "core/log/Report.h"
#include "gpu/CopyRect.h"
#include "present/targets/DxgiSwapChain.h"

namespace tev::gfx {
namespace {

constexpr UINT kBackBuffer = 0;
constexpr UINT kFrontBuffer = 1;

enum class Direction { ToWindow, ToTexture };

bool Copy(Direction direction, ID3D11DeviceContext& context, ID3D11Texture2D& texture, const WindowRenderTarget& target,
          UINT index, std::span<const RECT> rects) {
    ComPtr<ID3D11Texture2D> buffer;
    if (!target.GetSwapChain())
        return true;
    if (Failed(direction == Direction::ToWindow ? "CopyLvbToWindows" : "CopyWindowsToLvb",
               target.GetSwapChain()->GetBuffer(index, IID_PPV_ARGS(&buffer)), "IDXGISwapChain::GetBuffer"))
        return false;
    const RECT session = target.GetWindow()->GetSessionRect();
    const SIZE bufferSize = GetTextureSize(*buffer.Get());
    const SIZE textureSize = GetTextureSize(texture);
    const RECT shared = Intersection(RectFromPositionSize(session.left, session.top, bufferSize.cx, bufferSize.cy),
                                     RectFromSize(textureSize.cx, textureSize.cy));
    for (const RECT& rect : IntersectRects(shared, rects)) {
        const RECT inBuffer = Moved(rect, -int64_t{session.left}, -int64_t{session.top});
        if (direction == Direction::ToWindow)
            CopyRect(&context, buffer.Get(), TopLeft(inBuffer), &texture, rect);
        else
            CopyRect(&context, &texture, TopLeft(rect), buffer.Get(), inBuffer);
    }
    return true;
}

bool HasPresented(const WindowRenderTarget& target) {
    UINT count = 0;
    return target.GetSwapChain() && SUCCEEDED(target.GetSwapChain()->GetLastPresentCount(&count)) && count > 0;
}

}  // namespace

bool CopyTextureToWindows(ID3D11DeviceContext& context, ID3D11Texture2D& texture, WindowTargets targets,
                          const RECT& rect) {
    bool copied = true;
    for (const auto& target : targets)
        copied &= Copy(Direction::ToWindow, context, texture, *target, kBackBuffer, {&rect, 1});
    return copied;
}

void CopyWindowsToTexture(ID3D11DeviceContext& context, ID3D11Texture2D& texture, WindowTargets targets,
                          const RECT& rect, std::span<const RECT> drawnSincePresent) {
    for (const auto& target : targets) {
        if (HasPresented(*target))
            Copy(Direction::ToTexture, context, texture, *target, kFrontBuffer, {&rect, 1});
        Copy(Direction::ToTexture, context, texture, *target, kBackBuffer, IntersectRects(rect, drawnSincePresent));
    }
}

}  // namespace tev::gfx
