#include "present/devices/SharedTexture.h"

#include <iterator>

#include "core/log/Report.h"
#include "core/system/GraphicsLibraries.h"
#include "gpu/Textures.h"

namespace tev::gfx {
namespace {

constexpr D3D11_TEXTURE2D_DESC DescribeTexture(uint32_t width, uint32_t height) {
    return {.Width = width,
            .Height = height,
            .MipLevels = 1,
            .ArraySize = 1,
            .Format = DXGI_FORMAT_B8G8R8A8_UNORM,
            .SampleDesc = {1, 0}};
}

}  // namespace

ComPtr<ID3D11Device> CreateSharingDevice(const char* caller, const char* call, bool debug) {
    constexpr D3D_FEATURE_LEVEL kLevels[] = {D3D_FEATURE_LEVEL_12_1, D3D_FEATURE_LEVEL_12_0, D3D_FEATURE_LEVEL_11_1,
                                             D3D_FEATURE_LEVEL_11_0};
    const UINT flags =
        D3D11_CREATE_DEVICE_BGRA_SUPPORT | D3D11_CREATE_DEVICE_VIDEO_SUPPORT | (debug ? D3D11_CREATE_DEVICE_DEBUG : 0);
    ComPtr<IDXGIFactory1> factory;
    ComPtr<IDXGIAdapter1> adapter;
    ComPtr<ID3D11Device> device;
    if (Failed(caller, DynCreateDXGIFactory1(IID_PPV_ARGS(&factory)), "CreateDXGIFactory1") ||
        Failed(caller, factory->EnumAdapters1(0, &adapter), "IDXGIFactory1::EnumAdapters1") ||
        Failed(caller,
               DynD3D11CreateDevice(adapter.Get(), D3D_DRIVER_TYPE_UNKNOWN, nullptr, flags, kLevels, std::size(kLevels),
                                    D3D11_SDK_VERSION, &device, nullptr, nullptr),
               call))
        return nullptr;
    return device;
}

SharedTexture CreateSharedTexture(const char* caller, ID3D11Device& device, uint32_t width, uint32_t height) {
    D3D11_TEXTURE2D_DESC desc = DescribeTexture(width, height);
    desc.BindFlags = D3D11_BIND_SHADER_RESOURCE | D3D11_BIND_RENDER_TARGET;
    desc.MiscFlags = D3D11_RESOURCE_MISC_SHARED | D3D11_RESOURCE_MISC_GDI_COMPATIBLE;
    SharedTexture shared;
    ComPtr<IDXGIResource> resource;
    if (Failed(caller, CreateCheckedTexture2D(device, desc, &shared.texture), "ID3D11Device::CreateTexture2D") ||
        Failed(caller, shared.texture.As(&resource), "ID3D11Texture2D::QueryInterface") ||
        Failed(caller, resource->GetSharedHandle(&shared.handle), "IDXGIResource::GetSharedHandle"))
        return {};
    return shared;
}

ComPtr<IDirect3DTexture9> OpenSharedTexture(const char* caller, IDirect3DDevice9& device, const SharedTexture& shared) {
    // Given a null handle, Direct3D 9 would make a texture of its own.
    HANDLE handle = shared.handle;
    if (!handle)
        return nullptr;
    D3D11_TEXTURE2D_DESC desc = {};
    shared.texture->GetDesc(&desc);
    ComPtr<IDirect3DTexture9> texture;
    if (Failed(caller,
               CreateCheckedTexture9(device, desc.Width, desc.Height, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8,
                                     D3DPOOL_DEFAULT, &texture, &handle),
               "LPDIRECT3DDEVICE9::CreateTexture"))
        return nullptr;
    return texture;
}

ComPtr<IDirect3DSurface9> CreateFlushTarget(const char* caller, IDirect3DDevice9& device) {
    ComPtr<IDirect3DSurface9> target;
    if (Failed(caller, device.CreateRenderTarget(1, 1, D3DFMT_A8R8G8B8, D3DMULTISAMPLE_NONE, 0, TRUE, &target, nullptr),
               "LPDIRECT3DDEVICE9::CreateRenderTarget"))
        return nullptr;
    return target;
}

bool FlushD3DSurface(IDirect3DDevice9* device, IDirect3DSurface9* surface, IDirect3DSurface9* flushTarget) {
    constexpr char kName[] = "tev::gfx::FlushD3DSurface";
    constexpr RECT kTexel = {0, 0, 1, 1};
    D3DLOCKED_RECT locked = {};
    return device && surface && flushTarget &&
           !Failed(kName, device->StretchRect(surface, &kTexel, flushTarget, &kTexel, D3DTEXF_NONE),
                   "LPDIRECT3DSURFACE9::StretchRect") &&
           !Failed(kName, flushTarget->LockRect(&locked, nullptr, D3DLOCK_READONLY), "LPDIRECT3DSURFACE9::LockRect") &&
           !Failed(kName, flushTarget->UnlockRect(), "LPDIRECT3DSURFACE9::UnlockRect");
}

bool FlushD3D11Texture(const char* caller, ID3D11Texture2D& texture, ComPtr<ID3D11Texture2D>& flushTexture) {
    ComPtr<ID3D11Device> device;
    ComPtr<ID3D11DeviceContext> context;
    texture.GetDevice(&device);
    device->GetImmediateContext(&context);

    D3D11_TEXTURE2D_DESC desc = DescribeTexture(1, 1);
    desc.Usage = D3D11_USAGE_STAGING;
    desc.CPUAccessFlags = D3D11_CPU_ACCESS_READ;
    if (!flushTexture && Failed(caller, CreateCheckedTexture2D(*device.Get(), desc, &flushTexture),
                                "ID3D11Device::CreateTexture2D(FlushTexture)"))
        return false;

    constexpr D3D11_BOX kTexel = {0, 0, 0, 1, 1, 1};
    context->CopySubresourceRegion(flushTexture.Get(), 0, 0, 0, 0, &texture, 0, &kTexel);
    D3D11_MAPPED_SUBRESOURCE mapped = {};
    if (Failed(caller, context->Map(flushTexture.Get(), 0, D3D11_MAP_READ, 0, &mapped), "ID3D11DeviceContext::Map"))
        return false;
    context->Unmap(flushTexture.Get(), 0);
    return true;
}

}  // namespace tev::gfx
