// A session on which a hostile server calls, with the settings and the monitors that its seed chooses.
#pragma once

#include "core/PixelFormats.h"
#include "tests/robustness/Variants.h"
#include "tests/support/hostile/HostileServer.h"

namespace test {

using Call = void (HostileServer::*)();

// Even, because Direct3D 9 stretches a picture of any other size by a pixel.
constexpr uint32_t kWidth = 202;
constexpr uint32_t kHeight = 150;

// Wine's GDI survives bad memory, so the host touches both ends of each bitmap that it is handed.
inline void Touch(const void* bits, const _QWBitmapInfo& info) {
    // An empty bitmap is skipped, as size - 1 would wrap around. With a pitch of 808 and 150 rows,
    // bytes 0 and 121199 are read.
    if (const uint64_t size = tev::gfx::DibPitch(info) * info.height; size > 0) {
        // Volatile keeps the compiler from dropping reads whose result nobody uses.
        const auto* const bytes = static_cast<const volatile uint8_t*>(bits);
        std::ignore = bytes[0] + bytes[size - 1];
    }
}

inline void ReadWholeBitmaps(TevGraphTable& graph) {
    graph.GraphBlitDIB = [](HGDC* dc, int32_t x, int32_t y, int32_t width, int32_t height, int32_t sourceX,
                            int32_t sourceY, const void* bits, const _QWBitmapInfo* info, uint8_t rop3) {
        Touch(bits, *info);
        // The part to draw must lie inside the picture: 20 columns from column 50 of a picture 60
        // wide would fail.
        EXPECT_TRUE(tev::gfx::RectContainsRect(tev::gfx::RectFromSize(info->width, info->height),
                                               tev::gfx::RectFromPositionSize(sourceX, sourceY, width, height)));
        return sample::Graphics::Table().GraphBlitDIB(dc, x, y, width, height, sourceX, sourceY, bits, info, rop3);
    };
}

// The fixture keeps picture as the image that the session should show, and its helpers change both
// together. All random choices come from input, so an added or reordered draw changes what a given
// seed does from there on.
class HostileCommands : public Scenario {
protected:
    void SetUp() override {
        constexpr RECT kLeft = {0, 0, 90, kHeight};
        constexpr RECT kRight = {90, 0, kWidth, kHeight};
        SessionOptions options = {.width = kWidth, .height = kHeight, .companions = {sample::kDecoderLibrary}};
        ChooseSettings();
        // Half of the runs split the session at x = 90 into monitors 90 and 112 pixels wide, which
        // together cover it.
        if (input.OneIn(2))
            options.monitors = {{kLeft, kLeft}, {kRight, kRight}};
        Start(options);
        // Changes the table of the session's own host, so it comes after Start.
        ReadWholeBitmaps(session->host.tables.graph);
    }

    void ChooseSettings() {
        registry_.SetUser(L"D3DCommandExecuteOption", input.Between(0, 3));
        registry_.SetUser(L"D3DMaxQueuedCommands", input.OneOf({2, 50}));
        for (const wchar_t* name : {L"D3DEnableUploadBufferPool", L"OptimizeGpuMemoryUse", L"UseDirectComposition",
                                    L"UseGpuForColorConversion", L"Direct3DVersion", L"GdiPreferQuality"})
            registry_.SetUser(name, input.OneIn(2));
        registry_.SetMachine(L"UseRendering", input.OneIn(2));
    }

    // Rounds of calls, each followed by an honest frame.
    void Withstand(HostileServer& server, int rounds, int callsPerRound, const std::vector<Call>& calls) {
        // Stops at the first failure, so that later rounds don't bury it. The list of calls must
        // not be empty, because its size is the divisor; an entry that is listed repeatedly is
        // chosen more often.
        for (int round = 0; round < HostileRounds(rounds) && !HasFailure(); ++round) {
            for (int call = 0; call < callsPerRound; ++call)
                (server.*calls[server.input.Bits() % calls.size()])();
            server.Withdraw();
            // The trace attaches the round's calls to any failure of the honest frame that follows
            // them.
            SCOPED_TRACE(server.input.TakeJournal());
            ExpectHonestFrameShows();
        }
    }

    // Nobody predicts what hostile draws produce. What the surface reads back becomes the expected
    // picture, and the screen must agree with it.
    void ExpectWhateverIsDrawnShows(HostileServer& server) {
        ExpectHonestFrameShows();
        const int rounds = HostileRounds(10);
        int changes = 0;
        for (int round = 0; round < rounds && !HasFailure(); ++round) {
            for (int call = 0; call < 30; ++call)
                server.Draw();
            SCOPED_TRACE(server.input.TakeJournal());
            EXPECT_EQ(session->EndFrame(), RenderResult::Done);
            const Image before = std::exchange(picture, ReadBack(session->Primary()));
            changes += picture != before;
            EXPECT_TRUE(ScreenShows(picture));
        }
        // With 10 rounds, at least 4 must change the picture, or the comparison would prove
        // little.
        EXPECT_GT(changes, rounds / 3) << "too little gets past the first checks";
    }

    void ExpectHonestFrameShows() {
        // Noise over the whole session replaces whatever hostile calls left, and a new seed for
        // each frame keeps an old picture from passing for this one.
        Draw(Noise(kWidth, kHeight, ++frames_));
        const _QWPoint source = {30, 20};
        const _QWPoint destination = {41, 57};
        // Source and destination overlap in columns 41 to 149 and rows 57 to 109, so a copy that
        // reads pixels it has already overwritten shows up. Crop takes the source out before Paste
        // changes the picture.
        picture.Paste(picture.Crop(RectAt(source.x, source.y, 120, 90)), destination.x, destination.y);
        EXPECT_TRUE(
            session->Primary().CmdSrcToSrcBitBlt(&destination, &source, 120, 90, kSourceCopy, nullptr, nullptr));
        Fill(RectAt(7, 9, 50, 30), 0x336699);
        // With visualization on, only the surface is compared, not the screen.
        EXPECT_TRUE(ShowsOutlines() ? SameImage(ReadBack(session->Primary()), picture) : ScreenShows(picture));
    }

    bool ShowsOutlines() { return session->Context().IsVisualizationEnabled(); }

    // Each configuration gets a sequence of its own that stays the same for its name: a base seed
    // of 7 gives a seed from 7000 to 7999.
    HostileInput input{HostileSeed() * 1000 + uint32_t(std::hash<std::string>()(GetParam().name) % 1000), kWidth,
                       kHeight};

private:
    Registry registry_;
    uint32_t frames_ = 0;
};

}  // namespace test
