#pragma once
#include <memory>
#include <vector>

#include "platform/core/Scene.h"
#include "platform/physics/Physics.h"

namespace lq {

/// The plane physics of one scene: one Box2D world at z = 0. Each fixed step it syncs moved
/// colliders and bodies, steps (split into sub-steps when something moves fast, so quick bodies
/// don't skip thin triggers), writes bodies back to their transforms, then delivers the contacts
/// that began or ended: OnTriggerEnter/OnTriggerExit and OnCollisionEnter (with contact points)
/// to the components on each collider's object and, when different, on its body's object, for
/// both sides. A contact enters once and exits once. Box2D only records contacts during the step;
/// callbacks run afterwards and may create, move, enable or destroy anything. Exits caused by a
/// collider being disabled or its object deactivated or destroyed are delivered after the next
/// step, and only to sides that still exist (a destroyed collider's partners get no exit, and
/// nothing is sent to objects that are inactive). Callbacks go to every component of the object,
/// enabled or not. Kinematic bodies and static colliders never touch each other in Box2D; the
/// world adds their trigger overlaps itself, so a trigger pair reports as long as one side has a
/// body. Created on demand by the first collider or body of a scene.
class PhysicsWorld : public SceneSystem {
  public:
    PhysicsWorld();
    ~PhysicsWorld() override;

    void FixedStep(float dt) override;
    int Order() const override { return -100; }

    Vector3 gravity() const;
    void SetGravity(Vector3 g);

    /// Brings moved colliders and bodies up to date. `full` also re-reads edited shape fields.
    void Sync(bool full);

    bool Linecast(Vector2 from, Vector2 to, LayerMask mask, QueryTriggers triggers, RaycastHit& hit);
    Collider* OverlapPoint(Vector2 p, LayerMask mask, QueryTriggers triggers);
    std::vector<Collider*> OverlapCircleAll(Vector2 c, float r, LayerMask mask, QueryTriggers triggers);
    std::vector<Collider*> QueryBounds(Vector2 lo, Vector2 hi, LayerMask mask, QueryTriggers triggers);
    /// Re-runs the layer filter on every live contact (after the layer matrix changed).
    void Refilter();

    /// The world of the current scene, created if `create` is set; null without a scene.
    static PhysicsWorld* Current(bool create = false);

    // Registration, called by the components.
    void AddCollider(Collider* c);
    void RemoveCollider(Collider* c);
    void AddBody(Rigidbody* rb);
    void RemoveBody(Rigidbody* rb);
    /// Builds the collider's fixtures now (used when it is enabled and by the sync).
    void RebuildCollider(Collider* c, bool keepContacts);

    struct Impl;

  private:
    std::unique_ptr<Impl> impl_;
};

} // namespace lq
