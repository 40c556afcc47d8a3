/*
 * Drives seven kinds of trap, each acting either from its start or in answer to a hit. Start
 * launches the coroutines of the sprite, blinking and scaling kinds and plays the one-shot
 * animations of SETANI; HitMe serves TRAPMOVE, BAODONG and ACTIVE, and OnTriggerEnter leads into
 * it. The coroutines wait speed seconds between steps, while MoveTrap uses speed as its tween time
 * and holds Block until its cycle ends. The entries of objMove, pos1 and pos2 belong together by
 * index.
 */
#include "level/TrapGameEffect.h"

#include "gamecore/GameFlow.h"
#include "gamecore/Utility.h"
#include "level/LevelContent.h"
#include "platform/anim/SkeletonAnimation.h"
#include "platform/core/Log.h"
#include "platform/physics/Collider.h"
#include "platform/reflect/Reflect.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/tween/Tween.h"

namespace lq {

LQ_REFLECT(TrapGameEffect) {
    ReflectEnum<TRAP_ALL>({{"SWITCHSPRITE", 0},
                           {"TRAPMOVE", 1},
                           {"BAODONG", 2},
                           {"SETANI", 3},
                           {"ACTIVE", 4},
                           {"ACTIVECONTAC", 5},
                           {"TRAPSCALE", 6}});
    TrapGame::ReflectBase();
    Reflect<TrapGameEffect>("TrapGameEffect")
        .base<TrapGame>()
        .field("trap", &TrapGameEffect::trap)
        .field("spr1", &TrapGameEffect::spr1)
        .field("spr2", &TrapGameEffect::spr2)
        .field("Sprme", &TrapGameEffect::Sprme)
        .field("pos1", &TrapGameEffect::pos1)
        .field("pos2", &TrapGameEffect::pos2)
        .field("objMove", &TrapGameEffect::objMove)
        .field("speed", &TrapGameEffect::speed)
        .field("BoxBaoDong", &TrapGameEffect::BoxBaoDong)
        .field("Chay", &TrapGameEffect::Chay)
        .field("nameAnim", &TrapGameEffect::nameAnim)
        .field("objectShow", &TrapGameEffect::objectShow)
        .field("objectOff", &TrapGameEffect::objectOff)
        .field("Block", &TrapGameEffect::Block)
        .field("ScaleToTrap", &TrapGameEffect::ScaleToTrap);
}

void TrapGameEffect::Start() {
    Transform* t = transform();
    switch (trap) {
    case TRAP_ALL::SWITCHSPRITE:
        StartCoroutine(PlaySwitchSprite());
        break;
    case TRAP_ALL::BAODONG:
        // The first child replaces any box set by the template; without children the template's
        // value stays.
        if (t->childCount() > 0) BoxBaoDong = t->GetChild(0)->gameObject();
        break;
    case TRAP_ALL::SETANI:
        for (size_t i = 0; i < Chay.size(); ++i) {
            // Both arrays must be filled in step; a gap is a broken template, reported and skipped.
            if (!Chay[i] || i >= nameAnim.size()) {
                Log::Error("TrapGameEffect on \"" + gameObject()->name + "\": Chay[" + std::to_string(i) +
                           "] has no skeleton or no nameAnim entry");
                continue;
            }
            Chay[i]->SetAnimation(0, nameAnim[i], false);
            // SetAnimation leaves the loop flag alone when it rejects a name, so clearing it here
            // covers that case too.
            Chay[i]->loop = false;
        }
        break;
    case TRAP_ALL::ACTIVECONTAC:
        if (t->childCount() > 0) {
            BoxBaoDong = t->GetChild(0)->gameObject();
            StartCoroutine(PlayactiveContrac());
        }
        break;
    case TRAP_ALL::TRAPSCALE:
        StartCoroutine(TrapScale());
        break;
    case TRAP_ALL::TRAPMOVE:
    case TRAP_ALL::ACTIVE:
        break;
    }
}

void TrapGameEffect::HitMe() {
    switch (trap) {
    case TRAP_ALL::TRAPMOVE:
        MoveTrap();
        break;
    case TRAP_ALL::BAODONG:
        if (Sprme) Sprme->sprite = spr1;
        if (BoxBaoDong) BoxBaoDong->SetActive(true);
        break;
    case TRAP_ALL::ACTIVE:
        for (auto& go : objectShow)
            if (go) go->SetActive(true);
        for (auto& go : objectOff)
            if (go) go->SetActive(false);
        break;
    // The remaining kinds run from Start and take no notice of hits.
    default:
        break;
    }
}

void TrapGameEffect::OnTriggerEnter(Collider* other) {
    // The match is on part of the name and is case-sensitive: "RightHand" counts, "hand" does not.
    if (other && other->gameObject()->name.find("Hand") != std::string::npos) HitMe();
}

void TrapGameEffect::MoveTrap() {
    if (Block) return;
    // Set before the first tween so that a repeated hit cannot restart the cycle. With speed 1 the
    // objects reach pos1 after 1 second, head for pos2 at about 1.1, and hits are accepted again
    // at about 2.1.
    Block = true;
    for (size_t i = 0; i < objMove.size(); ++i)
        if (objMove[i] && i < pos1.size() && pos1[i]) Tweens::Move(objMove[i], pos1[i]->position(), speed);
    // The cycle runs on the tweening clock, so it completes even if this trap is switched off.
    Ref<TrapGameEffect> self = this;
    // The duration is copied so that the return leg and the release of Block use the same value
    // even if speed changes in between.
    float d = speed;
    Utility::Delay(
        [self, d] {
            // The trap may have been destroyed during the wait; the Ref then tests false and the
            // cycle ends without a return leg.
            if (!self) return;
            for (size_t i = 0; i < self->objMove.size(); ++i)
                if (self->objMove[i] && i < self->pos2.size() && self->pos2[i])
                    Tweens::Move(self->objMove[i], self->pos2[i]->position(), d);
            Utility::Delay(
                [self] {
                    if (self) self->Block = false;
                },
                d);
        },
        speed + 0.1f);
}

Routine TrapGameEffect::PlaySwitchSprite() {
    while (true) {
        // Whatever sprite is shown at first, anything other than spr1 is replaced by spr1, and
        // from then on the two alternate.
        if (Sprme) Sprme->sprite = (Sprme->sprite == spr1) ? spr2 : spr1;
        co_await WaitSeconds(speed);
    }
}

Routine TrapGameEffect::PlayactiveContrac() {
    // Once something else has destroyed the box there is nothing left to blink.
    while (BoxBaoDong) {
        // The toggle reads the box's own active flag, so whether its parents are active does not
        // affect the blinking.
        BoxBaoDong->SetActive(!BoxBaoDong->activeSelf());
        co_await WaitSeconds(speed);
    }
}

Routine TrapGameEffect::TrapScale() {
    while (true) {
        bool won = false;
        if (LevelFlow* game = LevelFlow::Current()) won = game->LevelWon();
        // A nonzero x scale counts as shown. With ScaleToTrap 1, a trap at 0 grows to 1 and on the
        // next pass shrinks back to 0; once the level is won the goal is 0 on each pass, so the
        // trap stays away. The tween takes 1 second regardless of speed, which only spaces the
        // passes.
        float to = (transform()->localScale().x != 0.0f || won) ? 0.0f : ScaleToTrap;
        Tweens::Scale(transform(), to, 1.0f);
        co_await WaitSeconds(speed);
    }
}

} // namespace lq
