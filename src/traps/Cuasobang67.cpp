/*
 * Shows Show, tells the hand what caught it and hides Off, all on the first HitMe, with Check as
 * the latch.
 */
#include "traps/Cuasobang67.h"

#include "level/DragHand.h"
#include "platform/reflect/Reflect.h"

namespace lq {

LQ_REFLECT(Cuasobang67) {
    TrapGame::ReflectBase();
    Reflect<Cuasobang67>("Cuasobang67")
        .base<TrapGame>()
        .field("Show", &Cuasobang67::Show)
        .field("Off", &Cuasobang67::Off)
        .field("hand", &Cuasobang67::hand)
        .field("Check", &Cuasobang67::Check)
        .method("HitMe", &Cuasobang67::HitMe);
}

void Cuasobang67::HitMe() {
    // ManagerLight calls HitMe again on later frames while a segment still crosses the trap, so
    // repeats end here.
    if (Check) return;
    if (Show) Show->SetActive(true);
    if (DragHand* h = hand) h->CaughtBy(gameObject());
    Check = true;
    if (Off) Off->SetActive(false);
}

} // namespace lq
