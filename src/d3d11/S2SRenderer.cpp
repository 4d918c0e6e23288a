/*
 * Copies and blends rectangles within one surface or from another, and looks after the pixels
 * saved from beneath later drawing. A copy within the surface is offered to RecordEither in two
 * forms, one for the D3D12 copy engine and one for Direct3D 11. When both ends share a frame
 * buffer, the pixels pass through the S2S texture. When they do not, the work still outstanding
 * for the source is executed before its texture is read.
 */
#include "d3d11/S2SRenderer.h"

#include <algorithm>

#include "gpu/CopyRect.h"

namespace tev::gfx {
namespace {

constexpr const char* kCopyToLvbFailed = "D3D12CopyEngine::CopyTextureRects failed from s2s to lvb texture.";

// Just the top left corner of the destination is kept, so both ends must have the same size; the
// source gives it.
CopyRegion ToRegion(const CopyRects& rects) {
    return {rects.source, {rects.destination.left, rects.destination.top}};
}

}  // namespace

bool S2SRenderer::Copy(const CopyRects& rects) {
    return Marked(
        RecordEither([&] { return CopyUsingCopyEngine(rects); }, [=, this] { return CopyUsing3DEngine(rects); }));
}

bool S2SRenderer::CopyUsingCopyEngine(const CopyRects& rects) {
    constexpr const char* kName = "CopyUsingCopyEngine";
    ID3D12Resource* const s2s = resources_->GetD3D12S2SResource(surfaceId_, width_, height_);
    if (!s2s)
        return Refuse("%s :: s2s texture (d3d12) is nullptr.", kName);
    ID3D12Resource* const picture = copyEngine_->GetD3D12Destination();
    // The pixels go out to the same place in the S2S texture and come back shifted, because source
    // and destination may overlap: a scroll could otherwise read rows that it has already
    // overwritten.
    const CopyRegion out = {rects.source, kSamePosition};
    const CopyRegion back = ToRegion(rects);
    return RunOnQueue(kName, GetExecuteOption(), [&] {
        return RecordCopies(kName, "D3D12CopyEngine::CopyTextureRects failed from lvb to s2s texture.", s2s, picture,
                            {&out, 1}) &&
               RecordCopies(kName, kCopyToLvbFailed, picture, s2s, {&back, 1});
    });
}

bool S2SRenderer::CopyUsing3DEngine(const CopyRects& rects) {
    ID3D11Texture2D* const s2s = GetD3D11S2STexture();
    if (!s2s)
        return false;
    return RunOnD3D11(
        [&] { return lvb_->CopyWithinLvb(s2s, rects.source, TopLeft(rects.destination), GetExecuteOption()); });
}

ID3D11Texture2D* S2SRenderer::GetD3D11S2STexture() const {
    ID3D11Texture2D* const s2s = resources_->GetD3D11S2SResource(surfaceId_, width_, height_);
    if (!s2s)
        LogInfo("%s :: s2s texture (d3d11) is nullptr.", "CopyUsing3DEngine");
    return s2s;
}

bool S2SRenderer::CopyRectsFromBackupTextureToLvb(const CopyRects& rects, std::span<const RECT> saved) {
    // Backup pixels lie at their original coordinates, so each region reads at the saved place and
    // writes shifted. With source top 20 and destination top 0, a saved [0,30,10,40] is drawn at
    // (0,10).
    const POINT shift = {rects.destination.left - rects.source.left, rects.destination.top - rects.source.top};
    std::vector<CopyRegion> regions;
    regions.reserve(saved.size());
    for (const RECT& rect : saved)
        regions.push_back({rect, {rect.left + shift.x, rect.top + shift.y}});
    return RunOnD3D11([&] { return lvb_->CopyToLvb(lvb_->GetBackupTexture(), regions, GetExecuteOption()); });
}

// Failures are only reported: the drawing that follows must not be lost for the sake of what lay beneath.
void S2SRenderer::SaveRect(const RECT& rect) {
    ID3D11Texture2D* const backup = lvb_->GetBackupTexture();
    const auto save = [&](const RECT& piece) {
        if (!lvb_->CopyFromLvb(backup, piece, TopLeft(piece), GetExecuteOption()))
            return false;
        savedRects_.push_back(piece);
        return true;
    };
    bool saved = false;
    if (backup) {
        ExecuteAndWaitCopyEngineOperation();
        // Places already saved are left out: they hold the earlier picture, and saving again would
        // replace it by what has been drawn over it since. The first failure stops the loop, but
        // pieces saved before it stay listed.
        saved = std::ranges::all_of(SubtractRects(savedRects_, rect), save);
        ExecuteAndWaitD3D11LvbOperation();
    }
    if (!saved)
        LogError("%s :: could not save {%d, %d, %d, %d}.", "SaveRect", rect.left, rect.top, rect.right, rect.bottom);
}

// Each frame buffer records on its own, so the source's work is executed before the drawing, and the drawing before
// the source can change.
template <class Draw>
bool S2SRenderer::DrawFrom(S2SRenderer& source, const RECT& sourceRect, Draw&& draw) {
    D3D11Lvb& from = *source.lvb_;
    // In bypass mode the texture that `draw` will read is first brought up to date, for the source
    // rectangle alone and at the same position.
    if (from.IsLvbBypass() && !from.CopyFromLvb(from.GetTexture(), sourceRect, TopLeft(sourceRect), Option::Execute))
        return false;
    if (FAILED(from.Execute()))
        return false;
    // The engines share their queues; but either surface may be without one.
    const S2SRenderer& ordering = UsesD3D12() ? *this : source;
    if (!ordering.ExecuteAndWaitCopyEngineOperation())
        return false;
    const bool drawn = draw(from.GetTexture()) && SUCCEEDED(lvb_->Execute());
    // Done even when the drawing failed, since Direct3D 11 work may have been executed by then.
    ordering.OrderQueuesAfterD3D11();
    return drawn;
}

bool S2SRenderer::Copy(S2SRenderer& source, const CopyRects& rects) {
    constexpr const char* kName = "Copy";
    // One frame buffer at both ends means a possible overlap, which the copy within the surface
    // handles.
    if (source.lvb_ == lvb_)
        return Copy(rects);
    const auto onD3D11 = [this, &source, rects] {
        return DrawFrom(source, rects.source, [&](ID3D11Texture2D* texture) {
            return lvb_->CopyToLvb(texture, rects.source, TopLeft(rects.destination), GetExecuteOption());
        });
    };
    if (!source.UsesD3D12())
        return Marked(onD3D11());
    const CopyRegion region = ToRegion(rects);
    const auto record = [&] {
        return RecordCopies(kName, kCopyToLvbFailed, copyEngine_->GetD3D12Destination(),
                            source.copyEngine_->GetD3D12Destination(), {&region, 1});
    };
    return Marked(RecordEither(
        [&] { return source.ExecuteAndWaitD3D11LvbOperation() && RunOnQueue(kName, GetExecuteOption(), record); },
        onD3D11));
}

bool S2SRenderer::Blend(S2SRenderer& source, const CopyRects& rects) {
    const auto blend = [&](ID3D11Texture2D* texture) {
        return lvb_->BlendToLvb(texture, rects.source, rects.destination, GetExecuteOption());
    };
    if (source.lvb_ != lvb_)
        return Marked(DrawFrom(source, rects.source, blend));

    // A shader cannot read the texture that it writes. Surfaces may share the S2S texture, so a recorded copy into it
    // must not be executed without the blend.
    ID3D11Texture2D* const s2s = GetD3D11S2STexture();
    const Option option = GetExecuteOption() == Option::ExecuteWhenFull ? Option::Record : GetExecuteOption();
    const auto copyAndBlend = [&] {
        return lvb_->CopyFromLvb(s2s, rects.source, TopLeft(rects.source), option) && blend(s2s);
    };
    return Marked(s2s && RunOnD3D11(copyAndBlend));
}

}  // namespace tev::gfx
