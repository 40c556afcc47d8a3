/*
 * Runs an endless two-state cycle: the coroutine waits, flips contac and calls battat, which fades
 * the sprite, switches the colliders and starts the coroutine again with the next wait.
 */
#include "traps/SmokeLv18.h"

#include "gamecore/Utility.h"
#include "platform/physics/Collider.h"
#include "platform/reflect/Reflect.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/tween/Tween.h"

namespace lq {

LQ_REFLECT(SmokeLv18) {
    Reflect<SmokeLv18>("SmokeLv18")
        .field("DenBao", &SmokeLv18::DenBao)
        .field("boxNvp", &SmokeLv18::boxNvp)
        .field("listBoxNvp", &SmokeLv18::listBoxNvp)
        .field("contac", &SmokeLv18::contac)
        .field("duration", &SmokeLv18::duration)
        .field("timeOffStart", &SmokeLv18::timeOffStart)
        .field("DaoChieu", &SmokeLv18::DaoChieu)
        .field("timeShown", &SmokeLv18::timeShown)
        .field("timeClear", &SmokeLv18::timeClear);
}

void SmokeLv18::Start() {
    StartCoroutine(ShowSuong(timeOffStart));
}

Routine SmokeLv18::ShowSuong(float time) {
    co_await WaitSeconds(time);
    contac = !contac;
    battat(contac);
}

void SmokeLv18::battat(bool model) {
    contac = model;
    // The callbacks run later, so they test this handle before touching the component.
    Ref<SmokeLv18> self(this);
    Tweens::Float(this, model ? 0.0f : 1.0f, model ? 1.0f : 0.0f, 1.0f, [self](float a) {
        if (self && self->DenBao) self->DenBao->color = Color(1, 1, 1, a);
    });
    Utility::Delay(
        [self, model] {
            if (!self) return;
            // With DaoChieu false, shown smoke (model true) gives false and turns the colliders
            // off; with DaoChieu true the same state turns them on.
            bool on = self->DaoChieu == model;
            if (self->boxNvp) self->boxNvp->SetEnabled(on);
            for (auto& c : self->listBoxNvp)
                if (c) c->SetEnabled(on);
            // Zero counts as a wait of its own; only a negative value falls back to duration.
            float own = model ? self->timeShown : self->timeClear;
            self->StartCoroutine(self->ShowSuong(own >= 0 ? own : self->duration));
        },
        0.2f);
}

} // namespace lq
