#pragma once
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/tween/Tween.h"

namespace lq {

/// A tween configured in a template (a popup button's "Display" pop-in, the settings group's "In" and
/// "Out"). Restart (or Tweens::RestartById) puts the object back at the start value and plays it.
class TweenAnimation : public Component {
  public:
    enum class Kind { LocalMove, Move, Scale, LocalRotate };

    std::string id;
    Kind kind = Kind::Scale;
    /// Start value; when `useFrom` is false the value the object had when the component woke is used.
    bool useFrom = false;
    Vector3 from{};
    Vector3 to{1, 1, 1};
    float duration = 0.3f;
    float delay = 0;
    Ease ease = kDefaultEase;
    int loops = 1;
    LoopType loopType = LoopType::Restart;
    bool autoPlay = false;

    void Awake() override;
    void Start() override;
    void Restart();
    void Kill();

  private:
    void Apply(Vector3 v);
    Vector3 start_{};
    TweenRef tween_;
};

} // namespace lq
