#pragma once
#include <memory>
#include <vector>

#include "platform/core/Scene.h"
#include "platform/physics/Physics2D.h"

namespace lq {

/// The 2D physics of one scene, a Box2D world of its own, separate from the plane physics.
/// Each fixed step: sync moved bodies and colliders, (re)tie joints, step, write bodies back.
/// It reports no contacts to components; the swinging rope only casts and joins. Created on
/// demand by the first 2D component of a scene.
class Physics2DWorld : public SceneSystem {
  public:
    Physics2DWorld();
    ~Physics2DWorld() override;

    void FixedStep(float dt) override;
    int Order() const override { return -90; }

    Vector2 gravity() const;
    void SetGravity(Vector2 g);
    void Sync(bool full);

    std::vector<RaycastHit2D> RaycastAll(Vector2 origin, Vector2 dir, float distance, LayerMask mask);
    std::vector<RaycastHit2D> CircleCastAll(Vector2 origin, float radius, Vector2 dir, float distance,
                                            LayerMask mask);
    Collider2D* OverlapPoint(Vector2 p, LayerMask mask);

    static Physics2DWorld* Current(bool create = false);

    void AddBody(Rigidbody2D* rb);
    void RemoveBody(Rigidbody2D* rb);
    void AddCollider(Collider2D* c);
    void RemoveCollider(Collider2D* c);
    void AddJoint(Joint2D* j);
    void RemoveJoint(Joint2D* j);

    struct Impl;

  private:
    std::unique_ptr<Impl> impl_;
};

} // namespace lq
