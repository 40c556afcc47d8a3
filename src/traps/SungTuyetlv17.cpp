/*
 * Answers a trigger touch by an object whose name contains "Hand", or a direct HitMe call, by
 * disabling the collider and tweening the snow's scale.
 */
#include "traps/SungTuyetlv17.h"

#include "platform/physics/Collider.h"
#include "platform/reflect/Reflect.h"
#include "platform/tween/Tween.h"

namespace lq {

LQ_REFLECT(SungTuyetlv17) {
    TrapGame::ReflectBase();
    Reflect<SungTuyetlv17>("SungTuyetlv17")
        .base<TrapGame>()
        .field("tuyet", &SungTuyetlv17::tuyet)
        .field("boxme", &SungTuyetlv17::boxme)
        .method("HitMe", &SungTuyetlv17::HitMe);
}

void SungTuyetlv17::OnTriggerEnter(Collider* other) {
    if (other && other->gameObject()->name.find("Hand") != std::string::npos) HitMe();
}

void SungTuyetlv17::HitMe() {
    if (boxme) boxme->SetEnabled(false);
    // Ends at 0.98 by 0.95, with z flattened to 0.
    if (tuyet) Tweens::Scale(tuyet->transform(), {0.98f, 0.95f, 0}, 0.2f);
}

} // namespace lq
