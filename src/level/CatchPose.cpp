/*
 * Finds how a trap catches the hero by walking up the parents from the object that was touched.
 */
#include "level/CatchPose.h"

namespace lq {

LQ_REFLECT(CatchPose) {
    Reflect<CatchPose>("CatchPose").field("pose", &CatchPose::pose).field("replaces", &CatchPose::replaces);
}

CatchPose* CatchPose::Of(GameObject* caught) {
    // The search starts at the object itself, so the nearest CatchPose wins. A null `caught` skips
    // the loop and gives null.
    for (Transform* t = caught ? caught->transform() : nullptr; t; t = t->parent())
        if (auto* p = t->gameObject()->GetComponent<CatchPose>()) return p;
    return nullptr;
}

std::string CatchPose::PoseOf(GameObject* caught) {
    CatchPose* p = Of(caught);
    return p ? p->pose : std::string();
}

} // namespace lq
