/*
 * Exercises one-shot tasks and the queue that carries work to the main thread. A task finishes
 * once; its continuations then run in the order they were attached, on the thread that finished
 * it, while the main-thread kind is posted to the dispatcher and waits for Drain. The queue is
 * shared by the whole process, so the fixture clears it around each test.
 */
#include "platform/services/Task.h"
#include "platform/services/MainThreadDispatcher.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

using lq::MainThreadDispatcher;
using lq::Task;

class TaskTest : public ::testing::Test {
  protected:
    void SetUp() override { MainThreadDispatcher::Clear(); }
    void TearDown() override { MainThreadDispatcher::Clear(); }
};

TEST_F(TaskTest, ContinuationsRunOnTheFinishingThreadOrAtOnce) {
    Task t;
    std::thread::id ranOn;
    std::vector<int> order;
    t.ContinueWith([&](const Task& done) {
        ranOn = std::this_thread::get_id();
        EXPECT_TRUE(done.IsCompleted());
        order.push_back(1);
    });
    t.ContinueWith([&](const Task&) { order.push_back(2); });
    std::thread worker([&] { t.Complete(); });
    // Read before the join, because a joined std::thread reports the empty id.
    std::thread::id workerId = worker.get_id();
    worker.join();
    EXPECT_EQ(ranOn, workerId);
    EXPECT_EQ(order, (std::vector<int>{1, 2}));

    bool late = false;
    t.ContinueWith([&](const Task&) { late = true; });
    EXPECT_TRUE(late) << "attached to a finished task it runs at once";
}

TEST_F(TaskTest, MainThreadContinuationWaitsForTheDrain) {
    Task t;
    std::thread::id ranOn;
    t.ContinueWithOnMainThread([&](const Task& done) {
        ranOn = std::this_thread::get_id();
        EXPECT_TRUE(done.IsFaulted());
    });
    std::thread([&] { t.Fault(lq::TaskError{"boom", "Code"}); }).join();
    // The worker has already been joined, so the empty id proves that the continuation did not run
    // there.
    EXPECT_EQ(ranOn, std::thread::id());
    EXPECT_EQ(MainThreadDispatcher::Pending(), 1u);
    EXPECT_EQ(MainThreadDispatcher::Drain(), 1u);
    EXPECT_EQ(ranOn, std::this_thread::get_id());
}

TEST_F(TaskTest, OnlyTheFirstFinishCounts) {
    lq::TaskOf<int> t;
    EXPECT_TRUE(t.IsPending());
    EXPECT_TRUE(t.Fault(std::vector<lq::TaskError>{{"first", ""}, {"second", "Net"}}));
    EXPECT_FALSE(t.Complete(5));
    EXPECT_FALSE(t.Cancel());
    EXPECT_TRUE(t.IsFaulted());
    ASSERT_EQ(t.Errors().size(), 2u);
    EXPECT_EQ(t.Errors()[1].code, "Net");
    // The refused Complete(5) stored nothing; a faulted task gives the default int.
    EXPECT_EQ(t.Result(), 0);

    lq::TaskOf<int> r;
    int seen = -1;
    r.ContinueWith([&](const lq::TaskOf<int>& done) { seen = done.Result(); });
    r.Complete(7);
    EXPECT_EQ(seen, 7);
    EXPECT_TRUE(r.Wait(0));
}

TEST_F(TaskTest, DrainRunsActionsPostedDuringTheDrainAndFromOtherThreads) {
    std::vector<int> order;
    MainThreadDispatcher::Post([&] {
        order.push_back(1);
        MainThreadDispatcher::Post([&] { order.push_back(3); });
    });
    MainThreadDispatcher::Post([&] { order.push_back(2); });
    // The count includes the action posted by the first one. It joins the back of the queue,
    // behind the second, hence the order 1, 2, 3.
    EXPECT_EQ(MainThreadDispatcher::Drain(), 3u);
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));

    std::atomic<int> ran{0};
    std::vector<std::thread> posters;
    for (int i = 0; i < 4; ++i)
        posters.emplace_back([&] {
            for (int j = 0; j < 250; ++j)
                MainThreadDispatcher::Post([&] { ++ran; });
        });
    for (auto& p : posters)
        p.join();
    // Drained after the joins, so all 4 * 250 = 1000 posts are in the queue by then.
    MainThreadDispatcher::Drain();
    EXPECT_EQ(ran, 1000);
}

} // namespace
