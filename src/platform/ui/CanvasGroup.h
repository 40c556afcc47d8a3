#pragma once
#include "platform/core/Component.h"
#include "platform/tween/Tween.h"

namespace lq {

class GameObject;

/// One opacity and one switch for everything under an object: `alpha` multiplies every graphic
/// below it (groups nest by multiplying), `interactable` false makes the buttons below
/// non-interactable, `blocksRaycasts` false lets presses pass through its graphics.
class CanvasGroup : public Component {
  public:
    float alpha = 1;
    bool interactable = true;
    bool blocksRaycasts = true;
    /// Stops the groups above this one from counting.
    bool ignoreParentGroups = false;

    /// Tweens alpha to `to` over `duration` seconds (default ease); killed with Tweens::Kill(this).
    TweenRef DOFade(float to, float duration);

    /// Product of the enabled groups' alphas at and above `go` (up to an ignoreParentGroups one).
    static float AlphaAt(const GameObject* go);
    /// False when an enabled group at or above `go` is not interactable.
    static bool InteractableAt(const GameObject* go);
    /// False when an enabled group at or above `go` does not block raycasts.
    static bool BlocksRaycastsAt(const GameObject* go);
};

} // namespace lq
