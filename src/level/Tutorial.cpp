/*
 * Moves a pointer along posMove as a small state machine kept in idmove, move and target. OnEnable
 * resets that state and schedules SetTarget, which presses, picks the next point or releases,
 * depending on idmove. Update carries the pointer towards target while move is set and calls
 * SetTarget on arrival, so movement and state changes drive each other.
 */
#include "level/Tutorial.h"

#include "gamecore/TaskUtil.h"
#include "platform/anim/SkeletonAnimation.h"
#include "platform/core/Time.h"
#include "platform/reflect/Reflect.h"

namespace lq {

LQ_REFLECT(Tutorial) {
    Reflect<Tutorial>("Tutorial")
        .field("idmove", &Tutorial::idmove)
        .field("posMove", &Tutorial::posMove)
        .field("speednow", &Tutorial::speednow)
        .field("target", &Tutorial::target)
        .field("move", &Tutorial::move)
        .field("animMe", &Tutorial::animMe);
}

void Tutorial::MoveTo(Transform* point) {
    if (!point) return;
    Vector3 p = point->position();
    transform()->SetPosition({p.x, p.y, 0});
}

void Tutorial::OnEnable() {
    if (animMe) animMe->gameObject()->SetActive(false);
    if (!posMove.empty()) MoveTo(posMove[0]);
    idmove = 0;
    move = false;
    TaskUtil::Delay(
        this, [this] { SetTarget(); }, 0.3f);
}

void Tutorial::Update() {
    if (!move) return;
    if (animMe) animMe->gameObject()->SetActive(true);
    if (!target) return;
    Vector2 to = target->position().xy();
    // The step is speed times frame time: at speednow 5 and a 0.02 second frame the pointer
    // advances at most 0.1 units and cannot overshoot.
    Vector2 p = Vector2::MoveTowards(transform()->position().xy(), to, speednow * Time::deltaTime());
    transform()->SetPosition({p.x, p.y, 0});
    if (Vector2::Distance(p, to) <= 0.05f) SetTarget();
}

void Tutorial::SetTarget() {
    int count = int(posMove.size());
    // A path of fewer than two points cannot be shown.
    if (count < 2) return;
    if (idmove == 0) {
        if (animMe) animMe->gameObject()->SetActive(true);
        MoveTo(posMove[0]);
        move = false;
        target = posMove[1];
        if (animMe) animMe->SetAnimation(0, "click", false);
        // The next call picks posMove[1] again, where the pointer already stands, so the following
        // update moves on. With three points idmove runs 1, 2, 3, and the call made at 3 releases.
        idmove = 1;
        TaskUtil::Delay(
            this, [this] { move = true; }, 0.85f);
    } else if (idmove < count) {
        target = posMove[idmove];
        idmove += 1;
    } else {
        move = false;
        idmove = 0;
        if (animMe) animMe->SetAnimation(0, "release", false);
        // The pointer stays visible for 0.6 seconds for the release, then hides for 1 second
        // before the press branch runs again.
        TaskUtil::Delay(
            this,
            [this] {
                if (animMe) animMe->gameObject()->SetActive(false);
                TaskUtil::Delay(
                    this, [this] { SetTarget(); }, 1.0f);
            },
            0.6f);
    }
}

} // namespace lq
