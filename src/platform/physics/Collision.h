#pragma once
#include <vector>

#include "platform/core/GameObject.h"

namespace lq {

class Collider;
class Rigidbody;

/// One point of a solid contact as the receiving side sees it.
struct ContactPoint {
    Vector3 point{};
    /// Points from the other collider toward this one (the way this side is pushed out).
    Vector3 normal{};
    /// Negative when the shapes overlap.
    float separation = 0;
    Collider* thisCollider = nullptr;
    Collider* otherCollider = nullptr;
};

/// What OnCollisionEnter receives: the other side of the contact. The pointers are valid for the
/// duration of the call only; keep Refs to hold on to anything.
struct Collision {
    /// The other collider.
    Collider* collider = nullptr;
    /// The other collider's body, if it has one.
    Rigidbody* rigidbody = nullptr;
    std::vector<ContactPoint> contacts;
    /// Velocity of the other side relative to this one when the contact began.
    Vector3 relativeVelocity{};

    /// The other side's object: its body's object when it has a body, else the collider's object.
    GameObject* gameObject() const;
    Transform* transform() const;
    int contactCount() const { return int(contacts.size()); }
    const ContactPoint& GetContact(int i) const { return contacts[size_t(i)]; }
};

} // namespace lq
