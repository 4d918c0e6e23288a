// The Direct3D 11 renderer against hand-written loops that do the same on a device of their own. Every measurement
// includes the wait for the GPU.
#include <windows.h>

#include <d3d11.h>
#include <d3dcompiler.h>
#include <wrl/client.h>

#include <cstring>
#include <stdexcept>

#include "bench/Measure.h"
#include "sample/Session.h"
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
constexpr double kTarget = 1.25;

void Require(bool done) {
    if (!done)
        throw std::runtime_error("a step of the benchmark failed");
}

void Check(HRESULT result) {
    Require(SUCCEEDED(result));
}

RECT Place(int command) {
    return RectAt(command * 97 % (kWidth - kSide), command * 61 % (kHeight - kSide - kScrollStep), kSide, kSide);
}

SessionOptions Options(uint32_t width, uint32_t height, bool batched = false) {
    return {
        .renderer = RendererType::D3D11, .width = width, .height = height, .configure = [=](VistrelContext& context) {
            context.SetLvbBypass(0);
            context.GetD3DCommandSettings()->enableOptimizedBltCopy = batched;
        }};
}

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
        BindFillPipeline();
    }

    void Upload(const Image& image, const RECT& rect) {
        D3D11_MAPPED_SUBRESOURCE mapped;
        Check(context_->Map(staging_.Get(), 0, D3D11_MAP_WRITE, 0, &mapped));
        for (int y = 0; y < kSide; ++y)
            std::memcpy(static_cast<char*>(mapped.pData) + y * mapped.RowPitch, &image.pixels[y * kSide],
                        image.Pitch());
        context_->Unmap(staging_.Get(), 0);
        Copy(picture_.Get(), rect.left, rect.top, staging_.Get(), image.Bounds());
    }

    void Fill(const RECT& rect, Pixel color) {
        D3D11_MAPPED_SUBRESOURCE mapped;
        Check(context_->Map(color_.Get(), 0, D3D11_MAP_WRITE_DISCARD, 0, &mapped));
        const float channels[] = {(color >> 16 & 0xFF) / 255.0f, (color >> 8 & 0xFF) / 255.0f, (color & 0xFF) / 255.0f,
                                  1};
        std::memcpy(mapped.pData, channels, sizeof(channels));
        context_->Unmap(color_.Get(), 0);
        const D3D11_VIEWPORT viewport = {
            static_cast<float>(rect.left), static_cast<float>(rect.top), kSide, kSide, 0, 1};
        context_->RSSetViewports(1, &viewport);
        context_->Draw(3, 0);
    }

    void Scroll(const RECT& rect) {
        Copy(scratch_.Get(), rect.left, rect.top, picture_.Get(), rect);
        Copy(picture_.Get(), rect.left, rect.top + kScrollStep, scratch_.Get(), rect);
    }

    void Wait() {
        context_->End(finished_.Get());
        while (context_->GetData(finished_.Get(), nullptr, 0, 0) == S_FALSE)
            Sleep(1);
    }

private:
    ComPtr<ID3D11Texture2D> Texture(UINT width, UINT height, D3D11_USAGE usage) {
        D3D11_TEXTURE2D_DESC desc = {width, height, 1, 1, DXGI_FORMAT_B8G8R8A8_UNORM, {1, 0}, usage};
        if (usage == D3D11_USAGE_STAGING)
            desc.CPUAccessFlags = D3D11_CPU_ACCESS_WRITE;
        else
            desc.BindFlags = D3D11_BIND_RENDER_TARGET | D3D11_BIND_SHADER_RESOURCE;
        ComPtr<ID3D11Texture2D> texture;
        Check(device_->CreateTexture2D(&desc, nullptr, &texture));
        return texture;
    }

    void Copy(ID3D11Texture2D* to, UINT x, UINT y, ID3D11Texture2D* from, const RECT& rect) {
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
        const D3D11_BUFFER_DESC desc = {16, D3D11_USAGE_DYNAMIC, D3D11_BIND_CONSTANT_BUFFER, D3D11_CPU_ACCESS_WRITE};
        Check(device_->CreateBuffer(&desc, nullptr, &color_));
        context_->IASetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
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

void Finish(Session& session) {
    Require(session.Renderer().FlushSurfaces());
    session.Primary().ClearDirtyRects();
}

void CompareCommands() {
    Session session(Options(kWidth, kHeight));
    Require(session.Renderer().GetRendererType() == RendererType::D3D11);
    GfxSurface& surface = session.Primary();
    BareLoop bare;
    const auto compare = [&](const char* name, const auto& command, const auto& baseline) {
        bench::Compare(
            name,
            [&] {
                for (int index = 0; index < kCommands; ++index)
                    Require(command(Place(index)));
                Finish(session);
            },
            [&] {
                for (int index = 0; index < kCommands; ++index)
                    baseline(Place(index));
                bare.Wait();
            },
            kTarget);
    };

    const Image tile(kSide, kSide, 0x336699);
    compare(
        "256x256 uploads / staging texture and copy",
        [&](const RECT& rect) { return DrawImage(surface, tile, rect.left, rect.top); },
        [&](const RECT& rect) { bare.Upload(tile, rect); });
    compare(
        "256x256 fills / one triangle", [&](const RECT& rect) { return DrawFill(surface, rect, rect.left); },
        [&](const RECT& rect) { bare.Fill(rect, rect.left); });
    compare(
        "256x256 scrolls / two copies",
        [&](const RECT& rect) {
            const _QWPoint from = {rect.left, rect.top};
            const _QWPoint to = {rect.left, rect.top + kScrollStep};
            return surface.CmdSrcToSrcBitBlt(&to, &from, kSide, kSide, kSourceCopy, nullptr, nullptr);
        },
        [&](const RECT& rect) { bare.Scroll(rect); });
}

// A surface keeps the settings that it was made with, so one session serves for both ways.
void CompareBatching() {
    constexpr int kTiles = 1000;
    constexpr int kColumns = 50;
    const Image tile(32, 32, 0x336699);
    Session session(Options(kWidth, kHeight));
    GfxSurface& immediate = session.CreateSurface(1, kWidth, kHeight);
    session.Context().GetD3DCommandSettings()->enableOptimizedBltCopy = true;
    GfxSurface& batched = session.CreateSurface(2, kWidth, kHeight);
    for (const int step : {32, 36}) {
        const auto drawOn = [&](GfxSurface& surface) {
            return [&] {
                for (int index = 0; index < kTiles; ++index)
                    Require(DrawImage(surface, tile, index % kColumns * step, index / kColumns * step));
                Finish(session);
                surface.ClearDirtyRects();
            };
        };
        bench::Compare(step == tile.width ? "1,000 adjoining 32x32 tiles, batched / immediate"
                                          : "1,000 separate 32x32 tiles, batched / immediate",
                       drawOn(batched), drawOn(immediate));
    }
}

uint64_t BytesPresentedForASmallChange(uint32_t width, uint32_t height) {
    standins::Platform platform;
    Session session(Options(width, height));
    for (int frame = 0; frame < 4; ++frame) {
        platform.ResetCounters();
        Require(DrawFill(session.Primary(), RectAt(100 * frame + 10, 10, 64, 64), 0x336699));
        Require(session.EndFrame() == RenderResult::Done);
    }
    return platform.GetCounters().bytesCopiedToBackBuffers;
}

}  // namespace

int main() {
    std::printf("Direct3D 11 renderer\n");
    CompareCommands();
    CompareBatching();
    const uint64_t large = BytesPresentedForASmallChange(3840, 2160);
    const uint64_t small = BytesPresentedForASmallChange(1280, 720);
    std::printf(
        "  a 64x64 change copies %llu bytes to the back buffer at 3840x2160, %llu at 1280x720  target equal %s\n",
        large, small, large == small && small > 0 ? "met" : "MISSED");
}
