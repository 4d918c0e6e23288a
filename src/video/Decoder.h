#pragma once

#include <d3d9.h>
#include <dxgi1_2.h>

#include <memory>
#include <mutex>

#include "core/util/Locks.h"
#include "vistrel/DecoderLibrary.h"
#include "vistrel/GfxDecoder.h"

namespace tev::gfx {

class Decoder;

// A present device as the decoders that write into its swap chains see it.
class LvbBypassOwner {
public:
    // The caller holds the renderer lock.
    virtual void RemoveLVBBypassDecoder(Decoder* decoder) = 0;

protected:
    ~LvbBypassOwner() = default;
};

struct DecoderOutputFormat {
    _Colorspace colorspace = ColorspaceRgb24;  // of a picture in system memory: 24 or 32 bits
    DXGI_FORMAT dxgiFormat = DXGI_FORMAT_UNKNOWN;
    D3DFORMAT d3d9Format = D3DFMT_UNKNOWN;
};

// KvCodec::None for a codec that no decoder takes.
KvCodec ToLibraryCodec(_Codec codec);

// Holds one context of the decoder library, and the buffer that its pictures go into. Each decoder's destructor calls
// its Terminate.
class Decoder : public GfxDecoder {
public:
    void* Destroy(unsigned flags) override;
    void Release() override { delete this; }
    _Codec GetCodec() const override { return codec_; }
    _Colorspace GetColorspace() const override { return source_; }
    _QWRect* GetDestRect(_QWRect* result) const override { return &(*result = destination_); }

    // A present device calls these three, and GetDestRect, under the renderer lock; so they never take the decoder's.
    virtual bool SetSwapChain(IDXGISwapChain1* /*swapChain*/) { return false; }
    virtual void SetPresentDevice(LvbBypassOwner* /*device*/) {}
    virtual void SetTargetRect(const RECT& sessionRect) { targetRect_ = sessionRect; }

    virtual ~Decoder() = default;

protected:
    struct BufferDeleter {
        void operator()(IDecodeBuffer* buffer) const { buffer->Destroy(kDestroyAndFree); }
    };

    using OwnedBuffer = std::unique_ptr<IDecodeBuffer, BufferDeleter>;

    explicit Decoder(const DecoderOutputFormat& format = {}, _Codec codec = CodecDefault)
        : outputFormat_(format), codec_(codec) {}

    // All of these are called under the decoder lock.
    // Makes the host's buffer the current one, or without it the decoder's own.
    void UseBuffer(IDecodeBuffer* hostBuffer, OwnedBuffer ownBuffer);
    // Adds the codec, the source format and the size to `params`.
    bool OpenContext(const KvOpenParams& params);
    void CloseContext(const char* caller);
    bool CanDecode() const;
    // Adds the destination and the current buffer to `params`.
    bool DecodeFrame(KvDecodeParams params);
    void Reset();

    RecursiveMutex lock_;  // taken before the renderer lock
    IDecodeBuffer* buffer_ = nullptr;
    _QWRect destination_ = {};
    _Colorspace source_ = ColorspaceNone;
    DecoderOutputFormat outputFormat_;
    _Codec codec_;
    RECT targetRect_ = {};  // the part of the session that a bypass swap chain shows
    void* context_ = nullptr;

private:
    OwnedBuffer ownBuffer_;
    KvOpenParams openParams_ = {};
};

}  // namespace tev::gfx
