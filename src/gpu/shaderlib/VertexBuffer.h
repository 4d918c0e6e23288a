#pragma once

#include <bit>
#include <span>
#include <utility>

#include "gpu/shaderlib/D3DShaderRendererBase.h"

namespace ShaderLib {

// Turns a list of vertices of one type into the vertex buffer of its renderer, bound at input slot 0. The buffer grows
// to the largest list so far, and serves every smaller one.
template <class VertexType>
class VertexBuffer {
public:
    explicit VertexBuffer(D3DShaderRendererBase& owner) : owner_(owner) {}
    VertexBuffer(const VertexBuffer&) = delete;
    VertexBuffer& operator=(const VertexBuffer&) = delete;
    virtual ~VertexBuffer() = default;

protected:
    // False, with nothing drawn, when the vertices could not be put into the buffer.
    bool DrawVertices(ID3D11DeviceContext* context, std::span<const VertexType> vertices) {
        if (vertices.empty())
            return true;
        if (!SetVertices(context, vertices))
            return false;
        context->Draw(static_cast<UINT>(vertices.size()), 0);
        return true;
    }

private:
    bool SetVertices(ID3D11DeviceContext* context, std::span<const VertexType> vertices) {
        const size_t size = vertices.size_bytes();
        ID3D11Buffer* buffer = owner_.GetVertexBuffer(size);
        if (!buffer) {
            const size_t capacity = std::bit_ceil(size);
            ComPtr<ID3D11Buffer> grown = owner_.CreateVertexBuffer(capacity);
            if (!grown)
                return false;
            buffer = grown.Get();
            owner_.AddVertexBuffer(std::move(grown), capacity);
        }
        if (!owner_.UpdateVertexBuffer(context, buffer, vertices.data(), size))
            return false;
        const UINT stride = sizeof(VertexType);
        const UINT offset = 0;
        context->IASetVertexBuffers(0, 1, &buffer, &stride, &offset);
        return true;
    }

    D3DShaderRendererBase& owner_;
};

}  // namespace ShaderLib
