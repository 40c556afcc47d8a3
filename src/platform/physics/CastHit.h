#pragma once
#include "platform/core/GameObject.h"

namespace lq {

/// What every cast of either world reports: where it touched which collider. `Vec` is the world's
/// vector (Vector3 for the plane physics, Vector2 for the 2D world). Pointers are valid until
/// objects are destroyed; don't keep them.
template <class Vec, class ColliderT, class BodyT> struct CastHit {
    /// Where the cast touched the surface.
    Vec point{};
    /// Surface normal at the hit, pointing out of the collider.
    Vec normal{};
    /// Along the cast from its start to the hit, world units.
    float distance = 0;
    ColliderT* collider = nullptr;
    /// The collider's body, if it has one.
    BodyT* rigidbody = nullptr;
    Transform* transform() const { return collider ? collider->transform() : nullptr; }
};

} // namespace lq
