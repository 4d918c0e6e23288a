// Whatever the server sends: no crash, no hang, no misuse of the GPU, and the next honest frame is right.
#include "core/PixelFormats.h"
#include "tests/robustness/Variants.h"
#include "tests/support/hostile/HostileServer.h"

namespace test {
namespace {

using Call = void (HostileServer::*)();

// Even, because Direct3D 9 stretches a picture of any other size by a pixel.
constexpr uint32_t kWidth = 202;
constexpr uint32_t kHeight = 150;

// Wine's GDI survives bad memory, so the host touches both ends of each bitmap that it is handed.
void Touch(const void* bits, const _QWBitmapInfo& info) {
    if (const uint64_t size = tev::gfx::DibPitch(info) * info.height; size > 0) {
        const auto* const bytes = static_cast<const volatile uint8_t*>(bits);
        std::ignore = bytes[0] + bytes[size - 1];
    }
}

void ReadWholeBitmaps(TevGraphTable& graph) {
    graph.GraphBlitDIB = [](HGDC* dc, int32_t x, int32_t y, int32_t width, int32_t height, int32_t sourceX,
                            int32_t sourceY, const void* bits, const _QWBitmapInfo* info, uint8_t rop3) {
        Touch(bits, *info);
        EXPECT_TRUE(tev::gfx::RectContainsRect(tev::gfx::RectFromSize(info->width, info->height),
                                               tev::gfx::RectFromPositionSize(sourceX, sourceY, width, height)));
        return sample::Graphics::Table().GraphBlitDIB(dc, x, y, width, height, sourceX, sourceY, bits, info, rop3);
    };
}

class HostileCommands : public Scenario {
protected:
    void SetUp() override {
        Start({.width = kWidth, .height = kHeight, .companions = {sample::kDecoderLibrary}});
        ReadWholeBitmaps(session->host.tables.graph);
        server.emplace(*session, HostileSeed() * 1000 + std::hash<std::string>()(GetParam().name) % 1000);
    }

    // Rounds of calls, each followed by an honest frame.
    void Withstand(int rounds, int callsPerRound, const std::vector<Call>& calls) {
        for (int round = 0; round < HostileRounds(rounds) && !HasFailure(); ++round) {
            for (int call = 0; call < callsPerRound; ++call)
                (*server.*calls[server->input.Bits() % calls.size()])();
            server->Withdraw();
            SCOPED_TRACE(testing::Message() << "round " << round << server->input.TakeJournal());
            ExpectHonestFrameShows(round);
        }
    }

    void ExpectHonestFrameShows(uint32_t seed) {
        Draw(Noise(kWidth, kHeight, seed));
        const RECT from = RectAt(30, 20, 120, 90);
        const _QWPoint source = {from.left, from.top};
        const _QWPoint destination = {41, 57};
        picture.Paste(picture.Crop(from), destination.x, destination.y);
        EXPECT_TRUE(session->Primary().CmdSrcToSrcBitBlt(&destination, &source, 120, 90, kSourceCopy, nullptr, nullptr));
        Fill(RectAt(7, 9, 50, 30), 0x336699);
        EXPECT_TRUE(ScreenShows(picture));
    }

    std::optional<HostileServer> server;
};

INSTANTIATE_TEST_SUITE_P(, HostileCommands, testing::ValuesIn(renderers::WithVariants()),
                         testing::PrintToStringParamName());

// What a hostile command does draw has to be presented, too.
TEST_P(HostileCommands, Drawing) {
    ExpectHonestFrameShows(0);
    for (int round = 0; round < HostileRounds(40) && !HasFailure(); ++round) {
        for (int call = 0; call < 20; ++call)
            server->Draw();
        SCOPED_TRACE(testing::Message() << "round " << round << server->input.TakeJournal());
        EXPECT_EQ(session->EndFrame(), RenderResult::Done);
        EXPECT_TRUE(ScreenShows(ReadBack(session->Primary())));
    }
}

TEST_P(HostileCommands, SurfacesDecodersBitmapsAndFlushes) {
    using S = HostileServer;
    Withstand(8, 50, {&S::Draw, &S::Draw, &S::Draw, &S::Draw, &S::TrackText, &S::Decode, &S::CopyBitmap, &S::Flush, &S::ReplaceSurface});
}

TEST_P(HostileCommands, ModesAndSeamlessWindows) {
    using S = HostileServer;
    Withstand(4, 25, {&S::Draw, &S::Draw, &S::Flush, &S::Flush, &S::Flush, &S::Decode, &S::ChangeMode, &S::ChangeMode, &S::ChangeSeamlessWindow, &S::ReplaceSurface});
}

}  // namespace
}  // namespace test
