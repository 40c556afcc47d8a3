/*
 * Moves the fish up and down in an endless chain of tweens, each started by the previous one's
 * completion, while Update switches the colliders by height. The y scale that Move sets, 1 or -1,
 * also tells Update which way the fish is going.
 */
#include "traps/CaLv2.h"

#include "gamecore/TaskUtil.h"
#include "platform/core/Log.h"
#include "platform/physics/Collider.h"
#include "platform/reflect/Reflect.h"
#include "platform/tween/Tween.h"

namespace lq {

LQ_REFLECT(CaLv2) {
    Reflect<CaLv2>("CaLv2")
        .field("y", &CaLv2::y)
        .field("delaymove", &CaLv2::delaymove)
        .field("yStart", &CaLv2::yStart)
        .field("contac", &CaLv2::contac)
        .field("mocShowUp", &CaLv2::mocShowUp)
        .field("mocShowDow", &CaLv2::mocShowDow)
        .field("boxx", &CaLv2::boxx)
        .method("Move", &CaLv2::Move);
}

void CaLv2::Start() {
    if (mocShowUp.size() != boxx.size() || mocShowDow.size() != boxx.size())
        Log::Error("CaLv2 on \"" + name() +
                   "\": boxx, mocShowUp and mocShowDow must have one entry per collider");
    yStart = transform()->localPosition().y;
    TaskUtil::Delay(
        this, [this] { Move(); }, delaymove);
}

void CaLv2::Move() {
    Ref<CaLv2> self(this);
    // `contac` starts false, so the first leg flips the fish and heads for yStart, where it
    // already is; the climb to `y` comes 2 s later.
    transform()->SetLocalScale(contac ? Vector3{1, 1, 0} : Vector3{1, -1, 0});
    Tweens::LocalMoveY(transform(), contac ? y : yStart, 2.0f).OnComplete([self] {
        if (self) self->Move();
    });
    contac = !contac;
}

void CaLv2::Update() {
    Vector3 s = transform()->localScale();
    float ly = transform()->localPosition().y;
    if (s.y == 1) {
        // Both sizes bound the loop because Start only logs a mismatch.
        for (size_t i = 0; i < mocShowUp.size() && i < boxx.size(); ++i)
            if (boxx[i] && ly >= mocShowUp[i] && !boxx[i]->enabled()) boxx[i]->SetEnabled(true);
    } else if (s.y == -1) {
        for (size_t i = 0; i < mocShowDow.size() && i < boxx.size(); ++i)
            if (boxx[i] && ly <= mocShowDow[i] && boxx[i]->enabled()) boxx[i]->SetEnabled(false);
    }
}

} // namespace lq
