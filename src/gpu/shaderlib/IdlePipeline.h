// Swapping a state in and out can cost more than a small fill itself. While nobody has set anything up on the immediate
// context, which is the rule, a fill can do without: it binds its few things there and takes them off again.
#pragma once

#include <windows.h>

#include <d3d11.h>

namespace ShaderLib {

constexpr UINT kViewportSlot = 1;   // of the vertex shaders
constexpr UINT kFillColorSlot = 2;  // of the pixel shader

// Whether all that a fill binds, all that binding its target would take off (a view of any texture, and every other
// render target), and all else that would bear on its pixels, is as in a fresh state.
bool IsPipelineIdle(ID3D11DeviceContext* context);

// Takes off what a fill has bound.
void MakePipelineIdle(ID3D11DeviceContext* context);

}  // namespace ShaderLib
