/*
 * Moves trapMove back and forth between two points with a pause at each end. Start waits timeDelay
 * and calls BeginMoving, which picks the first target; Update then moves the trap until it arrives
 * and calls Reverse. Reverse turns contacMove off for the pause and its delayed callback turns it
 * on again, so that flag is both the level's setting and the pause state.
 */
#include "traps/MoveTrap.h"

#include "gamecore/TaskUtil.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/reflect/Reflect.h"

namespace lq {

LQ_REFLECT(MoveTrap) {
    Reflect<MoveTrap>("MoveTrap")
        .field("pos1", &MoveTrap::pos1)
        .field("pos2", &MoveTrap::pos2)
        .field("target", &MoveTrap::target)
        .field("speed", &MoveTrap::speed)
        .field("timeDelay", &MoveTrap::timeDelay)
        .field("trapMove", &MoveTrap::trapMove)
        .field("trapRotate", &MoveTrap::trapRotate)
        .field("contacRotate", &MoveTrap::contacRotate)
        .field("contacMove", &MoveTrap::contacMove)
        .field("contacScale", &MoveTrap::contacScale)
        .field("objectScale", &MoveTrap::objectScale)
        .field("dir", &MoveTrap::dir)
        .field("traffiLight", &MoveTrap::traffiLight);
}

void MoveTrap::Start() {
    TaskUtil::Delay(
        this, [this] { BeginMoving(); }, timeDelay);
}

void MoveTrap::BeginMoving() {
    // A trap authored with contacMove off gets no target here and can only spin.
    if (!contacMove) return;
    if (!pos1 || !pos2) Log::Error("MoveTrap on \"" + name() + "\": pos1 and pos2 must both be set");
    // Without an authored trapMove, the first child is the one that moves.
    if (!trapMove) {
        Transform* first = transform()->GetChild(0);
        trapMove = first ? first->gameObject() : nullptr;
    }
    dir = 1;
    target = pos2;
    if (traffiLight) traffiLight->SetActive(true);
}

void MoveTrap::Update() {
    if (!trapMove) return;
    // Spinning does not depend on contacMove, so it goes on during the pauses. At speed 2 the
    // angle changes by 500 per second, with its sign taken from dir.
    if (contacRotate) {
        GameObject* spun = trapRotate ? trapRotate.get() : trapMove.get();
        spun->transform()->Rotate({0, 0, Time::deltaTime() * speed * float(dir) * 250.0f});
    }
    if (contacMove && target) {
        Transform* moved = trapMove->transform();
        Vector2 goal = target->transform()->position().xy();
        Vector2 now = Vector2::MoveTowards(moved->position().xy(), goal, speed * Time::deltaTime());
        moved->SetPosition({now.x, now.y, 0});
        // MoveTowards stops at the goal without overshooting, so a long frame cannot jump past
        // this test.
        if (Vector2::Distance(now, goal) <= 0.005f) Reverse();
    }
}

void MoveTrap::Reverse() {
    if (traffiLight) traffiLight->SetActive(false);
    // Must go off at once, or Update would move the trap towards the new target during the pause.
    contacMove = false;
    if (target == pos1) {
        target = pos2;
        dir = 1;
    } else {
        target = pos1;
        dir = -1;
    }
    if (contacScale && objectScale) {
        Vector3 s = objectScale->transform()->localScale();
        objectScale->transform()->SetLocalScale({-s.x, s.y, 0});
    }
    TaskUtil::Delay(
        this,
        [this] {
            if (traffiLight) traffiLight->SetActive(true);
            contacMove = true;
        },
        timeDelay);
}

} // namespace lq
