// Test main: every case starts with fresh singletons, the system clocks and
// an empty main-thread queue.
#include <gtest/gtest.h>

#include "Clock.h"
#include "Singletons.h"
#include "TaskQueue.h"

namespace {
class ResetBetweenTests : public ::testing::EmptyTestEventListener {
    void OnTestEnd(const ::testing::TestInfo&) override {
        Singletons::resetAll();
        Clock::reset();
        MainThreadQueue::shared().clear();
    }
};
}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new ResetBetweenTests);
    return RUN_ALL_TESTS();
}
