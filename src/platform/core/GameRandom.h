#pragma once
#include <cstdint>

namespace lq {

/// The game's uniform random choices (music, voices, popup titles). Main thread only.
class GameRandom {
  public:
    /// A uniform integer in [0, count); 0 when count is 0 or less.
    static int Range(int count);
    /// Makes the sequence repeatable (tests).
    static void Seed(uint32_t seed);
};

} // namespace lq
