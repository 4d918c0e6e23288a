// Whatever the server sends: no crash, no hang, no misuse of the GPU, and the next honest frame is right.
#include "tests/robustness/HostileCommands.h"
#include "tests/support/GuardedBuffer.h"
#include "tests/support/LentPicture.h"
#include "tests/support/LogCapture.h"

namespace test {
namespace {

// The sample session throws when it is refused something.
bool Succeeds(const std::function<void()>& step) {
    // Only a runtime_error counts as a refusal. Any other exception passes through and fails the
    // test.
    try {
        step();
        return true;
    } catch (const std::runtime_error&) {
        return false;
    }
}

INSTANTIATE_TEST_SUITE_P(, HostileCommands, testing::ValuesIn(renderers::WithVariants()),
                         testing::PrintToStringParamName());

TEST_P(HostileCommands, DrawingDecodingCopyingAndFlushing) {
    using S = HostileServer;
    S server(*session, input.Bits());
    // This check compares the screen with the surface, so it is left out when visualization is on.
    if (!ShowsOutlines())
        ExpectWhateverIsDrawnShows(server);
    // Draw fills three of the eight places, so about three calls in eight are draws.
    Withstand(server, 5, 50,
              {&S::Draw, &S::Draw, &S::Draw, &S::TrackText, &S::Decode, &S::CopyBitmap, &S::Flush, &S::ReplaceSurface});
}

TEST_P(HostileCommands, ModesAndSeamlessWindows) {
    using S = HostileServer;
    S server(*session, input.Bits());
    Withstand(server, 3, 30,
              {&S::Draw, &S::Draw, &S::Flush, &S::Flush, &S::Flush, &S::Decode, &S::CopyBitmap, &S::ChangeMode,
               &S::ChangeMode, &S::ChangeSeamlessWindow, &S::ReplaceSurface});
}

using LyingPictures = HostileCommands;

// LyingPictures is the same fixture under a second name. Test suites go by name, so it can run on
// a list of its own, with GDI drawing on Direct3D 9 added.
std::vector<Configuration> WithGdiOnDirect3D9() {
    std::vector<Configuration> all = renderers::kAll;
    all.push_back(renderers::DrawingByGdi(renderers::kD3D9));
    return all;
}

INSTANTIATE_TEST_SUITE_P(, LyingPictures, testing::ValuesIn(WithGdiOnDirect3D9()), testing::PrintToStringParamName());

// A host's picture whose buffer ends in the fifth of the seven rows that it describes, after the sixth pixel: what the
// buffer holds is drawn, and a copy that would read past its end is refused. Where the host's graphics table draws,
// it gets a repacked copy at either pitch: at 40 because its rows are 36 bytes apart, and at 36 too because it would
// read all seven rows.
TEST_P(LyingPictures, AreReadOnlyWithinTheirCapacity) {
    const Image image = Noise(9, 7, 4);
    // The fifth row, y = 4, holds pixels 0 to 5. From (1, 2), a width of 5 ends exactly at pixel 5
    // and fits, while 6 needs pixel 6 and is refused. The height UINT32_MAX would turn into -1 as
    // a signed number.
    const struct {
        _QWPoint from;
        uint32_t width;
        uint32_t height;
        bool fits;
    } cases[] = {
        {{1, 2}, 5, 3, true},  {{5, 4}, 1, 1, true},  {{3, 0}, 3, 5, true},           {{1, 2}, 6, 3, false},
        {{0, 4}, 9, 1, false}, {{6, 4}, 2, 2, false}, {{3, 0}, 3, UINT32_MAX, false}, {{7, 5}, 1, 1, false},
    };
    // Every case draws 11 columns further right. The widest copy has 9 columns and the last of the
    // 16 cases starts at x = 168, so none overlaps another or leaves the session.
    int x = 3;
    for (const uint32_t pitch : {36u, 40u}) {
        // 168 bytes at pitch 36 and 184 at pitch 40: four whole rows and six pixels.
        const uint32_t capacity = 4 * pitch + 6 * sizeof(Pixel);
        const GuardedBuffer bytes(capacity);
        for (uint32_t row = 0; row < 5; ++row) {
            // The first four rows copy 36 bytes each, the fifth only the 24 that are left.
            std::memcpy(bytes.data() + row * pitch, &image.pixels[row * image.width],
                        std::min<size_t>(image.Pitch(), capacity - row * pitch));
        }
        LentPicture lying({image.Info(), pitch, capacity}, bytes.data());
        for (const auto& [from, width, height, fits] : cases) {
            SCOPED_TRACE(testing::Message()
                         << "pitch " << pitch << " from " << from.x << ',' << from.y << ", " << width << 'x' << height);
            const LogCapture log;
            const _QWPoint to = {x, 11};
            // A refused copy leaves picture as it was, so the comparison after the loop also shows
            // whether it drew anything.
            EXPECT_EQ(session->Primary().Render(&to, &from, width, height, &lying, nullptr), fits);
            if (fits)
                picture.Paste(image.Crop(RectAt(from.x, from.y, width, height)), to.x, to.y);
            else
                EXPECT_TRUE(log.Has("GetCmdRenderRects: invalid region ["));
            x += 11;
        }
    }
    EXPECT_EQ(session->EndFrame(), RenderResult::Done);
    EXPECT_TRUE(ScreenShows(picture));
    ExpectHonestFrameShows();
}

class HostileSizes : public HostileCommands {
protected:
    // Results are not checked here; the honest frame afterwards judges. The server lives only for
    // this call, so it is gone before the caller destroys the surface or stops the renderer.
    void Attack() {
        HostileServer server(*session, input.Bits());
        for (int call = 0; call < 30; ++call)
            server.Draw();
        for (int call = 0; call < 3; ++call) {
            server.Decode();
            server.Flush();
        }
    }
};

INSTANTIATE_TEST_SUITE_P(, HostileSizes, testing::ValuesIn(renderers::kAll), testing::PrintToStringParamName());

TEST_P(HostileSizes, OfTheScreenSurfaceAndOfTheSession) {
    // A copy, because the loop below overwrites the host's layout, and the honest one has to come
    // back at the end of each round.
    const SessionLayout honest = session->host.layout;
    for (int round = 0; round < HostileRounds(1) && !HasFailure(); ++round) {
        for (int surface = 0; surface < 4; ++surface) {
            session->DestroySurface(session->Primary());
            // Drawn in a statement of its own: the order in which arguments are evaluated is
            // unspecified, so two calls of Side in one argument list could swap width and height
            // between compilers.
            const uint32_t width = input.Side();
            // When creation is refused there is no surface to destroy, so only the successful
            // branch destroys one.
            if (Succeeds([&] { session->CreateSurface(0, width, input.Side()); })) {
                Attack();
                session->DestroySurface(session->Primary());
            }
            session->CreateSurface(0, kWidth, kHeight);
            SCOPED_TRACE(input.TakeJournal());
            ExpectHonestFrameShows();
        }

        for (int attempt = 0; attempt < 2; ++attempt) {
            // This also runs after a start that was refused, as does the stop after the loop, so
            // StopRenderer has to cope with that.
            session->StopRenderer();
            SessionLayout& layout = session->host.layout;
            // Replaces the whole layout, so monitors of the previous attempt are gone. Braced
            // initializers are evaluated from left to right, which keeps the draws in a fixed
            // order for a seed.
            layout = {.monitorIndex = uint16_t(input.Extreme()), .width = input.Side(), .height = input.Side()};
            for (int count = input.Between(0, 3); count > 0; --count)
                layout.monitors.push_back({input.Place(), input.Place()});
            if (Succeeds([&] { session->StartRenderer(); }))
                Attack();
        }
        session->StopRenderer();
        session->host.layout = honest;
        session->StartRenderer();
        SCOPED_TRACE(input.TakeJournal());
        // A session that fell back to another renderer could still show the right frame, so the
        // type is checked separately.
        EXPECT_EQ(session->Renderer().GetRendererType(), GetParam().options.renderer);
        ExpectHonestFrameShows();
    }
}

}  // namespace
}  // namespace test
