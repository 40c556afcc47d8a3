#pragma once
// A headless scene with the local ad network and the other service stand-ins installed, stepped
// through the program's frame.
#include "support/FrameTest.h"

#include "platform/services/Analytics.h"
#include "platform/services/LocalAdNetwork.h"
#include "platform/services/MainThreadDispatcher.h"
#include "platform/services/Services.h"
#include "platform/services/SocialSdk.h"
#include "services/GlobalVariable.h"

namespace lqtest {

inline lq::LocalAdNetwork::Config QuickAds() {
    lq::LocalAdNetwork::Config c;
    c.interstitialLatency = 1.0;
    c.interstitialCloseAfter = 0;
    c.fill = 1.0;
    c.videoLength = 5.0;
    c.autoClose = false;
    return c;
}

/// The services are members of this class and the scene of its base: the scene goes first (this
/// destructor resets it) before the services its components talk to.
class ServicesTest : public FrameTest {
  protected:
    explicit ServicesTest(lq::LocalAdNetwork::Config adConfig = QuickAds()) : ads(adConfig) {
        lq::GlobalVariable::timerad = 15.0f;
        lq::Services s;
        s.ads = &ads;
        s.localAds = &ads;
        s.social = &social;
        s.analytics = &analytics;
        lq::Services::Install(s);
    }
    ~ServicesTest() override {
        scene.reset();
        lq::Services::Install(lq::Services{});
        lq::MainThreadDispatcher::Clear();
        lq::GlobalVariable::timerad = 15.0f;
    }

    lq::LocalAdNetwork ads;
    lq::SocialSdk social;
    lq::Analytics analytics;
};

} // namespace lqtest
