/*
 * Plays the same commands into real surfaces and into a model, and compares the two after each
 * frame. Player holds the stream, the model and the surfaces and runs the frame loop, and the two
 * entry points differ only in the check they hand to Play: one compares a Mirror of each surface,
 * the other looks at the screen. Within a frame the order is draw, flush, check, then clear the
 * dirty rectangles, because both the expected flush result and the mirrors depend on the
 * rectangles of this frame alone.
 */
#include "tests/support/stream/StreamChecks.h"

#include "tests/support/stream/CommandStream.h"
#include "tests/support/stream/Model.h"

namespace test {
namespace {

using testing::AssertionFailure;
using testing::AssertionResult;
using testing::AssertionSuccess;
using tev::gfx::GfxSurface;

class Player {
public:
    Player(Session& session, const StreamProfile& profile, uint32_t seed)
        : session_(session),
          sizes_{{static_cast<LONG>(session.Primary().GetWidth()), static_cast<LONG>(session.Primary().GetHeight())},
                 {97, 61},
                 {40, 130}},
          seed_(seed),
          stream_(profile, sizes_, seed),
          model(profile, sizes_),
          surfaces{&session.Primary()} {
        // Starts at 1, since the primary surface at 0 belongs to the session. For the same reason
        // the destructor leaves it alone.
        for (uint32_t id = 1; id < sizes_.size(); ++id)
            surfaces.push_back(&session.CreateSurface(id, sizes_[id].cx, sizes_[id].cy));
    }

    ~Player() {
        for (size_t id = 1; id < surfaces.size(); ++id)
            session_.DestroySurface(*surfaces[id]);
    }

    // `check` runs after each flush, while the surfaces still hold their dirty rectangles.
    AssertionResult Play(int frames, const std::function<AssertionResult()>& check) {
        for (int frame = 0; frame < frames; ++frame) {
            // The count goes round from one to seven: frame 6 takes seven commands and frame 7
            // takes one.
            const std::vector<command::Command> commands = frame == 0 ? stream_.Opening() : Take(1 + frame % 7);
            AssertionResult result = Draw(commands);
            // A refused command or a wrong flush is reported as it is, without a comparison on
            // top.
            if (result)
                result = check();
            if (!result) {
                result << "\nin frame " << frame << " of seed " << seed_ << ':';
                for (const command::Command& command : commands)
                    result << "\n  " << Describe(command);
                return result;
            }
            for (GfxSurface* surface : surfaces)
                surface->ClearDirtyRects();
        }
        return AssertionSuccess();
    }

private:
    std::vector<command::Command> Take(int count) {
        std::vector<command::Command> commands;
        std::generate_n(std::back_inserter(commands), count, [&] { return stream_.Next(); });
        return commands;
    }

    AssertionResult Draw(const std::vector<command::Command>& commands) {
        for (const command::Command& command : commands) {
            // If Perform then refuses, the model is ahead of the surfaces, which does no harm
            // because the play ends there.
            model.Apply(command);
            if (!Perform(command, surfaces, &session_.Renderer()))
                return AssertionFailure() << "refused: " << Describe(command);
        }
        // Taken before the flush, from the dirty rectangles that the drawing has left.
        const RenderResult expected = ExpectedFlushResult();
        const RenderResult flushed = session_.Renderer().Flush(false, nullptr, surfaces.front());
        return flushed == expected ? AssertionSuccess() : AssertionFailure() << "Flush gave " << flushed;
    }

    // Drawing off screen makes a present due, and a device that uploads the host's picture then finds nothing to
    // upload.
    RenderResult ExpectedFlushResult() const {
        const auto isDirty = [](const GfxSurface* surface) { return !surface->GetDirtyRects().empty(); };
        // any_of also visits the primary surface, but the first condition has already ruled that
        // one out.
        const bool onlyOffScreen = !isDirty(surfaces.front()) && std::ranges::any_of(surfaces, isDirty);
        return onlyOffScreen && session_.Renderer().GetRendererType() == RendererType::GdiHybrid
                   ? RenderResult::StepFailed
                   : RenderResult::Done;
    }

    Session& session_;
    // Has to stay above stream_ and model, which are built from it in the order of declaration.
    std::vector<SIZE> sizes_;
    uint32_t seed_;
    CommandStream stream_;

public:
    Model model;
    // The index is the surface's id in sizes_ and in the model.
    std::vector<GfxSurface*> surfaces;
};

// A copy of a surface that is kept up to date through one GfxBitmap.
class Mirror {
public:
    // The padding is in columns: 3 gives the surface that is 97 wide a copy 100 wide.
    Mirror(GfxSurface& surface, int padding)
        : surface_(surface),
          bitmap_(surface.CreateGfxBitmap()),
          copy_(surface.GetWidth() + padding, surface.GetHeight()) {}
    ~Mirror() { surface_.DeleteGfxBitmap(bitmap_.get()); }

    // copy_ lives on from frame to frame, so a change outside the dirty rectangles leaves old
    // pixels in it and shows as a difference. The crop takes the padding off before the
    // comparison.
    AssertionResult Matches(const Image& expected, int tolerance) {
        if (!bitmap_ || !bitmap_->CopyBitmap({}, nullptr, copy_.pixels.data(), copy_.Pitch(), false))
            return AssertionFailure() << "CopyBitmap failed";
        AssertionResult result = SameImage(copy_.Crop(expected.Bounds()), expected, tolerance);
        // Only after a failure, to tell a wrong rectangle from a wrong picture: a fresh read-back
        // does not depend on what earlier frames copied.
        if (!result && SameImage(ReadBack(surface_), expected, tolerance))
            result << "; a full copy is right, so the dirty rectangles are wrong";
        return result;
    }

private:
    GfxSurface& surface_;
    sample::Owned<tev::gfx::GfxBitmap> bitmap_;
    Image copy_;
};

}  // namespace

AssertionResult StreamReadsBack(Session& session, const StreamProfile& profile, uint32_t seed, int frames) {
    Player player(session, profile, seed);
    // Declared after the player, so the mirrors go first and delete their bitmaps while the
    // surfaces still exist.
    std::vector<std::unique_ptr<Mirror>> mirrors;
    // Into unpadded rows Direct3D 9 copies everything, dirty or not.
    for (GfxSurface* surface : player.surfaces)
        mirrors.push_back(std::make_unique<Mirror>(*surface, surface == player.surfaces.back() ? 0 : 3));
    return player.Play(frames, [&]() -> AssertionResult {
        for (uint32_t id = 0; id < mirrors.size(); ++id) {
            if (AssertionResult result = mirrors[id]->Matches(player.model.Picture(id), profile.tolerance); !result)
                return result << " (surface " << id << ')';
        }
        return AssertionSuccess();
    });
}

AssertionResult StreamShows(Session& session, const StreamProfile& profile, uint32_t seed, int frames) {
    Player player(session, profile, seed);
    return player.Play(frames, [&] { return ScreenShows(player.model.Picture(0), {}, profile.tolerance); });
}

}  // namespace test
