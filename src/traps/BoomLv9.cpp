/*
 * Sets off a bomb once, whichever way it is triggered: the touch of a hand, HitMe or another
 * bomb's chain all lead to No. No activates the blast area, sets off the listed bombs, then hides
 * this one and plays the flash.
 */
#include "traps/BoomLv9.h"

#include "platform/physics/Collider.h"
#include "platform/physics/Collision.h"
#include "platform/reflect/Reflect.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/tween/Tween.h"

namespace lq {

LQ_REFLECT(BoomLv9) {
    TrapGame::ReflectBase();
    Reflect<BoomLv9>("BoomLv9")
        .base<TrapGame>()
        .field("sprme", &BoomLv9::sprme)
        .field("Effect", &BoomLv9::Effect)
        .field("BoxPhu", &BoomLv9::BoxPhu)
        .field("boxme", &BoomLv9::boxme)
        .field("bomTrum", &BoomLv9::bomTrum)
        .field("objShow", &BoomLv9::objShow)
        .field("Khoa", &BoomLv9::Khoa)
        .method("HitMe", &BoomLv9::HitMe)
        .method("No", &BoomLv9::No);
}

// A case-sensitive substring match: "LeftHand" counts, "hand" does not.
static bool NamedHand(const GameObject* go) {
    return go && go->name.find("Hand") != std::string::npos;
}

void BoomLv9::Start() {
    // These lookups replace any values loaded into the reflected fields; No tolerates a null in
    // each.
    sprme = GetComponent<SpriteRenderer>();
    boxme = GetComponent<Collider>();
    Transform* c0 = transform()->GetChild(0);
    Transform* c1 = transform()->GetChild(1);
    Effect = c0 ? c0->gameObject() : nullptr;
    BoxPhu = c1 ? c1->gameObject() : nullptr;
}

void BoomLv9::OnTriggerEnter(Collider* other) {
    if (other && NamedHand(other->gameObject())) No();
}

void BoomLv9::OnCollisionEnter(const Collision& collision) {
    if (collision.collider && NamedHand(collision.collider->gameObject())) No();
}

void BoomLv9::HitMe() {
    No();
}

void BoomLv9::No() {
    if (Khoa) return;
    // Set before the chain: two bombs that list each other stop here on the way back.
    Khoa = true;
    if (BoxPhu) BoxPhu->SetActive(true);
    for (auto& b : bomTrum)
        if (b) b->No();
    if (objShow) objShow->SetActive(true);
    if (boxme) boxme->SetEnabled(false);
    if (sprme) sprme->FadeTo(0, 0.2f);
    if (Effect) {
        Transform* fx = Effect->transform();
        // Stops tweens already running on the flash so that they cannot fight the new scale.
        Tweens::Kill(fx);
        fx->SetLocalScale({0, 0, 0});
        Ref<Transform> fxRef(fx);
        // The flash waits 0.1 s, grows for 0.3 s and vanishes at 0.4 s, while the sprite's fade
        // ends at 0.2 s.
        Tweens::Scale(fx, {2, 2, 2}, 0.3f).SetEase(Ease::OutBounce).SetDelay(0.1f).OnComplete([fxRef] {
            if (fxRef) fxRef->SetLocalScale({0, 0, 0});
        });
    }
}

} // namespace lq
