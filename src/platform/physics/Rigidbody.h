#pragma once
#include "platform/core/GameObject.h"
#include "platform/physics/BodyLink.h"

namespace lq {

class Collider;
class PhysicsWorld;

/// A moving body of the plane physics. Dynamic bodies are simulated (gravity, pushes, walls; they
/// run as continuous-collision "bullets" so a fast drag never tunnels through a wall); kinematic
/// bodies move only by their velocity or their transform. Its colliders are the enabled colliders
/// on its object and its children. After each physics step the body's position and rotation are
/// written back to its transform (z and any tilt kept); a transform moved by code or a tween
/// moves the body there before the next step. Field edits apply at the next step. Velocities are
/// world units (and degrees) per second. Main thread only.
class Rigidbody : public Component, public BodyLink<PhysicsWorld, Collider, Vector3> {
  public:
    float mass = 1.0f;
    /// Linear and angular damping.
    float drag = 0.0f;
    float angularDrag = 0.05f;
    bool useGravity = true;
    /// Multiplies the world's gravity (when useGravity is set).
    float gravityScale = 1.0f;
    bool isKinematic = false;
    /// The body never turns.
    bool freezeRotation = false;

    ~Rigidbody() override;

    Vector3 velocity() const;
    /// Takes effect at once (the next step moves by it); z is ignored.
    void SetVelocity(Vector3 v);
    /// Degrees per second about z.
    float angularVelocity() const;
    void SetAngularVelocity(float degreesPerSecond);
    /// World position of the body (the transform's, between steps).
    Vector3 position() const;
    /// Teleports body and transform to `p` now.
    void MovePosition(Vector3 p);
    /// Force in world units (mass · units / s²), applied over the next step.
    void AddForce(Vector3 force);
    /// Instant change of momentum.
    void AddImpulse(Vector3 impulse);

    void OnEnable() override;
    void OnDisable() override;
};

} // namespace lq
