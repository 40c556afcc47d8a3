// Built on its own so CI can compile this folder with -DLQ_TSAN=ON: the ad SDK's callbacks arrive
// on its worker thread and must reach game code only through the main-thread queues.
#include "services/ServicesFixture.h"

#include <atomic>
#include <thread>

#include "gamecore/ActionQueue.h"
#include "services/Bridge.h"
#include "services/ShowAds.h"

namespace {

class RewardThreadTest : public lqtest::ServicesTest {
  protected:
    void SetUp() override {
        auto* go = new lq::GameObject("Services");
        go->AddComponent<lq::ShowAds>();
        bridge = go->AddComponent<lq::Bridge>();
        Step();
    }
    lq::Bridge* bridge = nullptr;
};

TEST_F(RewardThreadTest, RewardFromTheSdkThreadRunsTheCallbackOnTheMainThread) {
    const std::thread::id mainThread = std::this_thread::get_id();
    std::vector<std::thread::id> ranOn;
    bridge->ShowReward([&] { ranOn.push_back(std::this_thread::get_id()); });
    Step(int(5.5f / lqtest::kDt)); // the whole video
    ASSERT_EQ(ads.RewardsGranted(), 1);
    ASSERT_EQ(ranOn.size(), 1u);
    EXPECT_EQ(ranOn[0], mainThread);
    EXPECT_NE(ranOn[0], ads.EventThread()) << "the reward itself was reported on the SDK's thread";
}

TEST_F(RewardThreadTest, RewardAfterTheAdComponentIsGoneReachesNothing) {
    int runs = 0;
    bridge->ShowReward([&] { ++runs; });
    Step(60); // the video is playing
    lq::Scene::Destroy(lq::ShowAds::Instance()->gameObject());
    Step(int(5.0f / lqtest::kDt));
    EXPECT_EQ(ads.RewardsGranted(), 1) << "the SDK still rewarded, on its own thread";
    EXPECT_EQ(runs, 0);
}

TEST(ActionQueueThreads, EnqueueFromManyThreadsWhileTheMainThreadDrains) {
    lq::ActionQueue queue;
    std::atomic<bool> go{false};
    int ran = 0; // main thread only
    constexpr int kThreads = 4, kEach = 2000;
    std::vector<std::thread> producers;
    for (int t = 0; t < kThreads; ++t)
        producers.emplace_back([&] {
            while (!go)
                std::this_thread::yield();
            for (int i = 0; i < kEach; ++i)
                queue.Enqueue([&ran] { ++ran; });
        });
    go = true;
    while (ran < kThreads * kEach)
        queue.Drain();
    for (auto& p : producers)
        p.join();
    queue.Drain();
    EXPECT_EQ(ran, kThreads * kEach);
    EXPECT_EQ(queue.Count(), 0u);
}

} // namespace
