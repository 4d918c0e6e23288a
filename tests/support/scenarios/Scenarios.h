// What every renderer and every way of presenting must get right, written once. A test program runs a suite by
// instantiating it with its configurations, as those in tests/system do.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "tests/support/Session.h"
#include "tests/support/stream/StreamProfile.h"

namespace test {

struct Configuration {
    std::string name;
    SessionOptions options;  // a scenario sets the size and the monitors, and adds to the rest
    StreamProfile profile = StreamProfile::Gdi();
    // Makes what must be there before the session starts and until it has ended: stand-ins, registry values.
    std::function<std::shared_ptr<void>()> environment;
    int dimShade = 0;               // the grey level of its dim layer
    bool pictureInWindows = false;  // LVB bypass: what no monitor shows is kept nowhere

    friend std::ostream& operator<<(std::ostream& out, const Configuration& configuration) {
        return out << configuration.name;
    }
};

class Scenario : public testing::TestWithParam<Configuration> {
protected:
    // Starts the configuration's session with the size, monitors, companions and settings of `scenario`, in place of
    // the one that was started before.
    void Start(const SessionOptions& scenario = {});

    // Draw on the primary surface and on `picture` alike, and end the frame.
    void Draw(const Image& image, int x = 0, int y = 0);
    void Fill(const RECT& rect, Pixel color, const _QWDrawHint* hint = nullptr);

    // The whole picture is presented again, as by a host that has changed a mode.
    void RepaintAll();

    // Makes small changes, one to a frame, and runs the check after each. Several are needed before a renderer has
    // stopped presenting everything, and has come round to each of its back buffers.
    testing::AssertionResult FollowsChanges(const RECT& within, const std::function<testing::AssertionResult()>& check);

    // Under the configuration's dim layer.
    static Image Dimmed(const Image& image, int percentage);

private:
    std::shared_ptr<void> environment_;
    uint32_t changes_ = 0;

protected:
    std::optional<Session> session;
    Image picture;
};

// Each Link is defined beside its suite's tests, so that calling it brings them into the program.
struct Drawing : Scenario {
    static bool Link();
};

struct Windowed : Scenario {
    static bool Link();
};

struct Seamless : Scenario {
    static bool Link();
};

struct Overlays : Scenario {
    static bool Link();
};

// The picture as it looks through a layer of a grey level that lets a percentage of it through.
Image Dimmed(Image image, int percentage, int shade = 0);
constexpr int kDirect2DShade = 11;  // the layers that the others draw are black
constexpr int kDimTolerance = 2;

}  // namespace test

#define INSTANTIATE_SCENARIOS(suite, ...)                         \
    [[maybe_unused]] const bool k##suite##Linked = suite::Link(); \
    INSTANTIATE_TEST_SUITE_P(, suite, testing::Values(__VA_ARGS__), testing::PrintToStringParamName())
