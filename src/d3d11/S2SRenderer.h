#pragma once

#include <vector>

#include "d3d11/CommandRenderer.h"

namespace tev::gfx {

// Copies and blends within a surface and between surfaces. It also keeps the saved rectangles: places where something
// was drawn over the picture, and where a scroll takes what lies beneath.
class S2SRenderer final : public CommandRenderer {
public:
    explicit S2SRenderer(const CommandRendererParams& params)
        : CommandRenderer(params, LastWriter::ScreenToScreen, D3D12_COMMAND_LIST_TYPE_COMPUTE) {}

    // Within the surface. The two ends may overlap.
    bool Copy(const CopyRects& rects);
    // From the surface of `source`, which may be this one.
    bool Copy(S2SRenderer& source, const CopyRects& rects);
    bool Blend(S2SRenderer& source, const CopyRects& rects);

    // Saves what is not saved yet. What could not be saved is left out, and logged.
    void SaveRect(const RECT& rect);
    std::vector<RECT> GetSavedRects(const RECT& rect) const { return IntersectRects(rect, savedRects_); }
    void RemoveSavedRects(const RECT& rect) { RemoveFromRects(savedRects_, rect); }
    // Draws saved rectangles, moved as far as the copy moves.
    bool CopyRectsFromBackupTextureToLvb(const CopyRects& rects, std::span<const RECT> saved);

private:
    bool CopyUsingCopyEngine(const CopyRects& rects);
    bool CopyUsing3DEngine(const CopyRects& rects);
    // Logs a failure.
    ID3D11Texture2D* GetD3D11S2STexture() const;

    // Runs `draw(texture)` on Direct3D 11, in order with the work of both surfaces.
    template <class Draw>
    bool DrawFrom(S2SRenderer& source, const RECT& sourceRect, Draw&& draw);

    std::vector<RECT> savedRects_;  // their pixels are in the backup texture; they do not overlap
};

}  // namespace tev::gfx
