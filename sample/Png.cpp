/*
 * Writes an Image to a PNG file through the Windows Imaging Component. WritePng sets up COM,
 * Encode makes the encoder over a file stream, and WriteFrame feeds it the pixels as packed bytes.
 * Each encoding step runs only if the one before succeeded, and a failure comes back as false.
 */
#include "sample/Png.h"

#include <wincodec.h>
#include <wrl/client.h>

namespace sample {
namespace {

using Microsoft::WRL::ComPtr;

std::vector<BYTE> Bgr24Of(const Image& image) {
    std::vector<BYTE> bytes;
    bytes.reserve(image.pixels.size() * 3);
    for (const Pixel pixel : image.pixels) {
        const _QWColor color = ColorOf(pixel);
        bytes.insert(bytes.end(), {color.blue, color.green, color.red});
    }
    return bytes;
}

bool WriteFrame(IWICBitmapEncoder& encoder, const Image& image) {
    std::vector<BYTE> bytes = Bgr24Of(image);
    WICPixelFormatGUID format = GUID_WICPixelFormat24bppBGR;
    ComPtr<IWICBitmapFrameEncode> frame;
    // The frame needs these calls in this order. The stride is width * 3 without padding, as
    // Bgr24Of packs the rows: 320 pixels make 960 bytes.
    return SUCCEEDED(encoder.CreateNewFrame(&frame, nullptr)) && SUCCEEDED(frame->Initialize(nullptr)) &&
           SUCCEEDED(frame->SetSize(image.width, image.height)) && SUCCEEDED(frame->SetPixelFormat(&format)) &&
           SUCCEEDED(frame->WritePixels(image.height, image.width * 3, bytes.size(), bytes.data())) &&
           SUCCEEDED(frame->Commit());
}

bool Encode(const Image& image, const std::filesystem::path& file) {
    ComPtr<IWICImagingFactory> factory;
    ComPtr<IWICStream> stream;
    ComPtr<IWICBitmapEncoder> encoder;
    return SUCCEEDED(
               CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&factory))) &&
           SUCCEEDED(factory->CreateStream(&stream)) &&
           SUCCEEDED(stream->InitializeFromFilename(file.c_str(), GENERIC_WRITE)) &&
           SUCCEEDED(factory->CreateEncoder(GUID_ContainerFormatPng, nullptr, &encoder)) &&
           SUCCEEDED(encoder->Initialize(stream.Get(), WICBitmapEncoderNoCache)) && WriteFrame(*encoder.Get(), image) &&
           SUCCEEDED(encoder->Commit());
}

}  // namespace

bool WritePng(const Image& image, const std::filesystem::path& file) {
    const HRESULT com = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    const bool written = Encode(image, file);
    // CoInitializeEx fails if the thread already uses another COM mode; COM is still usable then,
    // but the failed call must not be balanced. Encode's own scope has released its COM pointers
    // before this point.
    if (SUCCEEDED(com))
        CoUninitialize();
    return written;
}

}  // namespace sample
