#pragma once
#include <memory>
#include <string>

namespace lq {

class AdNetwork;
class LocalAdNetwork;
class SocialSdk;
class Analytics;
class RemoteConfig;
class Messaging;
class ShareSheet;

/// Where game components find the outside services. The program calls StartLocal once after the
/// settings are read and Stop before exit; until then every pointer is null. Tests may install
/// their own objects with Install.
struct Services {
    AdNetwork* ads = nullptr;
    LocalAdNetwork* localAds = nullptr; ///< the same object as `ads` when it is the local one
    SocialSdk* social = nullptr;
    Analytics* analytics = nullptr;
    RemoteConfig* remoteConfig = nullptr;
    Messaging* messaging = nullptr;
    ShareSheet* share = nullptr;

    /// The services in use (main thread; the pointers stay valid until Stop).
    static Services& Current();
    /// Creates every local stand-in from the settings: analytics writes <dataDir>/analytics.jsonl,
    /// messaging watches <dataDir>/inbox.
    static void StartLocal(const std::string& dataDir);
    /// Replaces the current set with objects the caller owns (tests).
    static void Install(const Services& services);
    /// Destroys what StartLocal made and clears the pointers.
    static void Stop();
    /// Once per frame on the main thread, before the scene's updates: advances the local ad network
    /// by `dt` seconds of game time, waits until its event thread has delivered what that produced,
    /// and drains the main-thread dispatcher.
    static void Frame(double dt);
};

} // namespace lq
