#include "platform/physics/Physics2DWorld.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>

namespace lq {

namespace {

b2Vec2 B(Vector2 v) {
    return {v.x, v.y};
}
Vector2 V(b2Vec2 v) {
    return {v.x, v.y};
}

Collider2D* ColliderOf(const b2Fixture* f) {
    return reinterpret_cast<Collider2D*>(const_cast<b2Fixture*>(f)->GetUserData().pointer);
}

int LayerOf(const Collider2D* c) {
    return c->gameObject() ? (c->gameObject()->layer & 31) : 0;
}

void PoseOf(const Transform* t, Vector2& pos, float& angle) {
    pos = t->position().xy();
    Vector3 r = t->rotation() * Vector3{1, 0, 0};
    angle = std::atan2(r.y, r.x);
}

Affine2 BodyFrame(const Rigidbody2D* rb) {
    Vector2 p;
    float a;
    PoseOf(rb->transform(), p, a);
    return Affine2::Rigid(p, a);
}

constexpr float kPoseEpsilon = 1e-4f;

} // namespace

struct Physics2DWorld::Impl {
    struct Goodbye : b2DestructionListener {
        // Box2D drops the joints of a body it destroys; the component must forget its pointer.
        void SayGoodbye(b2Joint* j) override {
            if (auto* jc = reinterpret_cast<Joint2D*>(j->GetUserData().pointer)) jc->joint_ = nullptr;
        }
        void SayGoodbye(b2Fixture*) override {}
    };

    b2World world{b2Vec2(0.0f, -9.81f)};
    Goodbye goodbye;
    b2Body* ground = nullptr;
    std::vector<Rigidbody2D*> bodies;
    std::vector<Collider2D*> colliders;
    std::vector<Joint2D*> joints;
    std::vector<Collider2D*> fresh;
    uint64_t syncedClock = 0;
    bool attachDirty = false;
    std::vector<float> scratchSignature;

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

    void ApplyMass(Rigidbody2D* rb) {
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

    void ApplyParams(Rigidbody2D* rb) {
        b2Body* b = rb->body_;
        bool massDirty = false;
        int type = int(TypeOf(rb->bodyType));
        if (type != rb->appliedType_) {
            b->SetType(b2BodyType(type));
            rb->appliedType_ = type;
            massDirty = true;
        }
        if (rb->gravityScale != rb->appliedGravity_)
            b->SetGravityScale(rb->appliedGravity_ = rb->gravityScale);
        if (rb->drag != rb->appliedDrag_) b->SetLinearDamping(rb->appliedDrag_ = rb->drag);
        if (rb->angularDrag != rb->appliedAngularDrag_)
            b->SetAngularDamping(rb->appliedAngularDrag_ = rb->angularDrag);
        int fixed = rb->freezeRotation ? 1 : 0;
        if (fixed != rb->appliedFixedRotation_) {
            b->SetFixedRotation(fixed != 0);
            rb->appliedFixedRotation_ = fixed;
            massDirty = true;
        }
        if (rb->mass != rb->appliedMass_ || massDirty) {
            rb->appliedMass_ = rb->mass;
            ApplyMass(rb);
        }
    }

    void AddBody(Physics2DWorld* owner, Rigidbody2D* rb) {
        if (rb->body_) return;
        b2BodyDef def;
        Vector2 p;
        float a;
        PoseOf(rb->transform(), p, a);
        def.type = TypeOf(rb->bodyType);
        def.position = B(p);
        def.angle = a;
        def.linearVelocity = B(rb->pendingVelocity_);
        def.angularVelocity = rb->pendingAngular_ * Mathf::Deg2Rad;
        rb->body_ = world.CreateBody(&def);
        rb->world_ = owner;
        rb->appliedType_ = int(def.type);
        rb->appliedMass_ = rb->appliedDrag_ = rb->appliedAngularDrag_ = -1;
        rb->appliedGravity_ = -1e9f;
        rb->appliedFixedRotation_ = -1;
        rb->syncedVersion_ = rb->transform()->version();
        rb->syncedAngle_ = a;
        bodies.push_back(rb);
        ApplyParams(rb);
        attachDirty = true;
    }

    void DestroyFixtures(Collider2D* c) {
        for (b2Fixture* f : c->fixtures_)
            f->GetBody()->DestroyFixture(f);
        c->fixtures_.clear();
    }

    void RemoveBody(Rigidbody2D* rb) {
        if (!rb->body_) return;
        rb->pendingVelocity_ = V(rb->body_->GetLinearVelocity());
        rb->pendingAngular_ = rb->body_->GetAngularVelocity() * Mathf::Rad2Deg;
        for (Collider2D* c : rb->colliders_) {
            DestroyFixtures(c);
            c->body_ = nullptr;
            c->dirty_ = true;
        }
        rb->colliders_.clear();
        world.DestroyBody(rb->body_); // its joints go with it (Goodbye clears them)
        rb->body_ = nullptr;
        rb->world_ = nullptr;
        std::erase(bodies, rb);
        attachDirty = true;
    }

    Rigidbody2D* FindBody(const Collider2D* c) {
        for (Transform* t = c->transform(); t; t = t->parent()) {
            GameObject* go = t->gameObject();
            if (!go->activeInHierarchy() || go->IsDestroying()) return nullptr;
            for (auto* rb : go->GetComponents<Rigidbody2D>())
                if (rb->enabled() && !rb->IsDestroying()) return rb;
        }
        return nullptr;
    }

    void Rebuild(Physics2DWorld* owner, Collider2D* c) {
        DestroyFixtures(c);
        c->dirty_ = false;
        Rigidbody2D* rb = FindBody(c);
        if (rb && !rb->body_) AddBody(owner, rb);
        if (c->body_ != rb) {
            if (c->body_) std::erase(c->body_->colliders_, c);
            c->body_ = rb;
            if (rb) rb->colliders_.push_back(c);
        }
        Affine2 m = c->worldAffine();
        b2Body* target;
        Affine2 frame;
        if (rb) {
            if (c->ownBody_) {
                world.DestroyBody(c->ownBody_);
                c->ownBody_ = nullptr;
            }
            target = rb->body_;
            frame = BodyFrame(rb).Inverse() * m;
        } else {
            Vector2 pos = m.translation();
            float ang = m.angle();
            if (!c->ownBody_) {
                b2BodyDef def;
                def.position = B(pos);
                def.angle = ang;
                c->ownBody_ = world.CreateBody(&def);
            } else {
                c->ownBody_->SetTransform(B(pos), ang);
            }
            target = c->ownBody_;
            frame = Affine2::Rigid(pos, ang).Inverse() * m;
        }
        c->relative_ = frame;
        c->syncedVersion_ = c->transform()->version();
        c->signature_.clear();
        c->ShapeSignature(c->signature_);
        std::vector<ShapePiece> pieces;
        c->BuildPieces(frame, pieces);
        for (const ShapePiece& piece : pieces) {
            b2FixtureDef fd;
            fd.density = 1.0f;
            fd.friction = 0.4f;
            fd.isSensor = c->isTrigger;
            fd.userData.pointer = reinterpret_cast<uintptr_t>(c);
            if (piece.kind == ShapePiece::Kind::Circle) {
                if (!(piece.radius > 1e-4f)) continue;
                b2CircleShape s;
                s.m_p = B(piece.center);
                s.m_radius = piece.radius;
                fd.shape = &s;
                c->fixtures_.push_back(target->CreateFixture(&fd));
                continue;
            }
            std::vector<Vector2> hull = geom::ConvexHull(piece.points);
            if (hull.size() < 3 || int(hull.size()) > b2_maxPolygonVertices || geom::SignedArea(hull) < 1e-5f)
                continue;
            b2Vec2 v[b2_maxPolygonVertices];
            for (size_t i = 0; i < hull.size(); ++i)
                v[i] = B(hull[i]);
            b2PolygonShape s;
            s.Set(v, int32(hull.size()));
            fd.shape = &s;
            c->fixtures_.push_back(target->CreateFixture(&fd));
        }
        if (rb) ApplyMass(rb);
    }

    void SyncCollider(Physics2DWorld* owner, Collider2D* c, bool full) {
        if (c->dirty_) return Rebuild(owner, c);
        uint64_t v = c->transform()->version();
        bool moved = v != c->syncedVersion_;
        if ((moved || attachDirty) && FindBody(c) != c->body_) return Rebuild(owner, c);
        if (full) {
            scratchSignature.clear();
            c->ShapeSignature(scratchSignature);
            if (scratchSignature != c->signature_) return Rebuild(owner, c);
        }
        if (!moved) return;
        Affine2 m = c->worldAffine();
        if (c->body_) {
            if (!(BodyFrame(c->body_).Inverse() * m).NearlyEqual(c->relative_, kPoseEpsilon))
                return Rebuild(owner, c);
        } else if (c->ownBody_) {
            Vector2 pos = m.translation();
            float ang = m.angle();
            if (!(Affine2::Rigid(pos, ang).Inverse() * m).NearlyEqual(c->relative_, kPoseEpsilon))
                return Rebuild(owner, c);
            c->ownBody_->SetTransform(B(pos), ang);
        }
        c->syncedVersion_ = v;
    }

    void DestroyJoint(Joint2D* j) {
        if (j->joint_) world.DestroyJoint(j->joint_);
        j->joint_ = nullptr;
    }

    void SyncJoint(Joint2D* j) {
        Rigidbody2D* own = j->GetComponent<Rigidbody2D>();
        if (own && (!own->enabled() || !own->body_)) own = nullptr;
        Rigidbody2D* conn = j->connectedBody.get();
        bool toWorld = conn == nullptr;
        b2Body* a = own ? own->body_ : nullptr;
        b2Body* b = toWorld ? ground : conn->body_;
        if (!a || !b) return DestroyJoint(j);
        bool same = j->joint_ && j->builtA_ == a && j->builtB_ == b && j->builtToWorld_ == toWorld &&
                    j->builtConnected_ == j->connectedBody && !j->SettingsChanged();
        if (same) return;
        DestroyJoint(j);
        Vector2 wa = V(a->GetWorldPoint(B(j->anchor)));
        Vector2 wb = toWorld ? j->connectedAnchor : V(b->GetWorldPoint(B(j->connectedAnchor)));
        j->joint_ = j->Create(world, a, b, wa, wb);
        if (j->joint_) j->joint_->GetUserData().pointer = reinterpret_cast<uintptr_t>(j);
        j->builtA_ = a;
        j->builtB_ = b;
        j->builtToWorld_ = toWorld;
        j->builtConnected_ = j->connectedBody;
    }

    void Sync(Physics2DWorld* owner, bool full) {
        uint64_t clock = Transform::changeClock();
        if (full || clock != syncedClock || attachDirty || !fresh.empty()) {
            for (size_t i = 0; i < bodies.size(); ++i) {
                Rigidbody2D* rb = bodies[i];
                if (full) ApplyParams(rb);
                uint64_t v = rb->transform()->version();
                if (v == rb->syncedVersion_) continue;
                Vector2 p;
                float a;
                PoseOf(rb->transform(), p, a);
                rb->body_->SetTransform(B(p), a);
                rb->syncedAngle_ = a;
                rb->syncedVersion_ = v;
            }
            for (size_t i = 0; i < colliders.size(); ++i) {
                Collider2D* c = colliders[i];
                SyncCollider(owner, c, full || std::find(fresh.begin(), fresh.end(), c) != fresh.end());
            }
            fresh.clear();
            attachDirty = false;
            syncedClock = Transform::changeClock();
        }
        if (full)
            for (size_t i = 0; i < joints.size(); ++i)
                SyncJoint(joints[i]);
    }

    void WriteBack() {
        for (Rigidbody2D* rb : bodies) {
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
            for (Collider2D* c : rb->colliders_)
                c->syncedVersion_ = c->transform()->version();
        }
        syncedClock = Transform::changeClock();
    }

    // World-space convex outline of a polygon fixture (Box2D keeps them counter-clockwise).
    static std::vector<Vector2> WorldPolygon(const b2Fixture* f) {
        auto* poly = static_cast<const b2PolygonShape*>(f->GetShape());
        std::vector<Vector2> out;
        for (int i = 0; i < poly->m_count; ++i)
            out.push_back(V(f->GetBody()->GetWorldPoint(poly->m_vertices[i])));
        return out;
    }

    static void Sort(std::vector<RaycastHit2D>& hits) {
        std::stable_sort(hits.begin(), hits.end(), [](const RaycastHit2D& a, const RaycastHit2D& b) {
            return a.distance < b.distance;
        });
    }

    // One hit per collider: the nearest.
    static void Keep(std::vector<RaycastHit2D>& hits, const RaycastHit2D& h) {
        for (auto& e : hits)
            if (e.collider == h.collider) {
                if (h.distance < e.distance) e = h;
                return;
            }
        hits.push_back(h);
    }
};

Physics2DWorld::Physics2DWorld() : impl_(std::make_unique<Impl>()) {}

Physics2DWorld::~Physics2DWorld() {
    for (Collider2D* c : impl_->colliders) {
        c->fixtures_.clear();
        c->ownBody_ = nullptr;
        c->body_ = nullptr;
        c->world_ = nullptr;
    }
    for (Rigidbody2D* rb : impl_->bodies) {
        rb->body_ = nullptr;
        rb->world_ = nullptr;
        rb->colliders_.clear();
    }
    for (Joint2D* j : impl_->joints) {
        j->joint_ = nullptr;
        j->world_ = nullptr;
    }
    impl_->world.SetDestructionListener(nullptr);
}

Physics2DWorld* Physics2DWorld::Current(bool create) {
    Scene* s = Scene::Current();
    if (!s) return nullptr;
    return create ? s->GetOrAddSystem<Physics2DWorld>() : s->GetSystem<Physics2DWorld>();
}

Vector2 Physics2DWorld::gravity() const {
    return V(impl_->world.GetGravity());
}
void Physics2DWorld::SetGravity(Vector2 g) {
    impl_->world.SetGravity(B(g));
}
void Physics2DWorld::Sync(bool full) {
    impl_->Sync(this, full);
}

void Physics2DWorld::FixedStep(float dt) {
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
    if (c->world_ == this) return;
    c->world_ = this;
    impl_->colliders.push_back(c);
    impl_->fresh.push_back(c);
    impl_->Rebuild(this, c);
}

void Physics2DWorld::RemoveCollider(Collider2D* c) {
    if (c->world_ != this) return;
    impl_->DestroyFixtures(c);
    if (c->ownBody_) {
        impl_->world.DestroyBody(c->ownBody_);
        c->ownBody_ = nullptr;
    }
    if (c->body_) std::erase(c->body_->colliders_, c);
    c->body_ = nullptr;
    c->world_ = nullptr;
    std::erase(impl_->colliders, c);
    std::erase(impl_->fresh, c);
}

void Physics2DWorld::AddJoint(Joint2D* j) {
    if (j->world_ == this) return;
    j->world_ = this;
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
    if (d.sqrMagnitude() == 0 || !(distance > 0)) return hits;
    Sync(false);
    struct Cast : b2RayCastCallback {
        LayerMask mask;
        float length;
        std::vector<RaycastHit2D>* hits;
        float ReportFixture(b2Fixture* f, const b2Vec2& p, const b2Vec2& n, float frac) override {
            Collider2D* c = ColliderOf(f);
            if (!c || !mask.Contains(LayerOf(c))) return -1;
            RaycastHit2D h;
            h.point = h.centroid = V(p);
            h.normal = V(n);
            h.fraction = frac;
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
    impl_->world.RayCast(&cast, B(origin), B(origin + d * distance));
    if (Physics2D::queriesStartInColliders) {
        struct Q : b2QueryCallback {
            b2Vec2 p;
            LayerMask mask;
            Vector2 dir;
            std::vector<RaycastHit2D>* hits;
            bool ReportFixture(b2Fixture* f) override {
                Collider2D* c = ColliderOf(f);
                if (!c || !mask.Contains(LayerOf(c)) || !f->TestPoint(p)) return true;
                RaycastHit2D h;
                h.point = h.centroid = V(p);
                h.normal = -dir;
                h.collider = c;
                h.rigidbody = c->attachedRigidbody();
                Impl::Keep(*hits, h);
                return true;
            }
        } q;
        q.p = B(origin);
        q.mask = mask;
        q.dir = d;
        q.hits = &hits;
        b2AABB box;
        box.lowerBound = q.p - b2Vec2(1e-4f, 1e-4f);
        box.upperBound = q.p + b2Vec2(1e-4f, 1e-4f);
        impl_->world.QueryAABB(&q, box);
    }
    Impl::Sort(hits);
    return hits;
}

std::vector<RaycastHit2D> Physics2DWorld::CircleCastAll(Vector2 origin, float radius, Vector2 dir,
                                                        float distance, LayerMask mask) {
    std::vector<RaycastHit2D> hits;
    Vector2 d = dir.normalized();
    if (d.sqrMagnitude() == 0 || !(distance > 0)) return hits;
    if (!(radius > 0)) return RaycastAll(origin, dir, distance, mask);
    Sync(false);
    Vector2 end = origin + d * distance;
    struct Q : b2QueryCallback {
        LayerMask mask;
        std::vector<b2Fixture*> found;
        bool ReportFixture(b2Fixture* f) override {
            Collider2D* c = ColliderOf(f);
            if (c && mask.Contains(LayerOf(c))) found.push_back(f);
            return true;
        }
    } q;
    q.mask = mask;
    b2AABB box;
    box.lowerBound = {std::min(origin.x, end.x) - radius, std::min(origin.y, end.y) - radius};
    box.upperBound = {std::max(origin.x, end.x) + radius, std::max(origin.y, end.y) + radius};
    impl_->world.QueryAABB(&q, box);
    bool startIn = Physics2D::queriesStartInColliders;
    for (b2Fixture* f : q.found) {
        Collider2D* c = ColliderOf(f);
        RaycastHit2D h;
        h.collider = c;
        h.rigidbody = c->attachedRigidbody();
        if (f->GetShape()->GetType() == b2Shape::e_circle) {
            auto* cs = static_cast<const b2CircleShape*>(f->GetShape());
            Vector2 center = V(f->GetBody()->GetWorldPoint(cs->m_p));
            float rr = cs->m_radius;
            Vector2 away = origin - center;
            if (away.magnitude() <= rr + radius) {
                if (!startIn) continue;
                h.normal = away.sqrMagnitude() > 0 ? away.normalized() : -d;
                h.point = center + h.normal * rr;
                h.centroid = origin;
            } else {
                float t = geom::RayCircle(origin, d, center, rr + radius, distance);
                if (t < 0) continue;
                h.centroid = origin + d * t;
                h.normal = (h.centroid - center).normalized();
                h.point = center + h.normal * rr;
                h.distance = t;
            }
        } else if (f->GetShape()->GetType() == b2Shape::e_polygon) {
            std::vector<Vector2> poly = Impl::WorldPolygon(f);
            if (geom::SignedDistanceToConvex(origin, poly) <= radius) {
                if (!startIn) continue;
                // Nearest boundary point gives the touch.
                Vector2 best = origin;
                float bestD = 1e30f;
                for (size_t i = 0; i < poly.size(); ++i) {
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
                h.point = h.centroid - n * radius;
                h.distance = t;
            }
        } else {
            continue;
        }
        h.fraction = h.distance / distance;
        Impl::Keep(hits, h);
    }
    Impl::Sort(hits);
    return hits;
}

Collider2D* Physics2DWorld::OverlapPoint(Vector2 p, LayerMask mask) {
    Sync(false);
    struct Q : b2QueryCallback {
        b2Vec2 p;
        LayerMask mask;
        Collider2D* found = nullptr;
        bool ReportFixture(b2Fixture* f) override {
            Collider2D* c = ColliderOf(f);
            if (!c || !mask.Contains(LayerOf(c)) || !f->TestPoint(p)) return true;
            found = c;
            return false;
        }
    } q;
    q.p = B(p);
    q.mask = mask;
    b2AABB box;
    box.lowerBound = q.p - b2Vec2(1e-4f, 1e-4f);
    box.upperBound = q.p + b2Vec2(1e-4f, 1e-4f);
    impl_->world.QueryAABB(&q, box);
    return q.found;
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
    if (Physics2DWorld* w = Physics2DWorld::Current(true)) w->SetGravity(g);
}

Transform* RaycastHit2D::transform() const {
    return collider ? collider->transform() : nullptr;
}

} // namespace lq
