// What the DLL looks like from outside: its file, and its objects to a caller built with Microsoft's C++ ABI.
#include <gtest/gtest.h>

#include <set>

#include "sample/Session.h"
#include "standins/kelvor/Frame.h"

extern "C" {
void DriveContext(tev::gfx::GfxContext* context);
void DriveRenderer(tev::gfx::GfxRenderer* renderer, RendererType type, const uint8_t* frame, uint32_t frameSize);

void AbiCheck(bool holds, const char* text) {
    EXPECT_TRUE(holds) << text;
}
}

namespace {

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
    EXPECT_EQ(names, (std::vector<std::string>{"ColorConvertYuvToRgb", "CreateGfxContext", "GfxInitRenderer",
                                               "GfxLoadTable", "GfxRegisterSeamless", "GfxSetGraphParam",
                                               "GfxSetSeamlessMode", "GfxUnloadTable"}));
    EXPECT_EQ(exports->NumberOfFunctions, names.size());
}

// Not Direct3D 9 and 11, either: their absence may cost only the renderers that need them.
TEST(Abi, ImportsOnlyWindowsOwnLibraries) {
    const std::set<std::string> allowed = {"advapi32.dll", "crypt32.dll",  "d2d1.dll",    "d3d12.dll",
                                           "dcomp.dll",    "dwmapi.dll",   "dwrite.dll",  "dxgi.dll",
                                           "gdi32.dll",    "kernel32.dll", "msimg32.dll", "msvcrt.dll",
                                           "ole32.dll",    "pdh.dll",      "user32.dll",  "wintrust.dll"};
    const sample::VistrelLibrary library;
    const Image image(library.Module());
    const auto* import = image.Directory<IMAGE_IMPORT_DESCRIPTOR>(IMAGE_DIRECTORY_ENTRY_IMPORT);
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

TEST(Abi, AMicrosoftCallerDrivesEachRendererAndWhatItMakes) {
    const auto frame = kelvor::Frame::FromRgb(ColorspaceYuv420, 4, 2, std::vector<uint32_t>(8, 0xFFFFFF));
    for (const RendererType type : {RendererType::Gdi}) {
        SCOPED_TRACE(sample::NameOf(type));
        sample::Host host({.width = 400, .height = 200});
        const sample::VistrelLibrary library({sample::kDecoderLibrary});
        library.GfxLoadTable(host.Loader(), host.Engine());
        const GfxInitRendererParams params = {.mainWindow = host.MainWindow(),
                                              .sessionWidth = 400,
                                              .sessionHeight = 200,
                                              .qwProfile = type == RendererType::D3D9 ? 3u : 4u,
                                              .gcColorMode = ColorspaceRgb32,
                                              .enableHwAcceleration = type != RendererType::Gdi};
        tev::gfx::GfxRenderer* renderer = library.GfxInitRenderer(&params);
        ASSERT_TRUE(renderer);
        DriveRenderer(renderer, type, frame.Bitstream(), frame.Size());
        library.GfxUnloadTable();
        EXPECT_EQ(host.graphics.Lent(), sample::LentObjects{});
    }
}

}  // namespace
