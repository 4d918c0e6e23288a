#pragma once

#include <dxgi1_2.h>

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

class Decoder : public GfxDecoder {
public:
    // A present device calls these three, and GetDestRect, under the renderer lock; so they never take the decoder's.
    virtual bool SetSwapChain(IDXGISwapChain1* /*swapChain*/) { return false; }
    virtual void SetPresentDevice(LvbBypassOwner* /*device*/) {}
    virtual void SetTargetRect(const RECT& sessionRect) = 0;

    virtual ~Decoder() = default;
};

}  // namespace tev::gfx
