#pragma once
#include <cstdint>
#include <vector>

class b2Body;

namespace lq {

template <class, class> struct WorldCore;

/// What a body component (Rigidbody, Rigidbody2D) keeps of its simulation body between steps, the
/// same for both worlds: `World` and the shared WorldCore keep it, the component reads it.
template <class World, class ColliderT, class Vec> class BodyLink {
  protected:
    friend World;
    template <class, class> friend struct WorldCore;

    World* world_ = nullptr;
    b2Body* body_ = nullptr;
    std::vector<ColliderT*> colliders_;
    /// The velocity set while there is no body, and kept while it is out of the simulation.
    Vec pendingVelocity_{};
    float pendingAngular_ = 0;
    uint64_t syncedVersion_ = 0;
    float syncedAngle_ = 0; // body angle (radians) the transform last matched
    // Field values as last applied, to notice edits (the world resets them with each new body).
    int appliedType_ = -1;
    float appliedMass_ = -1, appliedGravity_ = -1e9f, appliedDrag_ = -1, appliedAngularDrag_ = -1;
    int appliedFixedRotation_ = -1;
};

} // namespace lq
