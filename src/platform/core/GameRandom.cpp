/*
 * Draws integers from one shared Mersenne Twister, created on first use with a random_device seed
 * and restarted by Seed.
 */
#include "platform/core/GameRandom.h"

#include <random>

namespace lq {
namespace {
std::mt19937& Engine() {
    static std::mt19937 engine{std::random_device{}()};
    return engine;
}
} // namespace

int GameRandom::Range(int count) {
    if (count <= 0) return 0;
    return std::uniform_int_distribution<int>(0, count - 1)(Engine());
}

void GameRandom::Seed(uint32_t seed) {
    Engine().seed(seed);
}

} // namespace lq
