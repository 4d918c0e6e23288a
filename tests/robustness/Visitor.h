// A host's whole dealings with the DLL, from GfxLoadTable to GfxUnloadTable, made small enough to repeat by the
// thousand.
#pragma once

#include "tests/robustness/Holdings.h"
#include "tests/robustness/Renderers.h"
#include "tests/support/Video.h"
#include "tests/support/stream/Model.h"

namespace test {

class Visitor {
public:
    static constexpr SIZE kScreen = {64, 48};
    static constexpr SIZE kTile = {16, 16};

    explicit Visitor(const Configuration& configuration)
        : Visitor(RendererEnvironment::Of(configuration), configuration.options) {}

    Visitor(std::shared_ptr<RendererEnvironment> environment, const SessionOptions& options)
        : environment_(std::move(environment)), session(Small(options)) {
        Leave();
        WatchedLibrary::Watch(session.library.Module());
    }

    // From the next arrival on, the screen is one application window, and dimmed.
    void GoSeamlessAndDim() {
        const RECT whole = RectAt(0, 0, kScreen.cx, kScreen.cy);
        session.host.windows.Show(session.host.MainWindow(), false);
        session.host.seamless.Open(whole, whole);
        seamlessAndDim_ = true;
    }

    // From the next frame on, the screen also gets uploads apart from each other, so that a batch of uploads holds
    // several regions.
    bool uploadsApart = false;
    // From the next frame on, the off-screen surface scrolls too: a screen-to-screen copy on a surface of its own, in
    // the same frame as the screen's.
    bool tileScrolls = false;

    // False when the DLL gives no context, no renderer or no surface.
    bool Arrive() {
        session.library.GfxLoadTable(session.host.Loader(), session.host.Engine());
        try {
            session.StartRenderer();
        } catch (const sample::Refusal&) {
            return false;
        }
        if (!seamlessAndDim_)
            return true;
        session.Context().SetDimSettings(true, kDimPercentage);
        session.library.GfxRegisterSeamless(&session.Renderer(), session.host.seamless.Head());
        return session.library.GfxSetSeamlessMode(&session.Renderer(), true);
    }

    // One frame, unlike any before it, with each kind of work that the renderer does. It covers the whole screen, and
    // is read back. False when the DLL reports any failure.
    bool DrawFrame() {
        tev::gfx::GfxSurface* tile = nullptr;
        try {
            tile = &session.CreateSurface(1, kTile.cx, kTile.cy);
        } catch (const sample::Refusal&) {
            return false;
        }
        const bool byD3D11 = Type() >= RendererType::D3D11;
        Model model(byD3D11 ? StreamProfile::D3D11() : StreamProfile::D3D9(), {kScreen, kTile});
        bool done = true;
        for (const command::Command& command : Commands(byD3D11)) {
            model.Apply(command);
            done &= Perform(command, {&session.Primary(), tile});
        }
        picture_ = model.Picture(0);
        done &= DrawVideo();
        done &= session.EndFrame() == RenderResult::Done;
        decoder_.reset();
        // Only by this does a GDI surface tell that the host has lent it no pixels.
        done &= CopyOut(*tile);
        session.DestroySurface(*tile);
        return CopyOut(session.Primary()) && done;
    }

    testing::AssertionResult FrameIsRight() {
        if (testing::AssertionResult result = SameImage(copy_, picture_, kVideoTolerance); !result)
            return result << " (read back)";
        // Direct2D dims towards a dark grey and the others towards black.
        constexpr int kAnyShade = 8;
        if (seamlessAndDim_)
            return ScreenShows(Dimmed(picture_, kDimPercentage), {}, kAnyShade);
        return ScreenShows(picture_, {}, kVideoTolerance);
    }

    void Leave() {
        session.StopRenderer();
        session.library.GfxUnloadTable();
        session.host.TakeRepaintRequests();
    }

    // Runs a visit and ends it. Some things are made once and kept, such as the event of a lock when threads first meet
    // at it; a leak is what grows every time.
    testing::AssertionResult LeavesNothing(const std::function<void()>& visit) {
        constexpr int kTries = 5;
        for (int tries = 1;; ++tries) {
            const Holdings before = Count();
            visit();
            Leave();
            Platform().ClearFaults();
            testing::AssertionResult result = NoneGained(before, Count());
            if (result || tries == kTries)
                return result;
        }
    }

    RendererType Type() { return session.Renderer().GetRendererType(); }
    TestPlatform& Platform() { return environment_->platform; }
    Holdings Count() { return CountHoldings(session.host, Platform()); }

private:
    static constexpr int kDimPercentage = 50;

    static SessionOptions Small(SessionOptions options) {
        options.width = kScreen.cx;
        options.height = kScreen.cy;
        options.companions = {sample::kDecoderLibrary};
        return options;
    }

    command::Bits NoiseBits(SIZE size) {
        const Image image = Noise(size.cx, size.cy, ++seed_);
        const auto* bytes = reinterpret_cast<const uint8_t*>(image.pixels.data());
        return {ColorspaceRgb32, size.cx, size.cy, image.Pitch(), {bytes, bytes + image.Pitch() * size.cy}};
    }

    std::vector<command::Command> Commands(bool byD3D11) {
        using namespace command;
        const _QWColor color = ColorOf(Noise(1, 1, ++seed_).At(0, 0));
        std::vector<Command> commands = {{0, SetClip{}},
                                         {0, BlitBitmap{NoiseBits(kScreen), {}, {}, kSourceCopy}},
                                         {1, BlitBitmap{NoiseBits(kTile), {}, {}, kSourceCopy}},
                                         {0, BlitSurface{1, {0, 0, 16, 16}, {2, 2}, kSourceCopy}},
                                         {0, Scroll{{0, 4, 30, 20}, {1, 0}, kSourceCopy}},
                                         {0, SetClip{{{0, 22, 20, 40}}}},
                                         {0, Fill{{4, 20, 24, 30}, color, true}}};
        if (tileScrolls)
            commands.insert(commands.begin() + 3, {1, Scroll{{0, 0, 12, 12}, {3, 2}, kSourceCopy}});
        if (uploadsApart) {
            commands.insert(commands.begin() + 2, {{0, BlitBitmap{NoiseBits(kTile), {}, {44, 4}, kSourceCopy}},
                                                   {0, BlitBitmap{NoiseBits(kTile), {}, {44, 28}, kSourceCopy}}});
        }
        if (byD3D11)
            return commands;
        const Bits glyph = {ColorspaceMonochrome, 8, 4, 1, {0x81, 0x5A, 0x3C, 0xE7}};
        commands.insert(commands.end(), {{0, SetTextStyle{false, color, color}},
                                         {0, Text{{2, 32, 18, 40}, {4, 33}, {{glyph}}}},
                                         {0, Gradient{{10, 36, 30, 44}, false, {9, 99, 199}, {1, 2, -3}}}});
        return commands;
    }

    bool DrawVideo() {
        const RECT place = RectAt(40, 24, 16, 16);
        const kelvor::Frame frame = NoiseFrame(ColorspaceYuv420, place, ++seed_);
        picture_.Paste(ImageOf(frame), place.left, place.top);
        tev::gfx::GfxSurface& primary = session.Primary();
        primary.CmdChangeNullClipRegion();
        decoder_.reset(
            session.Renderer().CreateDecoder(CodecDefault, frame.Format(), &place, 1, nullptr, true, &primary));
        tev::gfx::IDecodeBuffer* const decoded = decoder_ ? Decode(*decoder_, frame) : nullptr;
        const _QWPoint to = {place.left, place.top};
        const _QWPoint from = {};
        const _QWDrawHint hint = {};
        return decoded && primary.Render(&to, &from, 16, 16, decoded, &hint);
    }

    bool CopyOut(tev::gfx::GfxSurface& surface) {
        copy_ = Image(surface.GetWidth(), surface.GetHeight());
        const sample::Owned<tev::gfx::GfxBitmap> bitmap(surface.CreateGfxBitmap());
        const bool copied = bitmap && bitmap->CopyBitmap({}, nullptr, copy_.pixels.data(), copy_.Pitch(), true);
        surface.DeleteGfxBitmap(bitmap.get());
        return copied;
    }

    std::shared_ptr<RendererEnvironment> environment_;

public:
    sample::Session session;

private:
    sample::Owned<tev::gfx::GfxDecoder> decoder_;
    Image picture_;
    Image copy_;
    uint32_t seed_ = 0;
    bool seamlessAndDim_ = false;
};

}  // namespace test
