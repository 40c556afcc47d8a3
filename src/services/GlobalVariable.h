#pragma once

namespace lq {

/// Static configuration values of the game; never instantiated.
class GlobalVariable {
  public:
    /// Minimum seconds of game time between two interstitials. Main thread (the remote
    /// configuration's "adduration" replaces it at start-up).
    static float timerad;
    /// The game's application identifier: its store page id and its push-messaging topic.
    static constexpr const char* applicationId = "com.kestrow.larkenquest3";

    GlobalVariable() = delete;
};

} // namespace lq
