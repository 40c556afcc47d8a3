/*
 * Starts one animation per skeleton each time the component is enabled, pairing the two lists by
 * index.
 */
#include "traps/SetAnimationLv68.h"

#include "platform/anim/SkeletonAnimation.h"
#include "platform/reflect/Reflect.h"

namespace lq {

LQ_REFLECT(SetAnimationLv68) {
    Reflect<SetAnimationLv68>("SetAnimationLv68")
        .field("Chay", &SetAnimationLv68::Chay)
        .field("nameAnim", &SetAnimationLv68::nameAnim);
}

void SetAnimationLv68::OnEnable() {
    // Stops at the end of the shorter list, so surplus entries are ignored.
    for (size_t i = 0; i < Chay.size() && i < nameAnim.size(); ++i) {
        if (!Chay[i]) continue;
        Chay[i]->SetAnimation(0, nameAnim[i], false);
        Chay[i]->loop = false;
    }
}

} // namespace lq
