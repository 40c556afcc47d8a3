#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "platform/core/AnimationCurve.h"
#include "platform/core/Callback.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"

namespace lq {

class Transform;

enum class Ease {
    Linear,
    InSine,
    OutSine,
    InOutSine,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InBack,
    OutBack,
    InOutBack,
    InBounce,
    OutBounce,
    InOutBounce,
    OutElastic,
    Curve
};
/// The library's default ease, used when a tween sets none.
inline constexpr Ease kDefaultEase = Ease::OutQuad;
float Evaluate(Ease ease, float t);

enum class LoopType { Restart, Yoyo };

/// Handle of a tween owned by the tweening library. Every setter is a no-op once the tween ended.
class TweenRef {
  public:
    TweenRef() = default;
    explicit TweenRef(uint64_t id) : id_(id) {}
    TweenRef& SetEase(Ease e);
    TweenRef& SetEase(const AnimationCurve& curve);
    TweenRef& SetDelay(float seconds);
    TweenRef& SetId(std::string id);
    /// loops −1: forever.
    TweenRef& SetLoops(int loops, LoopType type = LoopType::Restart);
    TweenRef& OnComplete(Callback cb);
    TweenRef& OnUpdate(Callback cb);
    /// Ends the tween where it is (complete: jump to the end and run the completion step).
    void Kill(bool complete = false);
    bool IsActive() const;
    uint64_t id() const { return id_; }

  private:
    uint64_t id_ = 0;
};

/// The tweening library. Each scene owns its tweens: a tween runs in its target's scene (the
/// current scene when it has no target), on that scene's game time, advanced once per frame after
/// the routines, and ends with the scene. A tween made during that advance starts on the next
/// frame. A tween whose target object is destroyed ends silently. Start values are read when the
/// tween begins (after its delay).
class Tweens {
  public:
    using Getter = std::function<void(float* out)>;
    using Setter = std::function<void(const float* in)>;

    /// Generic tween of `n` (1–4) floats from the getter's value at start to `end`.
    static TweenRef To(Object* target, int n, Getter get, Setter set, const float* end, float duration);
    /// Plain value from `from` to `to`; `target` may be null (then nothing ends it early).
    static TweenRef Float(Object* target, float from, float to, float duration,
                          std::function<void(float)> set);

    static TweenRef Move(Transform* t, Vector3 worldTo, float duration);
    static TweenRef MoveX(Transform* t, float worldX, float duration);
    static TweenRef MoveY(Transform* t, float worldY, float duration);
    static TweenRef LocalMove(Transform* t, Vector3 to, float duration);
    static TweenRef LocalMoveY(Transform* t, float y, float duration);
    /// World rotation to these Euler degrees (shortest way).
    static TweenRef Rotate(Transform* t, Vector3 euler, float duration);
    static TweenRef LocalRotate(Transform* t, Vector3 euler, float duration);
    static TweenRef Scale(Transform* t, Vector3 to, float duration);
    static TweenRef Scale(Transform* t, float uniform, float duration) {
        return Scale(t, {uniform, uniform, uniform}, duration);
    }

    /// Ends every tween of `target`; returns how many.
    static int Kill(Object* target, bool complete = false);
    /// Restarts the scene-configured tween animations with this id on the object.
    static int RestartById(class GameObject* go, const std::string& id);
    /// Tweens running in the current scene.
    static size_t ActiveCount();
};

} // namespace lq
