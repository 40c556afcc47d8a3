/*
 * Simulates an ad network on a clock that the app drives. Requests change the state under mutex_,
 * Advance runs the load and ad countdowns, and results leave through Post as events. The worker
 * thread picks these up and Deliver calls the matching handlers, without holding mutex_, so a
 * handler may call back into the network. Two more locks guard the handler table and mark a
 * delivery in progress. Methods ending in Locked expect the caller to hold mutex_ already.
 */
#include "platform/services/LocalAdNetwork.h"
#include "platform/services/AdOverlayView.h"

#include "platform/core/Log.h"
#include "platform/storage/Settings.h"

#include <algorithm>
#include <cctype>
#include <sstream>

namespace lq {
namespace {
// Frame times summed in floating point fall a hair short of round numbers (60 × 1/60 < 1).
constexpr double kEpsilon = 1e-6;

const char* kDefaultRewardedPlacement = "DefaultRewardedVideo";
} // namespace

LocalAdNetwork::Config LocalAdNetwork::Config::FromSettings() {
    Config c;
    c.interstitialLatency = Settings::GetFloat("ads.interstitial.latency", float(c.interstitialLatency));
    c.interstitialCloseAfter =
        Settings::GetFloat("ads.interstitial.closeafter", float(c.interstitialCloseAfter));
    c.fill = std::clamp(double(Settings::GetFloat("ads.fill", float(c.fill))), 0.0, 1.0);
    c.seed = std::uint32_t(Settings::GetInt("ads.seed", int(c.seed)));
    c.videoLength = Settings::GetFloat("ads.video.length", float(c.videoLength));
    c.rewardFail = Settings::GetBool("ads.reward.fail", c.rewardFail);
    c.autoClose = Settings::GetBool("ads.autoclose", c.autoClose);
    return c;
}

LocalAdNetwork::LocalAdNetwork() : LocalAdNetwork(Config::FromSettings()) {}

// The generator is seeded once, so the same seed and the same sequence of unscripted loads give
// the same fills and failures.
LocalAdNetwork::LocalAdNetwork(Config config) : config_(config), rng_(config.seed) {
    std::ostringstream line;
    line << "Ads: local ad network (fill " << config_.fill << ", interstitial load "
         << config_.interstitialLatency << " s, video " << config_.videoLength << " s"
         << (config_.rewardFail ? ", rewarded videos fail" : "") << ")";
    Log::Info(line.str());
}

LocalAdNetwork::~LocalAdNetwork() {
    // Drained here, while all members still exist, because queued deliveries use `this` and their
    // handlers may call the network.
    events_.WaitIdle();
}

// Ids count up from 1 and are not reused, so a stale id cannot remove someone else's handler.
int LocalAdNetwork::Subscribe(AdEvent event, AdEventHandler handler) {
    std::lock_guard lock(handlersMutex_);
    int id = nextId_++;
    handlers_.emplace(id, std::make_pair(event, std::move(handler)));
    return id;
}

// An unknown id is ignored. From inside a handler the wait is skipped, because Deliver already
// holds deliveryMutex_ on that thread and would deadlock; a handler already copied for the current
// event can then still run once. From other threads, do not hold a lock that a running handler
// needs.
void LocalAdNetwork::Unsubscribe(int id) {
    {
        std::lock_guard lock(handlersMutex_);
        handlers_.erase(id);
    }
    // Wait out a delivery in progress so the caller may destroy what the handler uses.
    if (!events_.IsCurrent()) std::lock_guard wait(deliveryMutex_);
}

void LocalAdNetwork::Post(AdEventArgs args) {
    events_.Post([this, args = std::move(args)] { Deliver(args); });
}

// Copies the matching handlers, in subscription order, and releases handlersMutex_ before calling
// them, so a handler can subscribe or unsubscribe without deadlock.
void LocalAdNetwork::Deliver(const AdEventArgs& args) {
    std::lock_guard delivering(deliveryMutex_);
    std::vector<AdEventHandler> run;
    {
        std::lock_guard lock(handlersMutex_);
        for (auto& [id, entry] : handlers_)
            if (entry.first == args.event) run.push_back(entry.second);
    }
    for (auto& handler : run)
        handler(args);
}

AdPlacement LocalAdNetwork::PlacementFor(const std::string& name) const {
    return AdPlacement{name.empty() ? kDefaultRewardedPlacement : name, "Virtual Item", 1};
}

// Only starts the countdown. Even with zero latency the result comes from a later Advance, not
// from this call.
void LocalAdNetwork::LoadInterstitial() {
    std::lock_guard lock(mutex_);
    if (load_ != LoadState::Idle) return; // one load at a time; a ready one stays ready
    load_ = LoadState::Loading;
    loadLeft_ = config_.interstitialLatency;
}

bool LocalAdNetwork::IsInterstitialReady() {
    std::lock_guard lock(mutex_);
    return load_ == LoadState::Ready;
}

// A scripted result is used once and draws no random number. Otherwise, with a fill of 0.25, a
// draw of 0.1 succeeds and 0.6 fails.
void LocalAdNetwork::ResolveLoadLocked() {
    bool filled;
    if (scriptedInterstitial_) {
        filled = *scriptedInterstitial_;
        scriptedInterstitial_.reset();
    } else {
        filled = std::uniform_real_distribution<double>(0.0, 1.0)(rng_) < config_.fill;
    }
    AdEventArgs args;
    if (filled) {
        load_ = LoadState::Ready;
        args.event = AdEvent::InterstitialReady;
    } else {
        // Back to Idle so that LoadInterstitial works again; nothing retries by itself.
        load_ = LoadState::Idle;
        args.event = AdEvent::InterstitialLoadFailed;
        args.error = {kAdNoFill, "No fill"};
    }
    Post(std::move(args));
}

void LocalAdNetwork::ShowInterstitial() {
    std::lock_guard lock(mutex_);
    AdEventArgs fail;
    fail.event = AdEvent::InterstitialShowFailed;
    // Tested before readiness and without touching load_, so a loaded interstitial survives a show
    // that came too early.
    if (overlay_.kind != AdOverlay::Kind::None) {
        fail.error = {kAdAnotherShowing, "Another ad is showing"};
        Post(std::move(fail));
        return;
    }
    if (load_ != LoadState::Ready) {
        fail.error = {kAdNotReady, "No interstitial is loaded"};
        Post(std::move(fail));
        return;
    }
    // Showing uses up the loaded ad; the next one needs a new LoadInterstitial.
    load_ = LoadState::Idle;
    closeLeft_ = config_.interstitialCloseAfter;
    // A close delay of 0 or less makes the ad closeable at once. A delay of 3 starts at 3 seconds,
    // not closeable, and Advance counts it down.
    overlay_ = AdOverlay{AdOverlay::Kind::Interstitial, float(std::max(0.0, config_.interstitialCloseAfter)),
                         config_.interstitialCloseAfter <= 0, ""};
    ++interstitialsShown_;
    Post({AdEvent::InterstitialOpened, {}, {}, false});
    Post({AdEvent::InterstitialShowSucceeded, {}, {}, false});
}

void LocalAdNetwork::LoadBanner(BannerSize size, BannerPosition position) {
    std::lock_guard lock(mutex_);
    banner_.loaded = true;
    banner_.size = size;
    banner_.position = position;
    // Banners load at once and post no event. An earlier DisplayBanner takes effect here.
    banner_.displayed = bannerWanted_;
}

void LocalAdNetwork::DisplayBanner() {
    std::lock_guard lock(mutex_);
    bannerWanted_ = true;
    banner_.displayed = banner_.loaded; // a banner asked for before it loaded shows once it has
}

void LocalAdNetwork::HideBanner() {
    std::lock_guard lock(mutex_);
    bannerWanted_ = false;
    banner_.displayed = false;
}

void LocalAdNetwork::ShowRewardedVideo(const std::string& placement) {
    std::lock_guard lock(mutex_);
    AdEventArgs fail;
    fail.event = AdEvent::RewardedVideoShowFailed;
    if (overlay_.kind != AdOverlay::Kind::None) {
        fail.error = {kAdAnotherShowing, "Another ad is showing"};
        Post(std::move(fail));
        return;
    }
    RewardedOutcome outcome = config_.rewardFail ? RewardedOutcome::Fail : RewardedOutcome::Watch;
    // The script overrides rewardFail. It is consumed only past the check above, so a call refused
    // because another ad is showing leaves it for the next video.
    if (scriptedRewarded_) {
        outcome = *scriptedRewarded_;
        scriptedRewarded_.reset();
    }
    if (outcome == RewardedOutcome::Fail) {
        fail.error = {kAdNoRewardedVideo, "No rewarded video to show"};
        Post(std::move(fail));
        return;
    }
    AdPlacement p = PlacementFor(placement);
    overlay_ = AdOverlay{AdOverlay::Kind::Rewarded, float(std::max(0.0, config_.videoLength)), true, p.name};
    showingOutcome_ = outcome;
    // Progress is left over from the previous video. With rewardedFinished_ still true, Advance
    // would skip the countdown and never grant this reward.
    watched_ = 0;
    rewardedFinished_ = false;
    ++rewardedShown_;
    Post({AdEvent::RewardedVideoOpened, {}, {}, false});
    Post({AdEvent::RewardedVideoStarted, {}, {}, false});
}

bool LocalAdNetwork::IsRewardedVideoAvailable() {
    std::lock_guard lock(mutex_);
    return !config_.rewardFail;
}

void LocalAdNetwork::OnApplicationPause(bool paused) {
    std::lock_guard lock(mutex_);
    paused_ = paused;
    Log::Info(paused ? "Ads: app paused" : "Ads: app resumed");
}

bool LocalAdNetwork::AppPaused() const {
    std::lock_guard lock(mutex_);
    return paused_;
}

void LocalAdNetwork::Advance(double dt) {
    std::lock_guard lock(mutex_);
    // Written as a negation so that NaN is refused along with negative steps. A step of 0 passes
    // and can still trigger the first announcement.
    if (paused_ || !(dt >= 0)) return;
    now_ += dt;
    if (!announced_) {
        // A real network reports availability once it has initialised, i.e. after start-up.
        announced_ = true;
        Post({AdEvent::RewardedVideoAvailabilityChanged, {}, {}, !config_.rewardFail});
    }
    // Loads go on while an ad covers the screen, so an interstitial can become ready behind a
    // video.
    if (load_ == LoadState::Loading) {
        loadLeft_ -= dt;
        if (loadLeft_ <= kEpsilon) ResolveLoadLocked();
    }
    if (overlay_.kind == AdOverlay::Kind::Interstitial) {
        if (!overlay_.closeable) {
            closeLeft_ -= dt;
            overlay_.secondsLeft = float(std::max(0.0, closeLeft_));
            if (closeLeft_ <= kEpsilon) {
                overlay_.secondsLeft = 0;
                overlay_.closeable = true;
            }
        } else if (config_.autoClose) {
            // Being the else branch, this runs in a later Advance than the one that ended the
            // countdown. With a delay of 1 and steps of 0.5, the second step makes the ad
            // closeable and the third closes it.
            CloseLocked();
        }
    } else if (overlay_.kind == AdOverlay::Kind::Rewarded && !rewardedFinished_) {
        watched_ += dt;
        overlay_.secondsLeft = float(std::max(0.0, config_.videoLength - watched_));
        // Tested before the reward branch. A 5 second video closes once 2.5 seconds are watched,
        // with no reward.
        if (showingOutcome_ == RewardedOutcome::Close && watched_ + kEpsilon >= config_.videoLength / 2) {
            CloseLocked(); // the scripted player gives up half-way
        } else if (watched_ + kEpsilon >= config_.videoLength) {
            // Makes the reward a one-time grant. The overlay stays up until the player or
            // autoClose closes it, so the rewarded event is posted before the closed one.
            rewardedFinished_ = true;
            overlay_.secondsLeft = 0;
            ++rewardsGranted_;
            Post({AdEvent::RewardedVideoEnded, {}, {}, false});
            Post({AdEvent::RewardedVideoRewarded, PlacementFor(overlay_.placement), {}, false});
        }
    } else if (overlay_.kind == AdOverlay::Kind::Rewarded && config_.autoClose) {
        CloseLocked();
    }
}

// Closing grants nothing: the reward, if any, was already posted by Advance. Resetting the overlay
// is what lets the next ad show.
void LocalAdNetwork::CloseLocked() {
    AdOverlay::Kind kind = overlay_.kind;
    if (kind == AdOverlay::Kind::Interstitial) {
        Post({AdEvent::InterstitialClosed, {}, {}, false});
    } else if (kind == AdOverlay::Kind::Rewarded) {
        if (!rewardedFinished_) Log::Info("Ads: rewarded video closed before its end; no reward");
        Post({AdEvent::RewardedVideoClosed, {}, {}, false});
    }
    overlay_ = AdOverlay{};
}

// Refuses while an interstitial's countdown is running, whatever the caller drew or tested.
bool LocalAdNetwork::CloseOverlay() {
    std::lock_guard lock(mutex_);
    if (overlay_.kind == AdOverlay::Kind::None || !overlay_.closeable) return false;
    CloseLocked();
    return true;
}

// The ad stays open after a click. With no overlay nothing is posted.
void LocalAdNetwork::ClickOverlay() {
    std::lock_guard lock(mutex_);
    if (overlay_.kind == AdOverlay::Kind::Interstitial)
        Post({AdEvent::InterstitialClicked, {}, {}, false});
    else if (overlay_.kind == AdOverlay::Kind::Rewarded)
        Post({AdEvent::RewardedVideoClicked, PlacementFor(overlay_.placement), {}, false});
}

// Returns a copy taken under the lock, so its fields belong together even if the ad changes right
// after.
AdOverlay LocalAdNetwork::Overlay() const {
    std::lock_guard lock(mutex_);
    return overlay_;
}

BannerState LocalAdNetwork::Banner() const {
    std::lock_guard lock(mutex_);
    return banner_;
}

double LocalAdNetwork::Now() const {
    std::lock_guard lock(mutex_);
    return now_;
}

int LocalAdNetwork::InterstitialsShown() const {
    std::lock_guard lock(mutex_);
    return interstitialsShown_;
}

int LocalAdNetwork::RewardedShown() const {
    std::lock_guard lock(mutex_);
    return rewardedShown_;
}

int LocalAdNetwork::RewardsGranted() const {
    std::lock_guard lock(mutex_);
    return rewardsGranted_;
}

void LocalAdNetwork::ScriptNextInterstitial(bool ready) {
    std::lock_guard lock(mutex_);
    if (ready) {
        // Also cancels a scripted failure still waiting, and replaces a load in progress. The
        // ready event is posted only if none was ready before, so listeners do not hear it twice.
        scriptedInterstitial_.reset();
        bool wasReady = load_ == LoadState::Ready;
        load_ = LoadState::Ready;
        if (!wasReady) Post({AdEvent::InterstitialReady, {}, {}, false});
    } else {
        // A load in progress is left running and picks up the scripted failure when its latency
        // ends.
        if (load_ == LoadState::Ready) load_ = LoadState::Idle;
        scriptedInterstitial_ = false;
    }
}

void LocalAdNetwork::ScriptNextRewarded(RewardedOutcome outcome) {
    std::lock_guard lock(mutex_);
    scriptedRewarded_ = outcome;
}

// Case and extra spaces do not matter, but the word count must match exactly.
bool LocalAdNetwork::Script(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string w; in >> w;) {
        // The cast matters for non-ASCII bytes: a negative char passed to std::tolower is
        // undefined behaviour.
        for (auto& c : w)
            c = char(std::tolower(static_cast<unsigned char>(c)));
        words.push_back(w);
    }
    if (words.size() == 3 && words[0] == "next" && words[1] == "interstitial" &&
        (words[2] == "ready" || words[2] == "notready")) {
        ScriptNextInterstitial(words[2] == "ready");
        return true;
    }
    if (words.size() == 5 && words[0] == "next" && words[1] == "rewarded" && words[2] == "ends" &&
        words[3] == "with") {
        if (words[4] == "watch")
            ScriptNextRewarded(RewardedOutcome::Watch);
        else if (words[4] == "close")
            ScriptNextRewarded(RewardedOutcome::Close);
        else if (words[4] == "fail")
            ScriptNextRewarded(RewardedOutcome::Fail);
        else
            words.clear();
        // An unknown outcome has emptied the list, so it falls through to the shared error below.
        if (!words.empty()) return true;
    }
    Log::Error("Ads script: '" + line +
               "' is not 'next rewarded ends with watch|close|fail' or 'next interstitial ready|notready'");
    return false;
}

void LocalAdNetwork::Flush() {
    events_.WaitIdle();
}

// Ensure finds an existing view first, so calling this again in the same scene adds no second one.
// Without a current scene it does nothing.
void LocalAdNetwork::AttachToScene() {
    AdOverlayView::Ensure();
}

} // namespace lq
