#pragma once

#include <windows.h>

#include <d3d11.h>

#include <cstdint>
#include <span>

#include "core/util/Handles.h"
#include "gpu/shaderlib/D3DShaderRendererBase.h"

namespace ShaderLib {

// Feeds an effect's vertex shader: owns the input layout, the viewport constants and the vertex buffer.
class D3DShaderRenderer : public D3DShaderRendererBase {
public:
    ID3D11Device* GetDevice() const override { return device_.Get(); }
    ID3D11Buffer* GetVertexBuffer(size_t size) const override;
    void AddVertexBuffer(ComPtr<ID3D11Buffer> buffer, size_t size) override;
    bool UpdateVertexBuffer(ID3D11DeviceContext* context, ID3D11Buffer* buffer, const void* vertices,
                            size_t size) override;

    bool Init(ID3D11Device* device, Bytecode vertexShader) override;
    bool SetViewportSize(uint32_t width, uint32_t height) override;
    bool HasViewportSize(uint32_t width, uint32_t height) const;
    void Bind(ID3D11DeviceContext* context) const override;
    // All but the input layout.
    void BindBuffers(ID3D11DeviceContext* context) const;

protected:
    struct Geometry {
        const char* initName;
        const char* setViewportSizeName;
        std::span<const D3D11_INPUT_ELEMENT_DESC> elements;
        D3D11_PRIMITIVE_TOPOLOGY topology;
    };

    explicit D3DShaderRenderer(const Geometry& geometry) : geometry_(geometry) {}

private:
    Geometry geometry_;
    ComPtr<ID3D11Device> device_;
    ComPtr<ID3D11InputLayout> inputLayout_;
    ComPtr<ID3D11Buffer> viewportBuffer_;
    D3D11_VIEWPORT viewport_ = {};
    ComPtr<ID3D11Buffer> vertexBuffer_;  // replaced only by a larger one
    size_t vertexBufferSize_ = 0;
};

}  // namespace ShaderLib
