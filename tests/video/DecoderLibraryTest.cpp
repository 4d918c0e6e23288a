// The loaded DLL: where it looks for the decoder library, and the conversion that it exports.
#include <filesystem>

#include "core/util/Handles.h"
#include "sample/VistrelLibrary.h"
#include "tests/support/GuardedBuffer.h"
#include "tests/support/Images.h"
#include "tests/support/TraceCapture.h"
#include "tests/support/Video.h"
#include "video/GpuDecodeBuffer.h"
#include "video/Kelvor.h"
#include "video/SysDecodeBuffer.h"

namespace tev::gfx {
namespace {

using namespace test;
using sample::VistrelLibrary;

// The handle is looked up before dll is destroyed at the end of the function. GetModuleHandleW
// finds just modules that are already loaded and adds no reference, so the question itself neither
// loads the library nor keeps it.
bool DllFindsTheLibrary(const std::vector<std::string>& companions = {}) {
    const VistrelLibrary dll(companions);
    return GetModuleHandleW(L"kelvor.dll") != nullptr;
}

TEST(DecoderLibrary, IsLookedForOnlyWhereTheHostMeansItToBe) {
    // make_preferred turns the separators into backslashes, since the folder is handed to Win32 as
    // it stands.
    const std::filesystem::path folder = (VistrelLibrary::BuildFolder() / "standins").make_preferred();
    EXPECT_TRUE(DllFindsTheLibrary({sample::kDecoderLibrary}));
    EXPECT_FALSE(GetModuleHandleW(L"kelvor.dll")) << "not freed with the DLL";

    // The current directory and PATH both name the folder that holds the library, and it must
    // still not be found. Both are put back before the next step, so that a success there can come
    // from AddDllDirectory alone.
    const std::filesystem::path formerDirectory = std::filesystem::current_path();
    const std::wstring formerPath = _wgetenv(L"PATH");
    std::filesystem::current_path(folder);
    SetEnvironmentVariableW(L"PATH", folder.c_str());
    EXPECT_FALSE(DllFindsTheLibrary());
    SetEnvironmentVariableW(L"PATH", formerPath.c_str());
    std::filesystem::current_path(formerDirectory);

    // Windows searches directories added this way just for loads that ask for them, which is how a
    // host can name a folder on purpose. The cookie takes the folder out again for later tests.
    const DLL_DIRECTORY_COOKIE added = AddDllDirectory(folder.c_str());
    EXPECT_TRUE(DllFindsTheLibrary());
    RemoveDllDirectory(added);
}

// The first result is kept: with a library that lacks an export already in the process,
// KelvorDllInit still answers "module not found". After KelvorDllUninit it tries again, finds the
// module, and fails on the missing export instead. The handle in incomplete keeps that module
// loaded through all of this.
TEST(DecoderLibrary, TheLoadResultIsTheWin32Error) {
    EXPECT_EQ(KelvorDllInit(), HRESULT_FROM_WIN32(ERROR_MOD_NOT_FOUND));
    const UniqueModule incomplete(
        LoadLibraryW((VistrelLibrary::BuildFolder() / "standins" / "without-KvReconfig" / "kelvor.dll").c_str()));
    EXPECT_EQ(KelvorDllInit(), HRESULT_FROM_WIN32(ERROR_MOD_NOT_FOUND)) << "kept until KelvorDllUninit";
    KelvorDllUninit();
    EXPECT_EQ(KelvorDllInit(), HRESULT_FROM_WIN32(ERROR_PROC_NOT_FOUND));
    EXPECT_FALSE(KelvorDecode(nullptr, nullptr));
    KelvorDllUninit();
}

// Nothing here calls GfxLoadTable.
class Export : public testing::Test {
protected:
    // Odd in both directions, so the last column and row have half a chroma sample's share in
    // 4:2:0.
    static constexpr RECT kWhole = {0, 0, 67, 5};

    // The pixels are tightly packed, 67 * 5 * 4 = 1340 bytes, and no pitch is set by hand. Result
    // relies on this when it copies the rows in one block.
    Export() {
        const _QWBitmapInfo info = {frame_.Width(), frame_.Height(), ColorspaceRgb32};
        buffer_.SetFrameInfo(&info);
        buffer_.SetResource(pixels_.data());
    }

    bool Convert(IDecodeBuffer* buffer, std::vector<RECT> rects = {kWhole}, _Colorspace source = ColorspaceYuv420) {
        return dll_.ColorConvertYuvToRgb(source, ColorspaceRgb32, steps_, planes_, rects.data(), rects.size(), buffer);
    }

    Image Result() const {
        Image image(frame_.Width(), frame_.Height());
        std::memcpy(image.pixels.data(), pixels_.data(), pixels_.size());
        return image;
    }

    const VistrelLibrary dll_;
    // The fields below read frame_ in their initialisers, so it has to be declared before them.
    const kelvor::Frame frame_ = NoiseFrame(ColorspaceYuv420, kWhole, 1);
    const int32_t steps_[3] = {frame_.Step(0), frame_.Step(1), frame_.Step(2)};
    // The pointers themselves are not const, which lets a test take a plane away.
    const uint8_t* planes_[3] = {frame_.Plane(0), frame_.Plane(1), frame_.Plane(2)};
    const GuardedBuffer pixels_{size_t{frame_.Width()} * frame_.Height() * 4};
    SysDecodeBuffer buffer_;
};

TEST_F(Export, ConvertsEachRectangleUpToTheBuffersOddEdges) {
    // The first rectangle clips to {0, 0, 1, 1} and grows to whole 2x2 chroma blocks, {0, 0, 2,
    // 2}. The second begins at column 67, past the last one, and leaves nothing. The third moves
    // out to {2, 2} and is cut at {67, 5}.
    ASSERT_TRUE(Convert(&buffer_, {{-4, -4, 1, 1}, {67, 0, 70, 4}, {3, 3, 90, 9}}));
    Image expected(frame_.Width(), frame_.Height());
    for (const RECT& area : {RECT{0, 0, 2, 2}, RECT{2, 2, 67, 5}})
        expected.Paste(ImageOf(frame_).Crop(area), area.left, area.top);
    EXPECT_TRUE(SameImage(Result(), expected, kVideoTolerance));
}

TEST_F(Export, RefusesWhatItCannotConvertAndWritesNothing) {
    EXPECT_FALSE(Convert(nullptr));
    EXPECT_FALSE(Convert(&buffer_, {kWhole}, ColorspaceYuv422));
    EXPECT_FALSE(dll_.ColorConvertYuvToRgb(ColorspaceYuv420, ColorspaceRgb32, steps_, planes_, nullptr, 1, &buffer_));
    EXPECT_FALSE(dll_.ColorConvertYuvToRgb(ColorspaceYuv420, ColorspaceRgb32, nullptr, planes_, &kWhole, 1, &buffer_));
    EXPECT_FALSE(dll_.ColorConvertYuvToRgb(ColorspaceYuv420, ColorspaceRgb32, steps_, nullptr, &kWhole, 1, &buffer_));

    const DecodeBufferInfo info = FrameInfoOf(buffer_);
    SysDecodeBuffer withoutPixels(info.frame, nullptr, info.pitch);
    EXPECT_FALSE(Convert(&withoutPixels));
    EXPECT_TRUE(Convert(&withoutPixels, {})) << "there is nothing to do";
    // A row takes 67 * 4 = 268 bytes, and this pitch is one less than the packed buffer's.
    SysDecodeBuffer narrow(info.frame, pixels_.data(), info.pitch - 1);
    EXPECT_FALSE(Convert(&narrow));
    SysDecodeBuffer shortOfBytes(info.frame, pixels_.data(), info.pitch);
    // One byte too few for the last row: 1339 where 1340 are needed.
    shortOfBytes.SetCapacity(pixels_.size() - 1);
    EXPECT_FALSE(Convert(&shortOfBytes));
    // Pointer, frame and pitch are those of buffer_, so the kind of buffer is what is left to
    // refuse.
    D3D11DecodeBuffer texture(pixels_.data());
    texture.SetFrameInfo(&info.frame);
    texture.SetPitch(info.pitch);
    EXPECT_FALSE(Convert(&texture));

    // This stays last because it spoils the fixture's planes for any later conversion.
    planes_[2] = nullptr;
    EXPECT_FALSE(Convert(&buffer_));
    EXPECT_EQ(Result(), Image(frame_.Width(), frame_.Height()));
}

// The converters' pitch is signed. A converter given a pitch that has turned negative writes nothing and fails, and
// its result is not read, so the DLL's false is the refusal itself; the refusal's own trace, in the code linked into
// the test, shows which check made it.
TEST_F(Export, RefusesAPitchThatTheConvertersCannotHold) {
    const DecodeBufferInfo info = FrameInfoOf(buffer_);
    // Read as int32_t, these are INT32_MIN and -1.
    for (const uint32_t pitch : {uint32_t{INT32_MAX} + 1, UINT32_MAX}) {
        SysDecodeBuffer beyond(info.frame, pixels_.data(), pitch);
        EXPECT_FALSE(Convert(&beyond)) << pitch;
        // Made anew for each pitch and after the DLL's call, so the count of one belongs to the
        // next call.
        const TraceCapture traces;
        EXPECT_FALSE(ColorConvertYuvToRgb(ColorspaceYuv420, ColorspaceRgb32, steps_, planes_, &kWhole, 1, &beyond));
        EXPECT_EQ(traces.Count("the destination's pitch is more than a converter takes"), 1u) << pitch;
    }
    EXPECT_EQ(Result(), Image(frame_.Width(), frame_.Height()));
}

// Each pair that is converted gives the colours of the equations in its own byte order, and no other pair writes.
TEST_F(Export, ConvertsTheSevenPairsEachInItsOrderAndNoOther) {
    const _Colorspace sources[] = {ColorspaceYuv420, ColorspaceYuv422, ColorspaceYuv444Rgb, ColorspaceYuv444Bgr,
                                   ColorspaceRgb32};
    const std::pair<_Colorspace, uint32_t> destinations[] = {
        {ColorspaceRgb24, 3}, {ColorspaceRgb32, 4}, {Colorspace16bpp565, 2}};
    constexpr uint8_t kUntouched = 0xA5;
    for (const _Colorspace source : sources) {
        const kelvor::Frame frame = NoiseFrame(source, kWhole, source);
        const int32_t steps[3] = {frame.Step(0), frame.Step(1), frame.Step(2)};
        const uint8_t* const planes[3] = {frame.Plane(0), frame.Plane(1), frame.Plane(2)};
        const std::vector<uint32_t> expected = frame.Pixels();
        for (const auto& [destination, bytes] : destinations) {
            SCOPED_TRACE(testing::Message() << source << " to " << destination);
            // Three spare bytes end each row, so 24-bit rows are 67 * 3 + 3 = 204 bytes apart. The
            // spare bytes keep kUntouched in the model, which shows a converter that writes past
            // its row.
            const uint32_t pitch = frame.Width() * bytes + 3;
            std::vector<uint8_t> out(size_t{pitch} * frame.Height(), kUntouched);
            SysDecodeBuffer buffer({frame.Width(), frame.Height(), destination}, out.data(), pitch);
            // Four YUV sources times two destinations make eight pairs, less 4:2:2 to 32 bits,
            // which leaves seven.
            const bool wanted = source != ColorspaceRgb32 && bytes != 2 && !(source == ColorspaceYuv422 && bytes == 4);
            ASSERT_EQ(dll_.ColorConvertYuvToRgb(source, destination, steps, planes, &kWhole, 1, &buffer), wanted);
            std::vector<uint8_t> model(out.size(), kUntouched);
            // Pixel 68 is x 1, y 1, at byte 204 + 3 = 207 for 24 bits. Copying three bytes of the
            // little-endian pixel drops its top byte. For a refused pair the loop does not run and
            // the model stays all kUntouched.
            for (size_t index = 0; wanted && index < expected.size(); ++index) {
                const size_t x = index % frame.Width(), y = index / frame.Width();
                std::memcpy(&model[y * pitch + x * bytes], &expected[index], bytes);
            }
            for (size_t at = 0; at < out.size(); ++at)
                ASSERT_LE(std::abs(out[at] - model[at]), kVideoTolerance) << "at byte " << at;
        }
    }
}

}  // namespace
}  // namespace tev::gfx
