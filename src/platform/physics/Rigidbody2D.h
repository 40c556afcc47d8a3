#pragma once
#include <cstdint>
#include <vector>

#include "platform/core/GameObject.h"

class b2Body;

namespace lq {

class Collider2D;
class Physics2DWorld;

enum class RigidbodyType2D { Dynamic = 0, Kinematic = 1, Static = 2 };

/// A body of the 2D physics world (the swinging rope and its hooks). It follows its transform when
/// code moves it and writes its simulated position and rotation back after each step, like the
/// plane-physics Rigidbody. Field edits (bodyType, mass…) apply at the next step. World units and
/// degrees per second. Main thread only.
class Rigidbody2D : public Component {
  public:
    RigidbodyType2D bodyType = RigidbodyType2D::Dynamic;
    float mass = 1.0f;
    float gravityScale = 1.0f;
    float drag = 0.0f;
    float angularDrag = 0.05f;
    bool freezeRotation = false;

    ~Rigidbody2D() override;

    /// The body's world position (the simulated one between steps).
    Vector2 position() const;
    /// Degrees.
    float rotation() const;
    Vector2 velocity() const;
    void SetVelocity(Vector2 v);
    float angularVelocity() const;
    void SetAngularVelocity(float degreesPerSecond);
    /// Teleports body and transform (z kept).
    void MovePosition(Vector2 p);
    void AddForce(Vector2 force);
    void AddImpulse(Vector2 impulse);

    void OnEnable() override;
    void OnDisable() override;

    /// The simulation body (null while disabled); for the 2D world and its joints.
    b2Body* body() const { return body_; }

  private:
    friend class Physics2DWorld;
    template <class, class> friend struct WorldCore;
    Physics2DWorld* world_ = nullptr;
    b2Body* body_ = nullptr;
    std::vector<Collider2D*> colliders_;
    Vector2 pendingVelocity_{};
    float pendingAngular_ = 0;
    uint64_t syncedVersion_ = 0;
    float syncedAngle_ = 0;
    int appliedType_ = -1;
    float appliedMass_ = -1, appliedGravity_ = -1e9f, appliedDrag_ = -1, appliedAngularDrag_ = -1;
    int appliedFixedRotation_ = -1;
};

} // namespace lq
