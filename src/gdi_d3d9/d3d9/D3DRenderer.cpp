/*
 * Owns the Direct3D 9 device, the LVB with its copy in system memory, and the present device that
 * brings the LVB to the windows. Initialize builds them in a fixed order and ResetResources takes
 * them down; CreateSurface and CreateDecoder hand references to them on. A flush first prepares
 * the LVB and then presents it. A set hybrid_ means that Direct3D 11 presents: the LVB is then
 * shared with it, needs flushing before the other side reads it, and no compositor is made.
 */
#include "gdi_d3d9/d3d9/D3DRenderer.h"

#include "core/config/RegistryKey.h"
#include "core/log/Report.h"
#include "core/system/GraphicsLibraries.h"
#include "core/system/SystemInfo.h"
#include "gdi_d3d9/d3d9/D3D9Adapter.h"
#include "gdi_d3d9/d3d9/D3D9Surface.h"
#include "present/devices/D3D11HybridPresentDevice.h"
#include "present/devices/D3D9PresentDevice.h"
#include "present/overlays/ChangeRenderTarget.h"
#include "renderer/DecoderFactory.h"
#include "renderer/DrawRules.h"

namespace tev::gfx {
namespace {

constexpr char kCreateResources[] = "tev::gfx::D3DRenderer::CreateD3DDeviceAndResources";

// The order is hardware on Direct3D 11, hardware on Direct3D 9, then Direct3D 11 without hardware.
// If all the flags are set, a codec other than CodecHwOnly gets all three and CodecHwOnly the
// first two. Without hardware and GPU colours the list is empty.
std::vector<DecoderCandidate> DecoderCandidates(_Codec codec, bool hardware, bool gpuColors, bool onD3D11) {
    std::vector<DecoderCandidate> candidates;
    if (hardware && onD3D11)
        candidates.push_back({DecoderDeviceD3D11, true});
    if (hardware)
        candidates.push_back({DecoderDeviceD3D9, true});
    if (gpuColors && onD3D11 && codec != CodecHwOnly)
        candidates.push_back({DecoderDeviceD3D11, false});
    return candidates;
}

}  // namespace

bool D3DRenderer::IsD3DX9Present() {
    constexpr char kName[] = "tev::gfx::D3DRenderer::IsD3DX9Present";
    if (!CheckD3D9Libraries(kName))
        return false;
    LogInfo("%s :: D3D9EX = %d.", kName, 1);
    return true;
}

void D3DRenderer::ReadConfiguration() {
    // Without the key the options stay as they are.
    const RegistryKey key = RegistryKey::OpenMachineModuleKey();
    if (!key)
        return;
    // The first two options are on for any value but 0, the third for 1 alone, so a 2 turns on
    // only the first two. If a read throws, the options before it keep their new values and the
    // rest their old ones.
    try {
        options_.useRendering = key.ReadDword(L"UseRendering") != 0u;
        options_.useGdiWithD3DOss = key.ReadDword(L"UseGDIWithD3DOss") != 0u;
        options_.useD3DWithOnlyVendorGpus = key.ReadDword(L"UseD3DWithOnlyVendorGPUs") == 1u;
    } catch (const std::exception& error) {
        LogError("%s :: Exeption in read registry %s", "ReadConfiguration", error.what());
    }
}

bool D3DRenderer::Initialize(GfxContext* context) {
    static constexpr char kName[] = "tev::gfx::D3DRenderer::Initialize";
    return context && Locked(kName, false, [&] {
               if (!Renderer::Initialize(context))
                   return Refuse("%s :: Renderer::Initialize failed.", kName);
               // A second Initialize starts from nothing, and what a failed one left behind is
               // released here.
               ResetResources();
               if (!context_->GetWindow())
                   return Refuse("%s :: window handle is NULL.", kName);
               if (!IsD3DX9Present())
                   return Refuse("%s :: IsD3DX9Present failed.", kName);
               // Settled before any surface can be made, since CreateSurface copies the option
               // into each surface and later changes would not reach it.
               if (context_->GetQwProfile() > 1)
                   options_.useGdiWithD3DOss = false;
               // Comes before the present devices, which are started with this same context.
               if (RendererVornMode().seamless)
                   context_->SetLvbBypass(false);

               const bool created =
                   CreateD3DDeviceAndResources() || Refuse("%s :: CreateD3DDeviceAndResources failed.", kName);
               // Only a success enters the type in the statistics; the configuration is saved and
               // the type logged either way.
               if (created)
                   GetStatistics()->rendererType = GetRendererType();
               SaveConfiguration();
               LogInfo("%s:: renderer is %s", kName, GetRendererTypeName(GetRendererType()));
               return created;
           });
}

bool D3DRenderer::CreateD3DDeviceAndResources() {
    // Tried before the device is made, because CreateD3DDevice looks at hybrid_ for both the
    // window and the adapter rules. A failure here does not end the start: the Direct3D 9 present
    // device takes over, and the flag is kept for the windows below.
    const bool hybridFailed = context_->IsD3DHybrid() && !StartHybridPresentDevice();
    if (!CreateD3DDevice())
        return Refuse("%s :: CreateD3DDevice failed", kCreateResources);
    if (!CreateTextureAndSurface())
        return Refuse("%s :: CreateTextureAndSurface failed", kCreateResources);

    // A window that has had a flip swap chain takes no other kind.
    if (const std::shared_ptr<IWindows> windows = context_->Windows(); windows && hybridFailed)
        windows->RecreateWindows();
    // The hybrid device exists already and is only told of the LVB. The other one needs the
    // Direct3D 9 device and the LVB to be built at all, so it starts as late as this.
    if (!(hybrid_ ? hybrid_->SetD3DLvbSurface(device_.Parameters(), lvb_.surface.Get()) : StartD3D9PresentDevice()))
        return false;
    presentDevice_->SetSurfaces(&surfaces_);
    LogInfo("%s :: Rendering = %d, D3D11Hybrid = %d ", kCreateResources, options_.useRendering, hybrid_ != nullptr);

    IDirect3DDevice9& device = *device_.Get();
    // Both settings must come before the compositor, which captures the device's state when it is
    // created and puts that state back after each drawing.
    if (Failed(kCreateResources, device.SetRenderState(D3DRS_LIGHTING, FALSE), "LPDIRECT3DDEVICE9::SetRenderState") ||
        Failed(kCreateResources, device.SetRenderState(D3DRS_ZENABLE, FALSE),
               "LPDIRECT3DDEVICE9::SetRenderState (D3DRS_ZENABLE)"))
        return false;
    // The hybrid path has no use for a compositor: PrepareLvb flushes there and does not draw.
    if (!hybrid_)
        compositor_ = D3DCompositor::Create(device, lvb_);
    return (hybrid_ || compositor_) && UpdateSizeForMode();
}

bool D3DRenderer::StartHybridPresentDevice() {
    auto present = std::make_unique<D3D11HybridPresentDevice>();
    if (!present->Init(context_))
        return Refuse("%s :: D3D11HybridPresentDevice::Init failed", kCreateResources);
    LogInfo("%s :: D3D11HybridPresentDevice::Init succeeded", kCreateResources);
    // A plain pointer into the object that presentDevice_ owns. It is set only after Init has
    // succeeded, so a failed attempt leaves hybrid_ null and the other path is taken.
    hybrid_ = present.get();
    presentDevice_ = std::move(present);
    return true;
}

bool D3DRenderer::StartD3D9PresentDevice() {
    auto present = std::make_unique<D3D9PresentDevice>(device_.Parameters(), lvb_.surface.Get());
    if (!present->Init(context_))
        return Refuse("%s :: D3D9PresentDevice::Init failed", kCreateResources);
    presentDevice_ = std::move(present);
    return true;
}

bool D3DRenderer::CreateD3DDevice() {
    constexpr char kName[] = "tev::gfx::D3DRenderer::CreateD3DDevice";
    const D3D9AdapterPolicy policy = {
        .allowMultipleGpus = context_->IsUseMultiGPUs(),
        .onlyKnownVendors = options_.useD3DWithOnlyVendorGpus,
        .allowIntel = hybrid_ || context_->GetHwState(HwKind::Rendering) != HwState::Unset};
    ComPtr<IDirect3D9Ex> direct3D;
    // Each step needs the one before, and the first failure ends the chain. With the hybrid device
    // the Direct3D 9 device gets no window, since Direct3D 11 does the presenting.
    return SUCCEEDED(DynDirect3DCreate9Ex(D3D_SDK_VERSION, &direct3D)) &&
           IsAdapterUsable(kName, *direct3D.Get(), policy) &&
           device_.Create(kName, *direct3D.Get(), hybrid_ ? nullptr : context_->GetWindow(),
                          context_->GetSessionWidth(), context_->GetSessionHeight());
}

bool D3DRenderer::CreateTextureAndSurface() {
    constexpr char kName[] = "tev::gfx::D3DRenderer::CreateTextureAndSurface";
    IDirect3DDevice9& device = *device_.Get();
    const uint32_t width = context_->GetSessionWidth();
    const uint32_t height = context_->GetSessionHeight();
    // The copy in system memory is needed as the source of the UpdateTexture call below, which
    // takes its pixels from there.
    lvbMemory_ = WithSurface(kName, CreateSystemTexture(kName, device, width, height));
    if (!lvbMemory_)
        return false;

    // Shared in any case, since a decoder may open it on a device of its own.
    HANDLE shared = hybrid_ ? hybrid_->GetSharedLvb().handle : nullptr;
    // In Direct3D 9Ex a handle that is given opens the texture behind it, here the hybrid
    // device's, while a null one asks for a new shared texture.
    lvb_ = WithSurface(kName, CreateGpuTexture(kName, device, width, height, &shared));
    if (!lvb_)
        return false;
    // Has to exist before the flush at the end. Without the hybrid device it stays null, and so
    // does each surface's flushTarget.
    if (hybrid_)
        flushTarget_ = CreateFlushTarget(kName, device);
    if ((hybrid_ && !flushTarget_) || Failed(kName, device.UpdateTexture(lvbMemory_.texture.Get(), lvb_.texture.Get()),
                                             "LPDIRECT3DDEVICE9::UpdateTexture"))
        return false;
    // Cleared after the upload, so the LVB starts out as zeros whatever the copy in memory held.
    if (!ClearRenderTarget(device, *lvb_.surface.Get()))
        return Refuse("%s :: ClearRenderTarget failed for LLT render target", kName);
    // Or the clearing could land after the first thing that Direct3D 11 draws.
    return !hybrid_ || FlushLVBTexture();
}

bool D3DRenderer::Uninitialize() {
    return Locked("tev::gfx::D3DRenderer::Uninitialize", false, [&] {
        // The resources go before the base class ends, and the options fall back to their
        // defaults.
        ResetResources();
        options_ = {};
        return Renderer::Uninitialize();
    });
}

// hybrid_ goes first because it points into presentDevice_. The present device and the compositor
// use the device and the LVB, so they go before the textures, and the device is released last.
void D3DRenderer::ResetResources() {
    hybrid_ = nullptr;
    presentDevice_.reset();
    compositor_.reset();
    flushTarget_.Reset();
    lvb_ = {};
    lvbMemory_ = {};
    device_.Release();
}

GfxSurface* D3DRenderer::CreateSurface(uint32_t id, uint32_t width, uint32_t height) {
    static constexpr char kName[] = "tev::gfx::D3DRenderer::CreateSurface";
    return Locked<GfxSurface*>(kName, nullptr, [&]() -> GfxSurface* {
        // The LVB is asked for even when the surface is off-screen. It is made after the device,
        // so having it means that there is a device too.
        if (!lvb_) {
            LogError("%s :: One of the required resource is null. D3D9Device = %p", kName, device_.Get());
            return nullptr;
        }
        // The surface gets references of its own to the device and the textures. The options are
        // copied, so they stay fixed for its lifetime.
        D3D9Surface::Setup setup = {
            .device = device_.Get(),
            .flushTarget = flushTarget_,
            .sharingDevice = hybrid_ ? hybrid_->GetD3D11Device() : nullptr,
            .lvb = lvb_,
            .lvbMemory = lvbMemory_,
            .textMode = options_.useRendering ? D3DTextTracking::Mode::Compose : D3DTextTracking::Mode::Tiles,
            .drawsAllByGdi = options_.useGdiWithD3DOss};
        auto surface = make_unique_gfx<D3D9Surface>(*this, context_->IsTextTracking() != 0, std::move(setup));
        // On failure the unique pointer destroys the surface, whose destructor calls Terminate.
        if (!surface->Initialize(id, width, height, colorMode_))
            return nullptr;
        // Only a plain pointer is entered here; the surface itself belongs to the caller.
        surfaces_.emplace(id, surface.get());
        return surface.release();
    });
}

GfxDecoder* D3DRenderer::CreateDecoder(_Codec codec, _Colorspace source, const _QWRect* destination, float scale,
                                       IDecodeBuffer* buffer, bool hardware, GfxSurface* target) {
    return Guarded<GfxDecoder*>("tev::gfx::D3DRenderer::CreateDecoder", nullptr, [&]() -> GfxDecoder* {
        // A lock held by hand and not through Locked, because it must be let go before the last
        // step.
        std::unique_lock lock(lock_);
        const D3D9Surface* const surface = OwnSurface(target);
        if (!surface || !lvb_)
            return nullptr;
        // The hybrid device shares the LVB, which is the primary surface's picture, so a decoder
        // for an off-screen surface gets no Direct3D 11 texture.
        const bool onD3D11 = hybrid_ && surface->IsPrimary() && context_->GetDirect3DVersion() == 1;
        const DecoderOutput output = {.format = {ColorspaceRgb32, DXGI_FORMAT_B8G8R8A8_UNORM, kD3D9PixelFormat},
                                      .d3d9Device = device_.Get(),
                                      .d3d9Surface = surface->GetGpuSurface(),
                                      .d3d11Texture = onD3D11 ? hybrid_->GetSharedLvb().texture : nullptr,
                                      .beforeDecode = [this] { return FlushLVBTexture(); },
                                      .fromD3D9Renderer = true};
        const std::vector<DecoderCandidate> candidates =
            DecoderCandidates(codec, hardware, context_->IsUseGpuForColorConversion(), onD3D11);
        // A decoder's lock comes before the renderer's.
        lock.unlock();
        return CreateBestDecoder({codec, source, destination, scale, buffer}, *surface, candidates, output);
    });
}

RenderResult D3DRenderer::Flush(bool full, const UpdateRegionHolder* update, GfxSurface* surface) {
    static constexpr char kName[] = "tev::gfx::D3DRenderer::Flush";
    return Locked(kName, RenderResult::StepFailed, [&] {
        D3D9Surface* const own = OwnSurface(surface);
        // A repaint needs no surface, but a partial flush must name one of this renderer's.
        if (!full && !own)
            return RenderResult::NothingToFlush;
        if (!presentDevice_)
            return RenderResult::ResourceMissing;

        // Presents a partial flush when rectangles are pending and a repaint when none are. A
        // repaint with rectangles pending, or a partial flush without them, still reaches the base
        // class but shows nothing. The question is put before the base class handles the update.
        const bool due = full != HasPendingDirtyRects();
        Renderer::Flush(full, update, own);
        if (!due)
            return RenderResult::Done;
        if (!PrepareLvb(full))
            return RenderResult::StepFailed;

        const RenderResult result = presentDevice_->Present(full);
        if (result != RenderResult::Done)
            LogError("%s :: PresentDevice::Present failed.", kName);
        // A removed device cannot be mended by another present, so the windows are asked to start
        // over; the caller still gets the result.
        if (result == RenderResult::DeviceRemoved)
            RequestWindowsReinit(1);
        return result;
    });
}

// On the hybrid device the LVB is flushed before every present. A repaint too may show what Direct3D 11 has not yet
// seen, such as text that was composed without a present. While seamless windows show surfaces of their own, the
// windows whose targets were made before still show the LVB. In both cases the present is made whether or not the
// flush succeeds: what has reached Direct3D 11 is still worth showing.
bool D3DRenderer::PrepareLvb(bool full) {
    const bool showsBoundSurfaces = HasActiveVideoSurface();
    if (hybrid_) {
        const bool flushed = FlushLVBTexture();
        // A failed flush therefore stops only a partial update without bound surfaces.
        return flushed || full || showsBoundSurfaces;
    }
    // A repaint shows what was composed before, and seamless targets copy from the LVB and the bound surfaces directly.
    if (full || showsBoundSurfaces)
        return true;
    // A null texture means the LVB alone, drawn on the device's current render target.
    return compositor_ && compositor_->Compose(nullptr, D3DCompositor::Composition::LvbToTarget);
}

bool D3DRenderer::ClearRenderTarget(IDirect3DDevice9& device, IDirect3DSurface9& target, const RECT* rect) {
    // Without a rectangle the count is 0 and the pointer null, which makes Clear take the whole
    // target. The area is then unused.
    const D3DRECT area = rect ? D3DRECT{rect->left, rect->top, rect->right, rect->bottom} : D3DRECT{};
    // The target is put back by the Restore at the end, whose failure also makes the call fail.
    ChangeRenderTarget changed(&device, &target);
    return changed &&
           !Failed("tev::gfx::D3DRenderer::ClearRenderTarget",
                   device.Clear(rect ? 1 : 0, rect ? &area : nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0),
                   "LPDIRECT3DDEVICE9::Clear") &&
           changed.Restore();
}

bool D3DRenderer::RenderToTexture(IDirect3DDevice9& device, const D3D9Texture& texture, MirroredTexture& staging,
                                  const CopyRects& copy, const MirroredTexture::Pixels& pixels) {
    constexpr char kName[] = "tev::gfx::D3DRenderer::RenderToTexture";
    if (!texture || !pixels.bits) {
        return Refuse(
            "%s :: One of the required resource is null. D3D9Device = %p, D3D9Texture = %p, D3D9SMTexture = %p, Bits = "
            "%p",
            kName, &device, texture.texture.Get(), &staging.Memory(), pixels.bits);
    }
    // `texture` is the destination and `staging` the way there, so the two need not belong to the
    // same picture.
    return staging.Load(kName, pixels, copy, texture);
}

bool D3DRenderer::FlushLVBTexture() const {
    // Direct3D 9 queues its drawing, and another device sees it in the shared texture only after
    // the queue has been worked off.
    return FlushD3DSurface(device_.Get(), lvb_.surface.Get(), flushTarget_.Get()) ||
           Refuse("%s :: FlushD3DSurface failed.", "tev::gfx::D3DRenderer::FlushLVBTexture");
}

void D3DRenderer::AddDirtyRects(GfxSurface* surface, const _QWDrawHint* hint, const _QWPoint* offset,
                                const _QWRect* rects, uint8_t count) {
    Renderer::AddDirtyRects(surface, hint, offset, rects, count);
    // Without rectangles, or with a hint that stands for video, the text is left alone; the base
    // class has had the call by then in any case.
    if (!rects || !IsNonVideoHint(hint))
        return;
    Locked("tev::gfx::D3DRenderer::AddDirtyRects", [&] {
        const D3D9Surface* const own = OwnSurface(surface);
        D3DTextTracking* const text = own ? own->GetD3DTextTracking() : nullptr;
        if (!text)
            return;
        // New drawing covers the text that stood there, so the tracker must forget it. The
        // rectangles are first moved to the surface's coordinates: {0, 0, 10, 10} with an offset
        // of (5, 7) clears {5, 7, 15, 17}.
        for (const RECT& rect : std::span(rects, count))
            text->ClearTextArea(offset ? Moved(rect, offset->x, offset->y) : rect);
    });
}

// Gives null for a surface of another renderer. That comparison is what makes the cast valid,
// since CreateSurface makes D3D9Surface objects and no others.
D3D9Surface* D3DRenderer::OwnSurface(GfxSurface* surface) const {
    Surface* const live = Surface::FromHost(surface);
    return live && &live->GetRenderer() == this ? static_cast<D3D9Surface*>(live) : nullptr;
}

}  // namespace tev::gfx
