/*
 * Keeps the state that the decoders share: the current buffer, the destination, the source format
 * and one library context. A derived Initialize calls UseBuffer and sets destination_ and source_
 * before OpenContext. CanDecode then guards each DecodeFrame, and CloseContext has to come before
 * Reset, which does not touch context_.
 */
#include "video/Decoder.h"

#include "core/Rect.h"
#include "core/util/Edge.h"
#include "video/Kelvor.h"

namespace tev::gfx {

KvCodec ToLibraryCodec(_Codec codec) {
    switch (codec) {
        case CodecDefault:
            return KvCodec::Default;
        case CodecHwOnly:
            return KvCodec::HwOnly;
        case CodecAv1:
            return KvCodec::Av1;
    }
    return KvCodec::None;
}

void* Decoder::Destroy(unsigned flags) {
    return DestroyObject(this, flags);
}

void Decoder::UseBuffer(IDecodeBuffer* hostBuffer, OwnedBuffer ownBuffer) {
    // The host may be handing back the decoder's own, which it got from Decode.
    if (!hostBuffer)
        ownBuffer_ = std::move(ownBuffer);
    buffer_ = hostBuffer ? hostBuffer : ownBuffer_.get();
}

bool Decoder::OpenContext(const KvOpenParams& params) {
    openParams_ = params;
    openParams_.codec = ToLibraryCodec(codec_);
    openParams_.source = source_;
    // An inverted rectangle opens with 0: left 10 and right 4 would give -6.
    openParams_.width = std::max(Width(destination_), 0);
    openParams_.height = std::max(Height(destination_), 0);
    if (KelvorOpen(&openParams_, &context_))
        return true;
    // A non-null context_ means an open one, so nothing that a failed open wrote may stay.
    context_ = nullptr;
    return false;
}

void Decoder::CloseContext(const char* caller) {
    if (!context_)
        return;
    KelvorClose(context_);
    context_ = nullptr;
    openParams_ = {};
    LogInfo("%s :: purged context  [%d, %d, %d, %d]", caller, destination_.left, destination_.top, destination_.right,
            destination_.bottom);
}

bool Decoder::CanDecode() const {
    return buffer_ && context_ && !IsInverted(destination_);
}

bool Decoder::DecodeFrame(KvDecodeParams params) {
    // params points to a copy on this stack, valid for this one call.
    const _QWRect destination = destination_;
    params.destination = &destination;
    params.buffer = buffer_;
    return KelvorDecode(context_, &params);
}

void Decoder::Reset() {
    // Cleared first, as it may point to the buffer that the next line frees.
    buffer_ = nullptr;
    ownBuffer_.reset();
    source_ = ColorspaceNone;
    outputFormat_.colorspace = ColorspaceRgb24;
    destination_ = {};
    targetRect_ = {};
    codec_ = CodecDefault;
}

}  // namespace tev::gfx
