#pragma once
#include <string>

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

} // namespace lq
