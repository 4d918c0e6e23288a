#pragma once

#include <gtest/gtest.h>

#include "standins/platform/Platform.h"

namespace test {

// The platform stand-ins for one test, which fails on any misuse that it has not taken and on any graphics object that
// is left. Declare it before everything that holds such an object.
class TestPlatform : public standins::Platform {
public:
    using Platform::Platform;

    ~TestPlatform() {
        for (const std::string& misuse : TakeMisuse())
            ADD_FAILURE() << "Misuse: " << misuse;
        for (const auto& [kind, count] : LiveObjects())
            ADD_FAILURE() << "Leaked: " << count << " of " << kind;
    }
};

// The first base of a fixture whose other bases hold graphics objects.
struct WithPlatform {
    TestPlatform platform_;
};

}  // namespace test
