/*
 * Samples a keyframe curve at a given time. The segment search relies on keys sorted by rising
 * time, and a curve without keys gives 0.
 */
#include "platform/core/AnimationCurve.h"

namespace lq {

float AnimationCurve::Evaluate(float t) const {
    if (keys.empty()) return 0;
    if (t <= keys.front().time) return keys.front().value;
    if (t >= keys.back().time) return keys.back().value;
    for (size_t i = 0; i + 1 < keys.size(); ++i) {
        const Key& a = keys[i];
        const Key& b = keys[i + 1];
        if (t > b.time) continue;
        float dt = b.time - a.time;
        if (dt <= 0) return b.value;
        float s = (t - a.time) / dt;
        float s2 = s * s, s3 = s2 * s;
        // Tangents are slopes per unit of time, so dt scales them to the segment's 0..1 range. On
        // the default ease, t = 0.25 gives h01 = 0.15625, and with zero tangents that is the
        // result.
        float h00 = 2 * s3 - 3 * s2 + 1, h10 = s3 - 2 * s2 + s, h01 = -2 * s3 + 3 * s2, h11 = s3 - s2;
        return h00 * a.value + h10 * dt * a.outTangent + h01 * b.value + h11 * dt * b.inTangent;
    }
    return keys.back().value;
}

AnimationCurve AnimationCurve::Linear() {
    return AnimationCurve{{{0, 0, 1, 1}, {1, 1, 1, 1}}};
}

AnimationCurve AnimationCurve::EaseInOut(float t0, float v0, float t1, float v1) {
    return AnimationCurve{{{t0, v0, 0, 0}, {t1, v1, 0, 0}}};
}

} // namespace lq
