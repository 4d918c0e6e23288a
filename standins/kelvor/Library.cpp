// A stand-in for the decoder library. It decodes nothing (see Frame.h), but delivers its pictures as the real one must.
#include <wrl/client.h>

#include <mutex>

#include "standins/kelvor/Control.h"
#include "standins/kelvor/GpuOutput.h"

namespace kelvor {
namespace {

using namespace tev::gfx;

Control control;

// One open decoder, made by KvOpen and deleted by KvClose. As the parameters are not copied,
// Decode compares each frame with what the caller's structure holds at that time.
struct Context {
    const KvOpenParams* params;  // the caller has to keep them
    // Held until the detach request, as by a view that a real decoder would cache.
    Microsoft::WRL::ComPtr<ID3D11Texture2D> backBuffer;
    std::mutex inUse;
};

// Tries the lock first only to notice a second thread. Such a call is counted once and then waits
// its turn, so overlapping calls are recorded but still run one after the other. Decode holds the
// lock while onDecode and colorConvert run; as std::mutex is not recursive, these must not call
// back into the same context.
std::unique_lock<std::mutex> Enter(Context& context) {
    std::unique_lock lock(context.inUse, std::try_to_lock);
    if (!lock) {
        ++control.overlappingCalls;
        lock.lock();
    }
    return lock;
}

bool DeliverToSystemMemory(const Context& context, const Frame& frame, const KvDecodeParams& params) {
    // Bytes per row of each plane, padding included: a 4:2:0 frame 5 pixels wide is padded to 6
    // and has steps of 6, 3 and 3.
    const int32_t steps[] = {frame.Step(0), frame.Step(1), frame.Step(2)};
    const uint8_t* const planes[] = {frame.Plane(0), frame.Plane(1), frame.Plane(2)};
    const _QWRect whole = {0, 0, static_cast<LONG>(frame.Width()), static_cast<LONG>(frame.Height())};
    return params.colorConvert && params.colorConvert(frame.Format(), context.params->outputColorspace, steps, planes,
                                                      &whole, 1, params.buffer);
}

bool DeliverToGpu(Context& context, const Frame& frame, const KvDecodeParams& params) {
    void* const resource = params.buffer->GetResource();
    POINT at = {params.destination->left, params.destination->top};
    if (!resource)
        return false;
    if (params.toSwapChain) {
        // The ComPtr adds a reference. While it is held, DXGI refuses to resize the swap chain's
        // buffers, so a caller that forgets the detach request sees ResizeBuffers fail.
        context.backBuffer = static_cast<ID3D11Texture2D*>(resource);
        // The destination and the target share one coordinate system, but the back buffer starts
        // at the target's corner: a destination at 120 in a target at 100 is drawn at 20.
        at = {at.x - params.targetRect.left, at.y - params.targetRect.top};
    }
    if (params.buffer->GetType() == DecodeBufferD3D9
            ? !WriteFrame(frame, at, *static_cast<IDirect3DSurface9*>(resource))
            : !WriteFrame(frame, at, *static_cast<ID3D11Texture2D*>(resource), params.rendererFlag))
        return false;

    const _QWBitmapInfo info = {frame.Width(), frame.Height(), ColorspaceRgb32};
    params.buffer->SetFrameInfo(&info);
    params.buffer->SetPitch(frame.Width() * 4);
    control.swapChainFrames += params.toSwapChain;
    return true;
}

bool Decode(Context& context, const KvDecodeParams& params) {
    const auto lock = Enter(context);
    if (control.onDecode && !control.onDecode(params))
        return false;
    // After the hook, so that a test can fail a detach too, but before parsing, as a detach needs
    // no bitstream.
    if (params.detach) {
        context.backBuffer.Reset();
        ++control.detaches;
        return true;
    }
    const std::optional<Frame> frame = Frame::Parse({params.bitstream, params.size});
    const KvOpenParams& opened = *context.params;
    // A frame that is malformed, or differs in format or size from what was opened, fails before
    // anything reaches the buffer.
    if (!frame || frame->Format() != opened.source || frame->Width() != opened.width ||
        frame->Height() != opened.height)
        return false;
    const bool delivered = params.buffer->GetType() == DecodeBufferSystem
                               ? DeliverToSystemMemory(context, *frame, params)
                               : DeliverToGpu(context, *frame, params);
    control.frames += delivered;
    return delivered;
}

}  // namespace
}  // namespace kelvor

using kelvor::Context;
using kelvor::control;

extern "C" {

kelvor::Control* GetStandInControl() {
    return &control;
}

bool KvOpen(KvOpenParams* params, void** context) {
    if ((control.onOpen && !control.onOpen(*params)) || params->codec == KvCodec::None)
        return false;
    *context = new Context{params};
    ++control.opens;
    ++control.contexts;
    return true;
}

void KvClose(void* handle) {
    auto* const context = static_cast<Context*>(handle);
    // Waits for a decode that is still running, and counts it as an overlap. The lock has to be
    // released again before the delete, since destroying a locked mutex is undefined.
    kelvor::Enter(*context).unlock();
    delete context;
    --control.contexts;
}

void KvReconfig() {
    std::abort();
}

bool KvDecode(void* context, KvDecodeParams* params) {
    return kelvor::Decode(*static_cast<Context*>(context), *params);
}

void StartQwsrContext(ID3D11Device* device, ID3D11DeviceContext* context) {
    // Adds 1 only if both pointers are set. The same test in StopQwsrContext keeps the count
    // balanced when both get the same arguments.
    control.qwsrContexts += device && context;
}

void StopQwsrContext(ID3D11Device* device, ID3D11DeviceContext* context) {
    control.qwsrContexts -= device && context;
}
}
