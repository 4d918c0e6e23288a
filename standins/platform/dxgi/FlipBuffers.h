#pragma once

#include <dxgi1_2.h>

#include <memory>
#include <span>

#include "standins/platform/Platform.h"
#include "standins/platform/gpu/Picture.h"

namespace standins {

// The two buffers of a flip-model swap chain, on one API.
//
// A present completes the back buffer with what is outside its dirty rectangles in the last picture, and shows it. The
// other buffer then becomes the back buffer as it is: it holds the picture before the one on the screen.
class FlipBuffers {
public:
    virtual ~FlipBuffers() = default;

    // Null when `device` is neither a Direct3D 11 device nor a stand-in's direct queue. The buffers keep the claim
    // for as long as Windows would keep the window.
    static std::unique_ptr<FlipBuffers> On(IUnknown* device, const std::shared_ptr<void>& windowClaim);

    virtual Api GetApi() const = 0;
    virtual HRESULT GetDevice(REFIID id, void** device) = 0;
    virtual HRESULT Allocate(const DXGI_SWAP_CHAIN_DESC1& desc) = 0;
    virtual HRESULT Get(UINT index, REFIID id, void** buffer) = 0;
    virtual UINT CurrentIndex() const = 0;

    // Whether the program still has a buffer, a view of one, or recorded work on one.
    virtual bool AreHeld() const = 0;

    // Brings the dirty rectangles into `shown`. `carried` are those of the present before.
    virtual void Flip(std::span<const RECT> dirty, std::span<const RECT> carried, Picture& shown) = 0;

    static constexpr UINT kCount = 2;
};

}  // namespace standins
