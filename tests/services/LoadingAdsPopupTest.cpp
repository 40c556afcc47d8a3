/*
 * Drives the popup that waits for a rewarded video. Opening it starts a check once a second,
 * counted in countCheck: a check that finds a video closes the popup after 0.25 s, and the fifth
 * fruitless check swaps the loading view for the no-video view, which stays until OnClose. Build
 * makes the scene with a chosen bridge type, and the tests then step simulated time across each of
 * these moments.
 */
#include "ServicesFixture.h"

#include "services/Bridge.h"
#include "services/LoadingAdsPopup.h"

namespace {

// A bridge whose videos turn up after a number of availability questions (0: never).
class SlowVideoBridge : public lq::Bridge {
  public:
    // The short circuit leaves asked untouched while availableFrom is 0. With 4, the first three
    // questions answer false and the fourth and later ones true.
    bool isAvailableVideoAds() override { return availableFrom > 0 && ++asked >= availableFrom; }
    int availableFrom = 0;
    int asked = 0;
};

class LoadingAdsPopupTest : public lqtest::ServicesTest {
  protected:
    // The bridge type is a template parameter so that a scripted bridge can take the real one's
    // place. Both views and the root start inactive, so a view seen active later was switched on
    // by the popup.
    template <class B> void Build() {
        auto* services = new lq::GameObject("Services");
        bridge = services->AddComponent<B>();
        auto* root = new lq::GameObject("LoadingAdsPopup");
        loading = new lq::GameObject("Loading");
        noVideo = new lq::GameObject("NoVideo");
        loading->transform()->SetParent(root->transform(), false);
        noVideo->transform()->SetParent(root->transform(), false);
        popup = root->AddComponent<lq::LoadingAdsPopup>();
        popup->Loadding = loading;
        popup->Novideo = noVideo;
        loading->SetActive(false);
        noVideo->SetActive(false);
        root->SetActive(false);
        Step();
    }
    bool Open() const { return popup->gameObject()->activeSelf(); }

    lq::Bridge* bridge = nullptr;
    lq::LoadingAdsPopup* popup = nullptr;
    lq::GameObject* loading = nullptr;
    lq::GameObject* noVideo = nullptr;
};

TEST_F(LoadingAdsPopupTest, WithTheRealBridgeOpeningChangesNothing) {
    Build<lq::Bridge>();
    popup->OnOpen();
    EXPECT_FALSE(Open());
    EXPECT_FALSE(popup->isOpen);
    // A count of 0 shows that not even the immediate first tick ran.
    EXPECT_EQ(popup->countCheck, 0);
    EXPECT_FALSE(loading->activeSelf());
}

TEST_F(LoadingAdsPopupTest, ClosesAQuarterSecondAfterTheTickThatFindsAVideo) {
    Build<SlowVideoBridge>();
    auto* slow = static_cast<SlowVideoBridge*>(bridge);
    slow->availableFrom = 4; // the open's own question, then ticks at 0, 1 and 2 s: the third tick finds one
    popup->OnOpen();
    EXPECT_TRUE(Open());
    EXPECT_TRUE(loading->activeSelf());
    EXPECT_FALSE(noVideo->activeSelf());
    EXPECT_EQ(popup->countCheck, 1) << "the first tick runs at once";
    // The extra frame carries the clock past 2 s, so the ticks at 0, 1 and 2 s have all run.
    Step(int(2.0f / lqtest::kDt) + 1);
    EXPECT_EQ(popup->countCheck, 3);
    EXPECT_TRUE(Open());
    Step(int(0.2f / lqtest::kDt));
    EXPECT_TRUE(Open()) << "the close waits 0.25 s";
    // 0.2 s and 0.1 s add up to 0.3 s, just beyond the 0.25 s delay.
    Step(int(0.1f / lqtest::kDt));
    EXPECT_FALSE(Open());
    EXPECT_FALSE(popup->isOpen);
    Step(int(3.0f / lqtest::kDt));
    EXPECT_EQ(popup->countCheck, 3) << "no tick after the video was found";
}

TEST_F(LoadingAdsPopupTest, GivesUpOnTheFifthTickAndWaitsForAClose) {
    Build<SlowVideoBridge>();
    popup->OnOpen();
    // Ticks at 0, 1, 2 and 3 s make four by now. The next step reaches 4.1 s and takes in the
    // fifth, at 4 s.
    Step(int(3.9f / lqtest::kDt));
    EXPECT_TRUE(loading->activeSelf()) << "still waiting before 4 s";
    Step(int(0.2f / lqtest::kDt));
    EXPECT_EQ(popup->countCheck, 5);
    EXPECT_FALSE(loading->activeSelf());
    EXPECT_TRUE(noVideo->activeSelf());
    Step(int(5.0f / lqtest::kDt));
    EXPECT_TRUE(Open()) << "the no-video view stays until closed";
    EXPECT_EQ(popup->countCheck, 5);

    popup->OnClose();
    popup->OnClose(); // a second close while open ends the same way
    Step(int(0.3f / lqtest::kDt));
    EXPECT_FALSE(Open());
    EXPECT_FALSE(popup->isOpen);

    popup->OnClose(); // already closed: nothing
    popup->OnOpen();
    EXPECT_EQ(popup->countCheck, 1) << "opening again resets the count";
    EXPECT_TRUE(loading->activeSelf());
    EXPECT_FALSE(noVideo->activeSelf());
}

} // namespace
