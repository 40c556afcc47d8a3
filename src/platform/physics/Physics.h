#pragma once
#include <vector>

#include "platform/physics/CastHit.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Collision.h"
#include "platform/physics/Rigidbody.h"
#include "platform/reflect/Reflect.h"

namespace lq {

/// Whether a query sees trigger colliders.
enum class QueryTriggers { Collide, Ignore };

/// Result of a line query.
struct RaycastHit : CastHit<Vector3, Collider, Rigidbody> {};

/// Queries and settings of the plane physics of the current scene (its PhysicsWorld). Layers are the
/// colliders' object layers. Main thread only; never call from inside a physics step (no game code
/// runs there anyway).
class Physics {
  public:
    /// Nearest collider crossed going from `from` to `to`, triggers included unless asked otherwise.
    /// A collider the line starts inside is never reported (the line leaves it, it doesn't hit it).
    static bool Linecast(Vector3 from, Vector3 to, LayerMask mask, RaycastHit& hit,
                         QueryTriggers triggers = QueryTriggers::Collide);
    /// Linecast against every layer.
    static bool Linecast(Vector3 from, Vector3 to, RaycastHit& hit);
    /// Linecast from `origin` along `direction` (need not be unit) over `maxDistance`.
    static bool Raycast(Vector3 origin, Vector3 direction, RaycastHit& hit, float maxDistance, LayerMask mask,
                        QueryTriggers triggers = QueryTriggers::Collide);
    /// The first collider containing the point, or null.
    static Collider* OverlapPoint(Vector2 point, LayerMask mask,
                                  QueryTriggers triggers = QueryTriggers::Collide);
    /// Every collider overlapping the circle.
    static std::vector<Collider*> OverlapCircleAll(Vector2 center, float radius, LayerMask mask,
                                                   QueryTriggers triggers = QueryTriggers::Collide);
    /// Colliders whose simulation boxes touch the world box [lo, hi] (a broad, cheap pre-test).
    static std::vector<Collider*> QueryBounds(Vector2 lo, Vector2 hi, LayerMask mask,
                                              QueryTriggers triggers = QueryTriggers::Collide);
    /// Brings colliders and bodies moved by code since the last step up to date now (queries do it
    /// themselves; exposed for code that reads bodies directly).
    static void SyncTransforms();

    /// Layers a and b (0–31) stop (or start again) meeting: no contacts, no triggers between them.
    /// The matrix is global, like the project's layer settings, and applies to every world.
    static void IgnoreLayerCollision(int a, int b, bool ignore = true);
    static bool GetIgnoreLayerCollision(int a, int b);
    /// Every layer meets every layer again.
    static void ResetLayerCollisions();
    /// Bit j of the result is set when layer `layer` meets layer j.
    static uint32_t LayerCollisionMask(int layer);

    /// Gravity of the current scene's world (default (0, −9.81)).
    static Vector3 gravity();
    static void SetGravity(Vector3 g);
};

} // namespace lq
