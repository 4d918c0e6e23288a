/*
 * Starts sessions for the scenarios and keeps `picture`, the image their primary surface should
 * hold. Draw and Fill change both alike and end the frame, and FollowsChanges uses them to make a
 * check after each of several small changes. Start must come first, as it creates the session the
 * others use.
 */
#include "tests/support/scenarios/Scenarios.h"

namespace test {

void Scenario::Start(const SessionOptions& scenario) {
    // An environment is made for one session at a time.
    session.reset();
    // The environment goes only after the session, which may need it until it has ended.
    environment_.reset();
    SessionOptions options = GetParam().options;
    options.width = scenario.width;
    options.height = scenario.height;
    options.monitors = scenario.monitors;
    options.companions.insert(options.companions.end(), scenario.companions.begin(), scenario.companions.end());
    if (scenario.configure) {
        // The configuration's own function is copied into the new one that takes its place. It
        // runs first, so the scenario has the last word on a setting both make.
        options.configure = [first = options.configure, second = scenario.configure](auto& context) {
            if (first)
                first(context);
            second(context);
        };
    }
    if (GetParam().environment)
        environment_ = GetParam().environment();
    session.emplace(options);
    picture = Image(options.width, options.height);
}

void Scenario::Draw(const Image& image, int x, int y) {
    picture.Paste(image, x, y);
    EXPECT_TRUE(DrawImage(session->Primary(), image, x, y));
    EXPECT_EQ(session->EndFrame(), RenderResult::Done);
}

void Scenario::Fill(const RECT& rect, Pixel color, const _QWDrawHint* hint) {
    picture.Fill(rect, color);
    EXPECT_TRUE(DrawFill(session->Primary(), rect, color, hint));
    EXPECT_EQ(session->EndFrame(), RenderResult::Done);
}

void Scenario::RepaintAll() {
    EXPECT_EQ(session->Repaint(picture.Bounds()), RenderResult::Done);
}

testing::AssertionResult Scenario::FollowsChanges(const RECT& within,
                                                  const std::function<testing::AssertionResult()>& check) {
    // A quarter of the side, made odd, and so never zero: 320 gives 81, and 3 gives 1.
    const int width = (within.right - within.left) / 4 | 1;
    const int height = (within.bottom - within.top) / 4 | 1;
    const POINT places[] = {{within.left, within.top},
                            {within.right - width, within.bottom - height},
                            {within.left + width * 3 / 2, within.top + height * 3 / 2},
                            {within.right - width - 3, within.top + 1}};
    for (const POINT& at : places) {
        // The counter runs on from call to call, so each change seeds a new colour. Odd changes
        // are fills and even ones images, which tries both ways of drawing.
        const Pixel color = Noise(1, 1, ++changes_).At(0, 0);
        if (changes_ % 2)
            Fill(RectAt(at.x, at.y, width, height), color);
        else
            Draw(Image(width, height, color), at.x, at.y);
        if (testing::AssertionResult result = check(); !result)
            return result << " after a change of " << RectAt(at.x, at.y, width, height);
    }
    return testing::AssertionSuccess();
}

Image Scenario::Dimmed(const Image& image, int percentage) {
    return test::Dimmed(image, percentage, GetParam().dimShade);
}

Image Dimmed(Image image, int percentage, int shade) {
    // Adding 50 rounds to the nearest: a channel of 200 at 40 percent over a shade of 11 gives
    // (8000 + 660 + 50) / 100 = 87.
    const auto mix = [&](int channel) { return (channel * percentage + shade * (100 - percentage) + 50) / 100; };
    for (Pixel& pixel : image.pixels) {
        const _QWColor color = ColorOf(pixel);
        pixel = PixelOf(mix(color.red), mix(color.green), mix(color.blue));
    }
    return image;
}

}  // namespace test
