/*
 * Turns an ad event into readable text through one switch that spells each enumerator exactly as
 * it is declared.
 */
#include "platform/services/AdNetwork.h"

namespace lq {

// The result points to a string literal, so it stays valid for the whole run, must not be freed
// and can be read from any thread. With no default case, compilers that check enum switches can
// warn when a new event lacks a name.
const char* AdEventName(AdEvent event) {
    switch (event) {
    case AdEvent::RewardedVideoOpened:
        return "RewardedVideoOpened";
    case AdEvent::RewardedVideoClicked:
        return "RewardedVideoClicked";
    case AdEvent::RewardedVideoClosed:
        return "RewardedVideoClosed";
    case AdEvent::RewardedVideoAvailabilityChanged:
        return "RewardedVideoAvailabilityChanged";
    case AdEvent::RewardedVideoStarted:
        return "RewardedVideoStarted";
    case AdEvent::RewardedVideoEnded:
        return "RewardedVideoEnded";
    case AdEvent::RewardedVideoRewarded:
        return "RewardedVideoRewarded";
    case AdEvent::RewardedVideoShowFailed:
        return "RewardedVideoShowFailed";
    case AdEvent::InterstitialReady:
        return "InterstitialReady";
    case AdEvent::InterstitialLoadFailed:
        return "InterstitialLoadFailed";
    case AdEvent::InterstitialShowSucceeded:
        return "InterstitialShowSucceeded";
    case AdEvent::InterstitialShowFailed:
        return "InterstitialShowFailed";
    case AdEvent::InterstitialClicked:
        return "InterstitialClicked";
    case AdEvent::InterstitialOpened:
        return "InterstitialOpened";
    case AdEvent::InterstitialClosed:
        return "InterstitialClosed";
    }
    // Reached only by a value outside the enumerators, such as 15 cast to AdEvent, so callers
    // never get null.
    return "?";
}

} // namespace lq
