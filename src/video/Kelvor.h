// The process-wide binding of the decoder library. Without the library, or with one that lacks an entry point, every
// wrapper fails or does nothing.
#pragma once

#include <memory>

#include "vistrel/DecoderLibrary.h"

namespace tev::gfx {

// Loads on the first call, and gives that call's result until KelvorDllUninit.
HRESULT KelvorDllInit() noexcept;
void KelvorDllUninit() noexcept;

HRESULT KelvorGetInterface(void** object, const GUID* id, void* params);
bool KelvorOpen(KvOpenParams* params, void** context);
void KelvorClose(void* context);
bool KelvorDecode(void* context, KvDecodeParams* params);
void KelvorStartQwsrContext(ID3D11Device* device, ID3D11DeviceContext* context);
void KelvorStopQwsrContext(ID3D11Device* device, ID3D11DeviceContext* context);

struct VideoProcessorDeleter {
    void operator()(DXVAHDVideoProcessor* processor) const { processor->Destroy(kDestroyAndFree); }
};

using UniqueVideoProcessor = std::unique_ptr<DXVAHDVideoProcessor, VideoProcessorDeleter>;

// Not yet initialised. Null when the library has none.
UniqueVideoProcessor CreateVideoProcessor(IDirect3DDevice9* device, uint32_t outputWidth, uint32_t outputHeight);

}  // namespace tev::gfx
