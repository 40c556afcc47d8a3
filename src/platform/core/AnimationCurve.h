#pragma once
#include <cstddef>
#include <vector>

namespace lq {

/// A curve of keyframes (time, value, tangents) evaluated by cubic Hermite interpolation; clamps
/// outside its first and last key.
struct AnimationCurve {
    struct Key {
        float time = 0, value = 0, inTangent = 0, outTangent = 0;
    };
    std::vector<Key> keys;

    float Evaluate(float t) const;
    /// The straight line (0, 0) to (1, 1).
    static AnimationCurve Linear();
    /// A smooth 0 → 1 ease with a small overshoot (handy for pop-in scales).
    static AnimationCurve EaseInOut(float t0 = 0, float v0 = 0, float t1 = 1, float v1 = 1);
};

} // namespace lq
