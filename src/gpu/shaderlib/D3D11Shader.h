#pragma once

#include <windows.h>

#include <d3d11_1.h>

#include <cstdint>

#include "core/util/Handles.h"
#include "gpu/shaderlib/Bytecode.h"

namespace ShaderLib {

class D3DShaderRendererBase;

// What the effects share. An effect is made on its destination texture and initialised once; when Init gives false its
// owner drops it. It takes no lock.
//
// An effect can draw on any context. On the immediate one it draws inside a private state, so that the caller's is
// left as it was. A deferred context cannot swap states: there it binds its pipeline for each draw, and unbinds its
// views afterwards. Hence destroying an effect lets go of its destination, as ResizeBuffers demands of a back buffer,
// provided that what it recorded has been executed.
class D3D11Shader {
public:
    D3D11Shader(const D3D11Shader&) = delete;
    D3D11Shader& operator=(const D3D11Shader&) = delete;
    virtual ~D3D11Shader();

    virtual bool Init() = 0;
    // Lets go of every object of the effect, which is unusable afterwards. Its destruction does the same.
    virtual void Release();
    // A slot of the interface that the effects share, which none of them has a use for: false.
    virtual bool Reserved4() { return false; }
    bool SetColorSpace(uint32_t colorSpace);

protected:
    static constexpr uint32_t kColorSpaceUnset = 3;

    // An empty stage has no shader.
    struct Program {
        Bytecode vertex;
        Bytecode pixel;
        Bytecode compute;
    };

    // Makes the effect's pipeline current on a context for as long as it lives.
    class [[nodiscard]] PipelineScope {
    public:
        // Only the fill may borrow an idle pipeline: see IdlePipeline.h.
        enum class Way { Swapped, Borrowed, Recorded };

        PipelineScope(D3D11Shader& effect, ID3D11DeviceContext* context, Way onImmediate = Way::Swapped);
        PipelineScope(const PipelineScope&) = delete;
        PipelineScope& operator=(const PipelineScope&) = delete;
        ~PipelineScope();

    private:
        D3D11Shader& effect_;
        ID3D11DeviceContext* const context_;
        Way way_;
        ComPtr<ID3DDeviceContextState> callerState_;
    };

    D3D11Shader(ID3D11Texture2D* destination, uint32_t colorSpace);

    // Logs under `function` when there is none.
    bool HasDestination(const char* function) const;
    // An effect that feeds its vertex shader through a renderer passes it here, and binds it in BindResources.
    bool InitPipeline(const Program& program, D3DShaderRendererBase* renderer = nullptr);
    bool IsReady() const { return state_ != nullptr; }

    // Binds what the effect adds to the pipeline.
    virtual void BindResources(ID3D11DeviceContext* /*context*/) {}

    ComPtr<ID3D11Device> device_;
    ComPtr<ID3D11DeviceContext> immediate_;
    ComPtr<ID3D11Texture2D> destination_;
    D3D11_TEXTURE2D_DESC destinationDesc_ = {};
    ComPtr<ID3D11RenderTargetView> renderTarget_;  // only with a pixel shader
    ComPtr<ID3D11SamplerState> sampler_;

private:
    bool CreateShaders(const Program& program);
    bool CreateSampler();
    bool CreateState();
    bool CreateColorSpaceBuffer();
    void BindPipeline(ID3D11DeviceContext* context);
    void UnbindDestination(ID3D11DeviceContext* context);

    ComPtr<ID3D11DeviceContext1> immediate1_;
    ComPtr<ID3DDeviceContextState> state_;
    ComPtr<ID3D11VertexShader> vertexShader_;
    ComPtr<ID3D11PixelShader> pixelShader_;
    ComPtr<ID3D11ComputeShader> computeShader_;
    ComPtr<ID3D11Buffer> colorSpaceBuffer_;
    uint32_t colorSpace_;
};

}  // namespace ShaderLib
