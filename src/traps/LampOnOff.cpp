#include "traps/LampOnOff.h"

#include "gamecore/Utility.h"
#include "platform/core/Log.h"
#include "platform/physics/Collider.h"
#include "platform/reflect/Reflect.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/tween/Tween.h"

namespace lq {

LQ_REFLECT(LampOnOff) {
    Reflect<LampOnOff>("LampOnOff")
        .field("DenBao", &LampOnOff::DenBao)
        .field("boxNvp", &LampOnOff::boxNvp)
        .field("timeDelay", &LampOnOff::timeDelay)
        .field("contac", &LampOnOff::contac)
        .field("timeFirst", &LampOnOff::timeFirst)
        .field("timeLit", &LampOnOff::timeLit)
        .field("timeDark", &LampOnOff::timeDark);
}

void LampOnOff::Start() {
    if (!boxNvp) Log::Error("LampOnOff on \"" + name() + "\": boxNvp (the light's collider) is not set");
    StartCoroutine(ShowSuong());
}

Routine LampOnOff::ShowSuong() {
    float own = contac ? timeLit : timeDark;
    if (!switched_ && timeFirst >= 0) own = timeFirst;
    switched_ = true;
    co_await WaitSeconds(own >= 0 ? own : timeDelay);
    contac = !contac;
    battat(contac);
}

void LampOnOff::battat(bool model) {
    contac = model;
    Ref<LampOnOff> self(this);
    // The fade writes white with the tweened alpha: the light's tint is the lamp's, not the sprite's.
    Tweens::Float(this, model ? 0.0f : 1.0f, model ? 1.0f : 0.0f, 1.0f, [self](float a) {
        if (!self) return;
        for (auto& r : self->DenBao)
            if (r) r->color = Color(1, 1, 1, a);
    });
    // The tweening clock belongs to nobody: the lamp may be gone when it fires.
    Utility::Delay(
        [self, model] {
            if (!self) return;
            if (self->boxNvp) self->boxNvp->SetEnabled(model);
            self->StartCoroutine(self->ShowSuong());
        },
        0.2f);
}

} // namespace lq
