#include "traps/Otolv4.h"

#include "level/LevelContent.h"
#include "platform/reflect/Reflect.h"
#include "platform/tween/Tween.h"

namespace lq {

LQ_REFLECT(Otolv4) {
    Reflect<Otolv4>("Otolv4")
        .field("posx", &Otolv4::posx)
        .field("posStart", &Otolv4::posStart)
        .method("Move", &Otolv4::Move);
}

void Otolv4::Start() {
    posStart = transform()->position().xy();
    Move();
}

// `posx` is authored in the level's own frame. The capture copy of a level sits far away under its
// own parent; without this its car would drive across the played level.
static float LevelOriginX(Transform* t) {
    LevelContent* level = t->gameObject()->GetComponentInParent<LevelContent>();
    Transform* holder = level ? level->transform()->parent() : nullptr;
    return holder ? holder->position().x : 0.0f;
}

void Otolv4::Move() {
    Ref<Otolv4> self(this);
    transform()->SetPosition({posStart.x, posStart.y, 0});
    Tweens::MoveX(transform(), posx + LevelOriginX(transform()), 5.0f)
        .SetEase(Ease::Linear)
        .OnComplete([self] {
            if (self) self->Move();
        });
}

} // namespace lq
