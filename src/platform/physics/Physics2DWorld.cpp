/*
 * Runs one scene's 2D bodies, colliders and joints in a Box2D world and answers ray, circle and
 * point queries against it. Components enlist themselves; a fixed step then syncs them into Box2D,
 * ties the joints, steps, and writes the result back. Queries first do a partial sync, which
 * leaves joints alone, and turn fixtures back into colliders through the pointer in the fixture's
 * user data. A collider may own several fixtures, so cast hits are merged to one per collider and
 * sorted by distance. The static Physics2D functions at the end forward to the current scene's
 * world.
 */
#include "platform/physics/Physics2DWorld.h"

#include <box2d/box2d.h>

#include <algorithm>

#include "platform/physics/WorldCore.h"

namespace lq {

namespace {

using physics_detail::FromB2;
using physics_detail::LayerOf;
using physics_detail::ToB2;

Collider2D* ColliderOf(const b2Fixture* f) {
    return reinterpret_cast<Collider2D*>(const_cast<b2Fixture*>(f)->GetUserData().pointer);
}

} // namespace

// Adds body types, joints and the merging of cast hits to WorldCore. Components hold raw pointers
// to their Box2D objects, so whatever destroys such an object must also clear the component's
// copy.
struct Physics2DWorld::Impl : WorldCore<Collider2D, Rigidbody2D> {
    struct Goodbye : b2DestructionListener {
        // Box2D drops the joints of a body it destroys; the component must forget its pointer.
        void SayGoodbye(b2Joint* j) override {
            if (auto* jc = reinterpret_cast<Joint2D*>(j->GetUserData().pointer)) jc->joint_ = nullptr;
        }
        void SayGoodbye(b2Fixture*) override {}
    };

    Goodbye goodbye;
    // Static body without a Rigidbody2D; joints with no connected body are tied to it.
    b2Body* ground = nullptr;
    std::vector<Joint2D*> joints;

    Impl() {
        world.SetDestructionListener(&goodbye);
        b2BodyDef def;
        ground = world.CreateBody(&def);
    }

    static b2BodyType TypeOf(RigidbodyType2D t) {
        switch (t) {
        case RigidbodyType2D::Static:
            return b2_staticBody;
        case RigidbodyType2D::Kinematic:
            return b2_kinematicBody;
        default:
            return b2_dynamicBody;
        }
    }

    void ApplyParams(Rigidbody2D* rb) { ApplyFields(rb, TypeOf(rb->bodyType), rb->gravityScale, false); }

    void AddBody(Physics2DWorld* owner, Rigidbody2D* rb) {
        // The body may exist already, since Rebuild makes it early when a collider is synced
        // first.
        if (rb->body_) return;
        b2BodyDef def;
        def.type = TypeOf(rb->bodyType);
        CreateBody(owner, rb, def);
        ApplyParams(rb);
    }

    void DestroyFixtures(Collider2D* c) {
        for (b2Fixture* f : c->fixtures_)
            f->GetBody()->DestroyFixture(f);
        // Box2D has freed these fixtures, so keeping the pointers would make the next rebuild
        // destroy them twice.
        c->fixtures_.clear();
    }

    void RemoveBody(Rigidbody2D* rb) {
        // Its joints go with the Box2D body (Goodbye clears them).
        DestroyBody(rb, [this](Collider2D* c) { DestroyFixtures(c); });
    }

    // Makes the fixtures again on whichever body the collider belongs to now. The body must exist
    // before Bind chooses the target, and ApplyMass waits until the new fixtures are attached.
    void Rebuild(Physics2DWorld* owner, Collider2D* c) {
        DestroyFixtures(c);
        Rigidbody2D* rb = FindBody(c);
        if (rb && !rb->body_) AddBody(owner, rb);
        Affine2 frame;
        b2Body* target = Bind(c, rb, frame);
        AddFixtures(c, target, frame, false, [c] { return reinterpret_cast<uintptr_t>(c); });
        if (rb) ApplyMass(rb);
    }

    void SyncCollider(Physics2DWorld* owner, Collider2D* c, bool full) {
        // Follow is tried only on a collider that isn't stale; when it returns false, the fixtures
        // are rebuilt too.
        if (Stale(c, full) || !Follow(c)) Rebuild(owner, c);
    }

    void DestroyJoint(Joint2D* j) {
        if (j->joint_) world.DestroyJoint(j->joint_);
        // Box2D calls SayGoodbye only for joints it drops along with a body, so an explicit
        // destroy must clear the pointer itself.
        j->joint_ = nullptr;
    }

    // Compares what the joint was built from with what it should tie now and remakes it only on a
    // difference. Remaking it each step would throw away the impulses Box2D carries over between
    // steps.
    void SyncJoint(Joint2D* j) {
        Rigidbody2D* own = j->GetComponent<Rigidbody2D>();
        if (own && (!own->enabled() || !own->body_)) own = nullptr;
        Rigidbody2D* conn = j->connectedBody.get();
        bool toWorld = conn == nullptr;
        b2Body* a = own ? own->body_ : nullptr;
        b2Body* b = toWorld ? ground : conn->body_;
        // A body is missing or the own one is disabled. The joint stays enlisted, so a later full
        // sync can tie it again.
        if (!a || !b) return DestroyJoint(j);
        // Anchors and enableCollision are not compared here; a change to them counts only if the
        // subclass reports it through SettingsChanged.
        bool same = j->joint_ && j->builtA_ == a && j->builtB_ == b && j->builtToWorld_ == toWorld &&
                    j->builtConnected_ == j->connectedBody && !j->SettingsChanged();
        if (same) return;
        DestroyJoint(j);
        Vector2 wa = FromB2(a->GetWorldPoint(ToB2(j->anchor)));
        // Without a connected body, connectedAnchor is already a world point. Otherwise it is
        // local: (1, 0) on an unrotated body at (2, 0) gives (3, 0).
        Vector2 wb = toWorld ? j->connectedAnchor : FromB2(b->GetWorldPoint(ToB2(j->connectedAnchor)));
        j->joint_ = j->Create(world, a, b, wa, wb);
        // Lets Goodbye find the component when Box2D drops the joint itself.
        if (j->joint_) j->joint_->GetUserData().pointer = reinterpret_cast<uintptr_t>(j);
        j->builtA_ = a;
        j->builtB_ = b;
        j->builtToWorld_ = toWorld;
        j->builtConnected_ = j->connectedBody;
    }

    void Sync(Physics2DWorld* owner, bool full) {
        SyncAll(
            full, [this](Rigidbody2D* rb) { ApplyParams(rb); },
            [this, owner](Collider2D* c, bool all) { SyncCollider(owner, c, all); });
        // Joints come last because SyncJoint needs bodies that exist and stand in their current
        // poses.
        if (full)
            for (size_t i = 0; i < joints.size(); ++i)
                SyncJoint(joints[i]);
    }

    // World-space convex outline of a polygon fixture (Box2D keeps them counter-clockwise).
    static std::vector<Vector2> WorldPolygon(const b2Fixture* f) {
        // The cast is unchecked, so the caller must have tested for e_polygon.
        auto* poly = static_cast<const b2PolygonShape*>(f->GetShape());
        std::vector<Vector2> out;
        for (int i = 0; i < poly->m_count; ++i)
            out.push_back(FromB2(f->GetBody()->GetWorldPoint(poly->m_vertices[i])));
        return out;
    }

    static void Sort(std::vector<RaycastHit2D>& hits) {
        // Stable, so hits at equal distance, such as several colliders the cast starts in, keep
        // the order they were found in.
        std::stable_sort(hits.begin(), hits.end(), [](const RaycastHit2D& a, const RaycastHit2D& b) {
            return a.distance < b.distance;
        });
    }

    // One hit per collider: the nearest.
    static void Keep(std::vector<RaycastHit2D>& hits, const RaycastHit2D& h) {
        for (auto& e : hits)
            if (e.collider == h.collider) {
                // Pieces of one collider hit at 2.5 and then 1.5 leave the hit at 1.5; on a tie
                // the first one stays.
                if (h.distance < e.distance) e = h;
                return;
            }
        hits.push_back(h);
    }
};

Physics2DWorld::Physics2DWorld() : impl_(std::make_unique<Impl>()) {}

Physics2DWorld::~Physics2DWorld() {
    impl_->Orphan();
    // Joint components can outlive the world. With world_ null, their destructors no longer call
    // back into it.
    for (Joint2D* j : impl_->joints) {
        j->joint_ = nullptr;
        j->world_ = nullptr;
    }
    // The listener is a member of Impl while the world sits in its base class, so the listener is
    // destroyed first and must be detached.
    impl_->world.SetDestructionListener(nullptr);
}

Physics2DWorld* Physics2DWorld::Current(bool create) {
    Scene* s = Scene::Current();
    if (!s) return nullptr;
    // Queries ask without create, so a scene with no 2D world doesn't gain one just by being
    // queried.
    return create ? s->GetOrAddSystem<Physics2DWorld>() : s->GetSystem<Physics2DWorld>();
}

Vector2 Physics2DWorld::gravity() const {
    return FromB2(impl_->world.GetGravity());
}
void Physics2DWorld::SetGravity(Vector2 g) {
    impl_->world.SetGravity(ToB2(g));
}
void Physics2DWorld::Sync(bool full) {
    impl_->Sync(this, full);
}

void Physics2DWorld::FixedStep(float dt) {
    // The full sync carries changes made by code into Box2D before the step; WriteBack brings the
    // outcome back after it. 8 and 3 are the velocity and position iterations.
    impl_->Sync(this, true);
    impl_->world.Step(dt, 8, 3);
    impl_->WriteBack();
}

void Physics2DWorld::AddBody(Rigidbody2D* rb) {
    impl_->AddBody(this, rb);
}
void Physics2DWorld::RemoveBody(Rigidbody2D* rb) {
    impl_->RemoveBody(rb);
}

void Physics2DWorld::AddCollider(Collider2D* c) {
    if (impl_->Enlist(this, c)) impl_->Rebuild(this, c);
}

void Physics2DWorld::RemoveCollider(Collider2D* c) {
    if (c->world_ != this) return;
    impl_->DestroyFixtures(c);
    // Discharge follows the removal of the fixtures, so no fixture is left tagged with a collider
    // that has gone.
    impl_->Discharge(c);
}

void Physics2DWorld::AddJoint(Joint2D* j) {
    if (j->world_ == this) return;
    j->world_ = this;
    // Only enlists the joint; SyncJoint makes the Box2D joint at a full sync once both bodies
    // exist.
    impl_->joints.push_back(j);
}

void Physics2DWorld::RemoveJoint(Joint2D* j) {
    if (j->world_ != this) return;
    impl_->DestroyJoint(j);
    j->world_ = nullptr;
    std::erase(impl_->joints, j);
}

std::vector<RaycastHit2D> Physics2DWorld::RaycastAll(Vector2 origin, Vector2 dir, float distance,
                                                     LayerMask mask) {
    std::vector<RaycastHit2D> hits;
    Vector2 d = dir.normalized();
    // The negated test also turns away a NaN distance, which `distance <= 0` would let through.
    if (d.sqrMagnitude() == 0 || !(distance > 0)) return hits;
    if (!physics_detail::Sane(origin) || !physics_detail::Sane(origin + d * distance)) return hits;
    Sync(false);
    struct Cast : b2RayCastCallback {
        LayerMask mask;
        float length;
        std::vector<RaycastHit2D>* hits;
        float ReportFixture(b2Fixture* f, const b2Vec2& p, const b2Vec2& n, float frac) override {
            Collider2D* c = ColliderOf(f);
            // -1 makes Box2D ignore this fixture and carry on with the ray at its present length.
            if (!c || !mask.Contains(LayerOf(c))) return -1;
            RaycastHit2D h;
            h.point = h.centroid = FromB2(p);
            h.normal = FromB2(n);
            h.fraction = frac;
            // A ray of length 8 hit at fraction 0.25 gives distance 2.
            h.distance = frac * length;
            h.collider = c;
            h.rigidbody = c->attachedRigidbody();
            Impl::Keep(*hits, h);
            return 1; // keep going: every hit along the way
        }
    } cast;
    cast.mask = mask;
    cast.length = distance;
    cast.hits = &hits;
    impl_->world.RayCast(&cast, ToB2(origin), ToB2(origin + d * distance));
    // Box2D's ray cast doesn't report a circle or polygon the ray starts inside, so a point test
    // finds those. They count as distance 0, so Keep lets them replace a farther hit on another
    // piece of the same collider.
    if (Physics2D::queriesStartInColliders) {
        physics_detail::ForFixturesAt(impl_->world, ToB2(origin), [&](b2Fixture* f) {
            Collider2D* c = ColliderOf(f);
            if (!c || !mask.Contains(LayerOf(c))) return true;
            RaycastHit2D h;
            h.point = h.centroid = origin;
            // No surface was crossed, so the normal simply faces back along the ray.
            h.normal = -d;
            h.collider = c;
            h.rigidbody = c->attachedRigidbody();
            Impl::Keep(hits, h);
            return true;
        });
    }
    Impl::Sort(hits);
    return hits;
}

// Gathers the fixtures near the swept path, then finds the exact touch for each. Fixtures the
// circle already overlaps at the start are handled apart from those it meets on the way.
std::vector<RaycastHit2D> Physics2DWorld::CircleCastAll(Vector2 origin, float radius, Vector2 dir,
                                                        float distance, LayerMask mask) {
    std::vector<RaycastHit2D> hits;
    Vector2 d = dir.normalized();
    if (d.sqrMagnitude() == 0 || !(distance > 0)) return hits;
    // A circle without size is a ray; negative and NaN radii end up here too.
    if (!(radius > 0)) return RaycastAll(origin, dir, distance, mask);
    Sync(false);
    Vector2 end = origin + d * distance;
    b2AABB box;
    // From (0, 0) to (4, 0) with radius 1, the box runs from (-1, -1) to (5, 1).
    box.lowerBound = {std::min(origin.x, end.x) - radius, std::min(origin.y, end.y) - radius};
    box.upperBound = {std::max(origin.x, end.x) + radius, std::max(origin.y, end.y) + radius};
    std::vector<b2Fixture*> found;
    physics_detail::ForFixturesIn(impl_->world, box, [&](b2Fixture* f) {
        Collider2D* c = ColliderOf(f);
        if (c && mask.Contains(LayerOf(c))) found.push_back(f);
        return true;
    });
    bool startIn = Physics2D::queriesStartInColliders;
    for (b2Fixture* f : found) {
        Collider2D* c = ColliderOf(f);
        RaycastHit2D h;
        h.collider = c;
        h.rigidbody = c->attachedRigidbody();
        if (f->GetShape()->GetType() == b2Shape::e_circle) {
            auto* cs = static_cast<const b2CircleShape*>(f->GetShape());
            Vector2 center = FromB2(f->GetBody()->GetWorldPoint(cs->m_p));
            float rr = cs->m_radius;
            Vector2 away = origin - center;
            if (away.magnitude() <= rr + radius) {
                if (!startIn) continue;
                // Coinciding centres give no direction to normalize, so the normal faces back
                // along the cast.
                h.normal = away.sqrMagnitude() > 0 ? away.normalized() : -d;
                h.point = center + h.normal * rr;
                h.centroid = origin;
            } else {
                // Growing the fixture's circle by the moving radius lets a plain ray stand for the
                // moving circle. With radii 1 and 0.5 and a centre 5 ahead, the ray meets the 1.5
                // circle at t = 3.5.
                float t = geom::RayCircle(origin, d, center, rr + radius, distance);
                if (t < 0) continue;
                h.centroid = origin + d * t;
                h.normal = (h.centroid - center).normalized();
                h.point = center + h.normal * rr;
                h.distance = t;
            }
        } else if (f->GetShape()->GetType() == b2Shape::e_polygon) {
            std::vector<Vector2> poly = Impl::WorldPolygon(f);
            // The distance is negative inside, so this covers a centre within the polygon as well
            // as one that is merely close to an edge.
            if (geom::SignedDistanceToConvex(origin, poly) <= radius) {
                if (!startIn) continue;
                // Nearest boundary point gives the touch.
                Vector2 best = origin;
                float bestD = 1e30f;
                for (size_t i = 0; i < poly.size(); ++i) {
                    // Projects the origin onto the edge and clamps to its ends; a zero-length edge
                    // uses s = 0 to avoid dividing by zero. For edge (0, 0)-(4, 0) and origin (1,
                    // 2), s = 4/16 = 0.25, p = (1, 0) and dd = 4.
                    Vector2 a = poly[i], b = poly[(i + 1) % poly.size()], ab = b - a;
                    float s = ab.sqrMagnitude() > 0
                                  ? Mathf::Clamp01(Vector2::Dot(origin - a, ab) / ab.sqrMagnitude())
                                  : 0;
                    Vector2 p = a + ab * s;
                    float dd = (p - origin).sqrMagnitude();
                    if (dd < bestD) {
                        bestD = dd;
                        best = p;
                    }
                }
                h.point = best;
                h.normal = (origin - best).sqrMagnitude() > 0 ? (origin - best).normalized() : -d;
                h.centroid = origin;
            } else {
                Vector2 n;
                float t = geom::CircleCastPolygon(origin, d, radius, poly, distance, n);
                if (t < 0) continue;
                h.centroid = origin + d * t;
                h.normal = n;
                // At the touch the centre is one radius away from the surface, so going back along
                // the normal reaches the polygon.
                h.point = h.centroid - n * radius;
                h.distance = t;
            }
        } else {
            continue;
        }
        // distance was checked to be above 0 at the top, so the division is defined.
        h.fraction = h.distance / distance;
        Impl::Keep(hits, h);
    }
    Impl::Sort(hits);
    return hits;
}

Collider2D* Physics2DWorld::OverlapPoint(Vector2 p, LayerMask mask) {
    Sync(false);
    Collider2D* found = nullptr;
    physics_detail::ForFixturesAt(impl_->world, ToB2(p), [&](b2Fixture* f) {
        Collider2D* c = ColliderOf(f);
        if (!c || !mask.Contains(LayerOf(c))) return true;
        found = c;
        // false ends the search. Where colliders overlap, the one returned depends on the order in
        // which fixtures are visited.
        return false;
    });
    return found;
}

// ---- Physics2D facade ----

bool Physics2D::queriesStartInColliders = true;

std::vector<RaycastHit2D> Physics2D::RaycastAll(Vector2 origin, Vector2 direction, float distance,
                                                LayerMask mask) {
    Physics2DWorld* w = Physics2DWorld::Current();
    return w ? w->RaycastAll(origin, direction, distance, mask) : std::vector<RaycastHit2D>{};
}

std::vector<RaycastHit2D> Physics2D::CircleCastAll(Vector2 origin, float radius, Vector2 direction,
                                                   float distance, LayerMask mask) {
    Physics2DWorld* w = Physics2DWorld::Current();
    return w ? w->CircleCastAll(origin, radius, direction, distance, mask) : std::vector<RaycastHit2D>{};
}

bool Physics2D::Raycast(Vector2 origin, Vector2 direction, float distance, LayerMask mask,
                        RaycastHit2D& hit) {
    auto all = RaycastAll(origin, direction, distance, mask);
    if (all.empty()) return false;
    // The list is sorted, so its front is the nearest. Without a hit, the caller's `hit` is left
    // untouched.
    hit = all.front();
    return true;
}

Collider2D* Physics2D::OverlapPoint(Vector2 point, LayerMask mask) {
    Physics2DWorld* w = Physics2DWorld::Current();
    return w ? w->OverlapPoint(point, mask) : nullptr;
}

Vector2 Physics2D::gravity() {
    Physics2DWorld* w = Physics2DWorld::Current();
    return w ? w->gravity() : Vector2{0, -9.81f};
}

void Physics2D::SetGravity(Vector2 g) {
    // Creates the world if needed, so gravity set before any 2D component exists isn't lost.
    if (Physics2DWorld* w = Physics2DWorld::Current(true)) w->SetGravity(g);
}

} // namespace lq
