// What Vistrel and the decoder library, kelvor.dll, share: its entry points, their records and its video processor.
#pragma once

#include "vistrel/IDecodeBuffer.h"

struct ID3D11Device;
struct ID3D11DeviceContext;
struct IDirect3DDevice9;
struct IDirect3DDevice9Ex;
struct IDirect3DSurface9;

namespace tev::gfx {

enum DecoderDeviceType : uint32_t { DecoderDeviceD3D9 = 0, DecoderDeviceD3D11 = 1 };

}  // namespace tev::gfx

enum class KvCodec : uint32_t { None = 0, Default = 1, HwOnly = 2, Av1 = 3 };

// Stays where it is for as long as its context is open.
struct KvOpenParams {
    uint8_t hardware;
    uint8_t reserved0[3];
    KvCodec codec;
    _Colorspace outputColorspace;  // of a buffer in system memory; otherwise none
    uint32_t dxgiFormat;
    uint32_t d3d9Format;  // or a FOURCC
    _Colorspace source;
    uint32_t width;
    uint32_t height;
    float scale;
    uint32_t reserved1;
    const char* decoderName;  // null: the library's choice
    tev::gfx::DecoderDeviceType deviceType;
    uint32_t reserved2;
    IDirect3DDevice9Ex* d3d9Device;
    ID3D11Device* d3d11Device;
};
VISTREL_SIZE(KvOpenParams, 72);
VISTREL_OFFSET(KvOpenParams, codec, 4);
VISTREL_OFFSET(KvOpenParams, outputColorspace, 8);
VISTREL_OFFSET(KvOpenParams, dxgiFormat, 12);
VISTREL_OFFSET(KvOpenParams, d3d9Format, 16);
VISTREL_OFFSET(KvOpenParams, source, 20);
VISTREL_OFFSET(KvOpenParams, width, 24);
VISTREL_OFFSET(KvOpenParams, height, 28);
VISTREL_OFFSET(KvOpenParams, scale, 32);
VISTREL_OFFSET(KvOpenParams, decoderName, 40);
VISTREL_OFFSET(KvOpenParams, deviceType, 48);
VISTREL_OFFSET(KvOpenParams, d3d9Device, 56);
VISTREL_OFFSET(KvOpenParams, d3d11Device, 64);

// ColorConvertYuvToRgb.
using KvColorConvert = bool (*)(_Colorspace sourceFormat, _Colorspace destinationFormat, const int32_t steps[3],
                                const uint8_t* const planes[3], const _QWRect* rects, uint8_t count,
                                tev::gfx::IDecodeBuffer* destination);

struct KvDecodeParams {
    const _QWRect* destination;
    float scale;
    uint32_t reserved0;
    void* opaque;
    uint8_t flag;
    uint8_t reserved1[7];
    const uint8_t* bitstream;
    uint32_t size;
    uint8_t detach;       // set alone: the library lets go of the swap chain that it was writing into
    uint8_t toSwapChain;  // the buffer's resource is a back buffer, which shows `targetRect` of the session
    uint8_t reserved2[2];
    tev::gfx::IDecodeBuffer* buffer;
    KvColorConvert colorConvert;  // for a buffer in system memory
    _QWRect targetRect;
    uint8_t rendererFlag;  // 1 from the Direct3D 9 renderer
    uint8_t reserved3[7];
};
VISTREL_SIZE(KvDecodeParams, 88);
VISTREL_OFFSET(KvDecodeParams, scale, 8);
VISTREL_OFFSET(KvDecodeParams, opaque, 16);
VISTREL_OFFSET(KvDecodeParams, flag, 24);
VISTREL_OFFSET(KvDecodeParams, bitstream, 32);
VISTREL_OFFSET(KvDecodeParams, size, 40);
VISTREL_OFFSET(KvDecodeParams, detach, 44);
VISTREL_OFFSET(KvDecodeParams, toSwapChain, 45);
VISTREL_OFFSET(KvDecodeParams, buffer, 48);
VISTREL_OFFSET(KvDecodeParams, colorConvert, 56);
VISTREL_OFFSET(KvDecodeParams, targetRect, 64);
VISTREL_OFFSET(KvDecodeParams, rendererFlag, 80);

// Scales between Direct3D 9 surfaces. "GetInterface" makes one from kId and a Params.
class DXVAHDVideoProcessor {
public:
    static constexpr GUID kId = {0x8D40102E, 0xC371, 0x40D3, {0xAB, 0x30, 0xF1, 0x99, 0x18, 0xC5, 0x7F, 0xE2}};

    struct Params {
        IDirect3DDevice9* device;
        uint32_t outputWidth;
        uint32_t outputHeight;
    };

    virtual void* Destroy(unsigned flags) = 0;
    // The formats are D3DFORMATs.
    virtual bool Init(IDirect3DDevice9* device, uint32_t inputWidth, uint32_t inputHeight, uint32_t outputWidth,
                      uint32_t outputHeight, uint32_t inputFormat, uint32_t outputFormat) = 0;
    virtual void ReservedSlot2() = 0;
    virtual bool IsReady() = 0;
    virtual void ReservedSlot4() = 0;
    virtual HRESULT VideoProcessBltHD(const RECT& sourceRect, const RECT& destinationRect, IDirect3DSurface9* source,
                                      IDirect3DSurface9* destination) = 0;

protected:
    ~DXVAHDVideoProcessor() = default;
};
VISTREL_SIZE(DXVAHDVideoProcessor::Params, 16);
VISTREL_OFFSET(DXVAHDVideoProcessor::Params, outputWidth, 8);
VISTREL_OFFSET(DXVAHDVideoProcessor::Params, outputHeight, 12);

// The entry points. "KvReconfig" must be there too, and is never called.
using KvGetInterfaceProc = HRESULT (*)(void** object, const GUID* id, void* params);  // "GetInterface"
using KvOpenProc = bool (*)(KvOpenParams* params, void** context);                    // "KvOpen"
using KvCloseProc = void (*)(void* context);                                          // "KvClose"
using KvDecodeProc = bool (*)(void* context, KvDecodeParams* params);                 // "KvDecode"
// "StartQwsrContext" and "StopQwsrContext", which bracket the life of the Direct3D 11 renderer's device.
using KvQwsrContextProc = void (*)(ID3D11Device* device, ID3D11DeviceContext* context);
