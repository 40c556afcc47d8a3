#include "level/CatchPose.h"

namespace lq {

LQ_REFLECT(CatchPose) {
    Reflect<CatchPose>("CatchPose").field("pose", &CatchPose::pose);
}

std::string CatchPose::PoseOf(GameObject* caught) {
    for (Transform* t = caught ? caught->transform() : nullptr; t; t = t->parent())
        if (auto* p = t->gameObject()->GetComponent<CatchPose>()) return p->pose;
    return {};
}

} // namespace lq
