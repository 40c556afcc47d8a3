/*
 * Runs a scene's life: it owns the objects, calls component callbacks in a set order, resumes
 * routines and carries out destroys. A component is registered in the phase lists, gets Awake and
 * OnEnable through ComponentActivated, waits in the start queue for Start, and only then takes
 * part in the passes of ForEachStarted. Callbacks may add or destroy almost anything, so the loops
 * work by index, on copies or through handles, and lists are compacted only when no pass is
 * walking them. Step ties the phases together, and destroys asked for during a frame wait for its
 * end.
 */
#include "platform/core/Scene.h"

#include <algorithm>

#include "platform/core/Time.h"

namespace lq {

Scene* Scene::current_ = nullptr;

// Scenes form a chain: the newest becomes current and remembers the one before it, which the
// destructor puts back.
Scene::Scene() {
    previous_ = current_;
    current_ = this;
}

Scene::~Scene() {
    // Tear down children before parents so no hierarchy link dangles.
    for (auto& r : routines_)
        if (r.handle) r.handle.destroy();
    routines_.clear();
    // Roots are gathered first because DestroyObjectTree swaps and pops entries of objects_, which
    // would upset a loop running over it.
    std::vector<GameObject*> roots;
    for (auto& go : objects_)
        if (!go->transform()->parent()) roots.push_back(go.get());
    for (GameObject* r : roots)
        DestroyObjectTree(r);
    objects_.clear();
    // Systems go after the objects, so OnDisable and OnDestroy can still reach them through
    // GetSystem.
    systemOrder_.clear();
    systems_.clear();
    if (current_ == this) current_ = previous_;
}

void Scene::AddObject(GameObject* go) {
    go->scene_ = this;
    // The index lets DestroyObjectTree find and remove the object without a search; it must be
    // updated whenever the entry moves.
    go->sceneIndex_ = objects_.size();
    objects_.emplace_back(go);
    // A transform has no frame calls: it keeps its place in creation order but stays off the
    // per-frame list, which every update pass walks.
    go->transform()->sequence_ = nextSequence_++;
}

// Puts the component in every phase list at first. The steps its type lacks show up in
// unusedSteps_ once they have been called, and Prune then drops those entries.
void Scene::RegisterBehaviour(Component* c) {
    c->sequence_ = nextSequence_++;
    const Behaviour b{c, c->handle(), c->ExecutionOrder(), c->sequence_};
    for (int p = 0; p < kPhaseCount; ++p) {
        StepList& list = phases_[p];
        list.items.push_back(b);
        list.dirty = true;
        if (list.items.size() > list.pruneAbove && !list.walking)
            Prune(list, p == kPause ? 0 : uint8_t(1u << p));
    }
}

// Drops dead entries and those whose type lacks the step in `bit`. For kUpdate, which is 1, the
// bit is 1 << 1 = 2; a bit of 0, used for kPause, drops dead entries only.
void Scene::Prune(StepList& list, uint8_t bit) {
    std::erase_if(list.items,
                  [bit](const Behaviour& b) { return !Object::IsAlive(b.h) || (b.c->unusedSteps_ & bit); });
    list.prunedAt = Object::DeathCount();
    // With 300 entries left the next forced prune comes above 600, with 100 left above 256, so a
    // growing list is not scanned at each registration.
    list.pruneAbove = std::max<size_t>(256, list.items.size() * 2);
}

size_t Scene::PhaseEntryCount() const {
    size_t n = 0;
    for (const StepList& list : phases_)
        n += list.items.size();
    return n;
}

void Scene::ComponentActivated(Component* c) {
    if (!c->awoken_) {
        // Set before the call, so that Awake runs once even if it leads back here.
        c->awoken_ = true;
        c->Awake();
        // Awake may have deactivated the object or destroyed the component.
        if (!Object::IsAlive(c->handle()) || !c->gameObject()->activeInHierarchy()) return;
    }
    // enableCalled_ pairs the callbacks: OnEnable runs once per activation, and OnDisable only
    // after an OnEnable.
    if (c->enabled_ && !c->enableCalled_) {
        c->enableCalled_ = true;
        c->OnEnable();
        if (!Object::IsAlive(c->handle())) return;
        // Start is queued once, even when the component is switched off and on before the queue
        // runs.
        if (!c->started_ && !c->inStartQueue_) {
            c->inStartQueue_ = true;
            startQueue_.push_back(Ref<Component>(c));
        }
    }
}

// started_ is left alone, so a component enabled again gets OnEnable but no second Start.
void Scene::ComponentDeactivated(Component* c, bool stopRoutines) {
    if (c->enableCalled_) {
        c->enableCalled_ = false;
        c->OnDisable();
    }
    if (stopRoutines) StopRoutinesOf(c);
}

void Scene::ActivateTree(GameObject* root) {
    if (!root) return;
    std::vector<GameObject*> order;
    std::vector<GameObject*> stack{root};
    while (!stack.empty()) {
        GameObject* g = stack.back();
        stack.pop_back();
        order.push_back(g);
        auto& kids = g->transform()->children();
        // Pushed in reverse so the first child is popped first: with children A and B, A and its
        // whole subtree come before B.
        for (auto it = kids.rbegin(); it != kids.rend(); ++it)
            stack.push_back((*it)->gameObject());
    }
    for (GameObject* g : order)
        g->SetBuilding(false);
    // Active-in-hierarchy flags were kept up to date while building; now run the callbacks.
    for (GameObject* g : order) {
        if (!Object::IsAlive(g->handle()) || !g->activeInHierarchy()) continue;
        // A copy, since a callback may add components to this object while the loop runs.
        std::vector<Component*> comps;
        for (auto& c : g->components())
            comps.push_back(c.get());
        for (Component* c : comps)
            if (Object::IsAlive(c->handle())) ComponentActivated(c);
    }
}

void Scene::RunStarts() {
    // Starts run in script order (then creation order); objects made in a Start queue more starts,
    // which run in a following batch of the same pass.
    while (!startQueue_.empty()) {
        std::vector<Ref<Component>> batch;
        // The swap leaves an empty queue for components that become ready during this batch.
        batch.swap(startQueue_);
        // Refs whose component is gone count as order 0 and are skipped below.
        std::stable_sort(batch.begin(), batch.end(), [](const Ref<Component>& a, const Ref<Component>& b) {
            Component* x = a.get();
            Component* y = b.get();
            return (x ? x->ExecutionOrder() : 0) < (y ? y->ExecutionOrder() : 0);
        });
        for (auto& r : batch) {
            Component* c = r.get();
            if (!c) continue;
            // Cleared before the checks, so a component skipped as disabled can be queued again by
            // its next OnEnable.
            c->inStartQueue_ = false;
            if (c->started_) continue;
            if (!c->isActiveAndEnabled()) continue; // it starts when it is enabled again
            c->started_ = true;
            c->Start();
        }
    }
}

// Calls `f` on the components that have started, are enabled and sit on an active object, in
// execution order, then by sequence number. Passes can nest; only the outermost one may prune or
// sort.
template <class F> void Scene::ForEachStarted(Phase phase, F&& f) {
    StepList& list = phases_[phase];
    const uint8_t bit = phase == kPause ? 0 : uint8_t(1u << phase);
    uint64_t deaths = Object::DeathCount();
    // Moving entries under an outer pass would make its index skip or repeat components, so the
    // work waits for a later pass.
    if ((list.dirty || list.prunedAt != deaths) && !list.walking) {
        Prune(list, bit);
        if (list.dirty) std::stable_sort(list.items.begin(), list.items.end(), RunsBefore);
        list.dirty = false;
    }
    // Counts the passes under way and counts down on every way out of the function.
    struct Walking {
        int& n;
        explicit Walking(int& c) : n(c) { ++n; }
        ~Walking() { --n; }
    } walking(list.walking);
    size_t n = list.items.size(); // components added during the pass wait for the next one
    for (size_t i = 0; i < n && i < list.items.size(); ++i) {
        // Copied, because `f` may add components and make the vector reallocate.
        const Behaviour b = list.items[i];
        // Handles need checking only once something was deleted during this pass.
        if (Object::DeathCount() != deaths && !Object::IsAlive(b.h)) continue;
        Component* c = b.c;
        if (!c->started_ || !c->enabled_ || c->IsDestroying()) continue;
        GameObject* go = c->gameObject();
        if (!go->activeInHierarchy()) continue;
        // Lets the check after the call skip the handle lookup when `f` deleted nothing; otherwise
        // `c` may be gone and must not be read.
        const uint64_t before = Object::DeathCount();
        f(c);
        // The base version ran: the type has no such step.
        if ((Object::DeathCount() == before || Object::IsAlive(b.h)) && (c->unusedSteps_ & bit))
            list.dirty = true;
    }
}

template <class F> void Scene::ForEachSystem(F&& f) {
    // By index: a system may be added while the phase runs.
    for (size_t i = 0; i < systemOrder_.size(); ++i)
        f(systemOrder_[i]);
}

void Scene::Step(float dt, bool draw) {
    Scene* prevCurrent = current_;
    // Callbacks read Time and create objects through the current scene, so it must be this one for
    // the whole frame.
    current_ = this;
    clock_.frameCount++;
    clock_.deltaTime = dt;
    clock_.time += dt;
    if (!systemsSorted_) {
        std::stable_sort(systemOrder_.begin(), systemOrder_.end(),
                         [](SceneSystem* a, SceneSystem* b) { return a->Order() < b->Order(); });
        systemsSorted_ = true;
    }

    ForEachSystem([](SceneSystem* s) { s->BeginFrame(); });
    RunStarts();

    // Time left over carries into the next frame. At 1/60 s a frame, the first runs no fixed step,
    // the second has 0.0333 s, runs one and keeps 0.0133 s; six frames give five steps.
    fixedAccumulator_ += dt;
    const double fixed = Time::fixedDeltaTime;
    // The small margin lets a sum that rounding left just short of a full step still count.
    while (fixedAccumulator_ + 1e-9 >= fixed) {
        fixedAccumulator_ -= fixed;
        clock_.inFixedStep = true;
        // Scripts see the fixed step as deltaTime in here; the frame's own value is put back
        // below, before RunStarts and Update.
        clock_.deltaTime = Time::fixedDeltaTime;
        ForEachStarted(kFixedUpdate, [](Component* c) { c->FixedUpdate(); });
        ForEachSystem([](SceneSystem* s) { s->FixedStep(Time::fixedDeltaTime); });
        clock_.inFixedStep = false;
        clock_.deltaTime = dt;
        // Components made during a fixed step start before the next one, or before Update.
        RunStarts();
    }

    ForEachStarted(kUpdate, [](Component* c) { c->Update(); });
    RunRoutines(false);
    ForEachSystem([](SceneSystem* s) { s->Animate(); });
    ForEachStarted(kLateUpdate, [](Component* c) { c->LateUpdate(); });
    ForEachSystem([](SceneSystem* s) { s->LateStep(); });
    ForEachSystem([draw](SceneSystem* s) { draw ? s->Render() : s->SkipRender(); });
    RunRoutines(true);
    // Comes last, so end-of-frame routines can still use objects destroyed during this frame.
    FlushDestroys();
    current_ = prevCurrent ? prevCurrent : this;
}

void Scene::Advance(float seconds, float dt) {
    // Rounds to the nearest whole frame: 0.11 s at 1/60 s is 6.6, so 7 frames run.
    int frames = int(seconds / dt + 0.5f);
    Frames(frames, dt);
}

void Scene::Frames(int n, float dt) {
    for (int i = 0; i < n; ++i)
        Step(dt);
}

void Scene::CallOnGUI() {
    ForEachStarted(kOnGUI, [](Component* c) { c->OnGUI(); });
}

void Scene::SendApplicationPause(bool paused) {
    ForEachStarted(kPause, [paused](Component* c) { c->OnApplicationPause(paused); });
}

// An empty routine gives a default handle. If Begin returns false nothing is stored, and the
// returned id matches no entry, so stopping it later does nothing.
RoutineHandle Scene::StartRoutine(Component* host, Routine routine) {
    Routine::Handle h = routine.release();
    if (!h) return {};
    uint64_t id = nextRoutineId_++;
    if (!Routine::Begin(h, clock_.time)) {
        h.destroy();
        return {id};
    }
    routines_.push_back({id, host, host->handle(), h, clock_.frameCount});
    return {id};
}

// Only marks the entry dead; RunRoutines erases it after its loop, so indices stay valid while
// routines stop each other.
void Scene::KillRoutine(RoutineEntry& r) {
    if (r.dead) return;
    r.dead = true;
    if (r.id == runningRoutine_) return; // still executing: freed once it suspends
    r.handle.destroy();
    r.handle = {};
}

void Scene::StopRoutine(RoutineHandle rh) {
    for (auto& r : routines_)
        if (r.id == rh.id) KillRoutine(r);
}

void Scene::StopRoutinesOf(const Component* host) {
    for (auto& r : routines_)
        if (r.host == host) KillRoutine(r);
}

void Scene::RunRoutines(bool endOfFrame) {
    double now = clock_.time;
    // Routines started during this pass lie beyond `n` and wait for a later one.
    size_t n = routines_.size();
    for (size_t i = 0; i < n; ++i) {
        if (routines_[i].dead) continue;
        // A routine never resumes in the same phase pass it suspended in.
        if (!endOfFrame && routines_[i].suspendFrame == clock_.frameCount) continue;
        Routine::Handle h = routines_[i].handle;
        // The host was deleted without its routines being stopped, so the coroutine is freed
        // without resuming.
        if (!Object::IsAlive(routines_[i].hostHandle)) {
            routines_[i].dead = true;
            h.destroy();
            routines_[i].handle = {};
            continue;
        }
        if (endOfFrame) {
            // Only routines (or their innermost child) waiting for the end of the frame move now.
            auto* p = &h.promise();
            while (p->child)
                p = &p->child.promise();
            if (p->wait != Routine::Wait::EndOfFrame) continue;
        }
        // Tells KillRoutine which coroutine is executing and so must not be destroyed yet.
        runningRoutine_ = routines_[i].id;
        bool alive = Routine::Step(h, now, endOfFrame);
        runningRoutine_ = 0;
        // The entry may have moved if the routine started others.
        RoutineEntry& e = routines_[i];
        if (!alive || e.dead) {
            // A routine stopped from inside itself is freed only now that it has suspended.
            e.dead = true;
            if (e.handle) e.handle.destroy();
            e.handle = {};
        } else {
            e.suspendFrame = clock_.frameCount;
        }
    }
    std::erase_if(routines_, [](const RoutineEntry& r) { return r.dead; });
}

Scene* Scene::Of(Object* obj) {
    Scene* s = nullptr;
    if (obj && obj->objectKind_ == Object::ObjectKind::GameObject) {
        s = static_cast<GameObject*>(obj)->scene();
    } else if (obj && obj->objectKind_ == Object::ObjectKind::Component) {
        GameObject* go = static_cast<Component*>(obj)->gameObject();
        s = go ? go->scene() : nullptr;
    }
    return s ? s : current_;
}

void Scene::Destroy(Object* obj) {
    if (!obj || obj->destroying_) return;
    // Marked at once, so a second call does not queue it again. The queue holds handles, so an
    // object deleted before the flush resolves to null and is passed over.
    obj->destroying_ = true;
    GameObject::NoteShapeChange();
    if (Scene* s = Of(obj)) s->destroyQueue_.push_back(obj->handle());
}

// Works on an object already queued by Destroy too; its queued handle then no longer resolves.
void Scene::DestroyImmediate(Object* obj) {
    if (!obj) return;
    if (Scene* s = Of(obj)) s->DestroyNow(obj);
}

void Scene::FlushDestroys() {
    // Destroys requested by OnDestroy run in the same flush.
    for (size_t i = 0; i < destroyQueue_.size(); ++i)
        if (Object* o = Object::Resolve(destroyQueue_[i])) DestroyNow(o);
    destroyQueue_.clear();
}

void Scene::DestroyNow(Object* obj) {
    if (obj->objectKind_ == Object::ObjectKind::GameObject)
        DestroyObjectTree(static_cast<GameObject*>(obj));
    else if (obj->objectKind_ == Object::ObjectKind::Component)
        DestroyComponent(static_cast<Component*>(obj));
}

void Scene::DestroyComponent(Component* c) {
    GameObject* go = c->gameObject();
    if (go && c == go->transform()) return; // a transform goes with its object
    if (c->enableCalled_) {
        c->enableCalled_ = false;
        c->OnDisable();
    }
    // A component that never awoke gets no OnDestroy.
    if (c->awoken_) c->OnDestroy();
    StopRoutinesOf(c);
    go->RemoveComponent(c);
}

// Works in passes over the whole subtree: every OnDisable, then every OnDestroy, then the
// deletions. Callbacks can therefore still reach the other objects of the tree.
void Scene::DestroyObjectTree(GameObject* go) {
    // Collect the subtree, parents first.
    std::vector<GameObject*> order{go};
    for (size_t i = 0; i < order.size(); ++i)
        for (Transform* child : order[i]->transform()->children())
            order.push_back(child->gameObject());
    GameObject::NoteShapeChange();
    for (GameObject* g : order) {
        g->destroying_ = true;
        for (auto& c : g->components()) {
            Component* comp = c.get();
            if (comp->enableCalled_) {
                comp->enableCalled_ = false;
                comp->OnDisable();
            }
        }
    }
    for (GameObject* g : order)
        for (auto& c : g->components()) {
            if (c->awoken_) {
                c->awoken_ = false;
                c->OnDestroy();
            }
            StopRoutinesOf(c.get());
        }
    // Only the top object has a surviving parent, which must not keep a pointer to it.
    if (Transform* p = go->transform()->parent()) {
        auto& sib = p->children_;
        sib.erase(std::remove(sib.begin(), sib.end(), go->transform()), sib.end());
        go->transform()->parent_ = nullptr;
    }
    // Delete children before parents.
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        GameObject* g = *it;
        g->transform()->children_.clear();
        size_t idx = g->sceneIndex_;
        if (idx < objects_.size() && objects_[idx].get() == g) {
            // Moved out first, so objects_ and the indices are consistent before the destructor
            // runs. The last entry fills the gap: removing index 1 of 5 moves index 4 to 1, so
            // objects_ does not keep creation order.
            std::unique_ptr<GameObject> dead = std::move(objects_[idx]);
            if (idx != objects_.size() - 1) {
                objects_[idx] = std::move(objects_.back());
                objects_[idx]->sceneIndex_ = idx;
            }
            objects_.pop_back();
            dead.reset();
        }
    }
}

} // namespace lq
