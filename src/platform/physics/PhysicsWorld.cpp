/*
 * Simulates a scene's plane physics with Box2D and turns fixture contacts into enter and exit
 * callbacks on components. During a step the contact listener only appends to records. Afterwards
 * kinematic overlaps are added, ProcessRecords folds the records into one Pair per two colliders,
 * and Dispatch calls the components, so no callback runs inside Box2D. Syncing may rebuild
 * fixtures, so ends caused by that are marked and held back until the batch shows whether the
 * touch goes on. Queries sync first and then read the same world; the static Physics functions
 * forward to it.
 */
#include "platform/physics/PhysicsWorld.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <map>

#include "platform/core/Log.h"
#include "platform/physics/WorldCore.h"

namespace lq {

namespace {

// Counts up across all worlds. A collider gets a new number each time it joins one, so a pair key
// can't match an earlier stay.
uint64_t g_serial = 0;
// Identifies fixtures in `manual`; unlike an address, a number isn't used again after the fixture
// is freed.
uint64_t g_fixtureId = 0;

// Quick bodies are stepped in pieces so that no sub-step moves one further than this; Box2D's
// continuous collision keeps solids from tunnelling, this keeps triggers from being skipped.
constexpr float kMaxTravelPerSubStep = 0.25f;
constexpr int kMaxSubSteps = 8;

using physics_detail::FromB2;
using physics_detail::LayerOf;
using physics_detail::ToB2;

// Heap object behind a fixture's user data. Rebuild makes it, and DestroyFixtures or the world's
// destructor deletes it.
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
    // The mask wraps layers outside 0–31 into the table: 33 reads as layer 1.
    static bool Meet(int a, int b) { return (Rows()[a & 31] >> (b & 31)) & 1u; }
};

// Adds contact bookkeeping to WorldCore. `records` holds raw begins and ends since the last
// dispatch, `pairs` the colliders touching now, and `manual` the kinematic fixture overlaps that
// Box2D doesn't report.
struct PhysicsWorld::Impl : WorldCore<Collider, Rigidbody> {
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
        // Serials are copied so that the record still has its pair key after a collider is
        // destroyed and its Ref is empty.
        uint64_t sa = 0, sb = 0;
        Ref<Rigidbody> ra, rb;
        Vector2 normal{}; // from a toward b
        std::vector<Point> points;
        Vector2 relVel{}; // velocity of b relative to a
    };
    // What is known of two touching colliders between dispatches. The map key is their serials,
    // smaller first, and a and b follow that order.
    struct Pair {
        Ref<Collider> a, b;
        Ref<Rigidbody> ra, rb;
        int count = 0; // fixture contacts currently touching
        bool trigger = false;
        // A rebuild brought the count to 0. ProcessRecords settles this before its batch ends.
        bool pendingExit = false;
    };
    // Solid pairs have no exit event; they end silently.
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
    // Takes the place of Box2D's default filter, so the layer matrix decides and the category bits
    // of fixtures have no effect.
    struct Filter : b2ContactFilter {
        bool ShouldCollide(b2Fixture* fa, b2Fixture* fb) override {
            Collider* a = ColliderOf(fa);
            Collider* b = ColliderOf(fb);
            if (!a || !b) return false;
            return LayerMatrix::Meet(LayerOf(a), LayerOf(b));
        }
    };

    Listener listener;
    Filter filter;
    std::vector<Record> records;
    std::map<std::pair<uint64_t, uint64_t>, Pair> pairs;
    std::map<std::pair<uint64_t, uint64_t>, ManualPair> manual;
    // PushRecord copies this into Record::keep for ends; DestroyFixtures sets it.
    bool rebuilding = false;

    Impl() {
        listener.impl = this;
        world.SetContactListener(&listener);
        world.SetContactFilter(&filter);
        // Sleeping bodies would miss the overlap of a collider enabled next to them (the grab).
        world.SetAllowSleeping(false);
    }

    // Copies what an event will need, because the contact and even the fixtures may be gone by the
    // time it is dispatched.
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
        // Only the start of a solid touch carries geometry: Box2D computes no manifold for
        // sensors, and kinematic overlaps pass no contact.
        if (begin && !trigger && contact) {
            b2WorldManifold wm;
            contact->GetWorldManifold(&wm);
            int n = contact->GetManifold()->pointCount;
            for (int i = 0; i < n; ++i)
                r.points.push_back({FromB2(wm.points[i]), wm.separations[i]});
            r.normal = FromB2(wm.normal);
            // Measuring at the first contact point makes spin count as well as linear motion.
            // BeginContact comes before this contact's response is solved, so the result is the
            // speed of approach.
            b2Vec2 at = n > 0 ? wm.points[0] : fa->GetBody()->GetWorldCenter();
            r.relVel = FromB2(fb->GetBody()->GetLinearVelocityFromWorldPoint(at) -
                              fa->GetBody()->GetLinearVelocityFromWorldPoint(at));
        }
        records.push_back(std::move(r));
    }

    void OnContact(b2Contact* c, bool begin) {
        b2Fixture* fa = c->GetFixtureA();
        b2Fixture* fb = c->GetFixtureB();
        // One sensor is enough to make the touch a trigger.
        PushRecord(fa, fb, begin, fa->IsSensor() || fb->IsSensor(), c);
    }

    // ---- bodies ----

    void ApplyParams(Rigidbody* rb) {
        ApplyFields(rb, rb->isKinematic ? b2_kinematicBody : b2_dynamicBody,
                    rb->useGravity ? rb->gravityScale : 0.0f, true);
    }

    void AddBody(PhysicsWorld* owner, Rigidbody* rb) {
        if (rb->body_) return;
        b2BodyDef def;
        def.type = rb->isKinematic ? b2_kinematicBody : b2_dynamicBody;
        // Bullets get continuous collision against other dynamic bodies too, not just against
        // static and kinematic ones.
        def.bullet = !rb->isKinematic;
        CreateBody(owner, rb, def);
        ApplyParams(rb);
    }

    void RemoveBody(Rigidbody* rb) {
        // Its colliders are rebuilt at the next sync; what they still touch then is no new enter.
        DestroyBody(rb, [this](Collider* c) { DestroyFixtures(c, true); });
    }

    // ---- colliders ----

    void DestroyFixtures(Collider* c, bool keep) {
        bool was = rebuilding;
        // Must be set before DestroyFixture, which calls EndContact from within. The old value is
        // restored at the end so that later ends count as real.
        rebuilding = keep;
        for (b2Fixture* f : c->fixtures_) {
            FixtureTag* tag = TagOf(f);
            // Kinematic overlaps this fixture was part of end with it.
            for (auto it = manual.begin(); it != manual.end();) {
                // These ends are recorded while both fixtures still exist, since PushRecord reads
                // their tags. `manual` must not keep a freed fixture either.
                if (it->second.fa == f || it->second.fb == f) {
                    PushRecord(it->second.fa, it->second.fb, false, true, nullptr);
                    it = manual.erase(it);
                } else {
                    ++it;
                }
            }
            f->GetBody()->DestroyFixture(f); // Box2D reports the ends of its touching contacts here
            // Deleted after DestroyFixture, whose EndContact callbacks still read the tag.
            delete tag;
        }
        c->fixtures_.clear();
        rebuilding = was;
    }

    // `keep` says that the collider itself stays, so a touch ended here and begun again in the
    // same batch causes neither exit nor enter.
    void Rebuild(PhysicsWorld* owner, Collider* c, bool keep) {
        DestroyFixtures(c, keep);
        Rigidbody* rb = FindBody(c);
        if (rb && !rb->body_) AddBody(owner, rb);
        Affine2 frame;
        b2Body* target = Bind(c, rb, frame);
        // Remembered so that SyncCollider can notice a layer change and refilter instead of
        // rebuilding.
        c->layer_ = LayerOf(c);
        AddFixtures(c, target, frame, true, [c] {
            // Each new fixture gets a new id, so it can't be taken for its predecessor in
            // `manual`.
            return reinterpret_cast<uintptr_t>(new FixtureTag{c, ++g_fixtureId});
        });
        if (rb) ApplyMass(rb);
    }

    void SyncCollider(PhysicsWorld* owner, Collider* c, bool full) {
        if (Stale(c, full)) return Rebuild(owner, c, true);
        // Layer changes are picked up only by a full sync. Queries don't depend on it, as Accepts
        // reads the object's layer directly.
        if (full) {
            int layer = LayerOf(c);
            if (layer != c->layer_) {
                c->layer_ = layer;
                // Makes Box2D check existing contacts again and drop those the new layer forbids.
                // Newly allowed pairs need the search below.
                for (b2Fixture* f : c->fixtures_)
                    f->Refilter();
                WakePairSearch();
            }
        }
        if (!Follow(c)) Rebuild(owner, c, true);
    }

    void Sync(PhysicsWorld* owner, bool full) {
        SyncAll(
            full, [this](Rigidbody* rb) { ApplyParams(rb); },
            [this, owner](Collider* c, bool all) { SyncCollider(owner, c, all); });
    }

    // Box2D looks for new pairs only after something moved or was added; make it look now.
    void WakePairSearch() {
        for (Collider* c : colliders)
            if (!c->fixtures_.empty()) {
                b2Body* b = c->fixtures_[0]->GetBody();
                // Setting a body to its own pose moves nothing but raises Box2D's flag to look for
                // new contacts. The flag belongs to the whole world, so one body is enough.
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
        // Moving 1.1 in one step gives ceil(4.4) = 5 sub-steps. Beyond 2.0 the cap of 8 holds and
        // each sub-step covers more than 0.25.
        int n = int(std::ceil(fastest / kMaxTravelPerSubStep));
        return std::clamp(n, 1, kMaxSubSteps);
    }

    // Box2D never lets kinematic bodies touch static or kinematic ones; trigger pairs among them
    // are found here so a kinematic trigger still reports what it passes.
    void UpdateKinematicOverlaps() {
        // Collects the present overlaps afresh and compares them with the last set: keys only in
        // `now` become begins, keys only in `manual` become ends.
        std::map<std::pair<uint64_t, uint64_t>, ManualPair> now;
        for (Rigidbody* rb : bodies) {
            b2Body* body = rb->body_;
            if (!body || body->GetType() != b2_kinematicBody) continue;
            for (b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext()) {
                physics_detail::ForFixturesIn(world, f->GetAABB(0), [&](b2Fixture* g) {
                    // Box2D itself reports pairs with a dynamic body; taking them here as well
                    // would count them twice.
                    if (g->GetBody() == f->GetBody() || g->GetBody()->GetType() == b2_dynamicBody)
                        return true;
                    if (!f->IsSensor() && !g->IsSensor()) return true;
                    if (!filter.ShouldCollide(f, g)) return true;
                    // The search above compares boxes only; this tests the actual shapes.
                    if (!b2TestOverlap(f->GetShape(), 0, g->GetShape(), 0, f->GetBody()->GetTransform(),
                                       g->GetBody()->GetTransform()))
                        return true;
                    uint64_t ia = TagOf(f)->id, ib = TagOf(g)->id;
                    // Two kinematic bodies find each other once from either side. Ordering the ids
                    // makes both finds one entry: 7 and 4 give {4, 7} both times.
                    if (ia < ib)
                        now[{ia, ib}] = {f, g};
                    else
                        now[{ib, ia}] = {g, f};
                    return true;
                });
            }
        }
        for (auto& [k, p] : now)
            if (!manual.count(k)) PushRecord(p.fa, p.fb, true, true, nullptr);
        // The fixtures of a vanished pair still exist, because DestroyFixtures takes out the
        // entries of those it frees.
        for (auto& [k, p] : manual)
            if (!now.count(k)) PushRecord(p.fa, p.fb, false, true, nullptr);
        manual = std::move(now);
    }

    // Reduces fixture touches to collider events. Colliders with several pieces can touch through
    // many fixtures at once, so only a pair's first begin and last end matter.
    void ProcessRecords(std::vector<Event>& events) {
        std::vector<Record> recs;
        // Emptying `records` first means that whatever is recorded from here on belongs to the
        // next batch.
        recs.swap(records);
        for (Record& r : recs) {
            // Box2D may name two colliders in either order; the smaller serial goes first so that
            // both orders share one key. Normal and velocity depend on the order and flip too:
            // serials 9 and 5 with normal (0, 1) become 5 and 9 with (0, -1).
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
                // Begin, begin, end takes the count through 1, 2, 1: one enter and no exit.
                p.count++;
            } else {
                if (it == pairs.end()) continue;
                Pair& p = it->second;
                if (--p.count > 0) continue;
                p.count = 0;
                if (r.keep) {
                    // The pair stays in the map so that a begin later in this batch can find it
                    // and carry on the same touch.
                    p.pendingExit = true;
                    continue;
                }
                if (p.trigger) events.push_back({Kind::TriggerExit, p.a, p.b, p.ra, p.rb, {}, {}, {}});
                pairs.erase(it);
            }
        }
        // Pairs still at 0 were not touched again after their rebuild, so they have really parted
        // and the delayed exit is sent now. No pair with count 0 survives the batch.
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

    // Tells one side of an event: the components on the collider's object, then those on its
    // body's object if that is another one. isA says whether self is the event's a, which decides
    // the signs below.
    static void SendSide(Kind kind, Collider* self, Rigidbody* selfBody, const Ref<Collider>& otherRef,
                         const Ref<Rigidbody>& otherBody, const Event& e, bool isA) {
        std::vector<Ref<GameObject>> targets{self->gameObject()};
        if (selfBody && selfBody->gameObject() != self->gameObject())
            targets.push_back(selfBody->gameObject());
        Ref<Collider> selfRef = self;
        for (const Ref<GameObject>& tref : targets) {
            GameObject* go = tref.get();
            if (!Usable(go) || !go->activeInHierarchy()) continue;
            // Callbacks may add or destroy components, so the loop runs over a copy of Refs and
            // checks each one just before its call.
            std::vector<Ref<Component>> comps;
            for (auto& c : go->components())
                comps.push_back(c.get());
            for (const Ref<Component>& cref : comps) {
                Component* comp = cref.get();
                Collider* other = otherRef.get();
                if (!comp || comp->IsDestroying() || !other || !selfRef) continue;
                // An earlier callback may have switched the object off; its remaining components
                // then hear nothing.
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
                    // e.normal points from a to b. Negating it for a gives both sides a normal
                    // that points from the other collider toward themselves.
                    Vector2 n = isA ? -e.normal : e.normal;
                    for (const Point& p : e.points)
                        col.contacts.push_back(
                            {Vector3(p.p), Vector3(n), p.separation, selfRef.get(), other});
                    // Each side gets the other's velocity relative to its own. With a at rest and
                    // b falling at (0, -5), a receives (0, -5) and b receives (0, 5).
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
        // The pairs are settled before the first callback, so changes made by game code only add
        // records for the next dispatch.
        ProcessRecords(events);
        for (const Event& e : events) {
            // Only while both sides still exist: a destroyed collider's partner gets no exit.
            if (Collider* a = e.a.get(); a && e.b) SendSide(e.kind, a, e.ra.get(), e.b, e.rb, e, true);
            // Both Refs are looked up again, because the callbacks of the first side may have
            // destroyed either collider.
            if (Collider* b = e.b.get(); b && e.a) SendSide(e.kind, b, e.rb.get(), e.a, e.ra, e, false);
        }
    }
};

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<Impl>()) {}

PhysicsWorld::~PhysicsWorld() {
    // Box2D doesn't free what user data points to, so the tags are deleted here, while the
    // colliders still list their fixtures.
    for (Collider* c : impl_->colliders)
        for (b2Fixture* f : c->fixtures_)
            delete TagOf(f);
    impl_->Orphan();
}

PhysicsWorld* PhysicsWorld::Current(bool create) {
    Scene* s = Scene::Current();
    if (!s) return nullptr;
    return create ? s->GetOrAddSystem<PhysicsWorld>() : s->GetSystem<PhysicsWorld>();
}

Vector3 PhysicsWorld::gravity() const {
    return Vector3(FromB2(impl_->world.GetGravity()));
}
void PhysicsWorld::SetGravity(Vector3 g) {
    impl_->world.SetGravity(ToB2(g.xy()));
}

void PhysicsWorld::Sync(bool full) {
    impl_->Sync(this, full);
}

// Sub-steps split dt evenly: 0.02 in 4 parts is 0.005 each. Poses are written back before
// Dispatch, so callbacks see the objects where the step left them, and events go out once per
// fixed step.
void PhysicsWorld::FixedStep(float dt) {
    Impl& w = *impl_;
    w.Sync(this, true);
    int n = w.SubSteps(dt);
    for (int i = 0; i < n; ++i)
        w.world.Step(dt / float(n), 8, 3);
    w.WriteBack();
    w.UpdateKinematicOverlaps();
    w.Dispatch();
}

void PhysicsWorld::AddCollider(Collider* c) {
    if (!impl_->Enlist(this, c)) return;
    // Must be set before the fixtures exist, since records made from their contacts copy it.
    c->serial_ = ++g_serial;
    impl_->Rebuild(this, c, false);
}

void PhysicsWorld::RemoveCollider(Collider* c) {
    if (c->world_ != this) return;
    // Leaving the world is a real end: trigger partners get their exit at the next dispatch if
    // both colliders still exist then.
    impl_->DestroyFixtures(c, false);
    impl_->Discharge(c);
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

// Needed after the layer matrix changes: existing contacts are checked again, and the pair search
// finds those that are now allowed.
void PhysicsWorld::Refilter() {
    for (Collider* c : impl_->colliders)
        for (b2Fixture* f : c->fixtures_)
            f->Refilter();
    impl_->WakePairSearch();
}

namespace {

// The test shared by the queries. `out` is written only on acceptance, which OverlapPoint relies
// on to return null when nothing fits.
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
    // 1e-12 is a squared length, so lines shorter than a millionth of a unit find nothing.
    if (d.sqrMagnitude() < 1e-12f || !physics_detail::Sane(from) || !physics_detail::Sane(to)) return false;
    struct Cast : b2RayCastCallback {
        LayerMask mask;
        QueryTriggers triggers;
        b2Vec2 start;
        Collider* best = nullptr;
        b2Vec2 point, normal;
        float fraction = 1;
        std::vector<std::pair<Collider*, bool>> inside; // per multi-piece collider: starts inside it
        bool StartsInside(Collider* c) {
            // Tests the collider as a whole and keeps the answer, since the line may cross several
            // of its pieces.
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
            // Returning the fraction cuts the ray off at this hit, so later reports are no farther
            // away and the last one kept is the nearest.
            return frac;
        }
    } cast;
    cast.mask = mask;
    cast.triggers = triggers;
    cast.start = ToB2(from);
    impl_->world.RayCast(&cast, ToB2(from), ToB2(to));
    if (!cast.best) return false;
    hit.point = Vector3(FromB2(cast.point));
    hit.normal = Vector3(FromB2(cast.normal));
    // Fraction 0.5 on a line from (0, 0) to (3, 4) gives distance 2.5.
    hit.distance = cast.fraction * d.magnitude();
    hit.collider = cast.best;
    hit.rigidbody = cast.best->body_;
    return true;
}

Collider* PhysicsWorld::OverlapPoint(Vector2 p, LayerMask mask, QueryTriggers triggers) {
    Sync(false);
    Collider* found = nullptr;
    // The negated result stops the search at the first accepted fixture, whose collider Accepts
    // has put into `found`.
    physics_detail::ForFixturesAt(impl_->world, ToB2(p),
                                  [&](b2Fixture* f) { return !Accepts(f, mask, triggers, found); });
    return found;
}

std::vector<Collider*> PhysicsWorld::OverlapCircleAll(Vector2 center, float r, LayerMask mask,
                                                      QueryTriggers triggers) {
    Sync(false);
    b2CircleShape circle;
    circle.m_p = ToB2(center);
    // A negative radius is treated as 0, which tests the centre point.
    circle.m_radius = std::max(r, 0.0f);
    b2AABB box;
    box.lowerBound = circle.m_p - b2Vec2(circle.m_radius, circle.m_radius);
    box.upperBound = circle.m_p + b2Vec2(circle.m_radius, circle.m_radius);
    std::vector<Collider*> out;
    physics_detail::ForFixturesIn(impl_->world, box, [&](b2Fixture* f) {
        Collider* c;
        if (!Accepts(f, mask, triggers, c)) return true;
        // A collider with several fixtures is listed once; further pieces skip the shape test.
        if (std::find(out.begin(), out.end(), c) != out.end()) return true;
        b2Transform id;
        // The circle's centre is already in world coordinates, so its own transform must change
        // nothing.
        id.SetIdentity();
        if (b2TestOverlap(&circle, 0, f->GetShape(), 0, id, f->GetBody()->GetTransform())) out.push_back(c);
        return true;
    });
    return out;
}

std::vector<Collider*> PhysicsWorld::QueryBounds(Vector2 lo, Vector2 hi, LayerMask mask,
                                                 QueryTriggers triggers) {
    Sync(false);
    b2AABB box;
    // The corners may come in any order: (3, 0) and (1, 2) give the box from (1, 0) to (3, 2).
    box.lowerBound = {std::min(lo.x, hi.x), std::min(lo.y, hi.y)};
    box.upperBound = {std::max(lo.x, hi.x), std::max(lo.y, hi.y)};
    std::vector<Collider*> out;
    physics_detail::ForFixturesIn(impl_->world, box, [&](b2Fixture* f) {
        Collider* c;
        // Box2D's broad phase keeps boxes with a margin, so the fixture's own box is compared as
        // well.
        if (!Accepts(f, mask, triggers, c) || !b2TestOverlap(f->GetAABB(0), box)) return true;
        if (std::find(out.begin(), out.end(), c) == out.end()) out.push_back(c);
        return true;
    });
    return out;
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
    // z is dropped before normalizing, so maxDistance is measured in the plane: (3, 4, 9) becomes
    // (0.6, 0.8).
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
    // Bad layers are refused here, whereas Meet and LayerCollisionMask wrap them.
    if (a < 0 || a > 31 || b < 0 || b > 31) {
        Log::Error("Physics::IgnoreLayerCollision: layer out of range (" + std::to_string(a) + ", " +
                   std::to_string(b) + ")");
        return;
    }
    uint32_t* rows = LayerMatrix::Rows();
    if (ignore) {
        // Both rows change together so that Meet answers the same in either order. For layers 2
        // and 5 that is bit 5 of row 2 and bit 2 of row 5.
        rows[a] &= ~(1u << b);
        rows[b] &= ~(1u << a);
    } else {
        rows[a] |= 1u << b;
        rows[b] |= 1u << a;
    }
    // The matrix changes even when there is no world; refiltering is for contacts that already
    // exist.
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
    // Creates the world if needed, so the setting holds even before the scene has any collider.
    if (PhysicsWorld* w = PhysicsWorld::Current(true)) w->SetGravity(g);
}

GameObject* Collision::gameObject() const {
    // The object holding the body stands for the whole, so a hit on a child's collider gives the
    // object with the Rigidbody.
    if (rigidbody) return rigidbody->gameObject();
    return collider ? collider->gameObject() : nullptr;
}

Transform* Collision::transform() const {
    GameObject* go = gameObject();
    return go ? go->transform() : nullptr;
}

} // namespace lq
