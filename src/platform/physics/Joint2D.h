#pragma once
#include "platform/core/GameObject.h"

class b2Body;
class b2Joint;
class b2World;

namespace lq {

class Rigidbody2D;
class Physics2DWorld;

/// Base of the 2D joints. It ties the Rigidbody2D on its own object (added when missing, as
/// the joint needs one) to `connectedBody`, or to a fixed point of the world when that is null.
/// Enabling and disabling the component switches the joint on and off; changing connectedBody
/// re-ties it at the next step. Anchors are local points of the own and the connected body.
class Joint2D : public Component {
  public:
    Ref<Rigidbody2D> connectedBody;
    /// The two tied bodies may still collide with each other.
    bool enableCollision = false;
    Vector2 anchor{};
    Vector2 connectedAnchor{};

    ~Joint2D() override;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    /// The joint is live in the simulation now.
    bool isActive() const { return joint_ != nullptr; }

  protected:
    friend class Physics2DWorld;
    /// Makes the Box2D joint between the two bodies (anchors in world units given).
    virtual b2Joint* Create(b2World& world, b2Body* a, b2Body* b, Vector2 worldAnchorA,
                            Vector2 worldAnchorB) = 0;
    /// A setting changed since the joint was made, so it must be made again.
    virtual bool SettingsChanged() const { return false; }

    Physics2DWorld* world_ = nullptr;
    b2Joint* joint_ = nullptr;
    b2Body* builtA_ = nullptr;
    b2Body* builtB_ = nullptr;
    Ref<Rigidbody2D> builtConnected_;
    bool builtToWorld_ = false;
};

} // namespace lq
