#pragma once

#include <windows.h>

#include <d3d11.h>

#include <cstdint>
#include <span>

#include "core/util/Handles.h"
#include "gpu/shaderlib/Bytecode.h"

namespace ShaderLib {

// Feeds an effect's vertex shader: owns the input layout, the viewport constants and the vertex buffer.
class D3DShaderRenderer {
public:
    bool Init(ID3D11Device* device, Bytecode vertexShader);
    // The new size reaches the vertex shader with the next Bind or BindBuffers.
    bool SetViewportSize(uint32_t width, uint32_t height);
    bool HasViewportSize(uint32_t width, uint32_t height) const;
    void Bind(ID3D11DeviceContext* context) const;
    // All but the input layout.
    void BindBuffers(ID3D11DeviceContext* context) const;

protected:
    struct Geometry {
        const char* initName;
        const char* setViewportSizeName;
        std::span<const D3D11_INPUT_ELEMENT_DESC> elements;
        UINT stride;
        D3D11_PRIMITIVE_TOPOLOGY topology;
    };

    explicit D3DShaderRenderer(const Geometry& geometry) : geometry_(geometry) {}
    ~D3DShaderRenderer() = default;

    // False, with nothing drawn, when the vertices could not be put into the buffer.
    bool DrawVertices(ID3D11DeviceContext* context, const void* vertices, size_t count);

private:
    // One that has room for that many bytes, or null.
    ID3D11Buffer* GetVertexBuffer(size_t size);
    bool CreateVertexBuffer(size_t size);

    const Geometry geometry_;
    ComPtr<ID3D11Device> device_;
    ComPtr<ID3D11InputLayout> inputLayout_;
    ComPtr<ID3D11Buffer> viewportBuffer_;
    D3D11_VIEWPORT viewport_ = {};
    ComPtr<ID3D11Buffer> vertexBuffer_;  // replaced only by a larger one
    size_t vertexBufferSize_ = 0;
};

}  // namespace ShaderLib
