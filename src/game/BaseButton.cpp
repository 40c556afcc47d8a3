/*
 * Plays a button's click sound and a two-step scale animation, then invokes the button's action.
 * The action runs from the second tween's completion, so it comes after the button is back at its
 * old size.
 */
#include "game/BaseButton.h"

#include "audio/SoundManager.h"
#include "platform/tween/Tween.h"

namespace lq {

LQ_REFLECT(BaseButton) {
    Reflect<BaseButton>("BaseButton")
        .field("completedAnimCallback", &BaseButton::completedAnimCallback)
        .field("percentScale", &BaseButton::percentScale)
        .field("isAnimRun", &BaseButton::isAnimRun)
        .field("isSound", &BaseButton::isSound)
        .method("ButtonClick", &BaseButton::ButtonClick);
}

void BaseButton::ButtonClick() {
    // Besides stopping double actions, this protects the scale read below: a press in
    // mid-animation would take the enlarged size as normal.
    if (isAnimRun) return;
    if (isSound)
        if (SoundManager* sm = SoundManager::instance) sm->PlayAudioClip(sm->mainButton);
    isAnimRun = true;
    Transform* t = transform();
    const Vector3 normal = t->localScale();
    // The tweens can outlive the button, so their callbacks go through this reference and stop
    // when it is empty.
    Ref<BaseButton> self(this);
    Tweens::Scale(t, normal * (percentScale / 100.0f), 0.05f).OnComplete([self, normal] {
        BaseButton* b = self;
        if (!b) return;
        Tweens::Scale(b->transform(), normal, 0.05f).OnComplete([self] {
            if (BaseButton* b = self) {
                // Cleared before the action runs, so the handler already finds the button ready
                // for another press.
                b->isAnimRun = false;
                b->completedAnimCallback.Invoke();
            }
        });
    });
}

} // namespace lq
