#include "platform/services/Services.h"

#include "platform/services/Analytics.h"
#include "platform/services/LocalAdNetwork.h"
#include "platform/services/MainThreadDispatcher.h"
#include "platform/services/Messaging.h"
#include "platform/services/RemoteConfig.h"
#include "platform/services/ShareSheet.h"
#include "platform/services/SocialSdk.h"

#include <filesystem>

namespace lq {
namespace {
struct Owned {
    std::unique_ptr<LocalAdNetwork> ads;
    std::unique_ptr<SocialSdk> social;
    std::unique_ptr<Analytics> analytics;
    std::unique_ptr<RemoteConfig> remoteConfig;
    std::unique_ptr<Messaging> messaging;
    std::unique_ptr<ShareSheet> share;
};
Owned& Own() {
    static Owned owned;
    return owned;
}
} // namespace

Services& Services::Current() {
    static Services current;
    return current;
}

void Services::StartLocal(const std::string& dataDir) {
    Stop();
    auto& o = Own();
    std::filesystem::path data(dataDir);
    o.ads = std::make_unique<LocalAdNetwork>();
    o.social = std::make_unique<SocialSdk>();
    o.analytics = std::make_unique<Analytics>();
    o.analytics->SetLogPath((data / "analytics.jsonl").string());
    o.remoteConfig = std::make_unique<RemoteConfig>();
    o.messaging = std::make_unique<Messaging>();
    o.messaging->SetInboxDir((data / "inbox").string());
    o.share = std::make_unique<ShareSheet>();
    Current() = Services{o.ads.get(),          o.ads.get(),       o.social.get(), o.analytics.get(),
                         o.remoteConfig.get(), o.messaging.get(), o.share.get()};
}

void Services::Install(const Services& services) {
    Current() = services;
}

void Services::Stop() {
    Current() = Services{};
    auto& o = Own();
    // Messaging and ads first: their worker threads may still be delivering into the game.
    o.messaging.reset();
    o.ads.reset();
    o.remoteConfig.reset();
    o.share.reset();
    o.analytics.reset();
    o.social.reset();
}

void Services::Frame(double dt) {
    if (auto* ads = Current().localAds) {
        ads->Advance(dt);
        // Waiting for the event thread here puts every callback of this frame's ad step into this
        // frame's queues, so headless runs see rewards on the same frame every time.
        ads->Flush();
    }
    MainThreadDispatcher::Drain();
}

} // namespace lq
