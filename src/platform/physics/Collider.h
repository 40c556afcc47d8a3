#pragma once
#include <cstdint>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/physics/Affine2.h"
#include "platform/physics/Geometry2D.h"

class b2Body;
class b2Fixture;

namespace lq {

class Rigidbody;
class PhysicsWorld;

/// World-aligned box (z is always 0 in the plane physics).
struct Bounds {
    Vector3 center{};
    Vector3 size{};
    Vector3 extents() const { return size * 0.5f; }
    Vector3 min() const { return center - extents(); }
    Vector3 max() const { return center + extents(); }
    bool Contains(Vector3 p) const {
        Vector3 lo = min(), hi = max();
        return p.x >= lo.x && p.x <= hi.x && p.y >= lo.y && p.y <= hi.y;
    }
    bool Intersects(const Bounds& o) const {
        Vector3 a0 = min(), a1 = max(), b0 = o.min(), b1 = o.max();
        return a0.x <= b1.x && b0.x <= a1.x && a0.y <= b1.y && b0.y <= a1.y;
    }
};

/// Base of the plane-physics shapes (the game's "3D" colliders, all in the plane z = 0). A collider
/// moves with the nearest enabled Rigidbody on its object or a parent; without one it is static and
/// follows its transform (moves by code or tweens are picked up before each physics step and by
/// queries). Its object's layer decides what it meets (Physics::IgnoreLayerCollision) and which
/// queries see it. Disabling it (or deactivating its object) ends its contacts; enabling it while it
/// overlaps something reports a fresh enter after the next step. Shape fields (size, radius…)
/// may be changed at any time and apply at the next physics step; a collider enabled since the
/// last step also takes them at the next query (so "add, set size, linecast" works). Main thread only.
class Collider : public Component {
  public:
    /// A trigger reports enter/exit but never pushes anything.
    bool isTrigger = false;

    ~Collider() override;

    /// The body this collider moves with, or null when it is static.
    Rigidbody* attachedRigidbody() const;
    /// World box around the shape (zero size when the shape is degenerate, e.g. scaled to 0).
    Bounds bounds() const;
    /// The shape as one closed counter-clockwise loop in world units. Round parts become
    /// `circleSides`-gons whose edges touch the true circle (the loop encloses the shape).
    void GetWorldOutline(std::vector<Vector2>& out, int circleSides = 20) const;
    /// The world point lies inside the shape.
    bool OverlapPoint(Vector2 point) const;

    void OnEnable() override;
    void OnDisable() override;

    /// Convex pieces of the shape mapped through `toFrame` (collider-local → frame).
    virtual void BuildPieces(const Affine2& toFrame, std::vector<ShapePiece>& out) const = 0;
    /// Outline loop mapped through `toWorld`.
    virtual void BuildOutline(const Affine2& toWorld, int circleSides, std::vector<Vector2>& out) const = 0;
    /// Every value the shape depends on, so the world can tell when a field was edited.
    virtual void ShapeSignature(std::vector<float>& out) const = 0;

    /// Collider-local → world map of the plane.
    Affine2 worldAffine() const;

  private:
    friend class PhysicsWorld;
    template <class, class> friend struct WorldCore;
    PhysicsWorld* world_ = nullptr;
    Rigidbody* body_ = nullptr; // attached body, null when static
    b2Body* ownBody_ = nullptr; // the static body of a collider without a Rigidbody
    std::vector<b2Fixture*> fixtures_;
    uint64_t serial_ = 0;        // changes on every enable: one contact identity per enabled spell
    uint64_t syncedVersion_ = 0; // transform version the fixtures were last matched to
    Affine2 relative_;           // shape frame relative to its body, as last built
    std::vector<float> signature_;
    int layer_ = 0;
    bool dirty_ = true; // fixtures must be rebuilt at the next sync
};

} // namespace lq
