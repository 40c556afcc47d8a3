#pragma once
#include "platform/core/GameObject.h"
#include "platform/physics/BodyLink.h"

namespace lq {

class Collider2D;
class Physics2DWorld;

enum class RigidbodyType2D { Dynamic = 0, Kinematic = 1, Static = 2 };

/// A body of the 2D physics world (the swinging rope and its hooks). It follows its transform when
/// code moves it and writes its simulated position and rotation back after each step, like the
/// plane-physics Rigidbody. Field edits (bodyType, mass…) apply at the next step. World units and
/// degrees per second. Main thread only.
class Rigidbody2D : public Component, public BodyLink<Physics2DWorld, Collider2D, Vector2> {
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
};

} // namespace lq
