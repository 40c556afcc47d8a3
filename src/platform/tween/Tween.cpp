/*
 * Runs timed interpolations, each on the clock of the scene it belongs to. The factory functions
 * fill a TweenData and hand it to Add, which files it under a fresh id; the returned TweenRef
 * looks the tween up by that id on each call, so calls on an ended tween do nothing. Animate
 * advances the tweens of its scene and then sweeps out the dead ones. Callbacks may start or kill
 * tweens meanwhile: new ones wait in `pending`, and killed ones are marked dead and freed by a
 * later sweep.
 */
#include "platform/tween/Tween.h"

#include <cmath>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/tween/TweenAnimation.h"

namespace lq {

// The input is clamped to 0..1 but the result is not: InBack at 0.5 gives 0.338 - 0.425, about
// -0.088. Setters must therefore cope with values slightly outside the start and end.
float Evaluate(Ease e, float t) {
    t = Mathf::Clamp01(t);
    constexpr float c1 = 1.70158f, c2 = c1 * 1.525f, c3 = c1 + 1;
    // Four parabolas with ever shallower dips. Since d1 squared equals n1, the first reaches
    // exactly 1 at x = 1/d1, where the second takes over; that one dips to 0.75 at 1.5/d1, and the
    // later ones to 0.9375 and 0.984375.
    auto outBounce = [](float x) {
        constexpr float n1 = 7.5625f, d1 = 2.75f;
        if (x < 1 / d1) return n1 * x * x;
        if (x < 2 / d1) {
            x -= 1.5f / d1;
            return n1 * x * x + 0.75f;
        }
        if (x < 2.5f / d1) {
            x -= 2.25f / d1;
            return n1 * x * x + 0.9375f;
        }
        x -= 2.625f / d1;
        return n1 * x * x + 0.984375f;
    };
    switch (e) {
    case Ease::Linear:
    // Without access to the tween's own curve this can give just linear progress; Apply evaluates
    // the curve itself and does not come here for it.
    case Ease::Curve:
        return t;
    case Ease::InSine:
        return 1 - std::cos(t * Mathf::PI / 2);
    case Ease::OutSine:
        return std::sin(t * Mathf::PI / 2);
    case Ease::InOutSine:
        return -(std::cos(Mathf::PI * t) - 1) / 2;
    case Ease::InQuad:
        return t * t;
    case Ease::OutQuad:
        return 1 - (1 - t) * (1 - t);
    case Ease::InOutQuad:
        return t < 0.5f ? 2 * t * t : 1 - std::pow(-2 * t + 2, 2.0f) / 2;
    case Ease::InCubic:
        return t * t * t;
    case Ease::OutCubic:
        return 1 - std::pow(1 - t, 3.0f);
    case Ease::InOutCubic:
        return t < 0.5f ? 4 * t * t * t : 1 - std::pow(-2 * t + 2, 3.0f) / 2;
    case Ease::InBack:
        return c3 * t * t * t - c1 * t * t;
    case Ease::OutBack:
        return 1 + c3 * std::pow(t - 1, 3.0f) + c1 * std::pow(t - 1, 2.0f);
    case Ease::InOutBack:
        return t < 0.5f ? (std::pow(2 * t, 2.0f) * ((c2 + 1) * 2 * t - c2)) / 2
                        : (std::pow(2 * t - 2, 2.0f) * ((c2 + 1) * (t * 2 - 2) + c2) + 2) / 2;
    case Ease::InBounce:
        return 1 - outBounce(1 - t);
    case Ease::OutBounce:
        return outBounce(t);
    case Ease::InOutBounce:
        return t < 0.5f ? (1 - outBounce(1 - 2 * t)) / 2 : (1 + outBounce(2 * t - 1)) / 2;
    case Ease::OutElastic: {
        // Returns the ends exactly. At t = 1 the formula would give 2^-10 * 0.5 + 1, about 1.0005,
        // and the tween would stop slightly past its end value.
        if (t == 0 || t == 1) return t;
        constexpr float c4 = (2 * Mathf::PI) / 3;
        return std::pow(2.0f, -10 * t) * std::sin((t * 10 - 0.75f) * c4) + 1;
    }
    }
    return t;
}

namespace {

// `target` serves for comparing addresses, while `targetHandle` tells whether the object still
// lives. `from` is preset by Float or filled by the getter in Begin. A negative `loops` repeats
// without end.
struct TweenData {
    uint64_t id = 0;
    Object* target = nullptr;
    ObjectHandle targetHandle;
    bool hasTarget = false;
    std::string stringId;
    float duration = 0, delay = 0;
    Ease ease = kDefaultEase;
    AnimationCurve curve;
    int loops = 1;
    LoopType loopType = LoopType::Restart;
    int n = 1;
    float from[4] = {}, to[4] = {};
    Tweens::Getter getter;
    Tweens::Setter setter;
    std::function<void(float)> raw; // for rotations: gets the eased progress directly
    Callback onComplete, onUpdate;
    double createdAt = 0;
    bool begun = false, dead = false;
    int loopsDone = 0;
};

// The tweens of one scene: they advance on its clock and end with it.
class TweenSystem : public SceneSystem {
  public:
    // Construction and destruction keep the Live list exact, so Find and Tweens::Kill do not walk
    // a destroyed system.
    explicit TweenSystem(Scene* scene) : scene_(scene) { Live().push_back(this); }
    ~TweenSystem() override { std::erase(Live(), this); }
    void Animate() override;

    // Every scene's tween system, so a TweenRef (a bare id) finds its tween wherever it runs.
    static std::vector<TweenSystem*>& Live() {
        static std::vector<TweenSystem*> live;
        return live;
    }

    Scene* scene_;
    std::vector<std::unique_ptr<TweenData>> active;
    std::vector<std::unique_ptr<TweenData>> pending; // made during an update
    std::unordered_map<uint64_t, TweenData*> byId;
    // While this is set, Add puts new tweens in `pending`, so the loop in Animate sees a list of
    // fixed length and does not advance a tween in the pass that created it.
    bool updating = false;
};

// Ids are unique across scenes.
uint64_t gNextId = 1;

// The current scene's tweens, or null when there is no scene.
TweenSystem* CurrentSystem() {
    Scene* s = Scene::Current();
    return s ? s->GetSystem<TweenSystem>() : nullptr;
}

// A dead tween stays in `byId` until the next sweep, but is treated as missing here; this is what
// makes a TweenRef inactive at once after Kill.
TweenData* Find(uint64_t id) {
    for (TweenSystem* m : TweenSystem::Live()) {
        auto it = m->byId.find(id);
        if (it != m->byId.end()) return it->second->dead ? nullptr : it->second;
    }
    return nullptr;
}

TweenRef Add(std::unique_ptr<TweenData> t, Object* target) {
    Scene* scene = Scene::Of(target);
    if (!scene) {
        Log::Error("a tween was started with no scene to run it; it never plays");
        return TweenRef();
    }
    auto& m = *scene->GetOrAddSystem<TweenSystem>(scene);
    t->id = gNextId++;
    // Time counts from creation rather than from the first update, so the first Animate may
    // already find progress above zero.
    t->createdAt = scene->clock().time;
    if (target) {
        t->target = target;
        t->targetHandle = target->handle();
        t->hasTarget = true;
    }
    // Taken before the move empties `t`. Moving the unique_ptr between lists does not move the
    // tween itself, so the pointer in `byId` stays valid until the sweep.
    TweenData* raw = t.get();
    m.byId[raw->id] = raw;
    (m.updating ? m.pending : m.active).push_back(std::move(t));
    return TweenRef(raw->id);
}

// Sends eased progress either straight to `raw` or through a per-component blend to the setter.
// From 10 to 20, an eased value of 1.1 sets 21.
void Apply(TweenData& t, float progress) {
    float e = t.ease == Ease::Curve ? t.curve.Evaluate(progress) : Evaluate(t.ease, progress);
    if (t.raw) {
        t.raw(e);
        return;
    }
    float v[4];
    for (int i = 0; i < t.n; ++i)
        v[i] = t.from[i] + (t.to[i] - t.from[i]) * e;
    if (t.setter) t.setter(v);
}

// The start value is read when the delay has passed, not at creation, so a delayed tween starts
// from wherever its target is by then. Without a getter the preset `from` stays.
void Begin(TweenData& t) {
    t.begun = true;
    if (t.getter) t.getter(t.from);
}

// Returns false once the tween is over.
bool Advance(TweenData& t, double now) {
    if (t.dead) return false;
    // Checked before any setter or getter runs, because those capture raw pointers to the target.
    // Animate marks the tween dead on the false result.
    if (t.hasTarget && !Object::IsAlive(t.targetHandle)) return false;
    double elapsed = now - t.createdAt - t.delay;
    // The small tolerance keeps a rounding error in the clock from holding the start back by
    // another update.
    if (elapsed < -1e-9) return true;
    if (!t.begun) Begin(t);
    // Time within the current pass. With a duration of 2, one pass done and 2.5 elapsed, this is
    // 0.5 and progress is 0.25; a Yoyo tween is then on its way back and applies 0.75.
    double cycle = elapsed - double(t.loopsDone) * t.duration;
    // A duration of zero or less skips this branch, which avoids the division and goes straight to
    // the end of the pass.
    if (t.duration > 0 && cycle + 1e-6 < t.duration) {
        float p = float(cycle / t.duration);
        bool back = t.loopType == LoopType::Yoyo && (t.loopsDone % 2 == 1);
        Apply(t, back ? 1 - p : p);
        Invoke(t.onUpdate);
        return true;
    }
    // A returning Yoyo pass ends at its start value, so a Yoyo tween with two loops finishes where
    // it began.
    bool back = t.loopType == LoopType::Yoyo && (t.loopsDone % 2 == 1);
    Apply(t, back ? 0.0f : 1.0f);
    Invoke(t.onUpdate);
    ++t.loopsDone;
    // At most one pass ends per call, so when a long frame spans several passes the others end in
    // the following calls.
    if (t.loops < 0 || t.loopsDone < t.loops) {
        // Rewinds at once, as the next pass starts from the beginning. A Yoyo pass needs no rewind
        // because it continues from the value just applied.
        if (t.loopType == LoopType::Restart) Apply(t, 0.0f);
        return true;
    }
    // Marked dead before the callback runs, so inside it IsActive is false and a Kill on this
    // tween cannot complete it a second time.
    t.dead = true;
    Callback done = t.onComplete;
    Invoke(done);
    return false;
}

} // namespace

TweenRef& TweenRef::SetEase(Ease e) {
    if (auto* t = Find(id_)) t->ease = e;
    return *this;
}
TweenRef& TweenRef::SetEase(const AnimationCurve& curve) {
    if (auto* t = Find(id_)) {
        t->ease = Ease::Curve;
        t->curve = curve;
    }
    return *this;
}
TweenRef& TweenRef::SetDelay(float s) {
    if (auto* t = Find(id_)) t->delay = s;
    return *this;
}
TweenRef& TweenRef::SetId(std::string sid) {
    if (auto* t = Find(id_)) t->stringId = std::move(sid);
    return *this;
}
TweenRef& TweenRef::SetLoops(int loops, LoopType type) {
    if (auto* t = Find(id_)) {
        // Zero loops would have no meaning in Advance, which finishes a pass before it counts, so
        // it is stored as one.
        t->loops = loops == 0 ? 1 : loops;
        t->loopType = type;
    }
    return *this;
}
TweenRef& TweenRef::OnComplete(Callback cb) {
    if (auto* t = Find(id_)) t->onComplete = std::move(cb);
    return *this;
}
TweenRef& TweenRef::OnUpdate(Callback cb) {
    if (auto* t = Find(id_)) t->onUpdate = std::move(cb);
    return *this;
}
void TweenRef::Kill(bool complete) {
    auto* t = Find(id_);
    if (!t) return;
    if (t->hasTarget && !Object::IsAlive(t->targetHandle)) {
        // Its target is gone: it ends silently, and its setter must not touch the dead object.
        t->dead = true;
        return;
    }
    if (complete) {
        // A tween still in its delay has not read its start value, and a curve that does not end
        // at 1 blends that value into the final result.
        if (!t->begun) Begin(*t);
        Apply(*t, 1.0f);
    }
    t->dead = true;
    if (complete) Invoke(t->onComplete);
}
bool TweenRef::IsActive() const {
    return Find(id_) != nullptr;
}

TweenRef Tweens::To(Object* target, int n, Getter get, Setter set, const float* end, float duration) {
    auto t = std::make_unique<TweenData>();
    // Bounds n to the size of the `from` and `to` arrays. `end` must hold that many floats; they
    // are copied here, so callers may pass the address of a local, as MoveX does.
    t->n = std::clamp(n, 1, 4);
    for (int i = 0; i < t->n; ++i)
        t->to[i] = end[i];
    t->getter = std::move(get);
    t->setter = std::move(set);
    t->duration = duration;
    return Add(std::move(t), target);
}

// Has no getter: the start is given by the caller and does not depend on when the tween begins.
TweenRef Tweens::Float(Object* target, float from, float to, float duration, std::function<void(float)> set) {
    auto t = std::make_unique<TweenData>();
    t->from[0] = from;
    t->to[0] = to;
    t->setter = [set = std::move(set)](const float* v) {
        if (set) set(v[0]);
    };
    t->duration = duration;
    return Add(std::move(t), target);
}

namespace {
// The member function pointers let one body serve position, local position and scale. The captured
// `tr` is used after Advance or Kill has found the target alive.
TweenRef Vec3Tween(Transform* tr, Vector3 to, float duration, Vector3 (Transform::*get)() const,
                   void (Transform::*set)(Vector3)) {
    float end[3] = {to.x, to.y, to.z};
    return Tweens::To(
        tr, 3,
        [tr, get](float* o) {
            Vector3 v = (tr->*get)();
            o[0] = v.x;
            o[1] = v.y;
            o[2] = v.z;
        },
        [tr, set](const float* v) {
            (tr->*set)({v[0], v[1], v[2]});
        },
        end, duration);
}
// Rotations are blended as quaternions rather than per component, so this uses `raw`. The getter
// ignores its float array and stores the start rotation in the shared `from`, which `raw` then
// reads.
TweenRef RotTween(Transform* tr, Vector3 euler, float duration, bool world) {
    auto t = std::make_unique<TweenData>();
    auto from = std::make_shared<Quaternion>();
    Quaternion to = Quaternion::Euler(euler);
    t->getter = [tr, from, world](float*) { *from = world ? tr->rotation() : tr->localRotation(); };
    t->raw = [tr, from, to, world](float e) {
        Quaternion q = Quaternion::Slerp(*from, to, e);
        // Lands on the exact target rotation at the end; an easing that overshoots 1 is held there
        // as well.
        if (e >= 1) q = to;
        if (world)
            tr->SetRotation(q);
        else
            tr->SetLocalRotation(q);
    };
    t->duration = duration;
    return Add(std::move(t), tr);
}
} // namespace

TweenRef Tweens::Move(Transform* t, Vector3 to, float d) {
    return Vec3Tween(t, to, d, &Transform::position, &Transform::SetPosition);
}
TweenRef Tweens::LocalMove(Transform* t, Vector3 to, float d) {
    return Vec3Tween(t, to, d, &Transform::localPosition, &Transform::SetLocalPosition);
}
TweenRef Tweens::Scale(Transform* t, Vector3 to, float d) {
    return Vec3Tween(t, to, d, &Transform::localScale, &Transform::SetLocalScale);
}
// The setter reads the position again each time and replaces one axis, so a MoveX and a MoveY can
// run on the same transform together.
TweenRef Tweens::MoveX(Transform* tr, float x, float d) {
    return To(
        tr, 1, [tr](float* o) { o[0] = tr->position().x; },
        [tr](const float* v) {
            Vector3 p = tr->position();
            p.x = v[0];
            tr->SetPosition(p);
        },
        &x, d);
}
TweenRef Tweens::MoveY(Transform* tr, float y, float d) {
    return To(
        tr, 1, [tr](float* o) { o[0] = tr->position().y; },
        [tr](const float* v) {
            Vector3 p = tr->position();
            p.y = v[0];
            tr->SetPosition(p);
        },
        &y, d);
}
TweenRef Tweens::LocalMoveY(Transform* tr, float y, float d) {
    return To(
        tr, 1, [tr](float* o) { o[0] = tr->localPosition().y; },
        [tr](const float* v) {
            Vector3 p = tr->localPosition();
            p.y = v[0];
            tr->SetLocalPosition(p);
        },
        &y, d);
}
TweenRef Tweens::Rotate(Transform* t, Vector3 e, float d) {
    return RotTween(t, e, d, true);
}
TweenRef Tweens::LocalRotate(Transform* t, Vector3 e, float d) {
    return RotTween(t, e, d, false);
}

int Tweens::Kill(Object* target, bool complete) {
    if (!target) return 0;
    int n = 0;
    auto killIn = [&](std::vector<std::unique_ptr<TweenData>>& list) {
        // Completing a tween runs callbacks that may start others and grow this list, so the loop
        // uses an index and reads the size again each round, where iterators could become invalid.
        for (size_t i = 0; i < list.size(); ++i) {
            TweenData* t = list[i].get();
            // A destroyed target's tweens are already over; never read through the stale pointer.
            if (t->dead || !t->hasTarget || t->target != target || !Object::IsAlive(t->targetHandle))
                continue;
            TweenRef(t->id).Kill(complete);
            ++n;
        }
    };
    for (TweenSystem* m : TweenSystem::Live()) {
        killIn(m->active);
        killIn(m->pending);
    }
    return n;
}

int Tweens::RestartById(GameObject* go, const std::string& id) {
    if (!go) return 0;
    int n = 0;
    for (auto* anim : go->GetComponents<TweenAnimation>())
        if (anim->id == id) {
            anim->Restart();
            ++n;
        }
    return n;
}

// Counts the current scene alone and leaves out dead tweens still waiting for the sweep.
size_t Tweens::ActiveCount() {
    TweenSystem* m = CurrentSystem();
    if (!m) return 0;
    size_t n = 0;
    for (auto& t : m->active)
        n += !t->dead;
    for (auto& t : m->pending)
        n += !t->dead;
    return n;
}

namespace {
void TweenSystem::Animate() {
    updating = true;
    // One time is read for the whole pass, so tweens created together stay in step however long
    // the callbacks take.
    double now = scene_->clock().time;
    for (size_t i = 0; i < active.size(); ++i) {
        TweenData* t = active[i].get();
        if (!Advance(*t, now)) t->dead = true;
    }
    updating = false;
    // Drop ended tweens, then admit the ones made during this advance.
    size_t w = 0;
    // Slides the survivors down in their order: with A, a dead one and C, C moves to slot 1 and
    // the list shrinks to 2. A survivor already in place is moved onto itself, which unique_ptr
    // leaves intact.
    for (size_t i = 0; i < active.size(); ++i) {
        if (active[i]->dead) {
            // The id must go before the tween is freed, or Find would follow a dangling pointer.
            byId.erase(active[i]->id);
            continue;
        }
        active[w++] = std::move(active[i]);
    }
    active.resize(w);
    // A pending tween that was killed meanwhile is admitted too; the next sweep removes it.
    for (auto& t : pending)
        active.push_back(std::move(t));
    pending.clear();
}
} // namespace

} // namespace lq
