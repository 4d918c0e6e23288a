/*
 * Offers a video processor that scales between Direct3D 9 surfaces with StretchRect. GetInterface
 * creates it, Init supplies the device and the size limits, and VideoProcessBltHD works within
 * those until Destroy ends the object. The shared Control can withhold the processor or make its
 * steps fail, and it counts living processors and successful blits.
 */
#include <d3d9.h>
#include <wrl/client.h>

#include <cstdlib>
#include <new>

#include "standins/kelvor/Control.h"

namespace kelvor {
namespace {

// Takes the nearest pixel, and refuses rectangles larger than it was initialised for.
class VideoProcessor final : public DXVAHDVideoProcessor {
public:
    VideoProcessor() { ++GetStandInControl()->processors; }
    ~VideoProcessor() { --GetStandInControl()->processors; }

    // Runs the destructor in either case, but frees the memory only if the flag asks for it. The
    // address is saved beforehand because the object no longer exists afterwards. The global
    // delete matches the plain new in GetInterface.
    void* Destroy(unsigned flags) override {
        void* const address = this;
        this->~VideoProcessor();
        if (flags & tev::gfx::kDestroyAndFree)
            ::operator delete(address);
        return address;
    }

    bool Init(IDirect3DDevice9* device, uint32_t inputWidth, uint32_t inputHeight, uint32_t outputWidth,
              uint32_t outputHeight, uint32_t inputFormat, uint32_t outputFormat) override {
        if (GetStandInControl()->failProcessorInit || inputFormat != D3DFMT_A8R8G8B8 || outputFormat != D3DFMT_A8R8G8B8)
            return false;
        // Keeps a reference to the device. A null one leaves the processor not ready, so Init
        // returns false.
        device_ = device;
        input_ = {inputWidth, inputHeight};
        output_ = {outputWidth, outputHeight};
        return IsReady();
    }

    void ReservedSlot2() override { std::abort(); }
    bool IsReady() override { return device_ != nullptr; }
    void ReservedSlot4() override { std::abort(); }

    HRESULT VideoProcessBltHD(const RECT& sourceRect, const RECT& destinationRect, IDirect3DSurface9* source,
                              IDirect3DSurface9* destination) override {
        if (GetStandInControl()->failProcessorBlt)
            return E_FAIL;
        if (!IsReady() || !input_.Holds(sourceRect) || !output_.Holds(destinationRect))
            return E_INVALIDARG;
        const HRESULT result = device_->StretchRect(source, &sourceRect, destination, &destinationRect, D3DTEXF_POINT);
        GetStandInControl()->processorBlts += SUCCEEDED(result);
        return result;
    }

private:
    struct Size {
        bool Holds(const RECT& rect) const { return rect.right <= width && rect.bottom <= height; }

        // 64 bits hold every uint32_t size and still compare as signed with a LONG; in unsigned 32
        // bits, an edge of -1 would count as 4294967295.
        int64_t width = 0;
        int64_t height = 0;
    };

    Microsoft::WRL::ComPtr<IDirect3DDevice9> device_;
    Size input_;
    Size output_;
};

}  // namespace
}  // namespace kelvor

extern "C" HRESULT GetInterface(void** object, const GUID* id, void* params) {
    // The id is checked before params is cast, since it decides what params points to.
    if (!GetStandInControl()->hasVideoProcessor || *id != DXVAHDVideoProcessor::kId)
        return E_NOINTERFACE;
    if (!static_cast<DXVAHDVideoProcessor::Params*>(params)->device)
        return E_INVALIDARG;
    *object = new (std::nothrow) kelvor::VideoProcessor;
    return *object ? S_OK : E_OUTOFMEMORY;
}
