/*
 * Runs the decoder library on a renderer's Direct3D device and has each picture put into the
 * current buffer. Initialize picks the buffer, loads the library and opens the context; Decode
 * swaps in the back buffer if a swap chain is set, and calls the library; Terminate closes the
 * context and drops the devices. These three take the decoder lock first and the renderer lock
 * second, and another order could deadlock. SetSwapChain takes neither and relies on its caller
 * holding the renderer lock.
 */
#include "video/DXVADecoder.h"

#include <new>

#include "core/log/Report.h"
#include "core/util/Edge.h"
#include "video/GpuDecodeBuffer.h"
#include "video/Kelvor.h"

namespace tev::gfx {
namespace {

constexpr char kInitialize[] = "tev::gfx::DXVADecoder::Initialize";
constexpr char kAv1SoftwareDecoder[] = "libdav1d";

}  // namespace

DXVADecoder::DXVADecoder(RendererLockFinder rendererLock, DecoderCandidate candidate, _Codec codec,
                         DecoderOutput output)
    : Decoder(output.format, codec),
      rendererLock_(std::move(rendererLock)),
      hardware_(candidate.hardware),
      deviceType_(candidate.deviceType),
      output_(std::move(output)) {
    // The device comes from the texture, so without one d3d11Device_ stays null and a Direct3D 11
    // decoder refuses every Initialize, even with a host buffer.
    if (output_.d3d11Texture)
        output_.d3d11Texture->GetDevice(&d3d11Device_);
}

bool DXVADecoder::Initialize(_Colorspace source, const _QWRect* destination, float scale, IDecodeBuffer* buffer) {
    return Guarded(kInitialize, false, [&] {
        const std::lock_guard decoderLock(lock_);
        const std::unique_lock rendererLock = LockRenderer(kInitialize);
        if (!rendererLock)
            return false;
        if (!destination)
            return Refuse("%s: Invalid param: no destination", kInitialize);
        if (!ChooseBuffer(buffer))
            return false;
        if (ToLibraryCodec(codec_) == KvCodec::None)
            return Refuse("%s: Invalid decoder type", kInitialize);
        if (OnD3D11() ? !d3d11Device_ : !output_.d3d9Device)
            return Refuse("%s: Invalid d3d device", kInitialize);

        // Set before the context is opened, because OpenContext reads the size and the source
        // format from these members.
        destination_ = *destination;
        source_ = source;
        // A failed load stays bound and would be reported again by each later call; dropping it
        // lets the next Initialize try afresh.
        if (Failed(kInitialize, KelvorDllInit(), "KelvorDllInit")) {
            KelvorDllUninit();
            return false;
        }
        // An open context is kept: a repeated Initialize changes the buffer, the destination and
        // the source, but the scale given here then goes unused.
        return context_ || InitDecodeContext(scale);
    });
}

// A buffer that is refused does not replace the current one, which an open context goes on using.
bool DXVADecoder::ChooseBuffer(IDecodeBuffer* hostBuffer) {
    OwnedBuffer ownBuffer;
    if (hostBuffer) {
        const DecodeBufferType type = hostBuffer->GetType();
        if (type != DecodeBufferD3D11 && (type != DecodeBufferD3D9 || swapChain_))
            return Refuse("%s: Invalid decode buffer type", kInitialize);
    } else {
        if (OnD3D11() ? !output_.d3d11Texture : !output_.d3d9Surface)
            return Refuse(
                "%s: Invalid param: decode buffer is not provided and default D3D decode surface is not available!",
                kInitialize);
        if (OnD3D11())
            ownBuffer.reset(new (std::nothrow) D3D11DecodeBuffer(output_.d3d11Texture.Get()));
        else
            ownBuffer.reset(new (std::nothrow) D3D9DecodeBuffer(output_.d3d9Surface.Get()));
        if (!ownBuffer)
            return Refuse("%s: failed to allocate D3D9 decode buffer", kInitialize);
    }
    // The old buffer gets its resource back while buffer_ still points to it. After UseBuffer the
    // resource would land in the new buffer, and the old one might already be freed.
    LeaveBackBuffer();
    UseBuffer(hostBuffer, std::move(ownBuffer));
    return true;
}

bool DXVADecoder::InitDecodeContext(float scale) {
    return OpenContext({.hardware = hardware_,
                        .dxgiFormat = static_cast<uint32_t>(outputFormat_.dxgiFormat),
                        .d3d9Format = static_cast<uint32_t>(outputFormat_.d3d9Format),
                        .scale = scale,
                        .decoderName = codec_ == CodecAv1 && !hardware_ ? kAv1SoftwareDecoder : nullptr,
                        .deviceType = deviceType_,
                        .d3d9Device = output_.d3d9Device.Get(),
                        .d3d11Device = d3d11Device_.Get()});
}

// Can run twice, as when the destructor follows the host's own call: the second time context_ and
// presentDevice_ are null, and both steps are passed over.
bool DXVADecoder::Terminate() {
    static constexpr char kName[] = "tev::gfx::DXVADecoder::Terminate";
    Guarded(kName, [&] {
        const std::lock_guard decoderLock(lock_);
        // Without the renderer the decoder still closes its own context and lets go of its own references. The
        // renderer's present device forgot the decoder when it went.
        const std::unique_lock rendererLock = LockRenderer(kName);
        LeaveBackBuffer();
        // Closed before ResetDecodeContext lets go of the devices, which the context was given as
        // bare pointers.
        CloseContext(kName);
        if (presentDevice_)
            presentDevice_->RemoveLVBBypassDecoder(this);
        ResetDecodeContext();
    });
    return true;
}

// Without its devices the decoder cannot be initialised again.
void DXVADecoder::ResetDecodeContext() {
    deviceType_ = DecoderDeviceD3D9;
    output_.d3d9Device.Reset();
    output_.d3d9Surface.Reset();
    d3d11Device_.Reset();
    swapChain_ = nullptr;
    presentDevice_ = nullptr;
}

IDecodeBuffer* DXVADecoder::Decode(const uint8_t* bitstream, uint32_t size, float scale, void* opaque, uint8_t flag,
                                   bool /*expected*/, bool* decoded) {
    static constexpr char kName[] = "tev::gfx::DXVADecoder::Decode";
    return Guarded<IDecodeBuffer*>(kName, nullptr, [&]() -> IDecodeBuffer* {
        const std::lock_guard decoderLock(lock_);
        const std::unique_lock rendererLock = LockRenderer(kName);
        // The source format is judged here and not in Initialize, which can succeed with one that
        // this device does not take; each Decode then returns null.
        if (!rendererLock || !bitstream || size == 0 || !opaque || !CanDecode() || !AcceptsSourceFormat())
            return nullptr;
        if (OnD3D11() && output_.beforeDecode)
            output_.beforeDecode();

        ComPtr<ID3D11Texture2D> backBuffer;
        // Buffer 0 is fetched for each frame and held only until this call ends, since a swap
        // chain cannot be resized while a reference to its back buffer is left.
        if (swapChain_) {
            if (FAILED(swapChain_->GetBuffer(0, IID_PPV_ARGS(&backBuffer)))) {
                LogError("%s: Could not get swap chain output texture.", kName);
                return nullptr;
            }
            EnterBackBuffer(backBuffer.Get());
        }
        if (!DecodeFrame({.scale = scale,
                          .opaque = opaque,
                          .flag = flag,
                          .bitstream = bitstream,
                          .size = size,
                          .toSwapChain = backBuffer != nullptr,
                          .targetRect = targetRect_,
                          .rendererFlag = output_.fromD3D9Renderer}))
            return nullptr;

        if (output_.afterDecode)
            output_.afterDecode();
        // Written only on success, so the caller has to set it to false beforehand.
        if (decoded)
            *decoded = true;
        return buffer_;
    });
}

bool DXVADecoder::AcceptsSourceFormat() const {
    switch (source_) {
        case ColorspaceYuv420:
            return true;
        case ColorspaceYuv422:
        case ColorspaceYuv444Bgr:
        case Colorspace10Bit:
            return OnD3D11();
        case ColorspaceYuv444Rgb:
            return OnD3D11() && !hardware_;
        default:
            return false;
    }
}

// The order of the tests matters: an AV1 decoder in software on Direct3D 11 is D3D11Software, not
// D3D11Av1, and on Direct3D 9 neither hardware_ nor AV1 shows in the answer.
DecoderType DXVADecoder::GetDecoderType() const {
    if (!OnD3D11())
        return codec_ == CodecHwOnly ? DecoderType::D3D9HwOnlyCodec : DecoderType::D3D9;
    if (!hardware_)
        return DecoderType::D3D11Software;
    if (codec_ == CodecHwOnly)
        return DecoderType::D3D11HwOnlyCodec;
    return codec_ == CodecAv1 ? DecoderType::D3D11Av1 : DecoderType::D3D11;
}

bool DXVADecoder::SetSwapChain(IDXGISwapChain1* swapChain) {
    // A back buffer cannot travel in a buffer that says it holds a Direct3D 9 surface.
    if (!OnD3D11() || (buffer_ && buffer_->GetType() != DecodeBufferD3D11))
        return false;
    LeaveBackBuffer();
    swapChain_ = swapChain;
    // This decode call carries no bitstream and only asks the library to let go. If that fails,
    // swapChain_ is null all the same and the answer is still true.
    if (!swapChain && context_) {
        KvDecodeParams detach = {.detach = 1};
        if (!KelvorDecode(context_, &detach))
            TRACE_ERROR("the library did not let go of the swap chain");
    }
    return true;
}

std::unique_lock<RecursiveMutex> DXVADecoder::LockRenderer(const char* name) const {
    RecursiveMutex* const lock = rendererLock_();
    if (!lock) {
        LogError("%s :: the renderer that made the decoder is gone.", name);
        return {};
    }
    return std::unique_lock(*lock);
}

void DXVADecoder::EnterBackBuffer(ID3D11Texture2D* backBuffer) {
    // Only the first back buffer saves the resource. With texture T in the buffer, frame 1 saves
    // T; if frame 2 saved as well, it would save frame 1's back buffer, and LeaveBackBuffer could
    // not bring T back.
    if (!resourceBeforeBypass_)
        resourceBeforeBypass_ = buffer_->GetResource();
    buffer_->SetResource(backBuffer);
}

// The buffer holds no reference, and may outlive the swap chain. The host's texture, or the default one in the
// decoder's own buffer, is to receive the frames after bypass.
void DXVADecoder::LeaveBackBuffer() {
    if (resourceBeforeBypass_ && buffer_)
        buffer_->SetResource(*resourceBeforeBypass_);
    resourceBeforeBypass_.reset();
}

}  // namespace tev::gfx
