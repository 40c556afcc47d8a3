/*
 * Links a shape component to the scene's PhysicsWorld and answers questions about its shape in
 * world space. Enabling registers the collider; disabling or destroying it takes it out. Outline
 * and bounds are computed from the current transform and fields on each call, whereas OverlapPoint
 * also passes on the fixtures.
 */
#include "platform/physics/Collider.h"

#include <box2d/box2d.h>

#include <algorithm>

#include "platform/core/Scene.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/WorldCore.h"
#include "platform/reflect/Reflect.h"

namespace lq {

LQ_REFLECT(Collider) {
    Reflect<Collider>("Collider").field("isTrigger", &Collider::isTrigger);
}

Collider::~Collider() {
    if (world_) world_->RemoveCollider(this);
}

Rigidbody* Collider::attachedRigidbody() const {
    if (world_) return body_;
    // Not simulated right now: report the body it would join.
    return physics_detail::NearestEnabledBody<Rigidbody>(transform());
}

Affine2 Collider::worldAffine() const {
    return Affine2::FromMatrix(transform()->localToWorldMatrix());
}

void Collider::GetWorldOutline(std::vector<Vector2>& out, int circleSides) const {
    out.clear();
    BuildOutline(worldAffine(), circleSides, out);
    // A mirroring transform reverses the winding of the shape's corners, so the order is put right
    // here for all shapes.
    geom::MakeCounterClockwise(out);
}

Bounds Collider::bounds() const {
    std::vector<Vector2> loop;
    // Round shapes are measured by their enclosing 24-gon, so a circle of radius 1 reaches about
    // 1.009 along x.
    GetWorldOutline(loop, 24);
    // With no outline there is only a position to report: the transform's origin, without the
    // shape's own centre.
    if (loop.empty()) return {Vector3(worldAffine().translation()), {}};
    Vector2 lo = loop[0], hi = loop[0];
    for (Vector2 p : loop) {
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
    }
    Bounds b;
    b.center = Vector3((lo + hi) * 0.5f);
    b.size = Vector3(hi - lo);
    return b;
}

bool Collider::OverlapPoint(Vector2 p) const {
    return physics_detail::ShapeContains(*this, fixtures_, p);
}

void Collider::OnEnable() {
    if (Scene* s = gameObject()->scene()) s->GetOrAddSystem<PhysicsWorld>()->AddCollider(this);
}

void Collider::OnDisable() {
    if (world_) world_->RemoveCollider(this);
}

} // namespace lq
