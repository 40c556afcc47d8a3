#pragma once
#include <vector>

#include "platform/physics/BoxCollider2D.h"
#include "platform/physics/CastHit.h"
#include "platform/physics/CircleCollider2D.h"
#include "platform/physics/Collider2D.h"
#include "platform/physics/DistanceJoint2D.h"
#include "platform/physics/FixedJoint2D.h"
#include "platform/physics/Rigidbody2D.h"
#include "platform/reflect/Reflect.h"

namespace lq {

/// One hit of a 2D cast; its distance is 0 for a collider the cast starts in.
struct RaycastHit2D : CastHit<Vector2, Collider2D, Rigidbody2D> {
    /// For circle casts: the circle's centre at the touch (for rays, equal to point).
    Vector2 centroid{};
    /// distance / cast length.
    float fraction = 0;
};

/// Queries of the current scene's 2D world (Physics2DWorld). Masks test the colliders' object
/// layers; triggers are hit too.
class Physics2D {
  public:
    /// Casts that start inside a collider report it at distance 0 (on by default).
    static bool queriesStartInColliders;

    /// Every collider along the ray, nearest first, one hit each. A distance of 0 or less, or a
    /// zero direction, finds nothing.
    static std::vector<RaycastHit2D> RaycastAll(Vector2 origin, Vector2 direction, float distance,
                                                LayerMask mask);
    /// Every collider a circle of `radius` touches while moving along `direction` over
    /// `distance`, nearest first.
    static std::vector<RaycastHit2D> CircleCastAll(Vector2 origin, float radius, Vector2 direction,
                                                   float distance, LayerMask mask);
    /// The nearest hit of RaycastAll; false when there is none.
    static bool Raycast(Vector2 origin, Vector2 direction, float distance, LayerMask mask, RaycastHit2D& hit);
    static Collider2D* OverlapPoint(Vector2 point, LayerMask mask);
    static Vector2 gravity();
    static void SetGravity(Vector2 g);
};

} // namespace lq
