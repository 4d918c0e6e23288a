#pragma once

#include <windows.h>

#include <d3d11.h>

#include <cstddef>
#include <cstdint>

#include "core/util/Handles.h"
#include "gpu/shaderlib/Bytecode.h"

namespace ShaderLib {

// What an effect asks of the object that feeds its vertex shader. A renderer keeps no context: an effect draws on
// whichever it is given, immediate or deferred.
class D3DShaderRendererBase {
public:
    D3DShaderRendererBase(const D3DShaderRendererBase&) = delete;
    D3DShaderRendererBase& operator=(const D3DShaderRendererBase&) = delete;
    virtual ~D3DShaderRendererBase() = default;

    virtual ID3D11Device* GetDevice() const = 0;
    // One that has room for that many bytes, or null.
    virtual ID3D11Buffer* GetVertexBuffer(size_t size) const = 0;
    // Takes the place of the one there was, which holds fewer bytes.
    virtual void AddVertexBuffer(ComPtr<ID3D11Buffer> buffer, size_t size) = 0;
    // Work that is already queued or recorded still sees the old vertices.
    virtual bool UpdateVertexBuffer(ID3D11DeviceContext* context, ID3D11Buffer* buffer, const void* vertices,
                                    size_t size) = 0;

    virtual bool Init(ID3D11Device* device, Bytecode vertexShader) = 0;
    // The new size reaches the vertex shader with the next Bind or BindBuffers.
    virtual bool SetViewportSize(uint32_t width, uint32_t height) = 0;
    virtual void Bind(ID3D11DeviceContext* context) const = 0;
    // A rectangle as two triangles, by the renderers that draw them; the others draw nothing and give false.
    virtual bool Draw(ID3D11DeviceContext* context, const RECT& rect) = 0;

    // A dynamic vertex buffer of that many bytes, or null.
    ComPtr<ID3D11Buffer> CreateVertexBuffer(size_t size) const;

protected:
    D3DShaderRendererBase() = default;
    // For the derived renderers, which their effects make afresh in place.
    D3DShaderRendererBase& operator=(D3DShaderRendererBase&&) = default;
};

}  // namespace ShaderLib
