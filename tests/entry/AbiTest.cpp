// What the DLL looks like from outside: its file, and its objects to a caller built with Microsoft's C++ ABI.
#include <gtest/gtest.h>

#include <set>

#include "sample/Session.h"
#include "standins/kelvor/Control.h"
#include "standins/kelvor/Frame.h"
#include "tests/support/LogCapture.h"
#include "tests/support/Registry.h"
#include "tests/support/TestPlatform.h"

using namespace tev::gfx;

extern "C" {
// C linkage keeps these names free of C++ mangling, which differs between compilers, so drivers
// built by another one can be linked in. Nothing but pointers, enums, bools and integers crosses
// the calls.
void DriveContext(GfxContext* context);
void DriveSurface(GfxRenderer* renderer, SurfaceKind kind, bool startsAgain);
void DriveDecoder(GfxRenderer* renderer, bool hardware, DecoderType type, DecodeBufferType buffer, const uint8_t* frame,
                  uint32_t size);
void DriveRenderer(GfxRenderer* renderer, RendererType type, bool waitsForSurfaces);
void RestartAndGiveBack(GfxRenderer* renderer, GfxContext* context);

// Turns a check's result into a GoogleTest failure. EXPECT records it and goes on, so the caller
// carries on after a failed check.
void AbiCheck(bool holds, const char* text) {
    EXPECT_TRUE(holds) << text;
}
}

namespace {

// Reads the headers of a module as the loader mapped it. An HMODULE is the address of the mapped
// image, so a relative virtual address is simply added to it. The module has to stay loaded while
// an Image is in use.
class Image {
public:
    explicit Image(HMODULE module) : base_(reinterpret_cast<const char*>(module)) {}

    template <class T>
    const T* At(size_t offset) const {
        return reinterpret_cast<const T*>(base_ + offset);
    }

    template <class T>
    const T* Directory(int index) const {
        const auto* headers = At<IMAGE_NT_HEADERS>(At<IMAGE_DOS_HEADER>(0)->e_lfanew);
        return At<T>(headers->OptionalHeader.DataDirectory[index].VirtualAddress);
    }

private:
    const char* base_;
};

TEST(Abi, ExportsItsEightFunctionsAndNothingElse) {
    const sample::VistrelLibrary library;
    const Image image(library.Module());
    const auto* exports = image.Directory<IMAGE_EXPORT_DIRECTORY>(IMAGE_DIRECTORY_ENTRY_EXPORT);
    std::vector<std::string> names;
    for (const DWORD name : std::span(image.At<DWORD>(exports->AddressOfNames), exports->NumberOfNames))
        names.emplace_back(image.At<char>(name));
    // The comparison minds the order. The loader looks names up by binary search, so the export
    // table holds them sorted, and a new export goes into its alphabetical place here.
    EXPECT_EQ(names, (std::vector<std::string>{"ColorConvertYuvToRgb", "CreateGfxContext", "GfxInitRenderer",
                                               "GfxLoadTable", "GfxRegisterSeamless", "GfxSetGraphParam",
                                               "GfxSetSeamlessMode", "GfxUnloadTable"}));
    // An export by ordinal alone has no name but still takes an entry, so equal counts rule one
    // out.
    EXPECT_EQ(exports->NumberOfFunctions, names.size());
}

// Not Direct3D 9 and 11, either: their absence may cost only the renderers that need them.
TEST(Abi, ImportsOnlyWindowsOwnLibraries) {
    // Lower case, to match the names after _strlwr. Delay-loaded libraries stand in another
    // directory and are not looked at.
    const std::set<std::string> allowed = {"advapi32.dll", "crypt32.dll",  "d2d1.dll",    "d3d12.dll",
                                           "dcomp.dll",    "dwmapi.dll",   "dwrite.dll",  "dxgi.dll",
                                           "gdi32.dll",    "kernel32.dll", "msimg32.dll", "msvcrt.dll",
                                           "ole32.dll",    "pdh.dll",      "user32.dll",  "wintrust.dll"};
    const sample::VistrelLibrary library;
    const Image image(library.Module());
    const auto* import = image.Directory<IMAGE_IMPORT_DESCRIPTOR>(IMAGE_DIRECTORY_ENTRY_IMPORT);
    // The table ends with a descriptor of zeros. Without this check an empty table would skip the
    // loop and pass.
    ASSERT_NE(import->Name, 0u);
    for (; import->Name != 0; ++import) {
        std::string name = image.At<char>(import->Name);
        EXPECT_TRUE(allowed.contains(_strlwr(name.data()))) << name;
    }
}

TEST(Abi, AMicrosoftCallerDrivesTheContext) {
    const sample::VistrelLibrary library({sample::kVisualizationPlugIn});
    DriveContext(library.CreateGfxContext());
}

struct DecoderCase {
    bool hardware;
    DecoderType type;
    DecodeBufferType buffer;
};

struct RendererCase {
    RendererType type;
    SurfaceKind surfaces;
    std::vector<DecoderCase> decoders;

    // PrintToStringParamName builds the test's name from this output, so it has to consist of
    // letters, digits and underscores.
    friend std::ostream& operator<<(std::ostream& out, const RendererCase& c) {
        return out << GetRendererTypeName(c.type);
    }
};

class AbiOfRenderer : public testing::TestWithParam<RendererCase> {};

TEST_P(AbiOfRenderer, AMicrosoftCallerDrivesItAndAllThatItMakes) {
    const auto& [type, surfaces, decoders] = GetParam();
    const test::TestPlatform platform;
    const test::LogCapture log;
    sample::Host host({.width = 400, .height = 200});
    const sample::VistrelLibrary library({sample::kDecoderLibrary});
    library.GfxLoadTable(host.Loader(), host.Engine());
    // Declared after the library, so it is destroyed first, while the library object still exists.
    const sample::Owned<VistrelContext> context(static_cast<VistrelContext*>(library.CreateGfxContext()));
    context->SetWindow(host.MainWindow());
    context->SetSessionLayout(host.layout);
    context->SetQwProfile(type == RendererType::D3D11 ? 4 : 3);
    context->SetVisualInst(1);
    sample::AskForRenderer(*context, type);
    const GfxContextHolder holder = {context.get()};
    const GfxInitRendererParams params = {.mainWindow = host.MainWindow(),
                                          .textTracking = 1,
                                          .qwProfile = context->GetQwProfile(),
                                          .hostContext = &holder};
    GfxRenderer* renderer = library.GfxInitRenderer(&params);
    ASSERT_TRUE(renderer);

    DriveSurface(renderer, surfaces, type == RendererType::Gdi);
    const auto white = kelvor::Frame::FromRgb(ColorspaceYuv420, 4, 2, std::vector<uint32_t>(8, 0xFFFFFF));
    // The hooks answer true to an open with a scale of 1.5, and to a decode with 2.5 or a detach,
    // so a float that arrives changed is turned down. Both numbers are exact in binary, which
    // makes == reliable.
    kelvor::LoadedControl().onOpen = [](const KvOpenParams& opened) { return opened.scale == 1.5f; };
    kelvor::LoadedControl().onDecode = [](const KvDecodeParams& frame) { return frame.detach || frame.scale == 2.5f; };
    for (const DecoderCase& decoder : decoders)
        DriveDecoder(renderer, decoder.hardware, decoder.type, decoder.buffer, white.Bitstream(), white.Size());
    DriveRenderer(renderer, type, surfaces == SurfaceKind::D3D11);
    // Four different numbers, so a rectangle whose fields arrive swapped would not match.
    EXPECT_TRUE(log.Has("AddFlushRectOnPresentDevice :: invalid region {19, 13, 22, 24}."));
    // The count is published as a DWORD, so -2 reads as 4294967294.
    EXPECT_EQ(test::Registry::Published(L"SWContext"), DWORD(-2));
    EXPECT_EQ(test::Registry::Published(L"VideoCodecType"), CodecAv1);

    RestartAndGiveBack(renderer, context.get());
    EXPECT_EQ(test::Registry::Published(L"Renderer"), std::nullopt);
    library.GfxUnloadTable();
    // The context is still alive here: the loans have to be back after the unload, without waiting
    // for its destruction.
    EXPECT_EQ(host.graphics.Lent(), sample::LentObjects{});
}

constexpr DecoderCase kSoftware = {false, DecoderType::Software, DecodeBufferSystem};

// The prefix is empty, so the name begins with the suite. D3D11 gets a software decoder of its
// own, paired with a D3D11 buffer, while the other two share kSoftware and the GDI surfaces.
INSTANTIATE_TEST_SUITE_P(, AbiOfRenderer,
                         testing::Values(RendererCase{RendererType::Gdi, SurfaceKind::Gdi, {kSoftware}},
                                         RendererCase{RendererType::D3D9,
                                                      SurfaceKind::Gdi,
                                                      {kSoftware, {true, DecoderType::D3D9, DecodeBufferD3D9}}},
                                         RendererCase{RendererType::D3D11,
                                                      SurfaceKind::D3D11,
                                                      {{true, DecoderType::D3D11, DecodeBufferD3D11},
                                                       {false, DecoderType::D3D11Software, DecodeBufferD3D11}}}),
                         testing::PrintToStringParamName());

}  // namespace
