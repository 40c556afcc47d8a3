/*
 * Drives a fish up and down between posUp and posDown from a single coroutine. Start delays it by
 * delayMove; each pass then moves the fish, turns it at the ends, switches its collider at the
 * water line and advances the two-picture animation. The turns and the collider tests compare
 * direction with exactly 1 and -1, so it must hold one of those values.
 */
#include "traps/PiranhaTrap.h"

#include "gamecore/TaskUtil.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/physics/Collider.h"
#include "platform/reflect/Reflect.h"
#include "platform/render/SpriteRenderer.h"

namespace lq {

LQ_REFLECT(PiranhaTrap) {
    Reflect<PiranhaTrap>("PiranhaTrap")
        .field("delayMove", &PiranhaTrap::delayMove)
        .field("moveSpeed", &PiranhaTrap::moveSpeed)
        .field("posUp", &PiranhaTrap::posUp)
        .field("posDown", &PiranhaTrap::posDown)
        .field("posZero", &PiranhaTrap::posZero)
        .field("fish", &PiranhaTrap::fish)
        .field("fishSprite1", &PiranhaTrap::fishSprite1)
        .field("fishSprite2", &PiranhaTrap::fishSprite2)
        .field("fishCollider", &PiranhaTrap::fishCollider)
        .field("direction", &PiranhaTrap::direction)
        .field("timeSwapSprite", &PiranhaTrap::timeSwapSprite)
        .field("currentTime", &PiranhaTrap::currentTime);
}

void PiranhaTrap::Start() {
    TaskUtil::Delay(
        this, [this] { StartCoroutine(IEUpdate()); }, delayMove);
}

Routine PiranhaTrap::IEUpdate() {
    if (!fish || !posUp || !posDown || !posZero) {
        Log::Error("PiranhaTrap on \"" + name() + "\": fish, posUp, posDown and posZero must be set");
        co_return;
    }
    currentTime = timeSwapSprite;
    for (;;) {
        // Checked on each pass because these objects may go away while the coroutine is suspended.
        if (!fish || !posUp || !posDown || !posZero) co_return;
        Transform* f = fish->transform();
        // Along its own up axis: a negated scale flips the picture, not the direction of travel.
        f->Translate(f->up() * (direction * moveSpeed * Time::deltaTime()));
        float y = f->position().y;
        // Testing direction as well as height keeps the fish from flipping again on the next
        // frame, when it may still be past the limit.
        if (y >= posUp->transform()->position().y && direction == 1) {
            direction = -1;
            Vector3 s = f->localScale();
            f->SetLocalScale({s.x, -s.y, s.z});
        } else if (y <= posDown->transform()->position().y && direction == -1) {
            direction = 1;
            Vector3 s = f->localScale();
            f->SetLocalScale({s.x, -s.y, s.z});
            // The whole loop is suspended here, so the picture does not swap during the rest.
            co_await WaitSeconds(2);
            if (!fish || !posZero) co_return;
        }
        // At the bottom y is still the height from before the rest and direction is already 1, so
        // the collider stays off until the fish has climbed back to posZero.
        float water = posZero->transform()->position().y;
        if (fishCollider) {
            if (direction == -1 && y <= water)
                fishCollider->SetEnabled(false);
            else if (direction == 1 && y >= water)
                fishCollider->SetEnabled(true);
        }
        currentTime -= Time::deltaTime();
        if (currentTime <= 0) {
            // A picture other than fishSprite1 is replaced by fishSprite1, so an authored third
            // picture joins the cycle at the first swap.
            fish->sprite = fish->sprite == fishSprite1 ? fishSprite2 : fishSprite1;
            currentTime = timeSwapSprite;
        }
        co_await NextFrame();
    }
}

} // namespace lq
