// An engine service's shared object at exit: a service torn down after it
// (statics go in the reverse order of their making) finds no object rather
// than a destroyed one.
#include <gtest/gtest.h>

#include <cstdlib>
#include <unistd.h>

#include "EngineSingleton.h"

namespace {

struct LateService : Object {};

// Made before the service, so torn down after it; exits with 1 when it
// still finds the service.
struct LaterTeardown {
    ~LaterTeardown() { _exit(EngineSingleton<LateService>::existing() ? 1 : 0); }
};

TEST(EngineSingletonDeathTest, AtExitTheObjectIsGoneAndSeenAsGone) {
    EXPECT_EXIT(
        {
            static LaterTeardown teardown;
            EXPECT_TRUE(EngineSingleton<LateService>::instance("LateService"));
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
