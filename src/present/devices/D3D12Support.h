// What the driver can do beside Direct3D 11, and the Direct3D 12 debug layer.
#pragma once

#include <d3d11.h>
#include <d3d12.h>

#include <string>

namespace tev::gfx {

// Stands for a driver that shares textures well between the two interfaces. A "no" is logged under `function`.
bool SupportsDisplayableTextures(const char* function, ID3D11Device& device);
// Shader model 6.5 stands for WDDM 2.7. A "no" is logged likewise.
bool SupportsD3D12WindowTargets(const char* function, ID3D12Device& device);

// As "D3D_SHADER_MODEL_6_5"; those after 6.6 all as "D3D_SHADER_MODEL_6_7+".
std::string GetShaderModelName(D3D_SHADER_MODEL model);

// Before the first Direct3D 12 device is made.
void EnableD3D12DebugLayer();
void EnableD3D12DebugBreakOnError(ID3D12Device& device);
void ReportLiveD3D12Objects(ID3D12Device& device);

}  // namespace tev::gfx
