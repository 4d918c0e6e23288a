#pragma once

#include <gtest/gtest.h>

#include "core/host/Host.h"
#include "sample/Host.h"

namespace test {

// The sample host, lent to the code that is linked into the test instead of to the DLL. Declare it before the objects
// under test: when it goes, whatever they have not given back fails the test.
class LinkedHost : public sample::Host {
public:
    explicit LinkedHost(const sample::HostOptions& options = {}) : Host(options) {
        tev::gfx::g_host = {nullptr, &tables.memIni, &tables.graph, &tables.vorn, &tables.eng, Engine()};
    }

    ~LinkedHost() {
        EXPECT_EQ(graphics.Lent(), sample::LentObjects{});
        EXPECT_EQ(VornLockDepth(), 0);
        tev::gfx::g_host = {};
    }
};

}  // namespace test
