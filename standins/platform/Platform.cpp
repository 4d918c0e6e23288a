/*
 * Lets a test steer the simulated graphics system and look at its state. A Platform object holds
 * no data itself: its methods work on TheState() and on the living fences, timelines and
 * presentations. The constructor begins the state before it installs the hooks, whose handlers
 * read the options from there, and the destructor removes the hooks first.
 */
#include "standins/platform/Platform.h"

#include <stdexcept>
#include <utility>

#include "standins/platform/Exports.h"
#include "standins/platform/calls/Call.h"
#include "standins/platform/dxgi/Presentation.h"
#include "standins/platform/gpu/Fence.h"

namespace standins {
namespace {

// Empty while there is no Platform.
std::vector<std::unique_ptr<ExportHook>> exportHooks;

// Runs after a change of faults that may have ended a stall, so that events which became due
// meanwhile are set.
void ServeFenceEvents() {
    Fence::ForEach([](Fence& fence) { fence.ServeEvents(); });
}

}  // namespace

Platform::Platform(PlatformOptions options) {
    const OwnWork work;
    // The list doubles as the sign that a Platform exists, since HookExports always returns some
    // hooks. Checking before BeginState leaves the first Platform's state untouched when a second
    // is refused.
    if (!exportHooks.empty())
        throw std::logic_error("There can be only one Platform at a time");
    BeginState(std::move(options));
    ForgetSharedHandles();
    // Reads the stored options, because the parameter has been moved from.
    exportHooks = HookExports(TheState().options);
}

Platform::~Platform() {
    const OwnWork work;
    exportHooks.clear();
    TheState().faults.Clear();
    TheState().hooks.Restore();
}

void Platform::FailCall(std::string name, HRESULT result, FaultRange range) {
    const OwnWork work;
    TheState().faults.Add(std::move(name), result, range);
}

void Platform::FailNthCall(uint64_t n, HRESULT result) {
    // Counts from 1: n = 3 lets two calls succeed and fails the third. Zero is not allowed, as n -
    // 1 would wrap to the largest value.
    FailCall("", result, {.skip = n - 1, .count = 1});
}

void Platform::SetOutOfMemory(bool outOfMemory) {
    const OwnWork work;
    TheState().faults.SetOutOfMemory(outOfMemory);
}

void Platform::StallFences(bool stalled) {
    const OwnWork work;
    TheState().faults.SetFencesStalled(stalled);
    ServeFenceEvents();
}

void Platform::RemoveDevices() {
    const OwnWork work;
    RemoveAllDevices();
}

void Platform::ClearFaults() {
    const OwnWork work;
    TheState().faults.Clear();
    ServeFenceEvents();
}

void Platform::FinishGpuWork() {
    const OwnWork work;
    Timeline::ForEach([](Timeline& timeline) { timeline.RetireThrough(); });
}

Counters Platform::GetCounters() const {
    const OwnWork work;
    return TheState().counters;
}

uint64_t Platform::CallCount(std::string_view name) const {
    const OwnWork work;
    uint64_t total = 0;
    for (const auto& [call, count] : TheState().callCounts) {
        // One name can match several recorded calls: a method counted 3 times on one interface and
        // 2 on another gives 5.
        if (CallName(name).Matches(CallName(call)))
            total += count;
    }
    return total;
}

void Platform::ResetCounters() {
    const OwnWork work;
    TheState().counters = {};
    TheState().callCounts.clear();
}

std::vector<SwapChainInfo> Platform::SwapChains() const {
    const OwnWork work;
    std::vector<SwapChainInfo> swapChains;
    Presentation::ForEach([&](const Presentation& each) { swapChains.push_back(each.info); });
    return swapChains;
}

std::vector<uint32_t> Platform::PresentedPixels(HWND window) const {
    const OwnWork work;
    const Presentation* shown = Presentation::ShownIn(window);
    return shown ? shown->picture.pixels : std::vector<uint32_t>();
}

std::map<std::string, int> Platform::LiveObjects() const {
    const OwnWork work;
    std::map<std::string, int> counts = TheState().objects.CountByMaker();
    // Adds an entry only when handles are open, so that their absence doesn't show up as a zero.
    if (const int handles = CountOpenNtHandles())
        counts["CreateSharedHandle"] = handles;
    return counts;
}

std::vector<std::string> Platform::TakeMisuse() {
    const OwnWork work;
    // Hands over the list and leaves an empty one, so each entry is returned once.
    return std::exchange(TheState().misuse, {});
}

}  // namespace standins
