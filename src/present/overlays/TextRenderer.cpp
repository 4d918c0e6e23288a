/*
 * Draws white text on a darkened panel, and dim rectangles, through Direct2D onto Direct3D 11
 * textures. The CreateD2DRenderTarget family makes the targets and, on the way, fills in the
 * device, context and factory that DrawInstrumentation later insists on, so a target has to be
 * made here before the panel can be drawn. Factories, text format and brushes are created on first
 * use and kept. The brushes follow the target last drawn to, and KeepBrushesOf drops them when
 * another one comes.
 */
#include "present/overlays/TextRenderer.h"

#include <vector>

#include "core/log/Report.h"
#include "present/devices/SharedTexture.h"
#include "present/overlays/PanelText.h"

namespace tev::gfx {
namespace {

constexpr char kCreateName[] = "tev::gfx::TextRenderer::CreateD2DRenderTarget";
constexpr char kPanelName[] = "tev::gfx::TextRenderer::DrawInstrumentation";
constexpr float kGrey = 11.0f / 255;
constexpr float kPanelOpacity = 0.3f;
constexpr float kFontSize = 18;
constexpr D2D1_TAG kFillTag = 1;
constexpr D2D1_TAG kTextTag = 2;

D2D1_RECT_F ToFloats(const RECT& rect) {
    return {static_cast<float>(rect.left), static_cast<float>(rect.top), static_cast<float>(rect.right),
            static_cast<float>(rect.bottom)};
}

// Converts from the system's ANSI code page. The result never has more UTF-16 units than the text
// has bytes, so a buffer of that size suffices and is then cut to the count written: a two-byte
// character leaves one unit. An empty or failed conversion returns 0 and gives an empty string.
std::wstring Widened(const std::string& text) {
    const int size = static_cast<int>(text.size());
    std::wstring wide(text.size(), L'\0');
    wide.resize(MultiByteToWideChar(CP_ACP, 0, text.data(), size, wide.data(), size));
    return wide;
}

// Opens a drawing pass that the caller must close with EndDraw. The identity transform makes
// rectangles count from the target's own corner, whatever transform was set on it before.
void BeginPass(ID2D1RenderTarget& target, D2D1_TAG tag) {
    target.BeginDraw();
    target.SetTags(0, tag);
    target.SetTransform(D2D1::IdentityMatrix());
}

}  // namespace

ComPtr<ID2D1RenderTarget> TextRenderer::CreateD2DRenderTarget(ID3D11Texture2D* texture) {
    if (!texture)
        return nullptr;
    // Taken from the first texture, unless CreateDevice has already made one, and kept until
    // Release.
    if (!device_)
        texture->GetDevice(&device_);
    if (!context_)
        device_->GetImmediateContext(&context_);

    const D2D1_FACTORY_OPTIONS options = {D2D1_DEBUG_LEVEL_INFORMATION};
    if (!factory_ && Failed(kCreateName,
                            D2D1CreateFactory(D2D1_FACTORY_TYPE_SINGLE_THREADED, __uuidof(ID2D1Factory), &options,
                                              reinterpret_cast<void**>(factory_.GetAddressOf())),
                            "D2D1CreateFactory"))
        return nullptr;
    // Direct2D draws to a texture through its DXGI surface, and the target takes the texture's own
    // pixel format.
    ComPtr<IDXGISurface> surface;
    if (Failed(kCreateName, texture->QueryInterface(IID_PPV_ARGS(&surface)), "LPD3D11Texture::QueryInterface"))
        return nullptr;

    D3D11_TEXTURE2D_DESC desc = {};
    texture->GetDesc(&desc);
    const D2D1_RENDER_TARGET_PROPERTIES properties = {.pixelFormat = {desc.Format, D2D1_ALPHA_MODE_PREMULTIPLIED}};
    ComPtr<ID2D1RenderTarget> target;
    if (Failed(kCreateName, factory_->CreateDxgiSurfaceRenderTarget(surface.Get(), &properties, &target),
               "D2DFactory::CreateDxgiSurfaceRenderTarget"))
        return nullptr;
    return target;
}

TextRenderer::SharedTarget TextRenderer::CreateDeviceAndD2DRenderTarget(IDirect3DDevice9& device9, uint32_t width,
                                                                        uint32_t height) {
    // A device from an earlier call, or from a texture, is used again; only without one is a new
    // device made.
    return device_ || CreateDevice() ? CreateSharedD2DRenderTarget(device9, width, height) : SharedTarget{};
}

bool TextRenderer::CreateDevice() {
    device_ = CreateSharingDevice(kCreateName, "D3D11CreateDevice", false);
    return device_ != nullptr;
}

TextRenderer::SharedTarget TextRenderer::CreateSharedD2DRenderTarget(IDirect3DDevice9& device9, uint32_t width,
                                                                     uint32_t height) {
    // The texture is made on the Direct3D 11 device, opened on the Direct3D 9 one, and only then
    // given a Direct2D target. If a later step fails, the local pointers release what the earlier
    // ones made.
    const SharedTexture shared = CreateSharedTexture(kCreateName, *device_.Get(), width, height);
    const ComPtr<IDirect3DTexture9> texture9 = OpenSharedTexture(kCreateName, device9, shared);
    if (!texture9)
        return {};
    const ComPtr<ID2D1RenderTarget> target = CreateD2DRenderTarget(shared.texture.Get());
    return target ? SharedTarget{target, shared.texture, texture9} : SharedTarget{};
}

bool TextRenderer::CreateTextFormat() {
    // The factory survives a failure to create the format, so the next attempt starts from there.
    if (!writeFactory_ && Failed(kPanelName,
                                 DWriteCreateFactory(DWRITE_FACTORY_TYPE_SHARED, __uuidof(IDWriteFactory),
                                                     reinterpret_cast<IUnknown**>(writeFactory_.GetAddressOf())),
                                 "DWriteCreateFactory"))
        return false;
    return !Failed(kPanelName,
                   writeFactory_->CreateTextFormat(L"Arial", nullptr, DWRITE_FONT_WEIGHT_BOLD, DWRITE_FONT_STYLE_NORMAL,
                                                   DWRITE_FONT_STRETCH_NORMAL, kFontSize, L"en-us", &textFormat_),
                   "CreateTextFormat");
}

void TextRenderer::ReleaseBrushes() {
    textBrush_.Reset();
    panelBrush_.Reset();
    brushTarget_.Reset();
}

void TextRenderer::KeepBrushesOf(ID2D1RenderTarget* target) {
    // Reached with the same target, it changes nothing. That matters in DrawInstrumentation, whose
    // text brush must outlive the nested call to DrawTransperancy.
    if (target != brushTarget_.Get())
        ReleaseBrushes();
    brushTarget_ = target;
}

bool TextRenderer::DrawInstrumentation(ID2D1RenderTarget* target, std::span<const std::string> lines,
                                       const RECT& panel) {
    if (!factory_ || !target || !context_ || (!textFormat_ && !CreateTextFormat()))
        return false;
    KeepBrushesOf(target);
    if (!textBrush_ && Failed(kPanelName, target->CreateSolidColorBrush(D2D1_COLOR_F{1, 1, 1, 1}, &textBrush_),
                              "CreateSolidColorBrush"))
        return false;
    // Converted before any pass opens, so an allocation that throws cannot leave a BeginDraw
    // without its EndDraw.
    std::vector<std::wstring> texts;
    for (const std::string& line : lines)
        texts.push_back(Widened(line));

    // Submits the Direct3D 11 work still queued in the context before Direct2D draws.
    context_->Flush();
    // The fill is a complete pass of its own and must end before the text pass begins, since
    // BeginDraw calls do not nest.
    if (!DrawTransperancy(target, {&panel, 1}, kPanelOpacity))
        return false;

    BeginPass(*target, kTextTag);
    // Nothing would ever wipe text that ran over the edge.
    target->PushAxisAlignedClip(ToFloats(panel), D2D1_ANTIALIAS_MODE_ALIASED);
    D2D1_RECT_F layout = ToFloats(panel);
    // For a panel whose corner is at (100, 50), the lines start at x = 110 and y = 50, 75, 100 and
    // so on.
    layout.left += kPanelTextIndent;
    for (const std::wstring& text : texts) {
        target->DrawText(text.c_str(), static_cast<UINT32>(text.size()), textFormat_.Get(), layout, textBrush_.Get());
        layout.top += kPanelLinePitch;
    }
    // Every pushed clip must be popped before EndDraw, or EndDraw fails.
    target->PopAxisAlignedClip();
    // Direct2D's drawing calls return nothing; their errors surface here.
    return !Failed("DrawInstrumentation", target->EndDraw(), "ID2D1RenderTarget::EndDraw");
}

// At opacity 0.3 a white pixel becomes 0.3 * 11 + 0.7 * 255, about 182.
bool TextRenderer::DrawTransperancy(ID2D1RenderTarget* target, std::span<const RECT> rects, float opacity) {
    const D2D1_COLOR_F grey = {kGrey, kGrey, kGrey, opacity};
    if (!target)
        return false;
    KeepBrushesOf(target);
    if (!panelBrush_ && Failed("tev::gfx::TextRenderer::DrawTransperancy",
                               target->CreateSolidColorBrush(grey, &panelBrush_), "Draw Transparency"))
        return false;
    // A kept brush may still carry the opacity of an earlier call.
    panelBrush_->SetColor(grey);
    BeginPass(*target, kFillTag);
    for (const RECT& rect : rects)
        target->FillRectangle(ToFloats(rect), panelBrush_.Get());
    return !Failed("DrawTransperancy", target->EndDraw(), "ID2D1RenderTarget::EndDraw");
}

}  // namespace tev::gfx
