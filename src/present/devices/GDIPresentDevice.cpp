/*
 * Copies the host's picture to windows with GDI alone. Without overlays the targets read the
 * host's device context directly; with them they read overlayDC_, a memory copy of the same size
 * that is refreshed from the LVB and then dimmed, outlined and given the panel. GetOverlayOrLvbHDC
 * makes that choice. The targets are handed a bare HDC when they are made, so they have to be
 * replaced when the choice changes.
 */
#include "present/devices/GDIPresentDevice.h"

#include "core/host/Host.h"
#include "core/log/Log.h"
#include "present/overlays/PanelText.h"
#include "present/targets/GDISeamlessRenderTarget.h"
#include "present/targets/GDIWindowRenderTarget.h"
#include "present/targets/GdiBlit.h"

namespace tev::gfx {
namespace {

// Out of 255, so the black takes about a fifth: a white pixel of 255 comes out near 205, dark
// enough for white text with the picture still visible.
constexpr uint8_t kPanelAlpha = 50;
constexpr int kPanelFontHeight = 21;
constexpr char kDrawTransperancy[] = "tev::gfx::GDIPresentDevice::DrawTransperancy";

bool Darken(HDC dc, const RECT& rect, HDC black, uint8_t alpha) {
    return BlendBlack(dc, rect, black, alpha) ||
           Refuse("%s:: returns false, AlphaBlend(destHDC 0x%p, hVisualInstDCBlack 0x%p) failed", kDrawTransperancy, dc,
                  black);
}

}  // namespace

// Asks the host on each call and keeps nothing, so a change of the host's context is picked up.
// The handle stays the host's and is not deleted here.
HDC GDIPresentDevice::GetLvbHDC() {
    constexpr char kName[] = "tev::gfx::GDIPresentDevice::GetLvbHDC";
    const HGDC* const current = HostCurrentContext();
    if (!current) {
        LogError("%s: returns nullptr, GetCurrentHGDC() failed", kName);
        return nullptr;
    }
    if (!current->hdc)
        LogError("%s:: returns nullptr, lvbHDC is null", kName);
    return current->hdc;
}

// The copy replaces whatever the destination held, so repeated calls do not add up to a darker
// picture. If the blend fails, the undarkened copy is left behind.
bool GDIPresentDevice::DrawTransperancy(HDC destination, HDC lvb, HDC black, const RECT& rect, uint8_t alpha) {
    const RECT local = RectFromSize(Width(rect), Height(rect));
    if (!CopyPixels(destination, local, lvb, rect))
        return Refuse("%s:: returns false, BitBlt(destHDC 0x%p lvbHDC 0x%p) failed", kDrawTransperancy, destination,
                      lvb);
    return Darken(destination, local, black, alpha);
}

bool GDIPresentDevice::Init(const std::shared_ptr<GfxRenderContext>& context) {
    // ReadSettings has to come first: the overlay test, the sizes and context_ are used before the
    // base class is initialized.
    if (!ReadSettings(context) || (IsOverlayRequired() && !CreateOverlayDC()))
        return false;
    if (context_->IsVisualInst() && !InitializeInstrumentation())
        return Refuse("%s :: InitializeInstrumentation failed.", "tev::gfx::GDIPresentDevice::Init");
    return PresentDevice::Init(context);
}

void GDIPresentDevice::Terminate() {
    OverlayPresentDevice::Terminate();
    overlayDC_ = {};
    dimBlackDC_ = {};
    panelDC_ = {};
    panelBlackDC_ = {};
    // GDI does not delete a font that is still selected into a context, so the font goes after
    // panelDC_.
    panelFont_.reset();
}

bool GDIPresentDevice::SetIWindows(IWindows* windows) {
    const bool made = PresentDevice::SetIWindows(windows);
    // The windows are painted even when the base class reports a failure, for those targets that
    // exist.
    for (const auto& target : windowTargets_) {
        const IWindow& window = *target->GetWindow();
        const RECT place = window.GetWindowRect();
        if (const WindowDC dc(window.GetHwnd()); dc.Get())
            FillBlack(dc.Get(), RectFromSize(Width(place), Height(place)));
    }
    return made;
}

std::unique_ptr<WindowRenderTarget> GDIPresentDevice::CreateWindowRenderTarget(const std::shared_ptr<IWindow>&) {
    return std::make_unique<GDIWindowRenderTarget>(GetOverlayOrLvbHDC(), context_->IsGdiPreferQuality());
}

std::unique_ptr<SeamlessRenderTarget> GDIPresentDevice::CreateSeamlessRenderTarget(const VornWindowInfo& info,
                                                                                   GfxSurface* surface) {
    std::unique_ptr<SeamlessRenderTarget> target = Allocated([&]() -> std::unique_ptr<SeamlessRenderTarget> {
        if (auto forSurface = GDISeamlessRenderTarget::ForSurface(surface, DimAlpha()))
            return forSurface;
        return std::make_unique<GDISeamlessRenderTarget>(GetOverlayOrLvbHDC());
    });
    if (!target) {
        LogSeamlessRenderTargetFailure(info);
        return nullptr;
    }
    // Stretching quality is a mode of the destination context, so it is set on the window's own
    // one, if there is any.
    if (context_->IsGdiPreferQuality() && info.local)
        SetHalftone(info.local->hdc);
    return target;
}

void GDIPresentDevice::LogSeamlessRenderTargetFailure(const VornWindowInfo& /*info*/) const {
    LogError("%s :: failed to create SeamlessRenderTarget.", "tev::gfx::GDIPresentDevice::CreateSeamlessRenderTarget");
}

// Once overlays are no longer required this returns the LVB again, even while overlayDC_ still
// exists.
HDC GDIPresentDevice::GetOverlayOrLvbHDC() const {
    return IsOverlayRequired() && overlayDC_ ? overlayDC_.Get() : GetLvbHDC();
}

bool GDIPresentDevice::PrepareOverlayCopy() {
    if (overlayDC_)
        return true;
    if (!CreateOverlayDC())
        return false;
    // Until now the targets have shown the LVB itself.
    ReleaseWindowRenderTargets();
    // They hold the HDC they were made with and would go on showing the LVB without overlays.
    // Targets made from now on get overlayDC_.
    ReleaseSeamlessRenderTargets();
    return true;
}

bool GDIPresentDevice::CreateOverlayDC() {
    const HDC lvb = GetLvbHDC();
    if (!lvb)
        return false;
    // The right and bottom edges serve as width and height, which relies on the LVB rectangle
    // starting at 0, 0.
    overlayDC_ = GdiDeviceContext(lvb, LvbRect().right, LvbRect().bottom);
    // The new bitmap holds nothing of the LVB yet, so the whole copy has to be refreshed, not only
    // the dirty parts.
    InvalidateOverlayCopy();
    return static_cast<bool>(overlayDC_);
}

// Prepares everything the panel needs once, so that drawing it creates no GDI objects. Any missing
// piece makes Init fail.
bool GDIPresentDevice::InitializeInstrumentation() {
    const HDC lvb = GetLvbHDC();
    if (!lvb)
        return false;
    const RECT local = RectFromSize(Width(panelRect_), Height(panelRect_));
    panelDC_ = GdiDeviceContext(lvb, local.right, local.bottom);
    panelBlackDC_ = GdiDeviceContext(lvb, local.right, local.bottom);
    panelFont_.reset(CreateFontA(kPanelFontHeight, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, ANSI_CHARSET,
                                 OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, PROOF_QUALITY, DEFAULT_PITCH, "Arial"));
    if (!panelDC_ || !panelBlackDC_ || !panelFont_ || !FillBlack(panelBlackDC_.Get(), local))
        return false;
    SetTextColor(panelDC_.Get(), RGB(255, 255, 255));
    // Without this each line of text would paint a solid box over the darkened picture. Colour,
    // mode and font stay in the context from one frame to the next.
    SetBkMode(panelDC_.Get(), TRANSPARENT);
    SelectObject(panelDC_.Get(), panelFont_.get());
    return true;
}

bool GDIPresentDevice::RefreshOverlayCopy(std::span<const RECT> rects) {
    const HDC lvb = GetLvbHDC();
    if (!lvb)
        return false;
    for (const RECT& rect : rects) {
        // The same rectangle serves on both sides because the copy is as large as the LVB.
        if (!CopyPixels(overlayDC_.Get(), rect, lvb, rect))
            return Refuse("%s:: returns false, BitBlt(hOverlayDC 0x%p lvbHDC 0x%p) failed",
                          "tev::gfx::GDIPresentDevice::BeginOverlay", overlayDC_.Get(), lvb);
    }
    return true;
}

bool GDIPresentDevice::DrawVisualization() {
    constexpr char kName[] = "tev::gfx::GDIPresentDevice::DrawVisualization";
    if (!HasOutlinesToDraw())
        return true;
    const HDC dc = GetOverlayOrLvbHDC();
    // SaveDC returns 0 on failure, so a missing context and a failed save share one exit. The
    // state must be restored because the context may be the host's own, and the loop changes its
    // pen, pen colour and position.
    const int saved = dc ? SaveDC(dc) : 0;
    if (!saved)
        return Refuse("%s :: GetDC failed, last error %d.", kName, GetLastError());
    const ScopeExit restore([&] { RestoreDC(dc, saved); });

    RememberOutlines();
    // The context's own pen takes any colour and costs no handle.
    SelectObject(dc, GetStockObject(DC_PEN));
    for (const auto& [rect, red, green, blue] : Outlines()) {
        SetDCPenColor(dc, RGB(ChannelByte(red), ChannelByte(green), ChannelByte(blue)));
        if (!MoveToEx(dc, rect.left, rect.top, nullptr))
            return Refuse("%s :: MoveToEx failed, last error %d.", kName, GetLastError());
        const POINT corners[] = {
            {rect.right, rect.top}, {rect.right, rect.bottom}, {rect.left, rect.bottom}, {rect.left, rect.top}};
        // PolylineTo starts at the current position, so four points close the outline: {10, 10,
        // 50, 30} runs from 10, 10 through 50, 10 and 50, 30 and 10, 30 back to 10, 10.
        if (!PolylineTo(dc, corners, std::size(corners)))
            return Refuse("%s :: PolylineTo failed, last error %d.", kName, GetLastError());
    }
    return true;
}

bool GDIPresentDevice::HasPanelWindow() const {
    constexpr char kName[] = "tev::gfx::GDIPresentDevice::DrawInstrumentation";
    std::shared_ptr<IWindow> window;
    if (const auto windows = context_->Windows()) {
        const size_t index = context_->Layout().monitorIndex;
        // An index past the end falls back to the first window: with two windows, index 2 becomes
        // 0.
        window = windows->GetWindow(index < windows->GetWindowCount() ? index : 0);
    }
    if (!window)
        return Refuse("%s:: returns false, GetPrimaryMonitorIWindow failed", kName);
    if (IsEmpty(window->GetWindowRect()))
        return Refuse("%s:: returns false, primary monitor window rect is empty", kName);
    return true;
}

bool GDIPresentDevice::DrawInstrumentation() {
    constexpr char kName[] = "tev::gfx::GDIPresentDevice::DrawInstrumentation";
    if (!HasPanelToDraw())
        return true;
    const HDC panel = panelDC_.Get();
    if (!panel)
        return Refuse("%s:: returns false, hVisualInstDC is NULL", kName);
    if (!HasPanelWindow())
        return false;
    const HDC lvb = GetLvbHDC();
    if (!lvb)
        return Refuse("%s:: returns false, GetLvbHDC() failed", kName);
    // The background is taken from the LVB and not from the overlay copy, so neither the last
    // frame's text nor other overlays show through the panel.
    if (!DrawTransperancy(panel, lvb, panelBlackDC_.Get(), panelRect_, kPanelAlpha))
        return Refuse("%s:: returns false, DrawTransperancy(hVisualInstDC 0x%p lvbHDC 0x%p) failed", kName, panel, lvb);

    int top = 0;
    for (const std::string& line : BuildInstrumentationText(*context_)) {
        TextOutA(panel, kPanelTextIndent, top, line.data(), static_cast<int>(line.size()));
        top += kPanelLinePitch;
    }
    // The panel context holds only the panel, so it is read from its origin and lands at
    // panelRect_ in the copy.
    if (!CopyPixels(overlayDC_.Get(), panelRect_, panel, {}))
        return Refuse("%s:: returns false, BitBlt(dstHDC 0x%p, hVisualInstDC 0x%p) failed", kName, overlayDC_.Get(),
                      panel);
    MarkPanelDirty();
    return true;
}

bool GDIPresentDevice::CreateDimDC(HDC lvb) {
    constexpr char kName[] = "tev::gfx::GDIPresentDevice::DrawDimEffect";
    GdiDeviceContext black(lvb, LvbRect().right, LvbRect().bottom);
    if (!black)
        return Refuse("%s: returns false, GdiDeviceContext failed for black device context (lvbHDC: 0x%p)", kName, lvb);
    if (!FillBlack(black.Get(), LvbRect()))
        return Refuse("%s: returns false, FillRect(BLACK_BRUSH) failed", kName);
    // Stored only once it is filled, so after a failure DimOverlayCopy finds no context and tries
    // again.
    dimBlackDC_ = std::move(black);
    return true;
}

// Darkens what the copy already holds, so each area must be refreshed from the LVB first. At an
// alpha of 128 a value of 200 falls to about 100, and a second pass would take it to about 50. The
// black context is as large as the LVB and is made on first use.
bool GDIPresentDevice::DimOverlayCopy(std::span<const RECT> rects) {
    constexpr char kName[] = "tev::gfx::GDIPresentDevice::DrawDimEffect";
    const HDC lvb = GetLvbHDC();
    if (!lvb)
        return Refuse("%s:: returns false, GetCurrentDC() failed", kName);
    if (!dimBlackDC_ && !CreateDimDC(lvb))
        return false;
    for (const RECT& rect : rects) {
        if (!Darken(overlayDC_.Get(), rect, dimBlackDC_.Get(), DimAlpha()))
            return Refuse("%s:: returns false, DrawTransperancy(hOverlayDC 0x%p lvbHDC 0x%p) failed", kName,
                          overlayDC_.Get(), lvb);
    }
    return true;
}

}  // namespace tev::gfx
