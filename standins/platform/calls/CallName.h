/*
 * Splits a call's name into views of interface family and method, which are good only while the
 * caller's string lives.
 */
#pragma once

#include <algorithm>
#include <initializer_list>
#include <string_view>

namespace standins {

// "Interface::Method", or a function or a method alone.
struct CallName {
    explicit CallName(std::string_view name) : method(name) {
        if (const size_t colons = name.find("::"); colons != std::string_view::npos) {
            method = name.substr(colons + 2);
            family = name.substr(0, colons);
            // `IDirect3DDevice9Ex` loses its x, E and 9 and becomes `IDirect3DDevice`.
            family = family.substr(0, family.find_last_not_of("0123456789Ex") + 1);
        }
    }

    // A name without a family matches that method on any interface, but one with a family does not
    // match a bare function name.
    bool Matches(const CallName& call) const {
        return method == call.method && (family.empty() || family == call.family);
    }

    bool StartsWithOneOf(std::initializer_list<std::string_view> starts) const {
        return std::ranges::any_of(starts, [this](std::string_view start) { return method.starts_with(start); });
    }

    std::string_view family;  // the interface without its version
    std::string_view method;
};

}  // namespace standins
