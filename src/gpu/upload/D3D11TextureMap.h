#pragma once

#include <d3d11.h>

#include <utility>

#include "core/util/Handles.h"
#include "gpu/upload/UploadBufferPool.h"

namespace tev::gfx {

// Keeps a staging texture mapped. A failure is reported under `function`, and leaves the pixels null.
class D3D11TextureMap {
public:
    D3D11TextureMap() = default;
    D3D11TextureMap(ID3D11DeviceContext* context, ID3D11Resource* resource, D3D11_MAP access = D3D11_MAP_WRITE,
                    const char* function = "D3D11TextureMap") {
        D3D11_MAPPED_SUBRESOURCE mapped = {};
        if (Failed(function, context->Map(resource, 0, access, 0, &mapped), "ID3D11DeviceContext::Map"))
            return;
        context_ = context;
        resource_ = resource;
        pixels_ = {static_cast<uint8_t*>(mapped.pData), mapped.RowPitch};
    }
    D3D11TextureMap(D3D11TextureMap&& other) noexcept { *this = std::move(other); }
    D3D11TextureMap& operator=(D3D11TextureMap&& other) noexcept {
        Unmap();
        context_.Swap(other.context_);
        resource_.Swap(other.resource_);
        std::swap(pixels_, other.pixels_);
        return *this;
    }
    ~D3D11TextureMap() { Unmap(); }

    void Unmap() {
        if (resource_)
            context_->Unmap(resource_.Get(), 0);
        context_.Reset();
        resource_.Reset();
        pixels_ = {};
    }

    const MappedPixels& Pixels() const { return pixels_; }

private:
    ComPtr<ID3D11DeviceContext> context_;
    ComPtr<ID3D11Resource> resource_;
    MappedPixels pixels_;
};

}  // namespace tev::gfx
