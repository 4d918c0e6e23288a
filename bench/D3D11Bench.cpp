// The Direct3D 11 renderer against hand-written loops that do the same on a device of their own. Every measurement
// includes the wait for the GPU, and counts only if both sides end with the same picture.
#include <windows.h>

#include <d3d11.h>
#include <d3dcompiler.h>
#include <wrl/client.h>

#include <cstring>
#include <numeric>
#include <optional>
#include <stdexcept>

#include "bench/Measure.h"
#include "sample/Session.h"
#include "standins/kelvor/Control.h"
#include "standins/platform/Platform.h"

namespace {

using namespace sample;
using namespace tev::gfx;
using Microsoft::WRL::ComPtr;

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kSide = 256;
constexpr int kCommands = 200;
constexpr int kScrollStep = 8;
constexpr int kChangeSide = 64;
constexpr double kTarget = 1.25;

// Throws rather than asserts, so that the commands wrapped in it are still carried out in a build
// without assertions.
void Require(bool done) {
    if (!done)
        throw std::runtime_error("a step of the benchmark failed");
}

void Check(HRESULT result) {
    Require(SUCCEEDED(result));
}

// Scatters the squares without randomness, so both sides visit the same places. Command 20 lands
// at 1940 % 1664 = 276 from the left and 1220 % 816 = 404 from the top. Taking kScrollStep off the
// height leaves room below each square: the lowest top, 815, plus 256 and 8 is 1079, still inside
// the picture.
RECT Place(int command) {
    return RectAt(command * 97 % (kWidth - kSide), command * 61 % (kHeight - kSide - kScrollStep), kSide, kSide);
}

// Profile 4 draws on the frame buffer, and may use the copy engine.
SessionOptions Options(uint32_t width, uint32_t height, RendererType type = RendererType::D3D11) {
    using enum CopyEngine::CopyEngineBehaviour;
    const auto behaviour = type == RendererType::D3D11 ? None : Default;
    // The lambda captures by value because it runs after this function has returned.
    return {.renderer = type,
            .width = width,
            .height = height,
            .profile = 4,
            .companions = {kDecoderLibrary},
            .configure = [=](VistrelContext& context) { context.SetCopyEngineBehaviour(behaviour); }};
}

// No two pixels are alike, so that one in the wrong place shows.
Image Pattern(int width, int height) {
    Image image(width, height);
    // Counts up from opaque black. Even the 2,073,600 pixels of the full picture stay below 2^24,
    // so the count never reaches the top byte.
    std::iota(image.pixels.begin(), image.pixels.end(), 0xFF000000);
    return image;
}

// Works for a surface of any size, and fails through Require if no bitmap can be made or the copy
// is refused.
Image ReadBack(GfxSurface& surface) {
    Image image(surface.GetWidth(), surface.GetHeight());
    const Owned<GfxBitmap> bitmap(surface.CreateGfxBitmap());
    Require(bitmap && bitmap->CopyBitmap({}, nullptr, image.pixels.data(), image.Pitch(), true));
    return image;
}

// The baseline, with a device that the renderer does not share. Drawing goes to picture_; scratch_
// holds the pixels of a scroll between its two copies, and staging_ carries one tile from the CPU.
// State for fills is bound once, in the constructor, and no other method changes it apart from the
// viewport.
class BareLoop {
public:
    BareLoop() {
        Check(D3D11CreateDevice(nullptr, D3D_DRIVER_TYPE_HARDWARE, nullptr, D3D11_CREATE_DEVICE_BGRA_SUPPORT, nullptr,
                                0, D3D11_SDK_VERSION, &device_, nullptr, &context_));
        picture_ = Texture(kWidth, kHeight, D3D11_USAGE_DEFAULT);
        scratch_ = Texture(kWidth, kHeight, D3D11_USAGE_DEFAULT);
        staging_ = Texture(kSide, kSide, D3D11_USAGE_STAGING);
        const D3D11_QUERY_DESC event = {D3D11_QUERY_EVENT};
        Check(device_->CreateQuery(&event, &finished_));
        // Comes last, since the render target view is made from picture_.
        BindFillPipeline();
    }

    // Under Wine this is several times faster than UpdateSubresource.
    void Upload(const Image& image, const RECT& rect) {
        D3D11_MAPPED_SUBRESOURCE mapped;
        // One staging texture serves all uploads, so Map waits here while the GPU still has to
        // read the previous tile from it.
        Check(context_->Map(staging_.Get(), 0, D3D11_MAP_WRITE, 0, &mapped));
        // Row by row, because the driver may pad its rows: RowPitch can exceed the 1024 bytes of a
        // tile's row. The image has to be kSide pixels square.
        for (int y = 0; y < kSide; ++y)
            std::memcpy(static_cast<char*>(mapped.pData) + y * mapped.RowPitch, &image.pixels[y * kSide],
                        image.Pitch());
        context_->Unmap(staging_.Get(), 0);
        Copy(picture_.Get(), rect.left, rect.top, staging_.Get(), image.Bounds());
    }

    void SetPicture(const Image& image) {
        // A null box means the whole texture, so the image must have the size of the picture.
        context_->UpdateSubresource(picture_.Get(), 0, nullptr, image.pixels.data(), image.Pitch(), 0);
    }

    void Fill(const RECT& rect, Pixel color) {
        D3D11_MAPPED_SUBRESOURCE mapped;
        // Discarding hands out fresh memory for the buffer, so fills that are still queued keep
        // their own colour and the CPU does not wait for them.
        Check(context_->Map(color_.Get(), 0, D3D11_MAP_WRITE_DISCARD, 0, &mapped));
        // Unpacks red, green and blue into the order of the shader's float4: 0x336699 becomes 0.2,
        // 0.4, 0.6. Alpha is fixed at 1, whatever the top byte of the colour holds.
        const float channels[] = {(color >> 16 & 0xFF) / 255.0f, (color >> 8 & 0xFF) / 255.0f, (color & 0xFF) / 255.0f,
                                  1};
        std::memcpy(mapped.pData, channels, sizeof(channels));
        context_->Unmap(color_.Get(), 0);
        // The viewport is what places the fill, as the triangle covers it entirely. Of the
        // rectangle just the corner is used; the size is always kSide.
        const D3D11_VIEWPORT viewport = {
            static_cast<float>(rect.left), static_cast<float>(rect.top), kSide, kSide, 0, 1};
        context_->RSSetViewports(1, &viewport);
        context_->Draw(3, 0);
    }

    // Source and destination share 248 of their 256 rows, and CopySubresourceRegion cannot copy a
    // subresource onto itself. So the square goes out to the same place in scratch_ and comes back
    // kScrollStep rows lower.
    void Scroll(const RECT& rect) {
        Copy(scratch_.Get(), rect.left, rect.top, picture_.Get(), rect);
        Copy(picture_.Get(), rect.left, rect.top + kScrollStep, scratch_.Get(), rect);
    }

    // The event query is signalled once the GPU has finished everything issued before End. GetData
    // without flags also flushes the context, so the loop cannot wait for commands that were never
    // sent. An error code ends the loop too, since it differs from S_FALSE.
    void Wait() {
        context_->End(finished_.Get());
        while (context_->GetData(finished_.Get(), nullptr, 0, 0) == S_FALSE)
            SwitchToThread();
    }

    // Needs a staging texture of the full size, because staging_ holds one tile. Map waits until
    // the copy is done, and the rows are again taken one at a time for the sake of padding.
    Image Read() {
        const ComPtr<ID3D11Texture2D> staging = Texture(kWidth, kHeight, D3D11_USAGE_STAGING);
        context_->CopyResource(staging.Get(), picture_.Get());
        D3D11_MAPPED_SUBRESOURCE mapped;
        Check(context_->Map(staging.Get(), 0, D3D11_MAP_READ, 0, &mapped));
        Image image(kWidth, kHeight);
        for (int y = 0; y < kHeight; ++y)
            std::memcpy(&image.At(0, y), static_cast<char*>(mapped.pData) + y * mapped.RowPitch, image.Pitch());
        context_->Unmap(staging.Get(), 0);
        return image;
    }

private:
    ComPtr<ID3D11Texture2D> Texture(UINT width, UINT height, D3D11_USAGE usage) {
        // One mip level, one slice and one sample; the fields that are not named are zero.
        D3D11_TEXTURE2D_DESC desc = {width, height, 1, 1, DXGI_FORMAT_B8G8R8A8_UNORM, {1, 0}, usage};
        // Direct3D allows no bind flags on a staging texture and no CPU access on a default one,
        // so the two kinds need opposite settings.
        if (usage == D3D11_USAGE_STAGING)
            desc.CPUAccessFlags = D3D11_CPU_ACCESS_READ | D3D11_CPU_ACCESS_WRITE;
        else
            desc.BindFlags = D3D11_BIND_RENDER_TARGET | D3D11_BIND_SHADER_RESOURCE;
        ComPtr<ID3D11Texture2D> texture;
        Check(device_->CreateTexture2D(&desc, nullptr, &texture));
        return texture;
    }

    void Copy(ID3D11Texture2D* to, UINT x, UINT y, ID3D11Texture2D* from, const RECT& rect) {
        // Right and bottom are exclusive. The depth runs from 0 to 1 even for a flat texture,
        // because a box without depth is empty and copies nothing.
        const D3D11_BOX box = {static_cast<UINT>(rect.left),  static_cast<UINT>(rect.top),    0,
                               static_cast<UINT>(rect.right), static_cast<UINT>(rect.bottom), 1};
        context_->CopySubresourceRegion(to, 0, x, y, 0, from, 0, &box);
    }

    static ComPtr<ID3DBlob> Compile(const char* source, const char* target) {
        ComPtr<ID3DBlob> code;
        Check(D3DCompile(source, std::strlen(source), nullptr, nullptr, nullptr, "main", target, 0, 0, &code, nullptr));
        return code;
    }

    // One triangle that covers the viewport.
    void BindFillPipeline() {
        // The corners come from the vertex number, so no vertex buffer or input layout is needed.
        // Numbers 0, 1 and 2 give (-1, 1), (3, 1) and (-1, -3), whose long edge passes through (1,
        // -1), so the whole square from -1 to 1 is covered. That order is clockwise, which the
        // default rasterizer state takes for the front; the reverse would be culled.
        const ComPtr<ID3DBlob> vertexCode = Compile(
            "float4 main(uint id : SV_VertexID) : SV_POSITION {"
            "    return float4((id & 1) * 4.0 - 1.0, 1.0 - (id & 2) * 2.0, 0, 1); }",
            "vs_5_0");
        const ComPtr<ID3DBlob> pixelCode =
            Compile("float4 color; float4 main() : SV_Target { return color; }", "ps_5_0");
        ComPtr<ID3D11VertexShader> vertexShader;
        ComPtr<ID3D11PixelShader> pixelShader;
        ComPtr<ID3D11RenderTargetView> view;
        Check(device_->CreateVertexShader(vertexCode->GetBufferPointer(), vertexCode->GetBufferSize(), nullptr,
                                          &vertexShader));
        Check(device_->CreatePixelShader(pixelCode->GetBufferPointer(), pixelCode->GetBufferSize(), nullptr,
                                         &pixelShader));
        Check(device_->CreateRenderTargetView(picture_.Get(), nullptr, &view));
        // Sixteen bytes are the one float4 of the pixel shader, and also the unit in which
        // constant buffers are sized. Mapping with discard requires the dynamic usage.
        const D3D11_BUFFER_DESC desc = {16, D3D11_USAGE_DYNAMIC, D3D11_BIND_CONSTANT_BUFFER, D3D11_CPU_ACCESS_WRITE};
        Check(device_->CreateBuffer(&desc, nullptr, &color_));
        context_->IASetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
        // The context holds references to what is bound, so the shaders and the view may leave
        // scope here.
        context_->VSSetShader(vertexShader.Get(), nullptr, 0);
        context_->PSSetShader(pixelShader.Get(), nullptr, 0);
        context_->PSSetConstantBuffers(0, 1, color_.GetAddressOf());
        context_->OMSetRenderTargets(1, view.GetAddressOf(), nullptr);
    }

    ComPtr<ID3D11Device> device_;
    ComPtr<ID3D11DeviceContext> context_;
    ComPtr<ID3D11Texture2D> picture_, scratch_, staging_;
    ComPtr<ID3D11Buffer> color_;
    ComPtr<ID3D11Query> finished_;
};

// So that whatever the renderer's other work leaves on the immediate context is there when the clock starts.
void PlayFirstFrame(Session& session) {
    // A second surface is filled, blended onto the primary one and presented with a whole frame,
    // then destroyed, so that the comparisons start with the primary surface alone.
    GfxSurface& other = session.CreateSurface(1, kSide, kSide);
    Require(DrawFill(other, RectAt(0, 0, kSide, kSide), 0x336699));
    Require(session.Primary().CmdBitBlt(nullptr, nullptr, {}, BitBltFlags::kSourceSurface | BitBltFlags::kBlend, &other,
                                        nullptr, nullptr, 0, kSourceCopy, nullptr, nullptr));
    Require(session.EndFrame() == RenderResult::Done);
    session.DestroySurface(other);
}

// A fill must then swap a state of its own in and out.
void LetTheDecoderLibraryBindSomething(Session& session) {
    // Called while the decoder is being created. It leaves a triangle strip on the immediate
    // context, where the renderer's fills then find it. GetImmediateContext adds a reference,
    // which the ComPtr releases.
    kelvor::LoadedControl().onOpen = [](const KvOpenParams& params) {
        ComPtr<ID3D11DeviceContext> context;
        params.d3d11Device->GetImmediateContext(&context);
        context->IASetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY_TRIANGLESTRIP);
        return true;
    };
    const RECT rect = Place(0);
    const Owned<GfxDecoder> decoder(
        session.Renderer().CreateDecoder(CodecHwOnly, ColorspaceYuv420, &rect, 1, nullptr, true, &session.Primary()));
    // Cleared before the check, so that the hook does not outlive this function even if no decoder
    // was made.
    kelvor::LoadedControl().onOpen = nullptr;
    Require(decoder != nullptr);
}

void CompareCommands(double commonTarget) {
    Session session(Options(kWidth, kHeight));
    // Otherwise another type of renderer could be timed under this one's name.
    Require(session.Renderer().GetRendererType() == RendererType::D3D11);
    PlayFirstFrame(session);
    GfxSurface& surface = session.Primary();
    BareLoop bare;
    const Image background = Pattern(kWidth, kHeight);
    // Both sides start from the same background and run equally often, once to warm up and 31
    // times on the clock. That is 6,400 commands each, so the pictures can be compared even for
    // scrolls, which build on what is already there.
    const auto compare = [&](const char* name, const auto& command, const auto& baseline, double target) {
        Require(DrawImage(surface, background, 0, 0));
        bare.SetPicture(background);
        const auto throughDll = [&] {
            for (int index = 0; index < kCommands; ++index)
                Require(command(Place(index)));
            // Counterpart of the wait in byHand, inside the timed work on both sides.
            Require(session.Renderer().FlushSurfaces());
            surface.ClearDirtyRects();
        };
        const auto byHand = [&] {
            for (int index = 0; index < kCommands; ++index)
                baseline(Place(index));
            bare.Wait();
        };
        const std::vector<double> seconds = bench::MedianSeconds({throughDll, byHand});
        const Image drawn = ReadBack(surface);
        // Equal pictures are not enough: if neither side had drawn anything they would be equal
        // too, hence the comparison with the background.
        Require(drawn == bare.Read() && drawn != background);
        bench::PrintRatio(name, seconds[0], seconds[1], target);
    };

    const Image tile = Pattern(kSide, kSide);
    const auto upload = [&](const RECT& rect) { return DrawImage(surface, tile, rect.left, rect.top); };
    const auto bareUpload = [&](const RECT& rect) { bare.Upload(tile, rect); };
    // The colour follows the place, so a square in the wrong position or order shows: a left edge
    // of 276 is 0x000114.
    const auto fill = [&](const RECT& rect) { return DrawFill(surface, rect, rect.left); };
    const auto bareFill = [&](const RECT& rect) { bare.Fill(rect, rect.left); };
    const auto scroll = [&](const RECT& rect) {
        // Scrolls downward, and the destination comes first in the call.
        const _QWPoint from = {rect.left, rect.top};
        const _QWPoint to = {rect.left, rect.top + kScrollStep};
        return surface.CmdSrcToSrcBitBlt(&to, &from, kSide, kSide, kSourceCopy, nullptr, nullptr);
    };
    const auto bareScroll = [&](const RECT& rect) { bare.Scroll(rect); };
    compare("256x256 uploads / staging texture and copy", upload, bareUpload, commonTarget);
    compare("256x256 fills / one triangle", fill, bareFill, commonTarget);
    compare("256x256 scrolls / two copies", scroll, bareScroll, commonTarget);
    // Comes after the pairs that have a target, so that those are timed without the decoder's
    // bindings.
    LetTheDecoderLibraryBindSomething(session);
    compare("256x256 fills over a decoder's bindings / one triangle", fill, bareFill, bench::kNoTarget);
}

// On the primary surface, which alone has the large pool. A surface keeps the settings that it was made with, and every
// surface 0 draws on the same picture, so one session serves for both ways.
void CompareBatching() {
    constexpr int kTiles = 1000;
    constexpr int kColumns = 50;
    const Image tile = Pattern(32, 32);
    Session session(Options(kWidth, kHeight));
    // Has to be made before the setting changes below, or both surfaces would batch.
    GfxSurface& immediate = session.Primary();
    session.Context().GetD3DCommandSettings()->enableOptimizedBltCopy = true;
    GfxSurface& batched = session.CreateSurface(kPrimarySurfaceId, kWidth, kHeight);
    // A step of 32 puts the tiles edge to edge; 36 leaves gaps of 4 pixels. Even then 50 columns
    // and 20 rows take 1796 by 716 pixels, well within the picture.
    for (const int step : {32, 36}) {
        const auto drawOn = [&](GfxSurface& surface) {
            // Fills row after row: at a step of 36, tile 53 is in column 3 of row 1, at (108, 36).
            for (int index = 0; index < kTiles; ++index)
                Require(DrawImage(surface, tile, index % kColumns * step, index / kColumns * step));
            // Tiles that are still held back have to be drawn within the timed work, or batching
            // would look cheaper than it is.
            Require(surface.ExecuteAndWaitPendingOperations());
            surface.ClearDirtyRects();
        };
        const auto pictureBy = [&](GfxSurface& surface) {
            // Wipes out the tiles of the other surface, which draws on the same picture; without
            // this the second check could pass on the first one's work.
            Require(DrawFill(surface, {0, 0, kWidth, kHeight}, 0x336699));
            drawOn(surface);
            return ReadBack(surface);
        };
        Require(pictureBy(batched) == pictureBy(immediate));
        bench::Compare(
            step == tile.width ? "1,000 adjoining 32x32 tiles, batched / immediate"
                               : "1,000 separate 32x32 tiles, batched / immediate",
            [&] { drawOn(batched); }, [&] { drawOn(immediate); });
    }
}

// Of the last of a few frames, since the first ones fill the new back buffers.
uint64_t BytesPresentedForASmallChange(RendererType type, uint32_t width, uint32_t height) {
    standins::Platform platform;
    Session session(Options(width, height, type));
    Require(session.Renderer().GetRendererType() == type);
    // The square moves 100 pixels a frame, from x = 10 to x = 310, so each frame changes a new
    // place. Resetting the counters every time leaves the bytes of the fourth frame alone.
    for (int frame = 0; frame < 4; ++frame) {
        platform.ResetCounters();
        Require(DrawFill(session.Primary(), RectAt(100 * frame + 10, 10, kChangeSide, kChangeSide), 0x336699));
        Require(session.EndFrame() == RenderResult::Done);
    }
    return platform.GetCounters().bytesCopiedToBackBuffers;
}

// A little more than the change is copied: its edges move outward to even coordinates.
void CompareBytesPresented(RendererType type) {
    constexpr uint64_t kChangeBytes = kChangeSide * kChangeSide * sizeof(Pixel);
    const uint64_t large = BytesPresentedForASmallChange(type, 3840, 2160);
    const uint64_t small = BytesPresentedForASmallChange(type, 1280, 720);
    // The change is 64 * 64 * 4 = 16,384 bytes. Equal counts at both sizes show that the copy does
    // not follow the session; the bounds ask for at least the change and less than twice as much.
    // A whole frame at 1280x720 would be 3,686,400 bytes.
    const bool met = large == small && small >= kChangeBytes && small < 2 * kChangeBytes;
    std::printf("  %-12s %llu at 3840x2160, %llu at 1280x720, for a change of %llu  target equal and few %s\n",
                GetRendererTypeName(type), large, small, kChangeBytes, met ? "met" : "MISSED");
}

}  // namespace

int main() {
    std::printf("Direct3D 11 renderer\n");
    CompareCommands(kTarget);
    CompareBatching();
    {
        // Takes the renderer's road for a current Windows, but times the stand-ins too.
        std::printf("The same with stand-in fences\n");
        // Lives to the end of the block, so it is gone before BytesPresentedForASmallChange makes
        // a platform of its own.
        const standins::Platform platform({.swapChains = false});
        CompareCommands(bench::kNoTarget);
        CompareBatching();
    }
    std::printf("Bytes copied to the back buffer for a 64x64 change\n");
    CompareBytesPresented(RendererType::D3D11);
    CompareBytesPresented(RendererType::D3D11Hybrid);
}
