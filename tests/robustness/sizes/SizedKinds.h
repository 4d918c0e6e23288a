// The kinds of renderer that the hostile sizes tests run, each with the lines that it logs where it refuses a size.
#pragma once

#include <string>
#include <vector>

#include "tests/support/PlainWine.h"

namespace test {

// What a kind logs where it refuses a size; nothing where it has no such check.
struct RefusalLines {
    // The present device's line for a seamless window that gets no target or no new size; the size follows it.
    std::string seamless;
    // What its Direct3D devices log as they refuse a session that no texture can hold, each with the line of the
    // failed call.
    std::vector<std::string> session;
    // What it logs for a surface that no texture can hold.
    std::string surface;
    // What its device logs for a main window larger than any window can be, where it draws on that window.
    std::string mainWindow;
};

// Some kinds run on the stand-ins, which are built on Wine's own devices, where plain Wine cannot run them: each table
// says why.
struct SizedKind : PlainWineKind {
    RefusalLines refusals;
    bool onStandIns = false;
};

namespace lines {

inline const std::string kCreateDevice9 = "LPDIRECT3D9EX::CreateDevice Failed. hResult = 0X8876086C";
inline const std::string kCreateTexture11 = "ID3D11Device::CreateTexture2D Failed. hResult = 0X80070057";
inline const std::string kGdiDevice9 = "tev::gfx::D3D9Device::Initialize :: " + kCreateDevice9;
inline const std::string kD3D9Device = "tev::gfx::D3DRenderer::CreateD3DDevice :: " + kCreateDevice9;
inline constexpr char kD3D9Seamless[] =
    "tev::gfx::D3D9PresentDevice::CreateSeamlessRenderTarget :: failed to allocate D3D9SeamlessRenderTarget";
inline constexpr char kD3D11Seamless[] =
    "tev::gfx::D3D11PresentDevice::CreateSeamlessRenderTarget :: failed to create D3D11SeamlessRenderTarget";

}  // namespace lines

inline const SizedKind kGdi = {kGdiKind};
inline const SizedKind kGdiOnD3D9 = {
    kGdiOnD3D9Kind,
    {.seamless = lines::kD3D9Seamless,
     .session = {lines::kGdiDevice9, "tev::gfx::GDIRenderer::CreatePresentDevice :: D3D9Device::Initialize failed"}}};
inline const SizedKind kD3D9 = {
    kD3D9Kind,
    {.seamless = lines::kD3D9Seamless,
     .session = {lines::kD3D9Device, "tev::gfx::D3DRenderer::CreateD3DDeviceAndResources :: CreateD3DDevice failed"},
     .surface = "tev::gfx::D3D9Surface::CreateOSSTexture :: LPDIRECT3DDEVICE9::CreateTexture Failed. hResult = "
                "0X8876086C",
     .mainWindow = lines::kD3D9Device}};
inline const SizedKind kD3D11 = {
    kD3D11Kind,
    {.seamless = lines::kD3D11Seamless,
     .session = {"tev::gfx::D3D11PresentDevice::CreateD3D11Texture :: " + lines::kCreateTexture11,
                 "tev::gfx::D3D11HybridPresentDevice::Init :: " + lines::kCreateTexture11, lines::kGdiDevice9},
     .surface = "tev::gfx::D3D11Surface::CreateD3D11Lvb :: ID3D11Device::CreateTexture2D Failed. hResult = "
                "0X80070057"}};

// The kinds that run on Wine's own libraries alone.
inline const SizedKind kSizedKinds[] = {kGdi, kGdiOnD3D9, kD3D9, kD3D11};

}  // namespace test
