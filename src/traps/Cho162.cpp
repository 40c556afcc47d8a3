/*
 * Reacts to the first hit only: hides its sprite, reports itself to the hand as the catcher and
 * swaps the `Off` objects for the `Show` ones.
 */
#include "traps/Cho162.h"

#include "level/DragHand.h"
#include "platform/reflect/Reflect.h"
#include "platform/render/SpriteRenderer.h"

namespace lq {

LQ_REFLECT(Cho162) {
    TrapGame::ReflectBase();
    Reflect<Cho162>("Cho162")
        .base<TrapGame>()
        .field("sprme", &Cho162::sprme)
        .field("Off", &Cho162::Off)
        .field("Show", &Cho162::Show)
        .field("hand", &Cho162::hand)
        .field("Check", &Cho162::Check)
        .method("HitMe", &Cho162::HitMe);
}

void Cho162::HitMe() {
    // Later hits stop here, so this object catches the hand once.
    if (Check) return;
    if (sprme) sprme->SetEnabled(false);
    if (DragHand* h = hand) h->CaughtBy(gameObject());
    Check = true;
    for (auto& o : Show)
        if (o) o->SetActive(true);
    for (auto& o : Off)
        if (o) o->SetActive(false);
}

} // namespace lq
