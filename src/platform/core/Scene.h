#pragma once
#include <functional>
#include <map>
#include <memory>
#include <typeindex>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/routine/Routine.h"

namespace lq {

/// An engine service that lives with a scene and hooks into its frame (physics, rendering, audio…).
class SceneSystem {
  public:
    virtual ~SceneSystem() = default;
    /// Before anything else in a frame.
    virtual void BeginFrame() {}
    /// Once per fixed step, after every FixedUpdate: step the world and deliver its contacts.
    virtual void FixedStep(float dt) {}
    /// After Update and the routines: animate (tweens).
    virtual void Animate() {}
    /// After LateUpdate, every frame: push what the frame's scripts changed (audio volumes).
    virtual void LateStep() {}
    /// After every LateStep, in frames that draw: draw.
    virtual void Render() {}
    /// Instead of Render in frames that do not draw: whatever of it the frame's logic can see.
    virtual void SkipRender() {}
    /// Lower runs first among systems.
    virtual int Order() const { return 0; }
};

/// A scene: owns its GameObjects, its systems (physics, tweens, drawing…) and its clock, and runs
/// its frame in this order:
/// input (BeginFrame) → Start of new components → fixed steps (FixedUpdate, physics, contacts) →
/// Update → routines → tweens (Animate) → LateUpdate → late steps → render (frames that draw) → end-of-frame
/// routines → deferred destroys.
class Scene {
  public:
    Scene();
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    /// The scene new objects go to (the most recently created one that still exists).
    static Scene* Current() { return current_; }
    /// The scene `obj` lives in (a component's is its object's), else the current one; null when
    /// there is none.
    static Scene* Of(Object* obj);

    /// Runs one frame of `dt` game seconds; `draw` false calls the systems' SkipRender instead of
    /// Render (nothing is drawn until a picture is read; the logic is the same). Programs run
    /// frames through Engine::Tick.
    void Step(float dt, bool draw = true);
    /// This scene's clock (Time reads the current scene's).
    SceneClock& clock() { return clock_; }
    const SceneClock& clock() const { return clock_; }

    /// Runs frames of 1/60 s until `seconds` of game time have passed.
    void Advance(float seconds, float dt = 1.0f / 60.0f);
    void Frames(int n, float dt = 1.0f / 60.0f);

    /// Deferred to the end of the frame; children still count until then.
    static void Destroy(Object* obj);
    static void DestroyImmediate(Object* obj);

    /// Runs Awake and OnEnable for everything under `root` that is active in the hierarchy.
    void ActivateTree(GameObject* root);

    const std::vector<std::unique_ptr<GameObject>>& objects() const { return objects_; }
    template <class T> std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
        std::vector<T*> out;
        for (auto& go : objects_) {
            if (go->IsDestroying() || (!includeInactive && !go->activeInHierarchy())) continue;
            for (auto* c : go->GetComponents<T>())
                out.push_back(c);
        }
        return out;
    }
    template <class T> T* FindObjectOfType(bool includeInactive = false) const {
        auto all = FindObjectsOfType<T>(includeInactive);
        return all.empty() ? nullptr : all.front();
    }

    template <class T> T* GetSystem() const {
        auto it = systems_.find(std::type_index(typeid(T)));
        return it == systems_.end() ? nullptr : static_cast<T*>(it->second.get());
    }
    template <class T, class... Args> T* GetOrAddSystem(Args&&... args) {
        if (auto* s = GetSystem<T>()) return s;
        auto s = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = s.get();
        systems_[std::type_index(typeid(T))] = std::move(s);
        // A system added during a frame joins the following phases; it takes its place by Order()
        // when the next frame starts.
        systemOrder_.push_back(raw);
        systemsSorted_ = false;
        return raw;
    }

    /// Calls OnGUI on every active component (the renderer calls it after the UI).
    void CallOnGUI();
    /// Delivers the app's pause state to every active component.
    void SendApplicationPause(bool paused);

    // Routines (used by Component).
    RoutineHandle StartRoutine(Component* host, Routine routine);
    void StopRoutine(RoutineHandle h);
    void StopRoutinesOf(const Component* host);
    size_t RoutineCount() const { return routines_.size(); }
    /// Entries held by the per-phase component lists, the dead ones not yet dropped included (tests).
    size_t PhaseEntryCount() const;

  private:
    friend class GameObject;
    friend class Component;
    void AddObject(GameObject* go);
    void RegisterBehaviour(Component* c);
    void ComponentActivated(Component* c);
    void ComponentDeactivated(Component* c, bool stopRoutines);
    void RunStarts();
    /// The frame phases, each with a list of the components that have it (kPause: all of them).
    enum Phase : uint8_t { kFixedUpdate, kUpdate, kLateUpdate, kOnGUI, kPause, kPhaseCount };
    template <class F> void ForEachStarted(Phase phase, F&& f);
    void RunRoutines(bool endOfFrame);
    void FlushDestroys();
    void DestroyNow(Object* obj);
    void DestroyObjectTree(GameObject* go);
    void DestroyComponent(Component* c);

    struct Behaviour {
        Component* c;
        ObjectHandle h;
        int order;
        uint64_t seq;
    };
    struct RoutineEntry {
        uint64_t id;
        Component* host;
        ObjectHandle hostHandle;
        Routine::Handle handle;
        int64_t suspendFrame;
        bool dead = false;
    };

    static Scene* current_;
    Scene* previous_ = nullptr;
    std::vector<std::unique_ptr<GameObject>> objects_;
    static bool RunsBefore(const Behaviour& a, const Behaviour& b) {
        return a.order != b.order ? a.order < b.order : a.seq < b.seq;
    }
    struct StepList {
        std::vector<Behaviour> items;
        bool dirty = false;    // to sort, or holding entries to drop
        uint64_t prunedAt = 0; // Object::DeathCount() when dead entries were last dropped
        // A phase that rarely runs (pause, OnGUI headless) drops its dead entries when it grows
        // past this instead, so making and destroying levels does not grow it for ever.
        size_t pruneAbove = 256;
        int walking = 0; // passes over it under way: its entries must stay where they are
    };
    static void Prune(StepList& list, uint8_t bit);
    StepList phases_[kPhaseCount];
    std::vector<Ref<Component>> startQueue_;
    void KillRoutine(RoutineEntry& r);
    std::vector<RoutineEntry> routines_;
    uint64_t nextRoutineId_ = 1;
    uint64_t runningRoutine_ = 0;
    std::vector<ObjectHandle> destroyQueue_;
    std::map<std::type_index, std::unique_ptr<SceneSystem>> systems_;
    std::vector<SceneSystem*> systemOrder_;
    bool systemsSorted_ = true;
    template <class F> void ForEachSystem(F&& f);
    SceneClock clock_;
    double fixedAccumulator_ = 0;
    uint64_t nextSequence_ = 1;
};

} // namespace lq
