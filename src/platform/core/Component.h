#pragma once
#include <cstdint>
#include <string>
#include <type_traits>
#include <typeinfo>

#include "platform/core/Object.h"

namespace lq {

class GameObject;
class Transform;
class Collider;
struct Collision;
class Routine;
struct TypeInfo;

/// Handle of a running timed routine (0 = none).
struct RoutineHandle {
    uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
};

/// Base of every component. The scene calls the virtual steps at fixed moments:
/// Awake and OnEnable inside Instantiate (for objects active in the hierarchy), Start once before the
/// first Update, then FixedUpdate / Update / LateUpdate every frame while enabled and active.
/// Physics callbacks arrive after the physics step, never during it.
class Component : public Object {
  public:
    Component() { objectKind_ = ObjectKind::Component; }
    ~Component() override;

    GameObject* gameObject() const { return gameObject_; }
    Transform* transform() const;
    const std::string& name() const;

    bool enabled() const { return enabled_; }
    /// Enabling an active component calls OnEnable (and Awake first if it never ran), disabling calls
    /// OnDisable.
    void SetEnabled(bool e);
    /// Enabled and its object active in the hierarchy.
    bool isActiveAndEnabled() const;

    template <class T> T* GetComponent() const;

    /// Starts a timed routine hosted by this component; it runs at once up to its first wait.
    /// The routine dies when this component is destroyed or its object deactivated.
    RoutineHandle StartCoroutine(Routine routine);
    void StopCoroutine(RoutineHandle handle);
    void StopAllCoroutines();

    /// Script order: lower runs first in each frame phase (ties: creation order).
    virtual int ExecutionOrder() const { return 0; }
    /// The registered type (null for types without a registration).
    const TypeInfo* GetTypeInfo() const;

    // The base FixedUpdate, Update, LateUpdate and OnGUI do nothing and tell the scene that this
    // type has no such step, so that step's list leaves the component out from then on. An
    // override never calls them.
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void FixedUpdate() { unusedSteps_ |= 1u << 0; }
    virtual void Update() { unusedSteps_ |= 1u << 1; }
    virtual void LateUpdate() { unusedSteps_ |= 1u << 2; }
    virtual void OnGUI() { unusedSteps_ |= 1u << 3; }
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnApplicationPause(bool paused) {}
    virtual void OnTriggerEnter(Collider* other) {}
    virtual void OnTriggerExit(Collider* other) {}
    virtual void OnCollisionEnter(const Collision& collision) {}

  private:
    friend class GameObject;
    friend class Scene;
    GameObject* gameObject_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool enableCalled_ = false; // OnEnable ran and OnDisable did not yet
    bool inStartQueue_ = false;
    uint8_t unusedSteps_ = 0; // frame phases (Scene::Phase bits) whose base version ran
    uint64_t sequence_ = 0;
};

/// `c` as a T (a component type, or an interface a component may have), or null: what
/// dynamic_cast answers, remembered per dynamic type, so that the lookups every frame makes cost a
/// probe of a small table instead of a walk of the class hierarchy with name comparisons.
template <class T> T* ComponentAs(Component* c) {
    if (!c) return nullptr;
    if constexpr (std::is_same_v<T, Component>) {
        return c;
    } else {
        // Per thread: a worker building objects never races the main thread's table.
        constexpr size_t kSlots = 256;
        struct Table {
            const std::type_info* type[kSlots] = {};
            bool is[kSlots] = {};
        };
        thread_local Table table;
        const std::type_info* type = &typeid(*c);
        size_t at = (reinterpret_cast<uintptr_t>(type) >> 4) % kSlots;
        for (size_t probe = 0; probe < kSlots; ++probe, at = (at + 1) % kSlots) {
            if (table.type[at] == type) {
                if (!table.is[at]) return nullptr;
                if constexpr (std::is_base_of_v<Component, T>)
                    return static_cast<T*>(c);
                else
                    return dynamic_cast<T*>(c); // an interface beside Component: the cast finds it
            }
            if (!table.type[at]) {
                T* t = dynamic_cast<T*>(c);
                table.type[at] = type;
                table.is[at] = t != nullptr;
                return t;
            }
        }
        return dynamic_cast<T*>(c); // more types than slots
    }
}

} // namespace lq
