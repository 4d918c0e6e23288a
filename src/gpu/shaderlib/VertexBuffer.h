#pragma once

#include <bit>
#include <span>
#include <utility>

#include "gpu/shaderlib/D3DShaderRendererBase.h"

namespace ShaderLib {

// Turns a list of vertices of one type into the vertex buffer of the renderer that it is given, bound at input slot 0.
// The buffer grows to the largest list so far, and serves every smaller one. The renderer derives from it, and passes
// itself: the buffer is the renderer's.
template <class VertexType>
class VertexBuffer {
protected:
    // False, with nothing drawn, when the vertices could not be put into the buffer.
    static bool DrawVertices(D3DShaderRendererBase& renderer, ID3D11DeviceContext* context,
                             std::span<const VertexType> vertices) {
        if (vertices.empty())
            return true;
        if (!SetVertices(renderer, context, vertices))
            return false;
        context->Draw(static_cast<UINT>(vertices.size()), 0);
        return true;
    }

private:
    static bool SetVertices(D3DShaderRendererBase& renderer, ID3D11DeviceContext* context,
                            std::span<const VertexType> vertices) {
        const size_t size = vertices.size_bytes();
        ID3D11Buffer* buffer = renderer.GetVertexBuffer(size);
        if (!buffer) {
            const size_t capacity = std::bit_ceil(size);
            ComPtr<ID3D11Buffer> grown = renderer.CreateVertexBuffer(capacity);
            if (!grown)
                return false;
            buffer = grown.Get();
            renderer.AddVertexBuffer(std::move(grown), capacity);
        }
        if (!renderer.UpdateVertexBuffer(context, buffer, vertices.data(), size))
            return false;
        const UINT stride = sizeof(VertexType);
        const UINT offset = 0;
        context->IASetVertexBuffers(0, 1, &buffer, &stride, &offset);
        return true;
    }
};

}  // namespace ShaderLib
