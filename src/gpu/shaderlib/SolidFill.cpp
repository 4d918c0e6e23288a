#include "gpu/shaderlib/SolidFill.h"

#include "core/Rect.h"
#include "core/log/Trace.h"
#include "gpu/shaderlib/IdlePipeline.h"
#include "gpu/shaderlib/ShaderSupport.h"

namespace ShaderLib {
namespace {

using namespace tev::gfx;

struct ColorConstants {
    float red;
    float green;
    float blue;
    float alpha;
};

}  // namespace

bool SolidFill::Init() {
    return HasDestination("ShaderLib::SolidFill::Init") &&
           !CallFailed("ShaderLib::SolidFill::CreateSolidFillBuffer",
                       CreateConstantBuffer(device_.Get(), D3D11_USAGE_DYNAMIC, ColorConstants{}, colorBuffer_),
                       "CreateBuffer") &&
           InitPipeline({.vertex = kSolidFillVs, .pixel = kSolidFillPs}, &rectangles_);
}

void SolidFill::Release() {
    colorBuffer_.Reset();
    rectangles_ = SingleDrawRenderer();
    D3D11Shader::Release();
}

bool SolidFill::Render(ID3D11DeviceContext* context, const RECT& rect, Color color) {
    if (!context || !IsReady())
        return false;
    const RECT area = Intersection(rect, RectFromSize(destinationDesc_.Width, destinationDesc_.Height));
    if (IsEmpty(area))
        return true;
    const PipelineScope pipeline(*this, context, PipelineScope::Way::Borrowed);
    return SetSolidFillColor(context, color) && rectangles_.Draw(context, area);
}

void SolidFill::BindResources(ID3D11DeviceContext* context) {
    rectangles_.Bind(context);
    context->PSSetConstantBuffers(kFillColorSlot, 1, colorBuffer_.GetAddressOf());
}

bool SolidFill::SetSolidFillColor(ID3D11DeviceContext* context, Color color) {
    const ColorConstants constants = {color.red / 255.0f, color.green / 255.0f, color.blue / 255.0f, 1.0f};
    const HRESULT result = Overwrite(context, colorBuffer_.Get(), &constants, sizeof(constants));
    if (FAILED(result))
        TRACE_ERROR("ShaderLib::SolidFill::SetSolidFillColor", result);
    return SUCCEEDED(result);
}

}  // namespace ShaderLib
