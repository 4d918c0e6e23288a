#pragma once

#include <d3d12.h>

#include <memory>

#include "core/log/Report.h"

namespace tev::gfx {

// Keeps an upload buffer mapped, and must go before it does. A failure is reported, and leaves the data null.
class D3D12ResourceMap {
public:
    D3D12ResourceMap() = default;
    explicit D3D12ResourceMap(ID3D12Resource* resource) {
        constexpr D3D12_RANGE kNothingRead = {};
        void* data = nullptr;
        if (!Failed("D3D12ResourceMap", resource->Map(0, &kNothingRead, &data), "ID3D12Resource::Map"))
            data_ = {static_cast<uint8_t*>(data), Unmapper{resource}};
    }

    uint8_t* Data() const { return data_.get(); }

private:
    struct Unmapper {
        ID3D12Resource* resource;
        void operator()(uint8_t* /*data*/) const { resource->Unmap(0, nullptr); }
    };

    std::unique_ptr<uint8_t, Unmapper> data_ = {nullptr, Unmapper{nullptr}};
};

}  // namespace tev::gfx
