#pragma once

#include <d3d11.h>

#include <functional>
#include <optional>

#include "core/util/Handles.h"
#include "core/util/Locks.h"
#include "video/Decoder.h"

namespace tev::gfx {

// One way to decode into a GPU resource.
struct DecoderCandidate {
    DecoderDeviceType deviceType;
    bool hardware;  // otherwise the library decodes in software, and the GPU converts the colours
};

// Where a renderer wants its pictures. Any of the objects and callbacks may be empty.
struct DecoderOutput {
    DecoderOutputFormat format;
    ComPtr<IDirect3DDevice9Ex> d3d9Device;
    ComPtr<IDirect3DSurface9> d3d9Surface;
    ComPtr<ID3D11Texture2D> d3d11Texture;
    // Both run under the renderer lock, and their results are not looked at.
    std::function<bool()> beforeDecode;  // on Direct3D 11 only
    std::function<bool()> afterDecode;   // when a picture was produced
    bool fromD3D9Renderer = false;
};

// The lock of the renderer that made a decoder, or null once that renderer is gone. Nothing of a renderer that is gone
// may be touched: the host may already hold its memory again.
using RendererLockFinder = std::function<RecursiveMutex*()>;

// Decodes into a Direct3D 9 surface, a Direct3D 11 texture or, in LVB bypass, a window's back buffer.
//
// The library works on the renderer's device, and a present device may take the swap chain away at any time. So the
// host's operations hold the renderer lock as well as the decoder's, and the present device's calls, which hold only
// the former, find the decoder between frames.
class DXVADecoder final : public Decoder {
public:
    DXVADecoder(RendererLockFinder rendererLock, DecoderCandidate candidate, _Codec codec, DecoderOutput output);
    ~DXVADecoder() override { Terminate(); }

    bool Initialize(_Colorspace source, const _QWRect* destination, float scale, IDecodeBuffer* buffer) override;
    bool Terminate() override;
    IDecodeBuffer* Decode(const uint8_t* bitstream, uint32_t size, float scale, void* opaque, uint8_t flag,
                          bool expected, bool* decoded) override;
    DecoderType GetDecoderType() const override;
    // The present device keeps the swap chain alive until it has passed null.
    bool SetSwapChain(IDXGISwapChain1* swapChain) override;
    void SetPresentDevice(LvbBypassOwner* device) override { presentDevice_ = device; }

private:
    bool OnD3D11() const { return deviceType_ == DecoderDeviceD3D11; }
    bool ChooseBuffer(IDecodeBuffer* hostBuffer);
    bool InitDecodeContext(float scale);
    void ResetDecodeContext();
    bool AcceptsSourceFormat() const;
    void EnterBackBuffer(ID3D11Texture2D* backBuffer);
    void LeaveBackBuffer();
    // Empty, with a line under `name`, once the renderer is gone.
    std::unique_lock<RecursiveMutex> LockRenderer(const char* name) const;

    RendererLockFinder rendererLock_;
    bool hardware_;
    DecoderDeviceType deviceType_;
    DecoderOutput output_;
    ComPtr<ID3D11Device> d3d11Device_;
    IDXGISwapChain1* swapChain_ = nullptr;
    // What the current buffer named before its first back buffer; empty while it names none.
    std::optional<void*> resourceBeforeBypass_;
    LvbBypassOwner* presentDevice_ = nullptr;
};

}  // namespace tev::gfx
