/*
 * Keeps a surface's pixels twice, on the GPU and in system memory, as the pair in picture_, and
 * sends each drawing call to one of the two sides. Fills, copies and text go through the device to
 * the GPU side and mark their rectangle stale, so that the memory side is refreshed before it is
 * next used. GDI work passes through WithContext, which refreshes the memory side, lends a context
 * on it and hands the drawn rectangle back. UsesDirect3D makes the choice, and what it turns down
 * goes to the base class. CreatePixels must have made picture_ before anything is drawn, and
 * Terminate drops it before the device.
 */
#include "gdi_d3d9/d3d9/D3D9Surface.h"

#include "core/PixelFormats.h"
#include "core/log/Report.h"
#include "gdi_d3d9/d3d9/D3D9Bitmap.h"
#include "gdi_d3d9/d3d9/GDIInterop.h"
#include "renderer/DrawRules.h"
#include "renderer/Profile.h"

namespace tev::gfx {
namespace {

// Log names that helpers share with the call they serve: CreatePixels reports as Initialize,
// ParkingFor as SrcToSrcCopy and BlitByGdi as BitBltWithSource.
constexpr char kInitialize[] = "tev::gfx::D3D9Surface::Initialize";
constexpr char kSrcToSrcCopy[] = "tev::gfx::D3D9Surface::SrcToSrcCopy";
constexpr char kBitBltWithSource[] = "tev::gfx::D3D9Surface::BitBltWithSource";

// Empty when it cannot be read.
RECT BoundsOf(const char* caller, IDirect3DSurface9& surface) {
    D3DSURFACE_DESC desc = {};
    // The zero rectangle makes CreatePixels fail, and makes ParkingFor take the back buffer as too
    // small for a rectangle with any area.
    return Failed(caller, surface.GetDesc(&desc), "IDirect3DSurface9::GetDesc") ? RECT{}
                                                                                : RectFromSize(desc.Width, desc.Height);
}

}  // namespace

bool D3D9Surface::Initialize(uint32_t id, uint32_t width, uint32_t height, _Colorspace colorspace) {
    return InitializeAs(kInitialize, id, width, height, colorspace);
}

// Makes the picture once: a second call, or one without a device, fails and leaves things as they
// were. An off-screen surface needs width_ and height_ to be set by then.
bool D3D9Surface::CreatePixels(_Colorspace /*colorspace*/) {
    if (!setup_.device || picture_)
        return false;
    IDirect3DDevice9& device = *setup_.device.Get();
    // The primary surface makes no textures of its own but works on the renderer's LVB pair, and
    // its size is read from the LVB and not from width_ and height_. The LVB surface must not be
    // null here; D3DRenderer::CreateSurface makes no surface without it.
    if (IsPrimary()) {
        const RECT lvb = BoundsOf(kInitialize, *setup_.lvb.surface.Get());
        picture_.emplace(device, setup_.lvb, setup_.lvbMemory, lvb.right, lvb.bottom);
        return !IsEmpty(lvb);
    }

    // Both textures are made before the picture is, so a failure of either leaves picture_ empty
    // and the surface without pixels.
    D3D9Texture gpu = WithSurface(kInitialize, CreateOSSTexture());
    if (!gpu)
        return false;
    D3D9Texture memory = WithSurface(kInitialize, CreateSystemTexture(kInitialize, device, width_, height_));
    return memory &&
           picture_.emplace(device, std::move(gpu), std::move(memory), width_, height_).UploadAll(kInitialize);
}

// With a sharing device the texture is made there and opened on the Direct3D 9 device, and oss_
// keeps the Direct3D 11 side. Otherwise it is a plain render target and oss_ stays empty, which
// FlushOSSTexture reads as nothing to flush.
ComPtr<IDirect3DTexture9> D3D9Surface::CreateOSSTexture() {
    constexpr char kName[] = "tev::gfx::D3D9Surface::CreateOSSTexture";
    if (!setup_.sharingDevice)
        return CreateGpuTexture(kName, *setup_.device.Get(), width_, height_);
    oss_ = CreateSharedTexture(kName, *setup_.sharingDevice.Get(), width_, height_);
    return OpenSharedTexture(kName, *setup_.device.Get(), oss_);
}

bool D3D9Surface::CreateTextTrackingObj() {
    if (!setup_.device || !picture_)
        return false;
    // A repeated call keeps the tracker that exists and still succeeds.
    if (!textTracking_) {
        textTracking_ = std::make_unique<D3DTextTracking>(static_cast<TextTracking::Owner&>(*this),
                                                          *setup_.device.Get(), *picture_, setup_.textMode);
    }
    return true;
}

void D3D9Surface::Terminate() {
    // The base class ends first, while the picture and the device are still there, and setup_ with
    // its device reference goes last. The destructor comes here too, so a second run must find
    // nothing but empty members. CreatePixels fails from then on for want of a device.
    LockedTeardown("tev::gfx::D3D9Surface::Terminate", [&] {
        GDISurface::Terminate();
        picture_.reset();
        oss_ = {};
        setup_ = {};
    });
}

bool D3D9Surface::FlushOSSTexture() {
    return !oss_.texture || FlushGpuSurface() ||
           Refuse("%s :: FlushD3DSurface failed.", "tev::gfx::D3D9Surface::FlushOSSTexture");
}

bool D3D9Surface::FlushGpuSurface() const {
    return FlushD3DSurface(setup_.device.Get(), GetGpuSurface(), setup_.flushTarget.Get());
}

// Both rectangles are refreshed first, because GDI works on the memory side, where pixels last
// written by Direct3D are out of date. That goes for `drawn` as well: the work may touch only some
// of its pixels, while the whole rectangle is handed back.
bool D3D9Surface::WithContext(const RECT& read, const RECT& drawn, const PaintWork& work) {
    if (!picture_ || !picture_->Refresh(read) || !picture_->Refresh(drawn))
        return false;
    GDIInterop lent(*picture_, painter_);
    if (lent.Get() && work(*lent.Get()) && lent.ReleaseHDC(drawn))
        return true;
    // The memory side may now hold half a drawing that did not reach the GPU. Marked stale, it is
    // taken from the GPU again before its next use.
    picture_->MarkStale(drawn);
    return false;
}

// `first` plus the number of entries must not exceed 256: from 250 on there is room for six. The
// fourth byte of each entry is stored as 0, whatever the host sent.
void D3D9Surface::ChangePalette(uint8_t first, std::span<const _QWPaletteEntry> entries) {
    std::ranges::transform(entries, palette_.begin() + first, [](const _QWPaletteEntry& entry) {
        return _QWPaletteEntry{entry.red, entry.green, entry.blue, 0};
    });
}

bool D3D9Surface::SolidFill(RECT& rect, const _QWColor* color, uint8_t clip) {
    if (!UsesDirect3D())
        return GDISurface::SolidFill(rect, color, clip);
    const Profile profile(renderer_.GetStatistics());
    // The caller's own rectangle is narrowed, so it learns what was really filled.
    if (clip == 1)
        rect = painter_.ClippedBox(rect);
    // Without a colour the last one given on this path is used again, at first 0. Red 255, green
    // 128 and blue 0 are kept as 0x00FF8000, with an alpha of 0.
    if (color)
        fillColor_ = D3DCOLOR_ARGB(0, color->red, color->green, color->blue);
    // A box that clipping has left empty counts as filled, without a call to the device.
    picture_->MarkStale(rect);
    return IsEmpty(rect) ||
           !Failed("tev::gfx::D3D9Surface::CmdSolidFill", setup_.device->ColorFill(GetGpuSurface(), &rect, fillColor_),
                   "LPDIRECT3DDEVICE9::ColorFill");
}

bool D3D9Surface::SrcToSrcBlit(const CopyRects& copy, uint8_t rop3, _QWInvalidSource* report) {
    return UsesDirect3D() && rop3 == kRop3SourceCopy ? SrcToSrcCopy(copy)
                                                     : GDISurface::SrcToSrcBlit(copy, rop3, report);
}

// Direct3D 9 does not copy within one texture.
bool D3D9Surface::SrcToSrcCopy(const CopyRects& copy) {
    const Profile profile(renderer_.GetStatistics());
    RECT parked = {};
    // Two copies through a third surface also make overlapping moves come out right. When {0, 0,
    // 100, 50} goes to {10, 0, 110, 50}, all the source pixels are parked before the first one is
    // overwritten.
    const ComPtr<IDirect3DSurface9> parking = ParkingFor(copy.source, parked);
    // Marked before the outcome is known, since a failed copy then costs no more than a needless
    // refresh.
    picture_->MarkStale(copy.destination);
    return parking &&
           Copy(kSrcToSrcCopy, "LPDIRECT3DDEVICE9::StretchRect (Oss to BackBuffer)", GetGpuSurface(), parking.Get(),
                {copy.source, parked}) &&
           Copy(kSrcToSrcCopy, "LPDIRECT3DDEVICE9::StretchRect (BackBuffer to Oss)", parking.Get(), GetGpuSurface(),
                {parked, copy.destination});
}

// The device's back buffer, which is never shown, unless an off-screen surface's rectangle lies beyond it.
ComPtr<IDirect3DSurface9> D3D9Surface::ParkingFor(const RECT& rect, RECT& place) const {
    ComPtr<IDirect3DSurface9> backBuffer;
    if (Failed(kSrcToSrcCopy, setup_.device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &backBuffer),
               "LPDIRECT3DDEVICE9::GetSwapChain"))
        return nullptr;
    // On the back buffer the pixels are parked at their own coordinates, so the rectangle has to
    // lie wholly inside it.
    place = rect;
    if (RectContainsRect(BoundsOf(kSrcToSrcCopy, *backBuffer.Get()), rect))
        return backBuffer;
    // With a back buffer of 1920 by 1080, {1900, 1000, 2100, 1100} does not fit, since 2100 is
    // beyond 1920. It gets a texture of 200 by 100 for this one copy, and `place` becomes {0, 0,
    // 200, 100}. The surface that is returned keeps its texture alive.
    place = RectFromSize(Width(rect), Height(rect));
    return WithSurface(kSrcToSrcCopy, CreateGpuTexture(kSrcToSrcCopy, *setup_.device.Get(), place.right, place.bottom))
        .surface;
}

bool D3D9Surface::Copy(const char* caller, const char* call, IDirect3DSurface9* from, IDirect3DSurface9* to,
                       const CopyRects& copy) const {
    const auto& [source, destination] = copy;
    if (!Failed(caller, setup_.device->StretchRect(from, &source, to, &destination, D3DTEXF_NONE), call))
        return true;
    // Failed is told only the name of the call, so the rectangles are logged here.
    LogMessage(DebuggerSink, "%s  SrcRect = {%d, %d, %d, %d}, DestRect = {%d, %d, %d, %d}. failed.", caller,
               source.left, source.top, source.right, source.bottom, destination.left, destination.top,
               destination.right, destination.bottom);
    return false;
}

// BlitSurface does not look at rop3 when the two surfaces differ, so it depends on callers asking
// here first.
bool D3D9Surface::SupportsBlit(uint8_t rop3) const {
    return rop3 == kRop3SourceCopy;
}

bool D3D9Surface::BlitSurface(GDISurface& source, const CopyRects& copy, uint8_t rop3, _QWInvalidSource* report) {
    // The source must be a surface of this class too; nothing checks it here.
    auto& from = static_cast<D3D9Surface&>(source);
    if (!picture_ || !from.picture_)
        return false;
    CopyRects inside = copy;
    // Source and destination are cut together to keep their pixels matched. If nothing is left of
    // them, the copy counts as done.
    if (!ClipTogether(Intersection(from.Bounds(), from.picture_->Bounds()), inside.source, inside.destination))
        return true;
    // One texture cannot be both ends of a copy, so a surface's copy to itself takes the way
    // through the parking surface or GDI.
    if (&from == this)
        return SrcToSrcBlit(inside, rop3, report);
    if (!UsesDirect3D())
        return BlitByGdi(*from.picture_, inside);

    const Profile profile(renderer_.GetStatistics());
    // The source is only read, so its memory side stays as good as it was.
    picture_->MarkStale(inside.destination);
    return Copy(kBitBltWithSource, "LPDIRECT3DDEVICE9::StretchRect", from.GetGpuSurface(), GetGpuSurface(), inside);
}

// The host has only one context to lend, so the source comes as a bitmap.
bool D3D9Surface::BlitByGdi(MirroredTexture& source, const CopyRects& copy) {
    // The pixels are read from the source's memory side, so what Direct3D last drew there has to
    // be brought over before the lock.
    return source.Refresh(copy.source) &&
           WithLockedRect(kBitBltWithSource, source.Memory(), source.Bounds(), D3DLOCK_READONLY,
                          [&](const uint8_t* pixels, ptrdiff_t pitch) {
                              // The bitmap describes the whole source surface, so copy.source
                              // needs no shifting. Its bits are reached through the lock, which is
                              // why the drawing happens inside the callback.
                              _QWBitmapInfo info = {};
                              info.width = source.Bounds().right;
                              info.height = source.Bounds().bottom;
                              info.colorspace = ColorspaceRgb32;
                              return GDISurface::BlitBitmap({info, pixels, static_cast<uint32_t>(pitch)}, copy,
                                                            kRop3SourceCopy);
                          });
}

bool D3D9Surface::BlitBitmap(const SourceBitmap& bitmap, const CopyRects& copy, uint8_t rop3) {
    // Colour spaces that Direct3D 9 has no format for are left to GDI, so they do not meet the
    // refusal in CopyBitmapOnD3DTexture.
    if (!UsesDirect3D() || ColorSpaceToD3DFormat(bitmap.info.colorspace) == D3DFMT_UNKNOWN)
        return GDISurface::BlitBitmap(bitmap, copy, rop3);
    const Profile profile(renderer_.GetStatistics());
    return CopyBitmapOnD3DTexture(bitmap, copy);
}

bool D3D9Surface::DrawPicture(const SourceBitmap& picture, const CopyRects& copy) {
    // Unlike BlitBitmap, this does not turn to GDI for an unknown colour space: on the Direct3D
    // path such a picture fails.
    if (!(UsesDirect3D() ? CopyBitmapOnD3DTexture(picture, copy) : GDISurface::DrawPicture(picture, copy)))
        return false;
    if (PresentDevice* const device = BypassingDevice()) {
        // The windows are about to be given pixels from the LVB, so the drawing that is still
        // queued on the device must be finished first.
        if (!FlushGpuSurface())
            return false;
        device->CopyLvbToWindows(copy.destination);
    }
    return true;
}

bool D3D9Surface::CopyBitmapOnD3DTexture(const SourceBitmap& bitmap, const CopyRects& copy) {
    const D3DFORMAT format = ColorSpaceToD3DFormat(bitmap.info.colorspace);
    if (format == D3DFMT_UNKNOWN) {
        TRACE_ERROR("bitmap cannot be loaded", bitmap.info.colorspace, bitmap.pitch);
        return false;
    }
    // As the host's graphics table reads it: a bitmap without a pitch has rows padded to four bytes. A valid bitmap's
    // pitch fits 32 bits.
    const auto pitch = static_cast<uint32_t>(bitmap.pitch != 0 ? bitmap.pitch : DibPitch(bitmap.info));
    // The palette is looked up while the bitmap is loaded, so a later ChangePalette does not
    // recolour what is already drawn.
    return picture_->Load("tev::gfx::D3D9Surface::CopyBitmapOnD3DTexture",
                          {bitmap.bits, format, pitch, format == D3DFMT_P8 ? palette_.data() : nullptr}, copy,
                          picture_->Gpu());
}

bool D3D9Surface::RenderText(const TextTracking::Tile& tile) {
    const _QWPoint at = {tile.place.left, tile.place.top};
    const _QWPoint origin = {};
    // The tracker's layer is laid out like the surface, so the tile's place serves for both. The
    // tile comes from the tracker, which must therefore exist.
    return RenderText(&at, &origin, Width(tile.place), Height(tile.place), 0, nullptr, GetD3DTextTracking()->Layer());
}

bool D3D9Surface::RenderText(const _QWPoint* destination, const _QWPoint* /*source*/, uint32_t width, uint32_t height,
                             uint32_t /*pitch*/, const _QWBitmapInfo* /*info*/, const void* bits) {
    static constexpr char kName[] = "tev::gfx::D3D9Surface::RenderText";
    return renderer_.Locked(kName, false, [&] {
        const Profile profile(renderer_.GetStatistics());
        auto* const text = static_cast<IDirect3DSurface9*>(const_cast<void*>(bits));
        // A null GPU surface also stands for a missing picture_, so picture_ can be used below
        // this check.
        if (!setup_.device || !text || !GetGpuSurface() || !destination) {
            LogError(
                "%s :: One of the required resource is null. D3D9Device = %p, D3dSrcSurface = %p, D3dDstSurface = %p",
                kName, setup_.device.Get(), text, GetGpuSurface());
            return false;
        }
        // At (40, 20) with a size of 100 by 16 this is {40, 20, 140, 36}, in the text layer as
        // well as on the surface.
        const RECT place = RectFromPositionSize(destination->x, destination->y, width, height);
        picture_->MarkStale(place);
        const HRESULT result = setup_.device->StretchRect(text, &place, GetGpuSurface(), &place, D3DTEXF_NONE);
        if (FAILED(result)) {
            LogError("%s :: StretchRect Failed. DestRect = SrcRect = {%d, %d, %d, %d} failed.", kName, place.left,
                     place.top, place.right, place.bottom);
        }
        return !Failed(kName, result, "LPDIRECT3DDEVICE9::StretchRect");
    });
}

// The present device, when the windows and not this surface hold the session's picture.
PresentDevice* D3D9Surface::BypassingDevice() const {
    PresentDevice* const device = renderer_.GetPresentDevice();
    return IsPrimary() && device && device->IsLVBBypassEnabled() ? device : nullptr;
}

GfxBitmap* D3D9Surface::CreateGfxBitmap() {
    return renderer_.Locked<GfxBitmap*>("tev::gfx::D3D9Surface::CreateGfxBitmap", nullptr, [&]() -> GfxBitmap* {
        if (!picture_)
            return nullptr;
        if (PresentDevice* const device = BypassingDevice()) {
            TRACE_INFO("a bitmap ends LVB bypass");
            device->DisableLVBBypass();
            // During the bypass this surface did not hold the picture, so none of its memory side
            // can be relied on.
            picture_->MarkStale(picture_->Bounds());
        }
        // No pointer to the bitmap is kept here; it belongs to the caller.
        return new D3D9Bitmap(*this, *setup_.device.Get(), *GetGpuSurface(), picture_->Bounds());
    });
}

}  // namespace tev::gfx
