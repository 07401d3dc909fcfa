#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

#include "CCProfiling.h"
#include "TaskQueue.h"

TEST(Profiler, TimersReplaceByNameAndDescribeThemselves) {
    CCProfiler* p = CCProfiler::sharedProfiler();
    CCProfilingTimer* t = p->createAndAddTimerWithName("draw");
    EXPECT_EQ(t->minTime, 10000.0);
    t->averageTime = 1.5;
    t->totalTime = 2500;
    t->numberOfCalls = 3;
    EXPECT_EQ(t->description(), "draw ::\tavg: 1.500000ms,\tmin: 10000.000000ms,\tmax: 0.000000ms,\ttotal: 2.50s,\tnr calls: 3");
    p->createAndAddTimerWithName("draw");
    EXPECT_EQ(p->timerCount(), 1u);
    p->releaseTimer("draw");
    EXPECT_EQ(p->timerCount(), 0u);
    testing::internal::CaptureStdout();
    p->displayTimers();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST(Profiler, BlocksReachTheMainThreadWithTheirObject) {
    const auto mainThread = std::this_thread::get_id();
    int ranHere = 0;
    performBlock(mainThread, [&] { ++ranHere; }, true);
    EXPECT_EQ(ranHere, 1);  // a waiting call on the target thread runs at once

    Object* seen = reinterpret_cast<Object*>(1);
    performBlock(mainThread, [&](Object* o) { seen = o; }, nullptr, false);
    EXPECT_EQ(seen, reinterpret_cast<Object*>(1));  // not yet: queued
    MainThreadQueue::shared().drain();
    EXPECT_EQ(seen, nullptr);

    // From a worker, a waiting call returns once the main thread has run it.
    std::atomic<bool> done{false};
    std::thread worker([&] {
        performBlock(mainThread, [&] { ++ranHere; }, true);
        done = true;
    });
    while (!done) MainThreadQueue::shared().drain();
    worker.join();
    EXPECT_EQ(ranHere, 2);

    // Without waiting: queued, and the block (copied away from the caller's
    // scope) runs on the next drain.
    {
        auto counter = std::make_shared<int>(0);
        performBlock(mainThread, [counter, &ranHere] { ranHere += 10 + *counter; });
    }
    EXPECT_EQ(ranHere, 2);
    EXPECT_EQ(MainThreadQueue::shared().drain(), 1u);
    EXPECT_EQ(ranHere, 12);
}
