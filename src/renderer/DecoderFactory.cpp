#include "renderer/DecoderFactory.h"

namespace tev::gfx {
namespace {

DecoderRequest WithBufferOfType(DecoderRequest request, DecodeBufferType type) {
    if (request.buffer && request.buffer->GetType() != type)
        request.buffer = nullptr;
    return request;
}

bool Start(Decoder& decoder, const DecoderRequest& request) {
    return decoder.Initialize(request.source, request.destination, request.scale, request.buffer);
}

// As a bitmap does, the decoder asks whether its renderer lives before it takes the renderer's lock.
RendererLockFinder LockWhileAlive(Renderer& renderer) {
    return [&renderer]() -> RendererLock* { return Renderer::FromHost(&renderer) ? &renderer.GetLock() : nullptr; };
}

unique_gfx<Decoder> StartGpuDecoder(Renderer& renderer, const DecoderRequest& request,
                                    std::span<const DecoderCandidate> candidates, const DecoderOutput& output) {
    for (const DecoderCandidate& candidate : candidates) {
        unique_gfx<Decoder> decoder =
            make_unique_gfx<DXVADecoder>(LockWhileAlive(renderer), candidate, request.codec, output);
        if (Start(*decoder, request))
            return decoder;
    }
    return nullptr;
}

// Without a GPU decoder, or with one that cannot write into the windows, the picture has to go through the LVB.
void SettleBypass(const Surface& target, Decoder* gpuDecoder, const RECT& rect) {
    Renderer& renderer = target.GetRenderer();
    const std::lock_guard lock(renderer.GetLock());
    PresentDevice* const device = renderer.GetPresentDevice();
    if (!device || !device->IsLVBBypassEnabled() || (gpuDecoder && !target.IsPrimary()))
        return;
    if (gpuDecoder && device->AddLVBBypassDecoder(gpuDecoder)) {
        LogInfo("Bypassing LVB for {%d, %d, %d, %d}", rect.left, rect.top, rect.right, rect.bottom);
        return;
    }
    if (gpuDecoder)
        LogInfo("Bypassing LVB failed (decoder might reject lvb bypass) {%d, %d, %d, %d}", rect.left, rect.top,
                rect.right, rect.bottom);
    device->DisableLVBBypass();
}

}  // namespace

GfxDecoder* CreateSoftwareDecoder(const DecoderRequest& request, const DecoderOutputFormat& format) {
    unique_gfx<Decoder> decoder = Renderer::CreateSwDecoder(request.codec, format);
    return decoder && Start(*decoder, request) ? decoder.release() : nullptr;
}

GfxDecoder* CreateBestDecoder(const DecoderRequest& request, const Surface& target,
                              std::span<const DecoderCandidate> candidates, const DecoderOutput& output) {
    if (ToLibraryCodec(request.codec) == KvCodec::None || !request.destination)
        return nullptr;
    const DecodeBufferType gpuBuffer = output.fromD3D9Renderer ? DecodeBufferD3D9 : DecodeBufferD3D11;
    unique_gfx<Decoder> decoder =
        StartGpuDecoder(target.GetRenderer(), WithBufferOfType(request, gpuBuffer), candidates, output);
    SettleBypass(target, decoder.get(), *request.destination);
    if (decoder)
        return decoder.release();
    return CreateSoftwareDecoder(WithBufferOfType(request, DecodeBufferSystem), output.format);
}

}  // namespace tev::gfx
