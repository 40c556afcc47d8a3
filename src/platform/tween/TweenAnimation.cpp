/*
 * Plays one configured tween on its own object. Waking records the value the object has at that
 * moment; each restart ends the running tween, puts the object back at its start value and asks
 * the tweening library for a new tween. The handle of that tween is kept so that a later restart
 * or kill can end it. The kind selects what is read, written and animated, so the three switches
 * must stay in step.
 */
#include "platform/tween/TweenAnimation.h"

#include "platform/core/GameObject.h"
#include "platform/reflect/Reflect.h"

namespace lq {

LQ_REFLECT(TweenAnimation) {
    ReflectEnum<TweenAnimation::Kind>({{"LocalMove", 0}, {"Move", 1}, {"Scale", 2}, {"LocalRotate", 3}});
    // The numbers are the enumerators' positions in Ease, so inserting one there means renumbering
    // here.
    ReflectEnum<Ease>({{"Linear", 0},
                       {"InSine", 1},
                       {"OutSine", 2},
                       {"InOutSine", 3},
                       {"InQuad", 4},
                       {"OutQuad", 5},
                       {"InOutQuad", 6},
                       {"InCubic", 7},
                       {"OutCubic", 8},
                       {"InOutCubic", 9},
                       {"InBack", 10},
                       {"OutBack", 11},
                       {"InOutBack", 12},
                       {"InBounce", 13},
                       {"OutBounce", 14},
                       {"InOutBounce", 15},
                       {"OutElastic", 16},
                       {"Curve", 17}});
    ReflectEnum<LoopType>({{"Restart", 0}, {"Yoyo", 1}});
    Reflect<TweenAnimation>("TweenAnimation")
        .field("id", &TweenAnimation::id)
        .field("kind", &TweenAnimation::kind)
        .field("useFrom", &TweenAnimation::useFrom)
        .field("from", &TweenAnimation::from)
        .field("to", &TweenAnimation::to)
        .field("duration", &TweenAnimation::duration)
        .field("delay", &TweenAnimation::delay)
        .field("ease", &TweenAnimation::ease)
        .field("loops", &TweenAnimation::loops)
        .field("loopType", &TweenAnimation::loopType)
        .field("autoPlay", &TweenAnimation::autoPlay)
        .method("Restart", &TweenAnimation::Restart);
}

// Has to run before a Restart with useFrom off, which would otherwise apply the zero start_.
void TweenAnimation::Awake() {
    Transform* t = transform();
    switch (kind) {
    case Kind::LocalMove:
        start_ = t->localPosition();
        break;
    case Kind::Move:
        start_ = t->position();
        break;
    case Kind::Scale:
        start_ = t->localScale();
        break;
    case Kind::LocalRotate:
        start_ = t->localEulerAngles();
        break;
    }
}

void TweenAnimation::Start() {
    if (autoPlay) Restart();
}

void TweenAnimation::Apply(Vector3 v) {
    Transform* t = transform();
    switch (kind) {
    case Kind::LocalMove:
        t->SetLocalPosition(v);
        break;
    case Kind::Move:
        t->SetPosition(v);
        break;
    case Kind::Scale:
        t->SetLocalScale(v);
        break;
    case Kind::LocalRotate:
        t->SetLocalEulerAngles(v);
        break;
    }
}

void TweenAnimation::Restart() {
    // Ended without completing, so the old tween neither jumps to its end nor goes on writing
    // beside the new one.
    tween_.Kill();
    // Applied at once, because the tween reads its start value only after the delay; the object
    // waits out the delay already at its start.
    Apply(useFrom ? from : start_);
    Transform* t = transform();
    switch (kind) {
    case Kind::LocalMove:
        tween_ = Tweens::LocalMove(t, to, duration);
        break;
    case Kind::Move:
        tween_ = Tweens::Move(t, to, duration);
        break;
    case Kind::Scale:
        tween_ = Tweens::Scale(t, to, duration);
        break;
    case Kind::LocalRotate:
        tween_ = Tweens::LocalRotate(t, to, duration);
        break;
    }
    tween_.SetEase(ease).SetDelay(delay).SetLoops(loops, loopType).SetId(id);
}

void TweenAnimation::Kill() {
    tween_.Kill();
}

} // namespace lq
