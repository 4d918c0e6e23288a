#pragma once

#include <optional>
#include <span>

#include "core/Rect.h"
#include "vistrel/HostTables.h"

namespace tev::gfx {

struct SeamlessTargetDesc {
    uint32_t hostId = 0;
    HWND window = nullptr;
    RECT sessionRect = {};                 // as last seen
    const VornWindowInfo* info = nullptr;  // valid only during the walk of the host's list that stored it
    bool moved = false;                    // the next frame presents the whole window
    bool ownSurface = false;               // the picture starts at (0, 0) of a surface bound to the window
};

// Shows one application window's picture. Used under the renderer lock and the Vorn lock.
class SeamlessRenderTarget {
public:
    virtual ~SeamlessRenderTarget() = default;
    virtual bool Init(const SeamlessTargetDesc& desc) {
        desc_ = desc;
        return desc.window && desc.info;
    }
    virtual void Terminate() { desc_ = {}; }
    virtual bool Resize() = 0;
    // The rectangles are in the coordinates of the target's source.
    virtual RenderResult Present(std::span<const RECT> dirtyRects) = 0;
    virtual bool IsWindowSizeInSync() const { return true; }

    SeamlessTargetDesc& Desc() { return desc_; }

protected:
    // Logs what is missing.
    bool CanPresent(const char* function, const void* swapChain) const;

    SeamlessTargetDesc desc_;
};

// What to copy from a source of one size into a back buffer of another to show the window. The two rectangles have
// one size and lie inside their pictures; nothing when the window is out of reach.
std::optional<CopyRects> GetSeamlessRects(const VornWindowInfo& info, SIZE source, SIZE destination, bool ownSurface);

}  // namespace tev::gfx
