#include "gamecore/Utility.h"

namespace lq {

TweenRef Utility::Delay(Callback onComplete, float time) {
    // The tweened value is never read; it only gives the tween something to drive.
    return Tweens::Float(nullptr, 0.0f, 1.0f, time, [value = 0.0f](float v) mutable { value = v; })
        .OnComplete(std::move(onComplete));
}

} // namespace lq
