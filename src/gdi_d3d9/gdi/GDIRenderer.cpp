/*
 * Draws in the host's device contexts and brings the picture to the screen through one present
 * device. Initialize picks that device: Direct3D when the settings allow it, with GDI as the
 * fallback. Flush lets the base class do its part and then presents, unless the host forbids it or
 * the session is being recorded. The picture passes through the LVB, which a partial present first
 * refreshes from the host's context. currentDc_ remembers that context, so a failed present can
 * tell whether the host has replaced it.
 */
#include "gdi_d3d9/gdi/GDIRenderer.h"

#include "core/log/Report.h"
#include "core/system/Adapters.h"
#include "core/system/SystemInfo.h"
#include "gdi_d3d9/gdi/GDISurface.h"
#include "present/devices/D3D11HybridPresentDevice.h"
#include "present/devices/D3D9PresentDevice.h"
#include "present/devices/GDIPresentDevice.h"
#include "renderer/DecoderFactory.h"

namespace tev::gfx {
namespace {

// Zero means no. Initialize checks that this table entry exists before the first call.
bool HostAllowsPresenting() {
    return Vorn().VORNQueryValue(TevVornTable::kValueMayPresent) != 0;
}

// Whether the Direct3D 9 present device can read the host's pixels.
bool CheckHostBitmap(const char* caller) {
    // Held over the lookup and the reads of the bitmap's fields, because the pointers belong to
    // the host.
    const VornLock lock;
    const HGDC* const current = GDISurface::GetCurrentHGDC();
    if (!current || !current->bitmap)
        return Refuse("%s :: invalid resource. currHGDC %p, pGbitmap %p", caller, current, nullptr);
    const HostBitmap& bitmap = *current->bitmap;
    if (!bitmap.bits || (bitmap.colorspace != ColorspaceRgb24 && bitmap.colorspace != ColorspaceRgb32))
        return Refuse("%s :: unsupported LVB type:: color space %d, pBits %p.", caller, bitmap.colorspace, bitmap.bits);
    return true;
}

// The texture has the size of the session's back buffer. The surface returned keeps its texture
// alive, as texture levels do in Direct3D 9, so the local pointer may go.
ComPtr<IDirect3DSurface9> CreateLvbSurface(const char* caller, const D3D9Device& device, HANDLE* shared) {
    const D3DPRESENT_PARAMETERS& session = device.Parameters();
    const ComPtr<IDirect3DTexture9> texture =
        device.CreateTexture(session.BackBufferWidth, session.BackBufferHeight, shared);
    if (!texture) {
        LogError("%s :: D3D9Device::CreateTexture(lvbtexture) failed", caller);
        return nullptr;
    }
    return SurfaceOf(caller, *texture.Get(), "IDirect3DTexture9::GetSurfaceLevel");
}

}  // namespace

bool GDIRenderer::Initialize(GfxContext* context) {
    static constexpr char kName[] = "tev::gfx::GDIRenderer::Initialize";
    // A null context is refused before the lock is taken.
    return context && Locked(kName, false, [&] {
               if (!g_host.vorn || !Vorn().VORNQueryValue)
                   return Refuse("%s :: vorn is not initialized.", kName);
               if (!Renderer::Initialize(context))
                   return Refuse("%s :: Renderer::Initialize failed.", kName);
               if (!context_->GetWindow())
                   return Refuse("%s :: window handle is nullptr.", kName);

               // A refusal here is not final: Flush asks again each time a present is due.
               mayPresent_ = HostAllowsPresenting();
               atomicDisplay_ =
                   !context_->IsSessionRecording() && GetHostSetting("Quillon3.0", "EnableAtomicDisplay", true);
               // Present compares against this handle after a failure, so it must be known before
               // anything is presented.
               currentDc_ = GetCurrentHDC();
               if (!currentDc_)
                   return false;
               context_->SetLvbBypass(false);

               // A failure here does not return at once. The size and the configuration are still
               // brought up to date, and the result is returned at the end.
               const bool created = CreatePresentDevice() || Refuse("%s :: CreatePresentDevice failed.", kName);
               if (created) {
                   // The device gets the address of the renderer's own table, the one
                   // CreateSurface adds later surfaces to.
                   presentDevice_->SetSurfaces(&surfaces_);
                   GetStatistics()->rendererType = GetRendererType();
               }
               if (!UpdateSizeForMode())
                   return false;
               SaveConfiguration();
               LogInfo("%s:: renderer is %s", kName, GetRendererTypeName(GetRendererType()));
               return created;
           });
}

bool GDIRenderer::Uninitialize() {
    return Locked("tev::gfx::GDIRenderer::Uninitialize", false, [&] {
        // The destructor comes here again after an explicit call. That is harmless for the present
        // device: the pointer is then null and the flag already clear.
        ReleasePresentDevice();
        return Renderer::Uninitialize();
    });
}

bool GDIRenderer::CreatePresentDevice() {
    // The old device goes first, so that no flag or Direct3D state of it is left while a new one
    // is chosen.
    ReleasePresentDevice();
    // Without a GPU, Direct3D only adds copies to a picture that is itself sent on to another machine.
    if (GetSystemMetrics(SM_REMOTESESSION) && !context_->IsPresentDeviceConfigured() && !GpuPresent())
        context_->SetUseD3DHybrid(false);
    // Evaluated left to right, so no Direct3D device is made when the hybrid setting is off or the
    // session is seamless. GetRendererType reads the result.
    presentsByDirect3D_ = context_->IsD3DHybrid() && !RendererVornMode().seamless && CreateDirect3DPresentDevice();
    if (presentsByDirect3D_)
        return true;

    // Held locally until Init succeeds. After a failure presentDevice_ stays null, and Flush
    // answers ResourceMissing.
    auto device = std::make_unique<GDIPresentDevice>();
    if (!device->Init(context_))
        return Refuse("%s ::GDIPresentDevice::Init failed", "tev::gfx::GDIRenderer::CreatePresentDevice");
    presentDevice_ = std::move(device);
    return true;
}

// The present device keeps the Direct3D 9 device alive.
bool GDIRenderer::CreateDirect3DPresentDevice() {
    constexpr char kName[] = "tev::gfx::GDIRenderer::CreatePresentDevice";
    D3D9Device device;
    if (!device.Initialize(nullptr, context_->GetSessionWidth(), context_->GetSessionHeight()))
        return Refuse("%s :: D3D9Device::Initialize failed", kName);

    // With D3D11Hybrid configured and failing, Direct3D 9 is tried next; if that fails too, false
    // sends the caller on to GDI. With D3D9 configured, Direct3D 11 is not tried.
    switch (context_->GetPresentDevice()) {
        case PresentDeviceKind::D3D11Hybrid:
            if (CreateD3D11PresentDevice(device))
                return true;
            LogInfo("%s :: trying with D3D9PresentDevice.", kName);
            [[fallthrough]];
        case PresentDeviceKind::D3D9:
            return CreateD3D9PresentDevice(device);
        default:
            return false;
    }
}

bool GDIRenderer::CreateD3D9PresentDevice(const D3D9Device& device) {
    constexpr char kName[] = "tev::gfx::GDIRenderer::CreateD3D9PresentDevice";
    // Made before the flag is set, so a failure here has nothing to undo. The null handle means
    // the texture is not shared.
    const ComPtr<IDirect3DSurface9> lvb = CreateLvbSurface(kName, device, nullptr);
    if (!lvb)
        return false;

    // The flag comes first: it asks the host for a bitmap whose pixels can be reached.
    SetD3D9PresentFlag(true);
    if (CheckHostBitmap(kName)) {
        auto present = std::make_unique<D3D9PresentDevice>(device.Parameters(), lvb.Get());
        if (present->Init(context_)) {
            LogInfo("%s :: D3D9PresentDevice::Init succeeded", kName);
            presentDevice_ = std::move(present);
            return true;
        }
        LogError("%s :: D3D9PresentDevice::Init failed, will be using GDIPresentDevice", kName);
    }
    // Reached when the host's bitmap is unsuitable and when Init failed. The request to the host
    // is withdrawn, since this device will not be reading the pixels.
    SetD3D9PresentFlag(false);
    return false;
}

bool GDIRenderer::CreateD3D11PresentDevice(const D3D9Device& device) {
    constexpr char kName[] = "tev::gfx::GDIRenderer::CreateD3D11PresentDevice";
    auto present = std::make_unique<D3D11HybridPresentDevice>();
    // Init has to come before the LVB surface, which is made from the shared handle of this
    // device.
    if (!present->Init(context_))
        return Refuse("%s :: D3D11HybridPresentDevice::Init failed, using D3D9PresentDevice", kName);
    // A local copy, because CreateTexture takes a pointer to the handle. Passing a handle that is
    // already set lets Direct3D 9 draw into the picture that Direct3D 11 shows.
    HANDLE shared = present->GetSharedLvb().handle;
    const ComPtr<IDirect3DSurface9> lvb = CreateLvbSurface(kName, device, &shared);
    if (!lvb)
        return false;

    LogInfo("%s :: D3D11HybridPresentDevice::Init succeeded", kName);
    // On failure the new device is destroyed with its scope, and the caller goes on to Direct3D 9.
    if (!present->SetD3DLvbSurface(device.Parameters(), lvb.Get()))
        return false;
    presentDevice_ = std::move(present);
    return true;
}

void GDIRenderer::ReleasePresentDevice() {
    // The device goes before the flag is cleared, since the flag is what asks the host for pixels
    // the device can reach.
    presentDevice_.reset();
    presentsByDirect3D_ = false;
    SetD3D9PresentFlag(false);
}

void GDIRenderer::SetD3D9PresentFlag(bool set) {
    // The host hears only of changes: clearing a flag that is already clear makes no call. The
    // member is updated even when the host's table is gone.
    if (std::exchange(d3d9PresentFlag_, set) != set && g_host.vorn)
        (set ? Vorn().VORNSetFlags : Vorn().VORNClearFlags)(TevVornTable::kFlagD3D9Present);
}

GfxDecoder* GDIRenderer::CreateDecoder(_Codec codec, _Colorspace source, const _QWRect* destination, float scale,
                                       IDecodeBuffer* buffer, bool /*hardware*/, GfxSurface* /*target*/) {
    // Decoding is done in software whatever the hardware argument says.
    return Guarded<GfxDecoder*>("tev::gfx::GDIRenderer::CreateDecoder", nullptr,
                                [&] { return CreateSoftwareDecoder({codec, source, destination, scale, buffer}, {}); });
}

GfxSurface* GDIRenderer::CreateSurface(uint32_t id, uint32_t width, uint32_t height) {
    return Locked<GfxSurface*>("tev::gfx::GDIRenderer::CreateSurface", nullptr, [&]() -> GfxSurface* {
        if (!context_)
            return nullptr;
        auto surface = make_unique_gfx<GDISurface>(*this, context_->IsTextTracking() != 0);
        if (!surface->Initialize(id, width, height, colorMode_))
            return nullptr;
        // The table holds a plain pointer; ownership passes to the caller with release(). A
        // surface that fails to initialize is destroyed without being entered.
        surfaces_[id] = surface.get();
        return surface.release();
    });
}

RenderResult GDIRenderer::Flush(bool full, const UpdateRegionHolder* update, GfxSurface* surface) {
    return Locked("tev::gfx::GDIRenderer::Flush", RenderResult::StepFailed, [&] {
        if (!presentDevice_)
            return RenderResult::ResourceMissing;
        const bool recording = context_->IsSessionRecording();
        // True when exactly one of the two holds: a full flush with no rectangles pending, or a
        // partial flush with some. A full flush with rectangles still pending is not due, nor is a
        // partial one without any.
        const bool due = full != HasPendingDirtyRects();
        // While the host forbids presenting, the base class is not run either. A changed answer
        // takes effect from the next flush, as this one returns Done regardless.
        if (!mayPresent_ && !recording) {
            if (due)
                AskWhetherToPresent();
            return RenderResult::Done;
        }
        // What is due was settled above, so nothing the base class does to the pending rectangles
        // can change it. A recorded session stops after this step.
        Renderer::Flush(full, update, surface);
        return due && !recording ? Present(full) : RenderResult::Done;
    });
}

void GDIRenderer::AskWhetherToPresent() {
    // The flag is set before the question, so the host knows of it when it answers.
    if (atomicDisplay_)
        Vorn().VORNSetFlags(TevVornTable::kFlagAtomicDisplay);
    mayPresent_ = HostAllowsPresenting();
}

RenderResult GDIRenderer::Present(bool full) {
    constexpr char kName[] = "tev::gfx::GDIRenderer::Flush";
    const bool bound = HasActiveVideoSurface();
    // While seamless windows show surfaces of their own, the windows whose targets were made before still show the
    // LVB; only then may it have nothing to update.
    if (!full) {
        // A full present skips this update. Failure is tolerated only while a video surface is
        // active.
        const bool updated = presentDevice_->UpdateLvbFromHDC();
        if (!updated && !bound) {
            LogError("%s :: PresentDevice::UpdateLvbFromHDC failed.", kName);
            return RenderResult::StepFailed;
        }
    }
    const RenderResult result = presentDevice_->Present(full);
    if (result == RenderResult::Done)
        return result;
    LogError("%s :: PresentDevice::Present failed. error %d", kName, result);

    // The targets may still be reading a device context that the host has since replaced.
    const HDC current = bound ? nullptr : GetCurrentHDC();
    // Another try makes sense only if the host has changed its context. While a video surface is
    // active, current is null, and the first result stands.
    if (!current || current == currentDc_)
        return result;
    // Stored before the second try, so the same replacement does not cause another one at the next
    // failure.
    currentDc_ = current;
    presentDevice_->ReleaseWindowRenderTargets();
    presentDevice_->ReleaseSeamlessRenderTargets();
    // The failed present has used up the dirty rectangles.
    presentDevice_->AddDirtyRect(RectFromSize(context_->GetSessionWidth(), context_->GetSessionHeight()), false);
    // Tried once more, not in a loop; the caller gets this result even if it is a failure.
    return presentDevice_->Present(full);
}

}  // namespace tev::gfx
