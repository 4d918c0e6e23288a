// The host-bitmap registration, the system-memory decode buffer and the timing scope.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <thread>

#include "core/host/GBitmapRef.h"
#include "renderer/Profile.h"
#include "video/SysDecodeBuffer.h"

// Memory runs out at a gigabyte.
void* operator new[](size_t size, const std::nothrow_t&) noexcept {
    return size < (1 << 30) ? operator new[](size) : nullptr;
}

namespace tev::gfx {
namespace {

using namespace std::chrono_literals;

TEST(GBitmapRef, RegistrationsAreUndoneInAnyOrder) {
    static int hostCalls;
    const HostBitmap::ReleaseCallback hostCallback = [](void* counter) { ++*static_cast<int*>(counter); };
    std::array order = {0, 1, 2};
    do {
        for (size_t undone = 0; undone <= order.size(); ++undone) {
            hostCalls = 0;
            HostBitmap bitmap = {.reference = &hostCalls, .onRelease = hostCallback};
            std::array<std::unique_ptr<GBitmapRef>, 3> references;
            for (auto& reference : references)
                (reference = std::make_unique<GBitmapRef>())->Register(&bitmap);
            for (const int index : std::span(order).first(undone))
                references[index].reset();

            bitmap.onRelease(bitmap.reference);
            EXPECT_EQ(hostCalls, 1);
            EXPECT_EQ(bitmap.reference, &hostCalls);
            EXPECT_EQ(bitmap.onRelease, hostCallback);
            for (const int index : std::span(order).subspan(undone))
                EXPECT_EQ(GBitmapRef::Use(*references[index]).Get(), nullptr);
        }
    } while (std::ranges::next_permutation(order).found);
}

TEST(GBitmapRef, AReleaseThatOverlapsAnUndoingStillReachesTheRest) {
    HostBitmap bitmap = {};
    GBitmapRef older;
    older.Register(&bitmap);
    std::optional<GBitmapRef> newer(std::in_place);
    newer->Register(&bitmap);
    const HostBitmap asTheHostReadIt = bitmap;
    newer.reset();
    asTheHostReadIt.onRelease(asTheHostReadIt.reference);
    EXPECT_EQ(GBitmapRef::Use(older).Get(), nullptr);
}

TEST(GBitmapRef, TheReleaseWaitsForEveryUse) {
    HostBitmap bitmap = {};
    GBitmapRef reference;
    reference.Register(&bitmap);
    std::optional<GBitmapRef::Use> first(reference);
    std::optional<GBitmapRef::Use> second(reference);
    std::atomic<bool> released = false;
    std::thread host([&] {
        bitmap.onRelease(bitmap.reference);
        released = true;
    });
    first.reset();
    std::this_thread::sleep_for(200ms);
    EXPECT_FALSE(released);
    EXPECT_EQ(second->Get(), &bitmap);
    second.reset();
    host.join();
    EXPECT_EQ(GBitmapRef::Use(reference).Get(), nullptr);
}

TEST(SysDecodeBuffer, ResetGrowsOrRefusesAndChangesNothing) {
    const struct {
        uint32_t width, height;
        _Colorspace format;
        bool accepted;
        uint32_t pitch, capacity;
    } steps[] = {
        {5, 2, ColorspaceRgb24, true, 16, 32},
        {5, 2, ColorspaceRgb32, true, 20, 40},
        {1, 1, ColorspaceRgb32, true, 4, 40},
        {9, 9, ColorspaceYuv420, false, 4, 40},
        {0x40000001, 1, ColorspaceRgb32, false, 4, 40},
        {0x55555556, 1, ColorspaceRgb24, false, 4, 40},
        {0x10000, 0x4001, ColorspaceRgb32, false, 4, 40},
    };
    SysDecodeBuffer buffer;
    for (const auto& [width, height, format, accepted, pitch, capacity] : steps) {
        EXPECT_EQ(buffer.Reset(width, height, format), accepted) << width;
        EXPECT_EQ(std::pair(FrameInfoOf(buffer).pitch, FrameInfoOf(buffer).capacity), std::pair(pitch, capacity));
    }
}

// The caller's memory is of no size that the buffer knows until SetCapacity gives one, and none is reused for more
// than the capacity says.
TEST(SysDecodeBuffer, ReusesTheCallersMemoryOnlyForTheSizeThatItIsSaidToHave) {
    uint8_t callers[256];
    enum Held { kOwn, kCallers, kNone };
    const struct {
        std::function<void(SysDecodeBuffer&)> step;
        uint32_t capacity;
        Held held;
    } steps[] = {
        {[](auto& buffer) { EXPECT_TRUE(buffer.Reset(64, 64, ColorspaceRgb32)); }, 16384, kOwn},
        {[&](auto& buffer) { buffer.SetResource(callers); }, 0, kCallers},
        {[](auto& buffer) { EXPECT_TRUE(buffer.Reset(64, 64, ColorspaceRgb32)); }, 16384, kOwn},
        {[&](auto& buffer) { buffer.SetResource(callers); }, 0, kCallers},
        {[](auto& buffer) { buffer.SetCapacity(256); }, 256, kCallers},
        {[](auto& buffer) { EXPECT_TRUE(buffer.Reset(8, 8, ColorspaceRgb32)); }, 256, kCallers},
        {[](auto& buffer) { EXPECT_TRUE(buffer.Reset(9, 8, ColorspaceRgb24)); }, 256, kCallers},
        {[](auto& buffer) { EXPECT_TRUE(buffer.Reset(9, 8, ColorspaceRgb32)); }, 288, kOwn},
        {[](auto& buffer) { buffer.SetResource(nullptr); }, 0, kNone},
        {[](auto& buffer) { EXPECT_TRUE(buffer.Reset(2, 2, ColorspaceRgb32)); }, 16, kOwn},
        {[](auto& buffer) { buffer.SetResource(nullptr); }, 0, kNone},
        {[](auto& buffer) { buffer.SetCapacity(4096); }, 4096, kNone},
        {[](auto& buffer) { EXPECT_TRUE(buffer.Reset(2, 2, ColorspaceRgb32)); }, 16, kOwn},
    };
    SysDecodeBuffer buffer;
    for (size_t index = 0; index < std::size(steps); ++index) {
        steps[index].step(buffer);
        void* const resource = buffer.GetResource();
        const Held held = resource == callers ? kCallers : resource ? kOwn : kNone;
        EXPECT_EQ(std::pair(FrameInfoOf(buffer).capacity, held), std::pair(steps[index].capacity, steps[index].held))
            << "step " << index;
    }
}

TEST(SysDecodeBuffer, TheFrameDecidesThePitchOnlyOfRgbFormats) {
    SysDecodeBuffer buffer;
    for (const auto& [frame, pitch] : {std::pair<_QWBitmapInfo, uint32_t>{{5, 1, ColorspaceRgb24}, 16},
                                       {{9, 1, Colorspace8bppPalette}, 16},
                                       {{0x40000001, 1, ColorspaceRgb32}, 0}}) {
        buffer.SetFrameInfo(&frame);
        EXPECT_EQ(FrameInfoOf(buffer).pitch, pitch) << frame.width;
    }
}

TEST(SysDecodeBuffer, AFailedAllocationLeavesNoCapacity) {
    SysDecodeBuffer buffer;
    EXPECT_TRUE(buffer.Allocate(16));
    EXPECT_FALSE(buffer.Allocate(UINT32_MAX));
    EXPECT_EQ(FrameInfoOf(buffer).capacity, 0u);
    EXPECT_TRUE(buffer.Allocate(8));
}

TEST(Profile, AddsWholeMillisecondsAndCloses) {
    GfxStatistics statistics = {.drawingTime = {100, 0}};
    {
        const Profile scope(&statistics);
        statistics.drawingTime.startNanoseconds -= 7'000'000;
    }
    EXPECT_GE(statistics.drawingTime.milliseconds, 107u);
    EXPECT_LT(statistics.drawingTime.milliseconds, 60'000u);
    EXPECT_EQ(statistics.drawingTime.startNanoseconds, 0u);
}

}  // namespace
}  // namespace tev::gfx
