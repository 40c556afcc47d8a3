/*
 * Plays one punch as a chain of tweens: HitMe sends the fist out, the end of that move calls
 * NenLoxo to bring it back, and the end of the return calls BatLai.
 */
#include "traps/tayDamlv10.h"

#include "platform/physics/Collider.h"
#include "platform/reflect/Reflect.h"
#include "platform/tween/Tween.h"

namespace lq {

LQ_REFLECT(tayDamlv10) {
    TrapGame::ReflectBase();
    Reflect<tayDamlv10>("tayDamlv10")
        .base<TrapGame>()
        .field("posDow", &tayDamlv10::posDow)
        .field("PosUp", &tayDamlv10::PosUp)
        .field("TayDam", &tayDamlv10::TayDam)
        .field("boxme", &tayDamlv10::boxme)
        .field("CheckVa", &tayDamlv10::CheckVa)
        .method("HitMe", &tayDamlv10::HitMe)
        .method("NenLoxo", &tayDamlv10::NenLoxo)
        .method("BatLai", &tayDamlv10::BatLai);
}

void tayDamlv10::Start() {
    // Replaces whatever the reflected field was loaded with.
    boxme = GetComponent<Collider>();
}

void tayDamlv10::OnTriggerEnter(Collider* other) {
    if (other && other->gameObject()->name.find("Hand") != std::string::npos) HitMe();
}

void tayDamlv10::HitMe() {
    // HitMe can also be called directly, so the disabled collider alone would not keep out a
    // second hit.
    if (CheckVa) return;
    if (boxme) boxme->SetEnabled(false);
    CheckVa = true;
    if (!TayDam || !PosUp) return;
    Ref<tayDamlv10> self(this);
    // With both moves, the trap is armed again about 0.7 s after the touch: 0.5 + 0.1 + 0.1.
    Tweens::Move(TayDam->transform(), PosUp->transform()->position(), 0.1f)
        .SetDelay(0.5f)
        .SetEase(Ease::OutBounce)
        .OnComplete([self] {
            if (self) self->NenLoxo();
        });
}

void tayDamlv10::NenLoxo() {
    if (!TayDam || !posDow) return;
    Ref<tayDamlv10> self(this);
    Tweens::Move(TayDam->transform(), posDow->transform()->position(), 0.1f).OnComplete([self] {
        if (self) self->BatLai();
    });
}

void tayDamlv10::BatLai() {
    CheckVa = false;
    if (boxme) boxme->SetEnabled(true);
}

} // namespace lq
