#include "platform/physics/PhysicsWorld.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <map>

#include "platform/core/Log.h"

namespace lq {

namespace {

uint64_t g_serial = 0;
uint64_t g_fixtureId = 0;

// Quick bodies are stepped in pieces so that no sub-step moves one further than this; Box2D's
// continuous collision keeps solids from tunnelling, this keeps triggers from being skipped.
constexpr float kMaxTravelPerSubStep = 0.25f;
constexpr int kMaxSubSteps = 8;
constexpr float kPoseEpsilon = 1e-4f;

struct FixtureTag {
    Collider* collider;
    uint64_t id;
};

FixtureTag* TagOf(const b2Fixture* f) {
    return reinterpret_cast<FixtureTag*>(const_cast<b2Fixture*>(f)->GetUserData().pointer);
}
Collider* ColliderOf(const b2Fixture* f) {
    FixtureTag* t = TagOf(f);
    return t ? t->collider : nullptr;
}

b2Vec2 B(Vector2 v) {
    return {v.x, v.y};
}
Vector2 V(b2Vec2 v) {
    return {v.x, v.y};
}

int LayerOf(const Collider* c) {
    return c->gameObject() ? (c->gameObject()->layer & 31) : 0;
}

// Pose a body takes from its transform: the position and the angle of the turned x axis.
void PoseOf(const Transform* t, Vector2& pos, float& angle) {
    pos = t->position().xy();
    Vector3 r = t->rotation() * Vector3{1, 0, 0};
    angle = std::atan2(r.y, r.x);
}

Affine2 BodyFrame(const Rigidbody* rb) {
    Vector2 p;
    float a;
    PoseOf(rb->transform(), p, a);
    return Affine2::Rigid(p, a);
}

bool Usable(const GameObject* go) {
    return go && Object::IsAlive(go->handle()) && !go->IsDestroying();
}

} // namespace

/// Global layer matrix: bit j of row i set when layers i and j meet.
struct LayerMatrix {
    static uint32_t* Rows() {
        static uint32_t rows[32] = {
            0xffffffffu, 0xffffffffu, 0xffffffffu, 0xffffffffu, 0xffffffffu, 0xffffffffu, 0xffffffffu,
            0xffffffffu, 0xffffffffu, 0xffffffffu, 0xffffffffu, 0xffffffffu, 0xffffffffu, 0xffffffffu,
            0xffffffffu, 0xffffffffu, 0xffffffffu, 0xffffffffu, 0xffffffffu, 0xffffffffu, 0xffffffffu,
            0xffffffffu, 0xffffffffu, 0xffffffffu, 0xffffffffu, 0xffffffffu, 0xffffffffu, 0xffffffffu,
            0xffffffffu, 0xffffffffu, 0xffffffffu, 0xffffffffu};
        return rows;
    }
    static bool Meet(int a, int b) { return (Rows()[a & 31] >> (b & 31)) & 1u; }
};

struct PhysicsWorld::Impl {
    struct Point {
        Vector2 p;
        float separation;
    };
    // What Box2D told us (or what the kinematic overlap pass found), in order.
    struct Record {
        bool begin = false;
        bool keep = false; // an end caused by rebuilding fixtures: a touch right after is no new enter
        bool trigger = false;
        Ref<Collider> a, b;
        uint64_t sa = 0, sb = 0;
        Ref<Rigidbody> ra, rb;
        Vector2 normal{}; // from a toward b
        std::vector<Point> points;
        Vector2 relVel{}; // velocity of b relative to a
    };
    struct Pair {
        Ref<Collider> a, b;
        Ref<Rigidbody> ra, rb;
        int count = 0; // fixture contacts currently touching
        bool trigger = false;
        bool pendingExit = false;
    };
    enum class Kind { TriggerEnter, TriggerExit, CollisionEnter };
    struct Event {
        Kind kind;
        Ref<Collider> a, b;
        Ref<Rigidbody> ra, rb;
        Vector2 normal{};
        std::vector<Point> points;
        Vector2 relVel{};
    };
    struct ManualPair {
        b2Fixture* fa;
        b2Fixture* fb;
    };

    struct Listener : b2ContactListener {
        Impl* impl = nullptr;
        void BeginContact(b2Contact* c) override { impl->OnContact(c, true); }
        void EndContact(b2Contact* c) override { impl->OnContact(c, false); }
    };
    struct Filter : b2ContactFilter {
        bool ShouldCollide(b2Fixture* fa, b2Fixture* fb) override {
            Collider* a = ColliderOf(fa);
            Collider* b = ColliderOf(fb);
            if (!a || !b) return false;
            return LayerMatrix::Meet(LayerOf(a), LayerOf(b));
        }
    };

    b2World world{b2Vec2(0.0f, -9.81f)};
    Listener listener;
    Filter filter;
    std::vector<Collider*> colliders;
    std::vector<Rigidbody*> bodies;
    std::vector<Collider*> fresh; // enabled since the last full sync: their fields were likely just set
    std::vector<Record> records;
    std::map<std::pair<uint64_t, uint64_t>, Pair> pairs;
    std::map<std::pair<uint64_t, uint64_t>, ManualPair> manual;
    bool rebuilding = false;
    bool attachDirty = false;
    uint64_t syncedClock = 0;
    std::vector<float> scratchSignature;
    std::vector<ShapePiece> scratchPieces;

    Impl() {
        listener.impl = this;
        world.SetContactListener(&listener);
        world.SetContactFilter(&filter);
        // Sleeping bodies would miss the overlap of a collider enabled next to them (the grab).
        world.SetAllowSleeping(false);
    }

    void PushRecord(b2Fixture* fa, b2Fixture* fb, bool begin, bool trigger, b2Contact* contact) {
        Collider* a = ColliderOf(fa);
        Collider* b = ColliderOf(fb);
        if (!a || !b) return;
        Record r;
        r.begin = begin;
        r.keep = !begin && rebuilding;
        r.trigger = trigger;
        r.a = a;
        r.b = b;
        r.sa = a->serial_;
        r.sb = b->serial_;
        r.ra = a->body_;
        r.rb = b->body_;
        if (begin && !trigger && contact) {
            b2WorldManifold wm;
            contact->GetWorldManifold(&wm);
            int n = contact->GetManifold()->pointCount;
            for (int i = 0; i < n; ++i)
                r.points.push_back({V(wm.points[i]), wm.separations[i]});
            r.normal = V(wm.normal);
            b2Vec2 at = n > 0 ? wm.points[0] : fa->GetBody()->GetWorldCenter();
            r.relVel = V(fb->GetBody()->GetLinearVelocityFromWorldPoint(at) -
                         fa->GetBody()->GetLinearVelocityFromWorldPoint(at));
        }
        records.push_back(std::move(r));
    }

    void OnContact(b2Contact* c, bool begin) {
        b2Fixture* fa = c->GetFixtureA();
        b2Fixture* fb = c->GetFixtureB();
        PushRecord(fa, fb, begin, fa->IsSensor() || fb->IsSensor(), c);
    }

    // ---- bodies ----

    void ApplyMass(Rigidbody* rb) {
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

    void ApplyParams(Rigidbody* rb) {
        b2Body* b = rb->body_;
        int type = rb->isKinematic ? int(b2_kinematicBody) : int(b2_dynamicBody);
        bool massDirty = false;
        if (type != rb->appliedType_) {
            b->SetType(b2BodyType(type));
            b->SetBullet(type == b2_dynamicBody);
            rb->appliedType_ = type;
            massDirty = true;
        }
        float g = rb->useGravity ? rb->gravityScale : 0.0f;
        if (g != rb->appliedGravity_) b->SetGravityScale(rb->appliedGravity_ = g);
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

    void AddBody(PhysicsWorld* owner, Rigidbody* rb) {
        if (rb->body_) return;
        b2BodyDef def;
        Vector2 p;
        float a;
        PoseOf(rb->transform(), p, a);
        def.type = rb->isKinematic ? b2_kinematicBody : b2_dynamicBody;
        def.position = B(p);
        def.angle = a;
        def.bullet = !rb->isKinematic;
        def.linearVelocity = B(rb->pendingVelocity_.xy());
        def.angularVelocity = rb->pendingAngular_ * Mathf::Deg2Rad;
        rb->body_ = world.CreateBody(&def);
        rb->world_ = owner;
        rb->appliedType_ = int(def.type);
        rb->appliedMass_ = rb->appliedDrag_ = rb->appliedAngularDrag_ = rb->appliedGravity_ = -1;
        rb->appliedFixedRotation_ = -1;
        rb->syncedVersion_ = rb->transform()->version();
        rb->syncedAngle_ = a;
        bodies.push_back(rb);
        ApplyParams(rb);
        attachDirty = true; // static colliders under it now move with it
    }

    void RemoveBody(Rigidbody* rb) {
        if (!rb->body_) return;
        rb->pendingVelocity_ = Vector3(V(rb->body_->GetLinearVelocity()));
        rb->pendingAngular_ = rb->body_->GetAngularVelocity() * Mathf::Rad2Deg;
        std::vector<Collider*> cs = rb->colliders_;
        for (Collider* c : cs) {
            DestroyFixtures(c, true);
            c->body_ = nullptr;
            c->dirty_ = true; // becomes static (or joins a body further up) at the next sync
        }
        rb->colliders_.clear();
        world.DestroyBody(rb->body_);
        rb->body_ = nullptr;
        rb->world_ = nullptr;
        std::erase(bodies, rb);
        attachDirty = true;
    }

    // ---- colliders ----

    Rigidbody* FindBody(const Collider* c) {
        for (Transform* t = c->transform(); t; t = t->parent()) {
            GameObject* go = t->gameObject();
            if (!go->activeInHierarchy() || go->IsDestroying()) return nullptr;
            for (auto* rb : go->GetComponents<Rigidbody>())
                if (rb->enabled() && !rb->IsDestroying()) return rb;
        }
        return nullptr;
    }

    void DestroyFixtures(Collider* c, bool keep) {
        bool was = rebuilding;
        rebuilding = keep;
        for (b2Fixture* f : c->fixtures_) {
            FixtureTag* tag = TagOf(f);
            // Kinematic overlaps this fixture was part of end with it.
            for (auto it = manual.begin(); it != manual.end();) {
                if (it->second.fa == f || it->second.fb == f) {
                    PushRecord(it->second.fa, it->second.fb, false, true, nullptr);
                    it = manual.erase(it);
                } else {
                    ++it;
                }
            }
            f->GetBody()->DestroyFixture(f); // Box2D reports the ends of its touching contacts here
            delete tag;
        }
        c->fixtures_.clear();
        rebuilding = was;
    }

    void AddShape(Collider* c, b2Body* body, const b2Shape& shape) {
        b2FixtureDef fd;
        fd.shape = &shape;
        fd.density = 1.0f;
        fd.friction = 0.4f;
        fd.restitution = 0.0f;
        fd.isSensor = c->isTrigger;
        fd.userData.pointer = reinterpret_cast<uintptr_t>(new FixtureTag{c, ++g_fixtureId});
        c->fixtures_.push_back(body->CreateFixture(&fd));
    }

    void BuildFixtures(Collider* c, b2Body* body, const Affine2& frame) {
        scratchPieces.clear();
        c->BuildPieces(frame, scratchPieces);
        for (const ShapePiece& piece : scratchPieces) {
            if (piece.kind == ShapePiece::Kind::Circle) {
                if (!(piece.radius > 1e-4f)) continue;
                b2CircleShape s;
                s.m_p = B(piece.center);
                s.m_radius = piece.radius;
                AddShape(c, body, s);
                continue;
            }
            for (auto& convex : geom::ConvexPieces(piece.points, b2_maxPolygonVertices)) {
                std::vector<Vector2> hull = geom::ConvexHull(convex);
                if (hull.size() < 3 || int(hull.size()) > b2_maxPolygonVertices) continue;
                Vector2 lo = hull[0], hi = hull[0];
                for (Vector2 p : hull) {
                    lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
                    hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
                }
                // Box2D swaps a polygon it cannot hull for a unit box; never hand it one.
                if (hi.x - lo.x < b2_linearSlop || hi.y - lo.y < b2_linearSlop) continue;
                if (geom::SignedArea(hull) < 1e-5f) continue;
                b2Vec2 v[b2_maxPolygonVertices];
                for (size_t i = 0; i < hull.size(); ++i)
                    v[i] = B(hull[i]);
                b2PolygonShape s;
                s.Set(v, int32(hull.size()));
                AddShape(c, body, s);
            }
        }
    }

    void Rebuild(PhysicsWorld* owner, Collider* c, bool keep) {
        DestroyFixtures(c, keep);
        c->dirty_ = false;
        Rigidbody* rb = FindBody(c);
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
                def.type = b2_staticBody;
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
        c->layer_ = LayerOf(c);
        BuildFixtures(c, target, frame);
        if (rb) ApplyMass(rb);
    }

    void SyncBody(Rigidbody* rb, bool full) {
        if (!rb->body_) return;
        if (full) ApplyParams(rb);
        uint64_t v = rb->transform()->version();
        if (v == rb->syncedVersion_) return;
        Vector2 p;
        float a;
        PoseOf(rb->transform(), p, a);
        rb->body_->SetTransform(B(p), a);
        rb->syncedAngle_ = a;
        rb->syncedVersion_ = v;
    }

    void SyncCollider(PhysicsWorld* owner, Collider* c, bool full) {
        if (c->dirty_) return Rebuild(owner, c, true);
        uint64_t v = c->transform()->version();
        bool moved = v != c->syncedVersion_;
        if ((moved || attachDirty) && FindBody(c) != c->body_) return Rebuild(owner, c, true);
        if (full) {
            scratchSignature.clear();
            c->ShapeSignature(scratchSignature);
            if (scratchSignature != c->signature_) return Rebuild(owner, c, true);
            int layer = LayerOf(c);
            if (layer != c->layer_) {
                c->layer_ = layer;
                for (b2Fixture* f : c->fixtures_)
                    f->Refilter();
                WakePairSearch();
            }
        }
        if (!moved) return;
        Affine2 m = c->worldAffine();
        if (c->body_) {
            Affine2 rel = BodyFrame(c->body_).Inverse() * m;
            if (!rel.NearlyEqual(c->relative_, kPoseEpsilon)) return Rebuild(owner, c, true);
        } else if (c->ownBody_) {
            Vector2 pos = m.translation();
            float ang = m.angle();
            Affine2 rel = Affine2::Rigid(pos, ang).Inverse() * m;
            if (!rel.NearlyEqual(c->relative_, kPoseEpsilon)) return Rebuild(owner, c, true);
            c->ownBody_->SetTransform(B(pos), ang);
        }
        c->syncedVersion_ = v;
    }

    void Sync(PhysicsWorld* owner, bool full) {
        uint64_t clock = Transform::changeClock();
        if (!full && clock == syncedClock && !attachDirty && fresh.empty()) return;
        for (size_t i = 0; i < bodies.size(); ++i)
            SyncBody(bodies[i], full);
        for (size_t i = 0; i < colliders.size(); ++i) {
            Collider* c = colliders[i];
            SyncCollider(owner, c, full || std::find(fresh.begin(), fresh.end(), c) != fresh.end());
        }
        fresh.clear();
        attachDirty = false;
        syncedClock = Transform::changeClock();
    }

    // Box2D looks for new pairs only after something moved or was added; make it look now.
    void WakePairSearch() {
        for (Collider* c : colliders)
            if (!c->fixtures_.empty()) {
                b2Body* b = c->fixtures_[0]->GetBody();
                b->SetTransform(b->GetPosition(), b->GetAngle());
                return;
            }
    }

    // ---- stepping ----

    int SubSteps(float dt) {
        float fastest = 0;
        for (Rigidbody* rb : bodies)
            if (rb->body_ && rb->body_->GetType() == b2_dynamicBody)
                fastest = std::max(fastest, rb->body_->GetLinearVelocity().Length() * dt);
        int n = int(std::ceil(fastest / kMaxTravelPerSubStep));
        return std::clamp(n, 1, kMaxSubSteps);
    }

    void WriteBack() {
        for (Rigidbody* rb : bodies) {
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
            for (Collider* c : rb->colliders_)
                c->syncedVersion_ = c->transform()->version();
        }
    }

    // Box2D never lets kinematic bodies touch static or kinematic ones; trigger pairs among them
    // are found here so a kinematic trigger still reports what it passes.
    void UpdateKinematicOverlaps() {
        std::map<std::pair<uint64_t, uint64_t>, ManualPair> now;
        for (Rigidbody* rb : bodies) {
            b2Body* body = rb->body_;
            if (!body || body->GetType() != b2_kinematicBody) continue;
            for (b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext()) {
                struct Query : b2QueryCallback {
                    b2Fixture* f;
                    Filter* filter;
                    std::map<std::pair<uint64_t, uint64_t>, ManualPair>* out;
                    bool ReportFixture(b2Fixture* g) override {
                        if (g->GetBody() == f->GetBody() || g->GetBody()->GetType() == b2_dynamicBody)
                            return true;
                        if (!f->IsSensor() && !g->IsSensor()) return true;
                        if (!filter->ShouldCollide(f, g)) return true;
                        if (!b2TestOverlap(f->GetShape(), 0, g->GetShape(), 0, f->GetBody()->GetTransform(),
                                           g->GetBody()->GetTransform()))
                            return true;
                        uint64_t ia = TagOf(f)->id, ib = TagOf(g)->id;
                        if (ia < ib)
                            (*out)[{ia, ib}] = {f, g};
                        else
                            (*out)[{ib, ia}] = {g, f};
                        return true;
                    }
                } q;
                q.f = f;
                q.filter = &filter;
                q.out = &now;
                world.QueryAABB(&q, f->GetAABB(0));
            }
        }
        for (auto& [k, p] : now)
            if (!manual.count(k)) PushRecord(p.fa, p.fb, true, true, nullptr);
        for (auto& [k, p] : manual)
            if (!now.count(k)) PushRecord(p.fa, p.fb, false, true, nullptr);
        manual = std::move(now);
    }

    void ProcessRecords(std::vector<Event>& events) {
        std::vector<Record> recs;
        recs.swap(records);
        for (Record& r : recs) {
            if (r.sa > r.sb) {
                std::swap(r.a, r.b);
                std::swap(r.sa, r.sb);
                std::swap(r.ra, r.rb);
                r.normal = -r.normal;
                r.relVel = -r.relVel;
            }
            auto key = std::make_pair(r.sa, r.sb);
            auto it = pairs.find(key);
            if (r.begin) {
                if (it == pairs.end()) {
                    Pair p;
                    p.a = r.a;
                    p.b = r.b;
                    p.ra = r.ra;
                    p.rb = r.rb;
                    p.trigger = r.trigger;
                    it = pairs.emplace(key, p).first;
                }
                Pair& p = it->second;
                if (p.count == 0) {
                    if (p.pendingExit) {
                        p.pendingExit = false; // rebuilt and still touching: the same contact
                    } else {
                        Event e{r.trigger ? Kind::TriggerEnter : Kind::CollisionEnter,
                                r.a,
                                r.b,
                                r.ra,
                                r.rb,
                                r.normal,
                                std::move(r.points),
                                r.relVel};
                        events.push_back(std::move(e));
                    }
                }
                p.count++;
            } else {
                if (it == pairs.end()) continue;
                Pair& p = it->second;
                if (--p.count > 0) continue;
                p.count = 0;
                if (r.keep) {
                    p.pendingExit = true;
                    continue;
                }
                if (p.trigger) events.push_back({Kind::TriggerExit, p.a, p.b, p.ra, p.rb, {}, {}, {}});
                pairs.erase(it);
            }
        }
        for (auto it = pairs.begin(); it != pairs.end();) {
            Pair& p = it->second;
            if (p.count > 0) {
                ++it;
                continue;
            }
            if (p.pendingExit && p.trigger)
                events.push_back({Kind::TriggerExit, p.a, p.b, p.ra, p.rb, {}, {}, {}});
            it = pairs.erase(it);
        }
    }

    static void SendSide(Kind kind, Collider* self, Rigidbody* selfBody, const Ref<Collider>& otherRef,
                         const Ref<Rigidbody>& otherBody, const Event& e, bool isA) {
        std::vector<Ref<GameObject>> targets{self->gameObject()};
        if (selfBody && selfBody->gameObject() != self->gameObject())
            targets.push_back(selfBody->gameObject());
        Ref<Collider> selfRef = self;
        for (const Ref<GameObject>& tref : targets) {
            GameObject* go = tref.get();
            if (!Usable(go) || !go->activeInHierarchy()) continue;
            std::vector<Ref<Component>> comps;
            for (auto& c : go->components())
                comps.push_back(c.get());
            for (const Ref<Component>& cref : comps) {
                Component* comp = cref.get();
                Collider* other = otherRef.get();
                if (!comp || comp->IsDestroying() || !other || !selfRef) continue;
                if (!go->activeInHierarchy()) break;
                switch (kind) {
                case Kind::TriggerEnter:
                    comp->OnTriggerEnter(other);
                    break;
                case Kind::TriggerExit:
                    comp->OnTriggerExit(other);
                    break;
                case Kind::CollisionEnter: {
                    Collision col;
                    col.collider = other;
                    col.rigidbody = otherBody.get();
                    Vector2 n = isA ? -e.normal : e.normal;
                    for (const Point& p : e.points)
                        col.contacts.push_back(
                            {Vector3(p.p), Vector3(n), p.separation, selfRef.get(), other});
                    col.relativeVelocity = Vector3(isA ? e.relVel : -e.relVel);
                    comp->OnCollisionEnter(col);
                    break;
                }
                }
            }
        }
    }

    void Dispatch() {
        std::vector<Event> events;
        ProcessRecords(events);
        for (const Event& e : events) {
            // Only while both sides still exist: a destroyed collider's partner gets no exit.
            if (Collider* a = e.a.get(); a && e.b) SendSide(e.kind, a, e.ra.get(), e.b, e.rb, e, true);
            if (Collider* b = e.b.get(); b && e.a) SendSide(e.kind, b, e.rb.get(), e.a, e.ra, e, false);
        }
    }
};

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<Impl>()) {}

PhysicsWorld::~PhysicsWorld() {
    // Components that outlive the world (never in a normal scene teardown) must not touch it.
    for (Collider* c : impl_->colliders) {
        for (b2Fixture* f : c->fixtures_)
            delete TagOf(f);
        c->fixtures_.clear();
        c->ownBody_ = nullptr;
        c->body_ = nullptr;
        c->world_ = nullptr;
    }
    for (Rigidbody* rb : impl_->bodies) {
        rb->body_ = nullptr;
        rb->world_ = nullptr;
        rb->colliders_.clear();
    }
}

PhysicsWorld* PhysicsWorld::Current(bool create) {
    Scene* s = Scene::Current();
    if (!s) return nullptr;
    return create ? s->GetOrAddSystem<PhysicsWorld>() : s->GetSystem<PhysicsWorld>();
}

Vector3 PhysicsWorld::gravity() const {
    return Vector3(V(impl_->world.GetGravity()));
}
void PhysicsWorld::SetGravity(Vector3 g) {
    impl_->world.SetGravity(B(g.xy()));
}

void PhysicsWorld::Sync(bool full) {
    impl_->Sync(this, full);
}

void PhysicsWorld::FixedStep(float dt) {
    Impl& w = *impl_;
    w.Sync(this, true);
    int n = w.SubSteps(dt);
    for (int i = 0; i < n; ++i)
        w.world.Step(dt / float(n), 8, 3);
    w.WriteBack();
    w.syncedClock = Transform::changeClock();
    w.UpdateKinematicOverlaps();
    w.Dispatch();
}

void PhysicsWorld::AddCollider(Collider* c) {
    if (c->world_ == this) return;
    c->world_ = this;
    c->serial_ = ++g_serial;
    impl_->colliders.push_back(c);
    impl_->fresh.push_back(c);
    impl_->Rebuild(this, c, false);
}

void PhysicsWorld::RemoveCollider(Collider* c) {
    if (c->world_ != this) return;
    impl_->DestroyFixtures(c, false);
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

void PhysicsWorld::AddBody(Rigidbody* rb) {
    impl_->AddBody(this, rb);
}
void PhysicsWorld::RemoveBody(Rigidbody* rb) {
    impl_->RemoveBody(rb);
}
void PhysicsWorld::RebuildCollider(Collider* c, bool keepContacts) {
    if (c->world_ == this) impl_->Rebuild(this, c, keepContacts);
}

void PhysicsWorld::Refilter() {
    for (Collider* c : impl_->colliders)
        for (b2Fixture* f : c->fixtures_)
            f->Refilter();
    impl_->WakePairSearch();
}

namespace {

bool Accepts(const b2Fixture* f, LayerMask mask, QueryTriggers triggers, Collider*& out) {
    Collider* c = ColliderOf(f);
    if (!c) return false;
    if (!mask.Contains(LayerOf(c))) return false;
    if (f->IsSensor() && triggers == QueryTriggers::Ignore) return false;
    out = c;
    return true;
}

} // namespace

bool PhysicsWorld::Linecast(Vector2 from, Vector2 to, LayerMask mask, QueryTriggers triggers,
                            RaycastHit& hit) {
    Sync(false);
    Vector2 d = to - from;
    if (d.sqrMagnitude() < 1e-12f) return false;
    struct Cast : b2RayCastCallback {
        LayerMask mask;
        QueryTriggers triggers;
        b2Vec2 start;
        Collider* best = nullptr;
        b2Vec2 point, normal;
        float fraction = 1;
        std::vector<std::pair<Collider*, bool>> inside; // per multi-piece collider: starts inside it
        bool StartsInside(Collider* c) {
            for (auto& [k, v] : inside)
                if (k == c) return v;
            bool in = false;
            for (b2Fixture* f : c->fixtures_)
                if (f->TestPoint(start)) in = true;
            inside.push_back({c, in});
            return in;
        }
        float ReportFixture(b2Fixture* f, const b2Vec2& p, const b2Vec2& n, float frac) override {
            Collider* c;
            if (!Accepts(f, mask, triggers, c)) return -1;
            // Box2D skips a piece the line starts in, but not the other pieces of that collider.
            if (c->fixtures_.size() > 1 && StartsInside(c)) return -1;
            best = c;
            point = p;
            normal = n;
            fraction = frac;
            return frac;
        }
    } cast;
    cast.mask = mask;
    cast.triggers = triggers;
    cast.start = B(from);
    impl_->world.RayCast(&cast, B(from), B(to));
    if (!cast.best) return false;
    hit.point = Vector3(V(cast.point));
    hit.normal = Vector3(V(cast.normal));
    hit.distance = cast.fraction * d.magnitude();
    hit.collider = cast.best;
    hit.rigidbody = cast.best->body_;
    return true;
}

Collider* PhysicsWorld::OverlapPoint(Vector2 p, LayerMask mask, QueryTriggers triggers) {
    Sync(false);
    struct Q : b2QueryCallback {
        b2Vec2 p;
        LayerMask mask;
        QueryTriggers triggers;
        Collider* found = nullptr;
        bool ReportFixture(b2Fixture* f) override {
            Collider* c;
            if (!Accepts(f, mask, triggers, c) || !f->TestPoint(p)) return true;
            found = c;
            return false;
        }
    } q;
    q.p = B(p);
    q.mask = mask;
    q.triggers = triggers;
    b2AABB box;
    box.lowerBound = q.p - b2Vec2(1e-4f, 1e-4f);
    box.upperBound = q.p + b2Vec2(1e-4f, 1e-4f);
    impl_->world.QueryAABB(&q, box);
    return q.found;
}

std::vector<Collider*> PhysicsWorld::OverlapCircleAll(Vector2 center, float r, LayerMask mask,
                                                      QueryTriggers triggers) {
    Sync(false);
    b2CircleShape circle;
    circle.m_p = B(center);
    circle.m_radius = std::max(r, 0.0f);
    struct Q : b2QueryCallback {
        const b2CircleShape* circle;
        LayerMask mask;
        QueryTriggers triggers;
        std::vector<Collider*> out;
        bool ReportFixture(b2Fixture* f) override {
            Collider* c;
            if (!Accepts(f, mask, triggers, c)) return true;
            if (std::find(out.begin(), out.end(), c) != out.end()) return true;
            b2Transform id;
            id.SetIdentity();
            if (b2TestOverlap(circle, 0, f->GetShape(), 0, id, f->GetBody()->GetTransform()))
                out.push_back(c);
            return true;
        }
    } q;
    q.circle = &circle;
    q.mask = mask;
    q.triggers = triggers;
    b2AABB box;
    box.lowerBound = circle.m_p - b2Vec2(circle.m_radius, circle.m_radius);
    box.upperBound = circle.m_p + b2Vec2(circle.m_radius, circle.m_radius);
    impl_->world.QueryAABB(&q, box);
    return q.out;
}

std::vector<Collider*> PhysicsWorld::QueryBounds(Vector2 lo, Vector2 hi, LayerMask mask,
                                                 QueryTriggers triggers) {
    Sync(false);
    struct Q : b2QueryCallback {
        b2AABB box;
        LayerMask mask;
        QueryTriggers triggers;
        std::vector<Collider*> out;
        bool ReportFixture(b2Fixture* f) override {
            Collider* c;
            if (!Accepts(f, mask, triggers, c) || !b2TestOverlap(f->GetAABB(0), box)) return true;
            if (std::find(out.begin(), out.end(), c) == out.end()) out.push_back(c);
            return true;
        }
    } q;
    q.box.lowerBound = {std::min(lo.x, hi.x), std::min(lo.y, hi.y)};
    q.box.upperBound = {std::max(lo.x, hi.x), std::max(lo.y, hi.y)};
    q.mask = mask;
    q.triggers = triggers;
    impl_->world.QueryAABB(&q, q.box);
    return q.out;
}

// ---- Physics facade ----

bool Physics::Linecast(Vector3 from, Vector3 to, LayerMask mask, RaycastHit& hit, QueryTriggers triggers) {
    PhysicsWorld* w = PhysicsWorld::Current();
    return w && w->Linecast(from.xy(), to.xy(), mask, triggers, hit);
}

bool Physics::Linecast(Vector3 from, Vector3 to, RaycastHit& hit) {
    return Linecast(from, to, LayerMask{0xffffffffu}, hit);
}

bool Physics::Raycast(Vector3 origin, Vector3 direction, RaycastHit& hit, float maxDistance, LayerMask mask,
                      QueryTriggers triggers) {
    Vector2 d = direction.xy().normalized();
    if (d.sqrMagnitude() == 0 || !(maxDistance > 0)) return false;
    return Linecast(origin, Vector3(origin.xy() + d * maxDistance), mask, hit, triggers);
}

Collider* Physics::OverlapPoint(Vector2 point, LayerMask mask, QueryTriggers triggers) {
    PhysicsWorld* w = PhysicsWorld::Current();
    return w ? w->OverlapPoint(point, mask, triggers) : nullptr;
}

std::vector<Collider*> Physics::OverlapCircleAll(Vector2 center, float radius, LayerMask mask,
                                                 QueryTriggers triggers) {
    PhysicsWorld* w = PhysicsWorld::Current();
    return w ? w->OverlapCircleAll(center, radius, mask, triggers) : std::vector<Collider*>{};
}

std::vector<Collider*> Physics::QueryBounds(Vector2 lo, Vector2 hi, LayerMask mask, QueryTriggers triggers) {
    PhysicsWorld* w = PhysicsWorld::Current();
    return w ? w->QueryBounds(lo, hi, mask, triggers) : std::vector<Collider*>{};
}

void Physics::SyncTransforms() {
    if (PhysicsWorld* w = PhysicsWorld::Current()) w->Sync(true);
}

void Physics::IgnoreLayerCollision(int a, int b, bool ignore) {
    if (a < 0 || a > 31 || b < 0 || b > 31) {
        Log::Error("Physics::IgnoreLayerCollision: layer out of range (" + std::to_string(a) + ", " +
                   std::to_string(b) + ")");
        return;
    }
    uint32_t* rows = LayerMatrix::Rows();
    if (ignore) {
        rows[a] &= ~(1u << b);
        rows[b] &= ~(1u << a);
    } else {
        rows[a] |= 1u << b;
        rows[b] |= 1u << a;
    }
    if (PhysicsWorld* w = PhysicsWorld::Current()) w->Refilter();
}

bool Physics::GetIgnoreLayerCollision(int a, int b) {
    return !LayerMatrix::Meet(a, b);
}

void Physics::ResetLayerCollisions() {
    uint32_t* rows = LayerMatrix::Rows();
    for (int i = 0; i < 32; ++i)
        rows[i] = 0xffffffffu;
    if (PhysicsWorld* w = PhysicsWorld::Current()) w->Refilter();
}

uint32_t Physics::LayerCollisionMask(int layer) {
    return LayerMatrix::Rows()[layer & 31];
}

Vector3 Physics::gravity() {
    PhysicsWorld* w = PhysicsWorld::Current();
    return w ? w->gravity() : Vector3{0, -9.81f, 0};
}

void Physics::SetGravity(Vector3 g) {
    if (PhysicsWorld* w = PhysicsWorld::Current(true)) w->SetGravity(g);
}

Transform* RaycastHit::transform() const {
    return collider ? collider->transform() : nullptr;
}

GameObject* Collision::gameObject() const {
    if (rigidbody) return rigidbody->gameObject();
    return collider ? collider->gameObject() : nullptr;
}

Transform* Collision::transform() const {
    GameObject* go = gameObject();
    return go ? go->transform() : nullptr;
}

} // namespace lq
