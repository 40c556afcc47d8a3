#pragma once
// Internal to the physics module. The plane world (PhysicsWorld) and the 2D world (Physics2DWorld)
// keep their colliders and bodies in a Box2D world the same way; that part is written once here.
// What differs stays with each world: body types and the fields it applies, how fixtures are
// tagged and taken down (the plane world tracks contacts through them), layer filtering, and
// whether concave outlines are cut into convex parts.

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/physics/Affine2.h"
#include "platform/physics/Geometry2D.h"

namespace lq {

namespace physics_detail {

constexpr float kPoseEpsilon = 1e-4f;
// Box2D asserts on (and cannot simulate) infinities and NaN; no room of a level is this far out.
constexpr float kMaxCoordinate = 1e7f;

inline bool Sane(float v) {
    return std::fabs(v) <= kMaxCoordinate; // false for NaN too
}
inline bool Sane(Vector2 v) {
    return Sane(v.x) && Sane(v.y);
}
// A coordinate brought into the world's range (NaN becomes 0).
inline float Tame(float v) {
    return v != v ? 0.0f : std::clamp(v, -kMaxCoordinate, kMaxCoordinate);
}
inline Vector2 Tame(Vector2 v) {
    return {Tame(v.x), Tame(v.y)};
}
inline float TameAngle(float a) {
    return std::isfinite(a) ? a : 0.0f;
}

inline b2Vec2 ToB2(Vector2 v) {
    return {v.x, v.y};
}
inline Vector2 FromB2(b2Vec2 v) {
    return {v.x, v.y};
}
inline Vector2 Flat(Vector2 v) {
    return v;
}
inline Vector2 Flat(Vector3 v) {
    return v.xy();
}

// Pose a body takes from its transform: the position and the angle of the turned x axis.
inline void PoseOf(const Transform* t, Vector2& pos, float& angle) {
    pos = Tame(t->position().xy());
    Vector3 r = t->rotation() * Vector3{1, 0, 0};
    angle = TameAngle(std::atan2(r.y, r.x));
}

template <class RB> Affine2 BodyFrame(const RB* rb) {
    Vector2 p;
    float a;
    PoseOf(rb->transform(), p, a);
    return Affine2::Rigid(p, a);
}

template <class C> int LayerOf(const C* c) {
    return c->gameObject() ? (c->gameObject()->layer & 31) : 0;
}

// The body a collider that is not simulated would join: the nearest enabled one up the chain.
template <class RB> RB* NearestEnabledBody(Transform* t) {
    for (; t; t = t->parent())
        for (auto* rb : t->gameObject()->template GetComponents<RB>())
            if (rb->enabled()) return rb;
    return nullptr;
}

// The world point lies in the collider's shape: in its fixtures once built, else in its pieces.
template <class C> bool ShapeContains(const C& c, const std::vector<b2Fixture*>& fixtures, Vector2 p) {
    if (!fixtures.empty()) {
        for (b2Fixture* f : fixtures)
            if (f->TestPoint({p.x, p.y})) return true;
        return false;
    }
    std::vector<ShapePiece> pieces;
    c.BuildPieces(c.worldAffine(), pieces);
    for (auto& piece : pieces) {
        if (piece.kind == ShapePiece::Kind::Circle) {
            if ((p - piece.center).sqrMagnitude() <= piece.radius * piece.radius) return true;
        } else if (geom::PointInPolygon(p, piece.points)) {
            return true;
        }
    }
    return false;
}

// Calls `visit(fixture)` for the fixtures whose Box2D boxes touch `box` until it returns false.
template <class Visit> void ForFixturesIn(const b2World& world, const b2AABB& box, Visit visit) {
    struct Q : b2QueryCallback {
        Visit* visit;
        bool ReportFixture(b2Fixture* f) override { return (*visit)(f); }
    } q;
    q.visit = &visit;
    if (!Sane(FromB2(box.lowerBound)) || !Sane(FromB2(box.upperBound))) return;
    world.QueryAABB(&q, box);
}

// Calls `visit(fixture)` for the fixtures that contain `p` until it returns false.
template <class Visit> void ForFixturesAt(const b2World& world, b2Vec2 p, Visit visit) {
    b2AABB box;
    box.lowerBound = p - b2Vec2(1e-4f, 1e-4f);
    box.upperBound = p + b2Vec2(1e-4f, 1e-4f);
    ForFixturesIn(world, box, [&](b2Fixture* f) { return !f->TestPoint(p) || visit(f); });
}

} // namespace physics_detail

/// Colliders `C` and bodies `RB` of one Box2D world: registration, binding a collider to its body
/// (or to a static body of its own), following transforms both ways, and fixtures from shape
/// pieces. A world's Impl derives from it and adds its own rules.
template <class C, class RB> struct WorldCore {
    b2World world{b2Vec2(0.0f, -9.81f)};
    std::vector<C*> colliders;
    std::vector<RB*> bodies;
    std::vector<C*> fresh;    // enabled since the last full sync: their fields were likely just set
    bool attachDirty = false; // a body came or went: colliders may belong to another one now
    uint64_t syncedClock = 0;
    std::vector<float> scratchSignature;
    std::vector<ShapePiece> scratchPieces;

    // ---- bodies ----

    static RB* FindBody(const C* c) {
        for (Transform* t = c->transform(); t; t = t->parent()) {
            GameObject* go = t->gameObject();
            if (!go->activeInHierarchy() || go->IsDestroying()) return nullptr;
            for (auto* rb : go->template GetComponents<RB>())
                if (rb->enabled() && !rb->IsDestroying()) return rb;
        }
        return nullptr;
    }

    // The body's mass as set, with the rotational inertia its fixtures give, scaled to match.
    static void ApplyMass(RB* rb) {
        b2Body* b = rb->body_;
        if (!b || b->GetType() != b2_dynamicBody) return;
        b->ResetMassData();
        b2MassData md;
        b->GetMassData(&md);
        float m = std::max(rb->mass, 1e-4f);
        if (md.mass > 0 && md.I > 0)
            md.I = md.I * m / md.mass;
        else
            md.I = 0;
        md.mass = m;
        b->SetMassData(&md);
    }

    // Hands edited fields to Box2D; `type` and `gravity` (the scale) are what the world derives
    // from the component's fields. `bullets`: dynamic bodies use continuous collision.
    static void ApplyFields(RB* rb, b2BodyType type, float gravity, bool bullets) {
        b2Body* b = rb->body_;
        bool massDirty = false;
        if (int(type) != rb->appliedType_) {
            b->SetType(type);
            if (bullets) b->SetBullet(type == b2_dynamicBody);
            rb->appliedType_ = int(type);
            massDirty = true;
        }
        if (gravity != rb->appliedGravity_) b->SetGravityScale(rb->appliedGravity_ = gravity);
        if (rb->drag != rb->appliedDrag_) b->SetLinearDamping(rb->appliedDrag_ = rb->drag);
        if (rb->angularDrag != rb->appliedAngularDrag_)
            b->SetAngularDamping(rb->appliedAngularDrag_ = rb->angularDrag);
        int fixed = rb->freezeRotation ? 1 : 0;
        if (fixed != rb->appliedFixedRotation_) {
            b->SetFixedRotation(fixed != 0); // resets the mass data
            rb->appliedFixedRotation_ = fixed;
            massDirty = true;
        }
        if (rb->mass != rb->appliedMass_ || massDirty) {
            rb->appliedMass_ = rb->mass;
            ApplyMass(rb);
        }
    }

    // Makes the Box2D body at the transform's pose with the velocity kept while it had none.
    // `def` brings the type; the caller applies the fields next (all count as edited).
    template <class W> void CreateBody(W* owner, RB* rb, b2BodyDef def) {
        using namespace physics_detail;
        Vector2 p;
        float a;
        PoseOf(rb->transform(), p, a);
        def.position = ToB2(p);
        def.angle = a;
        def.linearVelocity = ToB2(Flat(rb->pendingVelocity_));
        def.angularVelocity = rb->pendingAngular_ * Mathf::Deg2Rad;
        rb->body_ = world.CreateBody(&def);
        rb->world_ = owner;
        rb->appliedType_ = int(def.type);
        rb->appliedMass_ = rb->appliedDrag_ = rb->appliedAngularDrag_ = -1;
        rb->appliedGravity_ = -1e9f; // a gravity scale may well be -1
        rb->appliedFixedRotation_ = -1;
        rb->syncedVersion_ = rb->transform()->version();
        rb->syncedAngle_ = a;
        bodies.push_back(rb);
        attachDirty = true; // colliders without a body under it now move with it
    }

    // Takes the body out of the simulation, keeping its velocity for when it comes back. Its
    // colliders lose their fixtures through `detach` and find their new body at the next sync.
    template <class Detach> void DestroyBody(RB* rb, Detach detach) {
        if (!rb->body_) return;
        rb->pendingVelocity_ = physics_detail::FromB2(rb->body_->GetLinearVelocity());
        rb->pendingAngular_ = rb->body_->GetAngularVelocity() * Mathf::Rad2Deg;
        std::vector<C*> cs = rb->colliders_;
        for (C* c : cs) {
            detach(c);
            c->body_ = nullptr;
            c->dirty_ = true;
        }
        rb->colliders_.clear();
        world.DestroyBody(rb->body_);
        rb->body_ = nullptr;
        rb->world_ = nullptr;
        std::erase(bodies, rb);
        attachDirty = true;
    }

    // ---- colliders ----

    // Counts an enabled collider in; false when it already is. The caller builds it next.
    template <class W> bool Enlist(W* owner, C* c) {
        if (c->world_ == owner) return false;
        c->world_ = owner;
        colliders.push_back(c);
        fresh.push_back(c);
        return true;
    }

    // Counts a collider out once its fixtures are gone.
    void Discharge(C* c) {
        if (c->ownBody_) {
            world.DestroyBody(c->ownBody_);
            c->ownBody_ = nullptr;
        }
        if (c->body_) std::erase(c->body_->colliders_, c);
        c->body_ = nullptr;
        c->world_ = nullptr;
        std::erase(colliders, c);
        std::erase(fresh, c);
    }

    // Ties the collider (its fixtures already gone) to `rb`, or without one to a static body of
    // its own at the collider's pose, and notes what its fixtures will be built from. Returns the
    // body they go on and sets `frame`, collider-local → that body.
    b2Body* Bind(C* c, RB* rb, Affine2& frame) {
        using namespace physics_detail;
        c->dirty_ = false;
        if (c->body_ != rb) {
            if (c->body_) std::erase(c->body_->colliders_, c);
            c->body_ = rb;
            if (rb) rb->colliders_.push_back(c);
        }
        Affine2 m = c->worldAffine();
        b2Body* target;
        if (rb) {
            if (c->ownBody_) {
                world.DestroyBody(c->ownBody_);
                c->ownBody_ = nullptr;
            }
            target = rb->body_;
            frame = BodyFrame(rb).Inverse() * m;
        } else {
            Vector2 pos = Tame(m.translation());
            float ang = TameAngle(m.angle());
            if (!c->ownBody_) {
                b2BodyDef def;
                def.type = b2_staticBody;
                def.position = ToB2(pos);
                def.angle = ang;
                c->ownBody_ = world.CreateBody(&def);
            } else {
                c->ownBody_->SetTransform(ToB2(pos), ang);
            }
            target = c->ownBody_;
            frame = Affine2::Rigid(pos, ang).Inverse() * m;
        }
        c->relative_ = frame;
        c->syncedVersion_ = c->transform()->version();
        c->signature_.clear();
        c->ShapeSignature(c->signature_);
        return target;
    }

    // Builds the collider's shape in `frame` as fixtures on `body`, each tagged with `tag()`.
    // Box2D takes only convex polygons of few corners: `split` cuts an outline into such parts,
    // otherwise its convex hull stands for it.
    template <class Tag> void AddFixtures(C* c, b2Body* body, const Affine2& frame, bool split, Tag tag) {
        using namespace physics_detail;
        b2FixtureDef fd;
        fd.density = 1.0f;
        fd.friction = 0.4f;
        fd.restitution = 0.0f;
        fd.isSensor = c->isTrigger;
        auto add = [&](const b2Shape& shape) {
            fd.shape = &shape;
            fd.userData.pointer = tag();
            c->fixtures_.push_back(body->CreateFixture(&fd));
        };
        auto addPolygon = [&](const std::vector<Vector2>& outline) {
            for (Vector2 p : outline)
                if (!Sane(p)) return;
            std::vector<Vector2> hull = geom::ConvexHull(outline);
            if (hull.size() < 3 || int(hull.size()) > b2_maxPolygonVertices) return;
            Vector2 lo = hull[0], hi = hull[0];
            for (Vector2 p : hull) {
                lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
                hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
            }
            // Box2D swaps a polygon it cannot hull for a unit box; never hand it one.
            if (hi.x - lo.x < b2_linearSlop || hi.y - lo.y < b2_linearSlop) return;
            if (geom::SignedArea(hull) < 1e-5f) return;
            b2Vec2 v[b2_maxPolygonVertices];
            for (size_t i = 0; i < hull.size(); ++i)
                v[i] = ToB2(hull[i]);
            b2PolygonShape s;
            s.Set(v, int32(hull.size()));
            add(s);
        };
        scratchPieces.clear();
        c->BuildPieces(frame, scratchPieces);
        for (const ShapePiece& piece : scratchPieces) {
            if (piece.kind == ShapePiece::Kind::Circle) {
                if (!(piece.radius > 1e-4f) || !Sane(piece.radius) || !Sane(piece.center)) continue;
                b2CircleShape s;
                s.m_p = ToB2(piece.center);
                s.m_radius = piece.radius;
                add(s);
            } else if (split) {
                bool sane = true;
                for (Vector2 p : piece.points)
                    sane = sane && Sane(p);
                if (!sane) continue;
                for (auto& convex : geom::ConvexPieces(piece.points, b2_maxPolygonVertices))
                    addPolygon(convex);
            } else {
                addPolygon(piece.points);
            }
        }
    }

    // The collider needs new fixtures: marked so, its body changed, or (`full`) its shape was edited.
    bool Stale(C* c, bool full) {
        if (c->dirty_) return true;
        bool moved = c->transform()->version() != c->syncedVersion_;
        if ((moved || attachDirty) && FindBody(c) != c->body_) return true;
        if (!full) return false;
        scratchSignature.clear();
        c->ShapeSignature(scratchSignature);
        return scratchSignature != c->signature_;
    }

    // Follows a moved transform: a collider without a body takes its own body along. False when
    // the shape moved against its body (or was scaled), which needs new fixtures.
    bool Follow(C* c) {
        using namespace physics_detail;
        uint64_t v = c->transform()->version();
        if (v == c->syncedVersion_) return true;
        Affine2 m = c->worldAffine();
        if (c->body_) {
            if (!(BodyFrame(c->body_).Inverse() * m).NearlyEqual(c->relative_, kPoseEpsilon)) return false;
        } else if (c->ownBody_) {
            Vector2 pos = Tame(m.translation());
            float ang = TameAngle(m.angle());
            if (!(Affine2::Rigid(pos, ang).Inverse() * m).NearlyEqual(c->relative_, kPoseEpsilon))
                return false;
            c->ownBody_->SetTransform(ToB2(pos), ang);
        }
        c->syncedVersion_ = v;
        return true;
    }

    // ---- both ways ----

    // When anything may have changed since the last time, moves bodies to their transforms
    // (`full`: `applyFields(rb)` too) and brings each collider up with `syncCollider(c, full)`
    // (full also for colliders enabled since).
    template <class ApplyFn, class SyncFn> void SyncAll(bool full, ApplyFn applyFields, SyncFn syncCollider) {
        using namespace physics_detail;
        if (!full && Transform::changeClock() == syncedClock && !attachDirty && fresh.empty()) return;
        // By index: a rebuilt collider may add its body.
        for (size_t i = 0; i < bodies.size(); ++i) {
            RB* rb = bodies[i];
            if (!rb->body_) continue;
            if (full) applyFields(rb);
            uint64_t v = rb->transform()->version();
            if (v == rb->syncedVersion_) continue;
            Vector2 p;
            float a;
            PoseOf(rb->transform(), p, a);
            rb->body_->SetTransform(ToB2(p), a);
            rb->syncedAngle_ = a;
            rb->syncedVersion_ = v;
        }
        for (size_t i = 0; i < colliders.size(); ++i) {
            C* c = colliders[i];
            syncCollider(c, full || std::find(fresh.begin(), fresh.end(), c) != fresh.end());
        }
        fresh.clear();
        attachDirty = false;
        syncedClock = Transform::changeClock();
    }

    // After a step: each moving body's pose to its transform (z and any tilt kept), turning it by
    // the angle the body turned.
    void WriteBack() {
        for (RB* rb : bodies) {
            b2Body* b = rb->body_;
            if (!b || b->GetType() == b2_staticBody) continue;
            Transform* t = rb->transform();
            b2Vec2 p = b->GetPosition();
            float ang = b->GetAngle();
            Vector3 cur = t->position();
            if (std::fabs(p.x - cur.x) > 1e-6f || std::fabs(p.y - cur.y) > 1e-6f)
                t->SetPosition({p.x, p.y, cur.z});
            float turn = ang - rb->syncedAngle_;
            if (!rb->freezeRotation && std::fabs(turn) > 1e-7f)
                t->SetRotation(Quaternion::AngleAxis(turn * Mathf::Rad2Deg, {0, 0, 1}) * t->rotation());
            rb->syncedAngle_ = ang;
            rb->syncedVersion_ = t->version();
            for (C* c : rb->colliders_)
                c->syncedVersion_ = c->transform()->version();
        }
        syncedClock = Transform::changeClock();
    }

    // The world goes before its components (never in a normal scene teardown): they must not
    // touch it afterwards. Fixture tags are the world's to free first.
    void Orphan() {
        for (C* c : colliders) {
            c->fixtures_.clear();
            c->ownBody_ = nullptr;
            c->body_ = nullptr;
            c->world_ = nullptr;
        }
        for (RB* rb : bodies) {
            rb->body_ = nullptr;
            rb->world_ = nullptr;
            rb->colliders_.clear();
        }
    }
};

} // namespace lq
