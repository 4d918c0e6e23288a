/*
 * Brings pixels from a render target into system memory in three steps: StretchRect copies the
 * rectangle to the corner of a smaller render target, GetRenderTargetData moves that target to a
 * system memory texture, and a lock makes the pixels readable. ReadInto wraps the caller's memory
 * as that texture, while Read lends the locked pixels to a consumer. Both share a small cache of
 * stages, keyed by size.
 */
#include "gdi_d3d9/d3d9/D3D9Reader.h"

#include <bit>

#include "core/log/Report.h"
#include "core/util/Edge.h"

namespace tev::gfx {
namespace {

constexpr size_t kMaxStages = 8;

// Few enough sizes for the stages to be used again.
uint32_t StageSize(int32_t needed, uint32_t limit) {
    // Sizes round up to a power of two, at least 256 and at most the limit. With a limit of 1920,
    // 10 gives 256, 300 gives 512, and 1100 gives 1920 instead of 2048.
    constexpr uint32_t kSmallest = 256;
    return std::min(std::max(std::bit_ceil(static_cast<uint32_t>(needed)), kSmallest), limit);
}

// A null `memory` lets Direct3D allocate the pixels; otherwise the texture lies over the caller's
// memory.
D3D9Texture CreateMemoryStage(const char* caller, IDirect3DDevice9& device, uint32_t width, uint32_t height,
                              void* memory) {
    return WithSurface(
        caller, CreateSystemTexture(caller, device, width, height, memory, "LPDIRECT3DDEVICE9::CreateTexture (system)"),
        "LPDIRECT3DDEVICE9::GetSurfaceLevel from destination texture (system)");
}

}  // namespace

// The stage has exactly the rectangle's size, because the wrapped memory has no room for padding
// and GetRenderTargetData needs both surfaces to be equally large.
bool D3D9Reader::ReadInto(const char* caller, const RECT& rect, void* memory) {
    const Stage* const stage =
        CopyToStage(caller, "LPDIRECT3DDEVICE9::StretchRect from lvb texture to destination texture", rect, Width(rect),
                    Height(rect));
    if (!stage)
        return false;
    // The wrapper is made for each call and not kept in the stage, since it is tied to this
    // caller's memory.
    const D3D9Texture wrapped = CreateMemoryStage(caller, *device_.Get(), Width(rect), Height(rect), memory);
    // A driver may finish the transfer only when the surface is locked.
    return Download(caller, stage->target, wrapped) &&
           WithLockedRect(caller, *wrapped.surface.Get(), RectFromSize(Width(rect), Height(rect)), D3DLOCK_READONLY,
                          [](const uint8_t*, ptrdiff_t) { return true; });
}

bool D3D9Reader::Read(const char* caller, const RECT& rect, const Consumer& consume) {
    D3DSURFACE_DESC desc = {};
    if (Failed(caller, source_->GetDesc(&desc), "IDirect3DSurface9::GetDesc"))
        return false;
    // The source's own size is the limit, as a rectangle within it never needs a larger stage.
    const uint32_t width = StageSize(Width(rect), desc.Width);
    const uint32_t height = StageSize(Height(rect), desc.Height);
    Stage* const stage =
        CopyToStage(caller, "LPDIRECT3DDEVICE9::StretchRect from staging to destination", rect, width, height);
    if (!stage)
        return false;
    // Stays with the stage for later reads of this size. If it could not be made, Download fails
    // and the next Read tries again.
    if (!stage->memory)
        stage->memory = CreateMemoryStage(caller, *device_.Get(), width, height, nullptr);
    return Download(caller, stage->target, stage->memory) &&
           WithLockedRect(caller, *stage->memory.surface.Get(), RectFromSize(Width(rect), Height(rect)),
                          D3DLOCK_READONLY, std::cref(consume));
}

D3D9Reader::Stage* D3D9Reader::CopyToStage(const char* caller, const char* call, const RECT& rect, uint32_t width,
                                           uint32_t height) {
    // A ninth size empties the whole cache, which also ends any Stage pointer handed out earlier.
    // Callers must finish with theirs before the next call.
    if (stages_.size() == kMaxStages && !stages_.contains({width, height}))
        stages_.clear();
    Stage& stage = stages_[{width, height}];
    if (!stage.target) {
        stage.target = WithSurface(
            caller, CreateGpuTexture("tev::gfx::D3D9Bitmap::CreateRTTexture", *device_.Get(), width, height),
            "LPDIRECT3DDEVICE9::GetSurfaceLevel from destination texture");
    }
    // Source and corner are equally large, so nothing is scaled. The rest of a larger stage keeps
    // old pixels, which is why Read locks only this corner.
    const RECT corner = RectFromSize(Width(rect), Height(rect));
    if (!stage.target ||
        Failed(caller, device_->StretchRect(source_.Get(), &rect, stage.target.surface.Get(), &corner, D3DTEXF_NONE),
               call))
        return nullptr;
    return &stage;
}

bool D3D9Reader::Download(const char* caller, const D3D9Texture& target, const D3D9Texture& memory) {
    return memory && !Failed(caller, device_->GetRenderTargetData(target.surface.Get(), memory.surface.Get()),
                             "LPDIRECT3DDEVICE9::GetRenderTargetData");
}

bool WithLockedRect(const char* caller, IDirect3DSurface9& surface, const RECT& rect, DWORD flags,
                    const std::function<bool(uint8_t*, ptrdiff_t)>& use) {
    D3DLOCKED_RECT locked = {};
    if (Failed(caller, surface.LockRect(&locked, &rect, flags | D3DLOCK_NO_DIRTY_UPDATE),
               "LPDIRECT3DDEVICE9::LockRect destination rect"))
        return false;
    // The result is held back until the surface is unlocked, so a consumer that returns false does
    // not leave it locked.
    const bool used = Guarded(caller, false, [&] { return use(static_cast<uint8_t*>(locked.pBits), locked.Pitch); });
    return !Failed(caller, surface.UnlockRect(), "LPDIRECT3DDEVICE9::UnlockRect") && used;
}

}  // namespace tev::gfx
