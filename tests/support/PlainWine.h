// The renderers as they run on Wine's own libraries, with no stand-ins. Only there does what the DLL hands the platform
// unchecked show: Wine takes a window that has gone or a size that no texture can have, and then fails inside.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <ostream>
#include <vector>

#include "tests/support/Registry.h"
#include "tests/support/Session.h"
#include "tests/support/scenarios/Direct3D9Configurations.h"

namespace test {

// What shows the picture: the present device's kind, which sets the limits of its windows and back buffers.
enum class Presenter { Gdi, Direct3D9, Direct3D11 };

struct PlainWineKind {
    const char* name;
    SessionOptions options;
    Presenter presenter;  // outside seamless mode

    friend std::ostream& operator<<(std::ostream& out, const PlainWineKind& kind) { return out << kind.name; }
};

inline const PlainWineKind kGdiKind = {"Gdi", {}, Presenter::Gdi};
inline const PlainWineKind kGdiOnD3D9Kind = {"GdiOnD3D9", GdiPresentingThrough(tev::gfx::PresentDeviceKind::D3D9),
                                             Presenter::Direct3D9};
inline const PlainWineKind kD3D9Kind = {"D3D9", {.renderer = RendererType::D3D9, .profile = 3}, Presenter::Direct3D9};
inline const PlainWineKind kD3D11Kind = {
    "D3D11", {.renderer = RendererType::D3D11, .profile = 4}, Presenter::Direct3D11};

inline const PlainWineKind kPlainWineKinds[] = {kGdiKind, kGdiOnD3D9Kind, kD3D9Kind, kD3D11Kind};

// Those of `kinds` whose present device shows through Wine's swap chains, in seamless mode too.
template <class Kind, size_t count>
std::vector<Kind> KindsWithSwapChains(const Kind (&kinds)[count]) {
    std::vector<Kind> chosen;
    std::ranges::copy_if(kinds, std::back_inserter(chosen),
                         [](const Kind& kind) { return kind.presenter != Presenter::Gdi; });
    return chosen;
}

// Each renderer kind in turn, of `Kind`, which has at least the fields of PlainWineKind. Direct3D 11 runs without the
// copy engine, as it does on plain Wine everywhere else.
template <class Kind>
class OnPlainWineOf : public testing::TestWithParam<Kind> {
protected:
    OnPlainWineOf() { registry_.SetUser(L"CopyEngineBehaviour", 0); }

    // The options of the kind, with `adjust` applied.
    template <class Adjust>
    static SessionOptions Options(Adjust adjust) {
        SessionOptions options = testing::TestWithParam<Kind>::GetParam().options;
        adjust(options);
        return options;
    }

private:
    Registry registry_;
};

using OnPlainWine = OnPlainWineOf<PlainWineKind>;

}  // namespace test
