#pragma once

#include <bit>
#include <span>
#include <utility>

#include "gpu/shaderlib/D3DShaderRenderer.h"

namespace ShaderLib {

// A renderer that turns a list of vertices of one type into its vertex buffer, bound at input slot 0. The buffer grows
// to the largest list so far, and serves every smaller one.
template <class VertexType>
class VertexBuffer : public D3DShaderRenderer {
protected:
    using D3DShaderRenderer::D3DShaderRenderer;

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
        ID3D11Buffer* buffer = GetVertexBuffer(size);
        if (!buffer) {
            const size_t capacity = std::bit_ceil(size);
            ComPtr<ID3D11Buffer> grown = CreateVertexBuffer(capacity);
            if (!grown)
                return false;
            buffer = grown.Get();
            AddVertexBuffer(std::move(grown), capacity);
        }
        if (!UpdateVertexBuffer(context, buffer, vertices.data(), size))
            return false;
        const UINT stride = sizeof(VertexType);
        const UINT offset = 0;
        context->IASetVertexBuffers(0, 1, &buffer, &stride, &offset);
        return true;
    }
};

}  // namespace ShaderLib
