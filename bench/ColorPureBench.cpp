// The colour kernels beside libyuv and libswscale, which serve as baselines and nothing else.
#include <libyuv.h>

#include <cstring>
#include <memory>
#include <random>
#include <string>

extern "C" {
#include <libswscale/swscale.h>
}

#include "bench/Measure.h"
#include "core/Rect.h"
#include "video/color/RgbToRgb.h"
#include "video/color/YuvToRgb.h"

namespace {

using namespace tev::gfx;

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr size_t kPixels = size_t{kWidth} * kHeight;
constexpr int kRounds = 201;

// The size doubles as the seed, so every run converts the same bytes. The shift takes bits 8 to 15
// of each random value.
std::vector<uint8_t> Noise(size_t size) {
    std::minstd_rand random(size);
    std::vector<uint8_t> bytes(size);
    std::ranges::generate(bytes, [&] { return static_cast<uint8_t>(random() >> 8); });
    return bytes;
}

// Four bytes a pixel cover the largest input of the cases here: a packed 32-bit picture needs all
// of them, three full planes of 4:4:4 need three.
const std::vector<uint8_t> input = Noise(kPixels * 4);
std::vector<uint8_t> output(kPixels * 4);

// Each vector set that the CPU runs against the baseline; the target is for the one that the DLL would choose.
void CompareSets(const std::string& name, const std::function<void(const Kernels&)>& convert,
                 const bench::Work& baseline, double target) {
    // The walk goes from the best set to ever narrower ones and stops at the set that has none
    // below it, which is not timed here. The scalar form gets its own line in main.
    for (const Kernels* set = &BestKernels(); set->narrower; set = set->narrower) {
        const std::vector<double> seconds = bench::MedianSeconds({[&] { convert(*set); }, baseline}, kRounds);
        const bool chosen = set == &BestKernels();
        // The case's name stands on the chosen set's line alone. The narrower sets follow it,
        // indented and without a verdict.
        bench::PrintRatio(((chosen ? name + ", " : "    ") + set->name).c_str(), seconds[0], seconds[1],
                          chosen ? target : bench::kNoTarget);
    }
}

// Every baseline has the signature of I420ToARGB, so one pointer type serves them all. The target
// is a ratio of times: 0.9 asks for a tenth less time than libyuv takes.
struct YuvCase {
    const char* name;
    _Colorspace source;
    _Colorspace destination;
    decltype(&libyuv::I420ToARGB) baseline;
    double target;
};

// libyuv names 32-bit formats from the high byte of a little-endian word down, so ARGB lies in
// memory as blue, green, red, alpha, and ABGR has red first. Of the 24-bit formats, RAW has red
// first and RGB24 blue.
constexpr YuvCase kYuvCases[] = {
    {"4:2:0 to 32 bits / I420ToARGB", ColorspaceYuv420, ColorspaceRgb32, libyuv::I420ToARGB, 0.9},
    {"4:2:0 to 24 bits / I420ToRGB24", ColorspaceYuv420, ColorspaceRgb24, libyuv::I420ToRGB24, 1},
    {"4:2:2 to 24 bits / I422ToRGB24", ColorspaceYuv422, ColorspaceRgb24, libyuv::I422ToRGB24, 1},
    {"4:4:4 to 32 bits, red first / I444ToABGR", ColorspaceYuv444Rgb, ColorspaceRgb32, libyuv::I444ToABGR, 1},
    {"4:4:4 to 24 bits, red first / I444ToRAW", ColorspaceYuv444Rgb, ColorspaceRgb24, libyuv::I444ToRAW, 1},
    {"4:4:4 to 32 bits / I444ToARGB", ColorspaceYuv444Bgr, ColorspaceRgb32, libyuv::I444ToARGB, 1},
    {"4:4:4 to 24 bits / I444ToRGB24", ColorspaceYuv444Bgr, ColorspaceRgb24, libyuv::I444ToRGB24, 1},
};

// One conversion of the whole picture, by each contender.
class YuvJob {
public:
    // The result of Find is dereferenced at once, so each pair in kYuvCases has to be one that the
    // map knows.
    explicit YuvJob(const YuvCase& pair)
        : conversion_(YuvToRgbConverterMap::Find(pair.source, pair.destination)->conversion),
          chromaStep_(kWidth / conversion_.chromaWidth),
          pitch_(kWidth * conversion_.bytesPerPixel) {}

    void Ours(const Kernels& kernels) const {
        ConvertYuvRect(conversion_, {planes_[0], planes_[1], planes_[2], kWidth, chromaStep_, chromaStep_}, kWhole,
                       {output.data(), size_t(pitch_), kWidth, kHeight}, kernels);
    }

    void Libyuv(decltype(YuvCase::baseline) convert) const {
        convert(planes_[0], kWidth, planes_[1], chromaStep_, planes_[2], chromaStep_, output.data(), pitch_, kWidth,
                kHeight);
    }

    void Libswscale(SwsContext* context) const {
        const int steps[4] = {kWidth, chromaStep_, chromaStep_};
        uint8_t* const out[4] = {output.data()};
        const int pitches[4] = {pitch_};
        sws_scale(context, planes_, steps, 0, kHeight, out, pitches);
    }

private:
    static constexpr RECT kWhole = {0, 0, kWidth, kHeight};

    // Has to stay above chromaStep_ and pitch_, because members are initialised in the order of
    // declaration and both are computed from it. A chromaWidth of 2 gives a step of 960, a
    // chromaWidth of 1 gives 1920.
    const YuvConversion& conversion_;
    // The planes start a full picture apart, so that 4:4:4 chroma fits; subsampled chroma reads
    // just the beginning of its plane. The fourth pointer stays null, since libswscale takes
    // arrays of four.
    const uint8_t* planes_[4] = {input.data(), input.data() + kPixels, input.data() + 2 * kPixels};
    int chromaStep_;
    int pitch_;
};

// The numbers from and to are bytes per pixel. The baseline's width is in pixels unless its
// function counts otherwise, hence the separate parameter.
void CompareCopy(const char* name, uint32_t from, uint32_t to, decltype(&libyuv::ARGBCopy) baseline,
                 int baselineWidth = kWidth, std::optional<uint8_t> fourthByte = std::nullopt) {
    const PackedPixels source = {input.data(), kWidth * from, from == 3 ? ColorspaceRgb24 : ColorspaceRgb32};
    CompareSets(
        name,
        [&](const Kernels& set) {
            UnpackPixels(source, RectFromSize(kWidth, kHeight), {output.data(), kWidth * to, fourthByte, to}, set);
        },
        [&] { baseline(input.data(), kWidth * from, output.data(), kWidth * to, baselineWidth, kHeight); }, 1);
}

}  // namespace

int main() {
    std::printf("Colour conversion at %dx%d, one thread\n", kWidth, kHeight);
    for (const YuvCase& pair : kYuvCases) {
        const YuvJob job(pair);
        CompareSets(
            pair.name, [&](const Kernels& set) { job.Ours(set); }, [&] { job.Libyuv(pair.baseline); }, pair.target);
    }

    CompareCopy("24 to 32 bits, fourth byte kept / RGB24ToARGB", 3, 4, libyuv::RGB24ToARGB);
    CompareCopy("24 to 32 bits, opaque / RGB24ToARGB", 3, 4, libyuv::RGB24ToARGB, kWidth, kOpaque);
    CompareCopy("32 to 24 bits / ARGBToRGB24", 4, 3, libyuv::ARGBToRGB24);
    // CopyPlane returns nothing and counts its width in bytes, here 1920 * 3 = 5760. The lambda
    // gives it the signature of ARGBCopy, and captures nothing so that it converts to a plain
    // function pointer.
    CompareCopy(
        "24 to 24 bits / CopyPlane", 3, 3,
        [](const uint8_t* in, int inPitch, uint8_t* out, int outPitch, int width, int height) {
            libyuv::CopyPlane(in, inPitch, out, outPitch, width, height);
            return 0;
        },
        kWidth * 3);
    CompareCopy("32 to 32 bits / ARGBCopy", 4, 4, libyuv::ARGBCopy);

    const YuvJob job(kYuvCases[0]);
    const bench::Work ours = [&] { job.Ours(BestKernels()); };
    // BGRA is libswscale's name for the byte order that libyuv calls ARGB. Both sizes are equal,
    // so nothing is scaled.
    const std::unique_ptr<SwsContext, decltype(&sws_freeContext)> context(
        sws_getContext(kWidth, kHeight, AV_PIX_FMT_YUV420P, kWidth, kHeight, AV_PIX_FMT_BGRA, SWS_POINT, nullptr,
                       nullptr, nullptr),
        sws_freeContext);
    bench::Compare("4:2:0 to 32 bits / sws_scale", ours, [&] { job.Libswscale(context.get()); });
    bench::Compare("4:2:0 to 32 bits / scalar form", ours, [&] { job.Ours(kScalarKernels); });
    // Writes the 1920 * 1080 * 4 bytes that the conversion writes, but reads and computes nothing.
    bench::Compare("4:2:0 to 32 bits / memset of the output, the floor", ours,
                   [] { std::memset(output.data(), 0, output.size()); });
}
