#include "screens/PopupLevelFrame.h"

#include "platform/tween/Tween.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"

namespace lq {

void PopupLevelFrame::MoveLevelInto(GameObject* levelPlay, GameObject* rootShowLevel, Callback onScaled) {
    if (!levelPlay || !rootShowLevel) return;
    // A level being replaced in this frame is still a child until the frame ends; skip it.
    Transform* level = nullptr;
    for (Transform* child : levelPlay->transform()->children())
        if (!child->gameObject()->IsDestroying()) {
            level = child;
            break;
        }
    if (!level) return;
    // The popup has just been activated: lay its canvas out so the marker's position is current.
    if (auto* rt = rootShowLevel->GetComponent<RectTransform>())
        if (Canvas* canvas = rt->rootCanvas()) canvas->UpdateLayout();
    Tweens::Move(level, rootShowLevel->transform()->position(), 0.5f);
    TweenRef scale = Tweens::Scale(level, 0.625f, 0.5f);
    if (onScaled) scale.OnComplete(std::move(onScaled));
}

} // namespace lq
