#include "traps/Otolv4.h"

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

void Otolv4::Move() {
    Ref<Otolv4> self(this);
    transform()->SetPosition({posStart.x, posStart.y, 0});
    Tweens::MoveX(transform(), posx, 5.0f).SetEase(Ease::Linear).OnComplete([self] {
        if (self) self->Move();
    });
}

} // namespace lq
