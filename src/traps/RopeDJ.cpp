/*
 * Hangs connectedObject on a rope that bends around obstacles by adding static hooks. The joints
 * list runs from the fixed anchor at this object's position to the newest hook, whose distance
 * joint holds the body; older hooks have that joint disabled and a fixed joint to the next hook.
 * Awake clears old hooks, Start makes the anchor, FixedUpdate adds or removes at most one hook per
 * step, and Update draws the line.
 */
#include "traps/RopeDJ.h"

#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/physics/Physics2D.h"
#include "platform/render/PolylineRenderer.h"

namespace lq {

LQ_REFLECT(RopeDJ) {
    Reflect<RopeDJ>("RopeDJ")
        .field("connectedObject", &RopeDJ::connectedObject)
        .field("collisionMask", &RopeDJ::collisionMask)
        .field("collisionTolerance", &RopeDJ::collisionTolerance)
        .field("thickness", &RopeDJ::thickness)
        .field("joints", &RopeDJ::joints)
        .field("polyline", &RopeDJ::polyline);
}

void FieldTraits<RopeDJ::Joint>::Load(RopeDJ::Joint& v, const Json& j, LoadContext& ctx) {
    if (!j.is_object()) return ctx.Error("expected a hook {\"dj\": path, \"fj\": path}");
    // Reset first, so a missing "dj" or "fj" key leaves a null reference. Input that is not an
    // object returns earlier and keeps the old value.
    v = {};
    if (j.contains("dj")) {
        ctx.Push("dj");
        FieldTraits<Ref<DistanceJoint2D>>::Load(v.dj, j["dj"], ctx);
        ctx.Pop();
    }
    if (j.contains("fj")) {
        ctx.Push("fj");
        FieldTraits<Ref<FixedJoint2D>>::Load(v.fj, j["fj"], ctx);
        ctx.Pop();
    }
}

Json FieldTraits<RopeDJ::Joint>::Save(const RopeDJ::Joint& v, SaveContext& ctx) {
    return {{"dj", FieldTraits<Ref<DistanceJoint2D>>::Save(v.dj, ctx)},
            {"fj", FieldTraits<Ref<FixedJoint2D>>::Save(v.fj, ctx)}};
}

void FieldTraits<RopeDJ::Joint>::Copy(RopeDJ::Joint& d, const RopeDJ::Joint& s, CloneContext& ctx) {
    FieldTraits<Ref<DistanceJoint2D>>::Copy(d.dj, s.dj, ctx);
    FieldTraits<Ref<FixedJoint2D>>::Copy(d.fj, s.fj, ctx);
}

void RopeDJ::Awake() {
    // Hooks saved or copied with the level belong to an earlier run: clear them out. They are
    // switched off at once so that their joints hold nothing until the deferred destroy.
    std::vector<GameObject*> leftovers;
    // Collects the whole subtree before switching anything off: once a parent is inactive, its
    // children would read as inactive too and be missed.
    std::vector<Transform*> stack(transform()->children().begin(), transform()->children().end());
    while (!stack.empty()) {
        Transform* t = stack.back();
        stack.pop_back();
        if (t->gameObject()->activeInHierarchy()) leftovers.push_back(t->gameObject());
        stack.insert(stack.end(), t->children().begin(), t->children().end());
    }
    for (GameObject* go : leftovers) {
        go->SetActive(false);
        Scene::Destroy(go);
    }
}

void RopeDJ::Start() {
    if (!connectedObject)
        Log::Error("RopeDJ on \"" + name() + "\": connectedObject (the hanging body) is not set");
    // Loaded or copied records may point at the hooks that Awake has just cleared out.
    joints.clear();
    CreateNewJoint(transform()->position().xy());
    polyline = GetComponent<PolylineRenderer>();
}

void RopeDJ::FixedUpdate() {
    CreateNewLink();
}

void RopeDJ::Update() {
    Draw();
}

// Appends a static hook whose distance joint holds the body, which makes it the newest one. The
// caller must disable the previous hook's distance joint.
Rigidbody2D* RopeDJ::CreateNewJoint(Vector2 position) {
    auto* go = new GameObject("RopeElem");
    go->transform()->SetParent(transform(), false);
    go->transform()->SetPosition({position.x, position.y, 0});
    Joint record;
    record.dj = go->AddComponent<DistanceJoint2D>();
    record.dj->connectedBody = connectedObject;
    // Adding the joint may already have brought a body along, so one is added only if none is
    // found.
    auto* body = go->GetComponent<Rigidbody2D>();
    if (!body) body = go->AddComponent<Rigidbody2D>();
    body->bodyType = RigidbodyType2D::Static;
    joints.push_back(record);
    return body;
}

bool RopeDJ::OwnHit(const RaycastHit2D& hit) const {
    Rigidbody2D* own = connectedObject.get();
    if (!own || !hit.collider) return false;
    // The body's colliders may sit on its children: they are the body's own all the same.
    return hit.collider->gameObject() == own->gameObject() || hit.rigidbody == own;
}

// Finds what blocks the rope between two points, leaving a gap of collisionTolerance at both ends
// so that the surface a hook rests on does not count. With length 5, tolerance 0.1 and thickness
// 0.2, the circle's centre travels from 0.3 to 4.7 and its edge from 0.1 to 4.9.
std::vector<RaycastHit2D> RopeDJ::GetHits(Vector2 startPos, Vector2 endPos) {
    Vector2 d = endPos - startPos;
    float length = d.magnitude();
    Vector2 u = d.normalized();
    float t = collisionTolerance, r = thickness;
    std::vector<RaycastHit2D> hits =
        r <= 0 ? Physics2D::RaycastAll(startPos + u * t, d, length - 2 * t, collisionMask)
               : Physics2D::CircleCastAll(startPos + u * (t + r), r, d, length - 2 * (r + t), collisionMask);
    // The rope ends at the body's position, so the body's own colliders would otherwise count as
    // obstacles.
    std::erase_if(hits, [this](const RaycastHit2D& h) { return OwnHit(h); });
    return hits;
}

// Casts from the body towards the hook, so the new hook lands on the body's side of the obstacle.
// With the body at (0, 0), the hook at (0, 10), thickness 0.5 and a hit at distance 3, the result
// is (0, 3.5), the circle's centre at contact. Without a foreign hit it returns startPos.
Vector2 RopeDJ::GetHookPosition(Vector2 startPos) {
    if (!connectedObject) return startPos;
    Vector2 c = connectedObject->position();
    Vector2 d = startPos - c;
    float length = d.magnitude();
    Vector2 u = d.normalized();
    float r = thickness;
    Vector2 origin = r <= 0 ? c : c + u * r;
    std::vector<RaycastHit2D> hits =
        r <= 0 ? Physics2D::RaycastAll(origin, d, length, collisionMask)
               : Physics2D::CircleCastAll(origin, r, d, length - 2 * r, collisionMask);
    for (const RaycastHit2D& h : hits)
        if (!OwnHit(h)) return origin + u * h.distance;
    return startPos;
}

void RopeDJ::CreateNewLink() {
    if (joints.empty() || !connectedObject) return;
    size_t newest = joints.size() - 1;
    Joint& n = joints[newest];
    if (!n.dj) return;
    Vector2 p = n.dj->transform()->position().xy();
    Rigidbody2D* held = n.dj->connectedBody.get();
    if (!held) return;
    Vector2 b = held->position();

    if (!GetHits(p, b).empty()) {
        Vector2 h = GetHookPosition(p);
        GameObject* hookObject = n.dj->gameObject();
        // The old hook stops holding the body and is fixed to the next hook instead. Its disabled
        // distance joint is still pointed at that hook because Draw follows connectedBody.
        n.dj->SetEnabled(false);
        n.fj = hookObject->AddComponent<FixedJoint2D>();
        Rigidbody2D* next = CreateNewJoint(h); // may reallocate joints: re-read the record below
        Joint& older = joints[newest];
        older.dj->connectedBody = next;
        older.fj->connectedBody = next;
        return;
    }

    // The anchor is the first record and must stay, so unwinding needs at least two.
    if (joints.size() < 2) return;
    Joint& prev = joints[newest - 1];
    if (!prev.dj) return;
    Vector2 a = prev.dj->transform()->position().xy();
    Vector2 c = connectedObject->transform()->position().xy();
    // The hook may go only when the previous one has a clear line to the body; otherwise the rope
    // would cut through the obstacle.
    if (!GetHits(a, c).empty()) return;
    Vector2 into = (p - a).normalized();
    Vector2 out = (c - p).normalized();
    // Keeps the hook while the rope bends by more than about 26 degrees. With hooks at (0, 10) and
    // (0, 5), a body at (1, 0) gives about 0.98 and frees the hook, while (3, 0) gives about 0.86
    // and keeps it.
    if (Vector2::Dot(into, out) < 0.9f) return;

    // The removed hook leaves at the end of the frame; off now so it holds nothing meanwhile.
    GameObject* gone = n.dj->gameObject();
    gone->SetActive(false);
    Scene::Destroy(gone);
    joints.pop_back();

    Joint& last = joints.back();
    if (last.fj) {
        // Disabled before the destroy so that it does not hold the previous hook while the
        // distance joint takes the body back.
        last.fj->SetEnabled(false);
        Scene::Destroy(last.fj.get());
    }
    last.fj = nullptr;
    last.dj->SetEnabled(true);
    last.dj->connectedBody = connectedObject;
}

void RopeDJ::Draw() {
    PolylineRenderer* line = polyline ? polyline.get() : GetComponent<PolylineRenderer>();
    if (!line) return;
    if (!joints.empty()) {
        // One point for the anchor and one for what each record holds: three hooks give the
        // anchor, the second hook, the third hook and the body.
        std::vector<Vector3> points;
        points.reserve(joints.size() + 1);
        points.push_back(transform()->position());
        for (const Joint& j : joints) {
            Rigidbody2D* next = j.dj ? j.dj->connectedBody.get() : nullptr;
            Vector2 at = next ? next->position() : (j.dj ? j.dj->transform()->position().xy() : Vector2{});
            points.push_back({at.x, at.y, 0});
        }
        line->SetPositions(points);
    } else if (connectedObject) {
        // With no hooks recorded, a straight line to the body is drawn.
        line->SetPositions({transform()->position(), connectedObject->transform()->position()});
    }
}

} // namespace lq
