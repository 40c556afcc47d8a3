#include "platform/rope/Rope.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Scene.h"
#include "platform/physics/Physics.h"

namespace lq {

LQ_REFLECT(Rope) {
    Reflect<Rope>("Rope")
        .field("frontEnd", Rope::frontEndField())
        .field("backEnd", Rope::backEndField())
        .field("layers", &Rope::layers)
        .field("margin", &Rope::margin)
        .field("width", &Rope::width)
        .field("maxBendsPerFrame", &Rope::maxBendsPerFrame)
        .field("circleSides", &Rope::circleSides)
        .field("maxSegments", &Rope::maxSegments);
}

namespace {

// Obstacles are gathered a little beyond the box of interest: round shapes' outlines stick out
// past their simulation boxes.
constexpr float kGatherPad = 0.3f;

float Cross(Vector2 a, Vector2 b) {
    return a.x * b.y - a.y * b.x;
}

Vector2 Min(Vector2 a, Vector2 b) {
    return {std::min(a.x, b.x), std::min(a.y, b.y)};
}
Vector2 Max(Vector2 a, Vector2 b) {
    return {std::max(a.x, b.x), std::max(a.y, b.y)};
}

bool BoxesMeet(Vector2 lo1, Vector2 hi1, Vector2 lo2, Vector2 hi2) {
    return lo1.x <= hi2.x && lo2.x <= hi1.x && lo1.y <= hi2.y && lo2.y <= hi1.y;
}

bool IsConvexAt(const std::vector<Vector2>& loop, size_t i) {
    size_t n = loop.size();
    Vector2 u = loop[(i + n - 1) % n], v = loop[i], w = loop[(i + 1) % n];
    return Cross(v - u, w - v) > 1e-9f;
}

// Where the line from `pivot` through `bend` meets the wrist's path from→to: the wrist's position
// when the stretch caught the corner, the start of the rest of this frame's sweep.
Vector2 SweepContinuation(Vector2 pivot, Vector2 bend, Vector2 from, Vector2 to) {
    Vector2 r = bend - pivot, s = to - from;
    float denom = Cross(r, s);
    if (std::fabs(denom) < 1e-12f) return to;
    float t = Cross(from - pivot, s) / denom;
    float u = Cross(from - pivot, r) / denom;
    if (t < 1.0f || u < 0.0f || u > 1.0f) return to;
    return from + s * u;
}

} // namespace

std::vector<RopeSegment*> Rope::segments() const {
    std::vector<RopeSegment*> out;
    for (Transform* t : transform()->children()) {
        GameObject* go = t->gameObject();
        if (go->IsDestroying()) continue;
        if (auto* s = go->GetComponent<RopeSegment>()) out.push_back(s);
    }
    return out;
}

std::vector<Vector2> Rope::Polyline() const {
    std::vector<Vector2> pts;
    auto segs = segments();
    for (RopeSegment* s : segs)
        pts.push_back(s->front().position().xy());
    if (backEnd_)
        pts.push_back(backEnd_->transform()->position().xy());
    else if (!segs.empty())
        pts.push_back(segs.back()->back().position().xy());
    return pts;
}

void Rope::GetStrip(std::vector<Vector2>& worldPoints, float& stripWidth) {
    worldPoints = Polyline();
    stripWidth = width;
}

void Rope::Awake() {
    Normalize();
}

void Rope::SetFrontEnd(Ref<GameObject> go) {
    frontEnd_ = go;
    auto segs = segments();
    if (!segs.empty() && go) segs.front()->front().SetAttached(go.get());
}

void Rope::SetBackEnd(Ref<GameObject> go) {
    backEnd_ = go;
    auto segs = segments();
    if (!segs.empty() && go) segs.back()->back().SetAttached(go.get());
}

void Rope::OnEnable() {
    haveLast_ = false;
}

void Rope::LateUpdate() {
    UpdateRope();
}

RopeSegment* Rope::AddSegment(GameObject* anchor, bool ownsAnchor, int sign) {
    auto* go = new GameObject("RopeSegment");
    go->layer = gameObject()->layer;
    go->transform()->SetParent(transform(), false);
    if (anchor) go->transform()->SetPosition(anchor->transform()->position());
    auto* s = go->AddComponent<RopeSegment>();
    s->front().SetAttached(anchor);
    s->back().SetAttached(backEnd_.get());
    s->ownsAnchor = ownsAnchor;
    s->wrapSign = sign;
    return s;
}

void Rope::LinkBacks(const std::vector<RopeSegment*>& segs) {
    for (size_t i = 0; i < segs.size(); ++i) {
        GameObject* back = i + 1 < segs.size() ? segs[i + 1]->front().attachedTo() : backEnd_.get();
        if (back && segs[i]->back().attachedTo() != back) segs[i]->back().SetAttached(back);
    }
}

std::vector<RopeSegment*> Rope::Normalize() {
    auto segs = segments();
    if (segs.empty()) segs.push_back(AddSegment(frontEnd_.get(), false, 0));
    if (frontEnd_ && segs[0]->front().attachedTo() != frontEnd_.get())
        segs[0]->front().SetAttached(frontEnd_.get());
    // A bend whose anchor went away (its obstacle was destroyed) has nothing left to wrap.
    for (size_t i = segs.size(); i-- > 1;) {
        GameObject* anchor = segs[i]->front().attachedTo();
        if (anchor && !anchor->IsDestroying()) continue;
        Scene::Destroy(segs[i]->gameObject());
        segs.erase(segs.begin() + long(i));
    }
    LinkBacks(segs);
    return segs;
}

std::vector<const Rope::Obstacle*> Rope::Gather(Vector2 lo, Vector2 hi) {
    std::vector<const Obstacle*> out;
    Vector2 pad{kGatherPad + margin, kGatherPad + margin};
    for (Collider* c : Physics::QueryBounds(lo - pad, hi + pad, layers, QueryTriggers::Ignore)) {
        const Obstacle* found = nullptr;
        for (const Obstacle& o : cache_)
            if (o.collider == c) found = &o;
        if (!found) {
            Obstacle o{c, {}, {}, {}};
            c->GetWorldOutline(o.loop, circleSides);
            if (o.loop.size() < 3 || geom::SignedArea(o.loop) < 1e-6f) o.loop.clear();
            if (!o.loop.empty()) {
                o.lo = o.hi = o.loop[0];
                for (Vector2 p : o.loop) {
                    o.lo = Min(o.lo, p);
                    o.hi = Max(o.hi, p);
                }
            }
            cache_.push_back(std::move(o));
            found = &cache_.back();
        }
        if (!found->loop.empty()) out.push_back(found);
    }
    return out;
}

const Rope::Obstacle* Rope::Blocked(Vector2 a, Vector2 b) {
    if ((b - a).sqrMagnitude() < 1e-10f) return nullptr;
    Vector2 lo = Min(a, b), hi = Max(a, b);
    const Obstacle* best = nullptr;
    float bestT = 2.0f;
    for (const Obstacle* o : Gather(lo, hi)) {
        if (!BoxesMeet(lo, hi, o->lo, o->hi)) continue;
        if (geom::PointInPolygon(a, o->loop)) return o;
        size_t n = o->loop.size();
        for (size_t i = 0; i < n; ++i) {
            float t;
            if (geom::SegmentIntersection(a, b, o->loop[i], o->loop[(i + 1) % n], t) && t > 1e-5f &&
                t < bestT) {
                best = o;
                bestT = t;
            }
        }
    }
    return best;
}

bool Rope::Inside(Vector2 p) {
    for (const Obstacle* o : Gather(p, p))
        if (geom::PointInPolygon(p, o->loop)) return true;
    return false;
}

Vector2 Rope::OffsetCorner(const Obstacle& o, size_t i) const {
    const auto& loop = o.loop;
    size_t n = loop.size();
    Vector2 u = loop[(i + n - 1) % n], v = loop[i], w = loop[(i + 1) % n];
    Vector2 e1 = (v - u).normalized(), e2 = (w - v).normalized();
    Vector2 n1{e1.y, -e1.x}, n2{e2.y, -e2.x}; // outward for counter-clockwise loops
    Vector2 b = (n1 + n2).normalized();
    if (b.sqrMagnitude() == 0) b = n1;
    // Mitred so both faces are `margin` away, but a needle-sharp corner is not chased far out.
    float k = std::max(Vector2::Dot(b, n1), 0.3f);
    return v + b * (margin / k);
}

bool Rope::Usable(Vector2 pivot, const Corner& c) {
    Affine2 host = Affine2::FromMatrix(c.obstacle->collider->transform()->localToWorldMatrix());
    if (std::fabs(host.Det()) < 1e-10f) return false; // nowhere to hang an anchor
    return !Inside(c.point) && !Blocked(pivot, c.point);
}

bool Rope::SweepCorner(Vector2 pivot, Vector2 from, Vector2 to, Corner& out) {
    float area = Cross(from - pivot, to - pivot);
    if (std::fabs(area) < 1e-8f) return false;
    int s = area > 0 ? 1 : -1;
    float fs = float(s);
    Vector2 d0 = from - pivot;
    struct Cand {
        Corner c;
        float angle, dist;
    };
    std::vector<Cand> cands;
    const float eps = 1e-6f;
    for (const Obstacle* o : Gather(Min(pivot, Min(from, to)), Max(pivot, Max(from, to)))) {
        for (size_t i = 0; i < o->loop.size(); ++i) {
            if (!IsConvexAt(o->loop, i)) continue;
            Vector2 v = o->loop[i];
            // Inside the triangle the stretch swept this frame (a corner the old stretch merely
            // touched was not swept over).
            if (fs * Cross(from - pivot, v - pivot) <= eps || fs * Cross(to - from, v - from) < -eps ||
                fs * Cross(pivot - to, v - to) < -eps)
                continue;
            Corner c{o, v, OffsetCorner(*o, i), s};
            if ((c.point - pivot).magnitude() < margin * 0.5f) continue; // the bend we turn about
            float angle = std::atan2(fs * Cross(d0, v - pivot), Vector2::Dot(d0, v - pivot));
            cands.push_back({c, angle, (v - pivot).magnitude()});
        }
    }
    // The first corner the turning stretch met; of corners in line with the pivot the farthest,
    // since the stretch to it runs along the nearer ones.
    std::sort(cands.begin(), cands.end(), [](const Cand& a, const Cand& b) {
        if (std::fabs(a.angle - b.angle) > 1e-6f) return a.angle < b.angle;
        return a.dist > b.dist;
    });
    for (const Cand& cand : cands)
        if (Usable(pivot, cand.c)) {
            out = cand.c;
            return true;
        }
    return false;
}

bool Rope::TangentCorner(Vector2 pivot, Vector2 wrist, int approach, const Obstacle* hit, Corner& out) {
    Vector2 dir = wrist - pivot;
    float len = dir.magnitude();
    if (len < 1e-6f || !hit) return false;
    Vector2 u = dir / len;
    struct Cand {
        Corner c;
        float alpha;
        bool between;
    };
    std::vector<Cand> cands;
    for (size_t i = 0; i < hit->loop.size(); ++i) {
        if (!IsConvexAt(hit->loop, i)) continue;
        Vector2 v = hit->loop[i];
        Corner c{hit, v, OffsetCorner(*hit, i), 0};
        if ((c.point - pivot).magnitude() < margin * 0.5f) continue;
        float alpha = std::atan2(Cross(u, v - pivot), Vector2::Dot(u, v - pivot));
        if (std::fabs(alpha) < 1e-7f) continue;
        c.sign = alpha > 0 ? -1 : 1; // a corner left of the line turns the rope clockwise round it
        float proj = Vector2::Dot(v - pivot, u);
        cands.push_back({c, alpha, proj > 0 && proj < len});
    }
    // The rope came from the side of the last wrist position: it wraps there, at the corner
    // farthest out. Without that history, the side that needs the smaller turn.
    auto pick = [&](int side, bool needBetween, Corner& found) {
        std::vector<const Cand*> side_;
        for (const Cand& c : cands)
            if ((c.alpha > 0) == (side > 0) && (!needBetween || c.between)) side_.push_back(&c);
        std::sort(side_.begin(), side_.end(),
                  [](const Cand* a, const Cand* b) { return std::fabs(a->alpha) > std::fabs(b->alpha); });
        for (const Cand* c : side_)
            if (Usable(pivot, c->c)) {
                found = c->c;
                return std::fabs(c->alpha);
            }
        return -1.0f;
    };
    for (bool needBetween : {true, false}) {
        if (approach != 0) {
            if (pick(-approach, needBetween, out) >= 0) return true;
            continue;
        }
        Corner left, right;
        float l = pick(1, needBetween, left), r = pick(-1, needBetween, right);
        if (l < 0 && r < 0) continue;
        out = (r < 0 || (l >= 0 && l <= r)) ? left : right;
        return true;
    }
    return false;
}

void Rope::UpdateRope() {
    auto segs = Normalize();
    if (!frontEnd_ || !backEnd_) {
        haveLast_ = false;
        return;
    }
    cache_.clear();
    Vector2 wrist = backEnd_->transform()->position().xy();
    int changes = 0;

    // Unbend: the wrist swung back across the previous stretch's line and can see past the bend.
    while (segs.size() > 1 && changes < maxBendsPerFrame) {
        RopeSegment* last = segs.back();
        Vector2 a = segs[segs.size() - 2]->front().position().xy();
        Vector2 b = last->front().position().xy();
        float turn = Cross(b - a, wrist - b);
        if (last->wrapSign == 0 || float(last->wrapSign) * turn > 0) break;
        if (Blocked(a, wrist)) break;
        Scene::Destroy(last->gameObject());
        segs.pop_back();
        ++changes;
    }

    // Bend: wrap every corner the last stretch swept over since the last frame (a quick drag may
    // carry it clean past a small post), and wrap while it still runs into something.
    Vector2 from = haveLast_ ? lastWrist_ : wrist;
    // Without a sweep to tell, the rope keeps wrapping the way it turned at its last bend.
    int approach = segs.back()->wrapSign;
    while (changes < maxBendsPerFrame && int(segs.size()) < maxSegments) {
        Vector2 pivot = segs.back()->front().position().xy();
        if (Inside(wrist)) break; // the wrist is in a wall: no corner makes sense until it leaves
        float area = Cross(from - pivot, wrist - pivot);
        if (std::fabs(area) > 1e-8f) approach = area > 0 ? 1 : -1;
        Corner c;
        if (!SweepCorner(pivot, from, wrist, c)) {
            const Obstacle* hit = Blocked(pivot, wrist);
            if (!hit || !TangentCorner(pivot, wrist, approach, hit, c)) break;
        }
        auto* anchor = new GameObject("RopeAnchor");
        anchor->transform()->SetParent(c.obstacle->collider->transform(), false);
        anchor->transform()->SetPosition(Vector3(c.point));
        segs.push_back(AddSegment(anchor, true, c.sign));
        ++changes;
        from = SweepContinuation(pivot, c.point, from, wrist);
    }
    LinkBacks(segs);
    lastWrist_ = wrist;
    haveLast_ = true;
}

} // namespace lq
