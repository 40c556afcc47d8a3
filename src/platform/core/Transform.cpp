/*
 * Stores position, rotation and scale relative to the parent and works out world values by walking
 * up the parent chain. Setters end in Touch, which stamps the transform from one counter shared by
 * all transforms. A parent's change does not stamp its children; version() finds it by looking
 * upwards.
 */
#include "platform/core/Transform.h"

#include <algorithm>

#include "platform/core/GameObject.h"

namespace lq {

namespace {
uint64_t g_transformClock = 1;
}

Transform::~Transform() = default;

void Transform::Touch() {
    version_ = ++g_transformClock;
    OnTransformChanged();
}

uint64_t Transform::changeClock() {
    return g_transformClock;
}

uint64_t Transform::version() const {
    // The newest stamp on the way to the root wins: own 5 under a parent with 9 gives 9.
    uint64_t v = version_;
    for (const Transform* p = parent_; p; p = p->parent_)
        v = std::max(v, p->version_);
    return v;
}

void Transform::SetParent(Transform* p, bool worldPositionStays) {
    if (p == parent_ || p == this) return;
    if (p && p->IsChildOf(this)) return; // never make a cycle
    Vector3 wp{};
    Quaternion wr{};
    Vector3 ws{};
    // World values must be read before the links change, as they depend on the old parent.
    if (worldPositionStays) {
        wp = position();
        wr = rotation();
        ws = lossyScale();
    }
    if (parent_) {
        auto& sib = parent_->children_;
        sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
    }
    parent_ = p;
    if (p) p->children_.push_back(this);
    GameObject::NoteShapeChange();
    if (worldPositionStays) {
        // Needs the new parent_ in place, since the setters convert world values through it.
        SetPosition(wp);
        SetRotation(wr);
        Vector3 ps = p ? p->lossyScale() : Vector3{1, 1, 1};
        // World scale 2 under a parent scale of 4 gives local 0.5; a parent scale of 0 keeps the
        // world value instead of dividing.
        auto safe = [](float a, float b) { return b != 0 ? a / b : a; };
        localScale_ = {safe(ws.x, ps.x), safe(ws.y, ps.y), safe(ws.z, ps.z)};
    }
    Touch();
    GameObject* go = gameObject();
    go->UpdateActiveInHierarchy(p ? p->gameObject()->activeInHierarchy() : true);
}

int Transform::GetSiblingIndex() const {
    if (!parent_) return 0;
    auto& sib = parent_->children_;
    return int(std::find(sib.begin(), sib.end(), this) - sib.begin());
}

void Transform::SetSiblingIndex(int index) {
    if (!parent_) return;
    auto& sib = parent_->children_;
    sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
    // Clamped after removal: with 3 siblings, 2 remain, so 5 becomes 2 and puts it last.
    index = std::clamp(index, 0, int(sib.size()));
    sib.insert(sib.begin() + index, this);
    GameObject::NoteShapeChange();
    Touch();
}

// Each part names a direct child, and the first match in sibling order is taken without going
// back. "a/b" looks for b under the first a only. An inactive child is found too.
Transform* Transform::Find(const std::string& path) const {
    const Transform* cur = this;
    size_t start = 0;
    while (cur && start <= path.size()) {
        size_t slash = path.find('/', start);
        std::string part = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        const Transform* next = nullptr;
        for (Transform* c : cur->children_)
            if (c->gameObject()->name == part) {
                next = c;
                break;
            }
        cur = next;
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    return const_cast<Transform*>(cur == this ? nullptr : cur);
}

bool Transform::IsChildOf(const Transform* other) const {
    for (const Transform* t = this; t; t = t->parent_)
        if (t == other) return true;
    return false;
}

Transform* Transform::root() {
    Transform* t = this;
    while (t->parent_)
        t = t->parent_;
    return t;
}

void Transform::SetLocalPosition(Vector3 p) {
    localPosition_ = p;
    Touch();
}
void Transform::SetLocalRotation(Quaternion q) {
    localRotation_ = q.Normalized();
    Touch();
}
void Transform::SetLocalScale(Vector3 s) {
    localScale_ = s;
    Touch();
}

Matrix4x4 Transform::localToWorldMatrix() const {
    Matrix4x4 m = Matrix4x4::TRS(localPosition_, localRotation_, localScale_);
    // Each parent multiplies from the left, so a point goes through the local transform first and
    // the root's last.
    for (const Transform* p = parent_; p; p = p->parent_)
        m = Matrix4x4::TRS(p->localPosition_, p->localRotation_, p->localScale_) * m;
    return m;
}

Vector3 Transform::position() const {
    if (!parent_) return localPosition_;
    return parent_->localToWorldMatrix().MultiplyPoint(localPosition_);
}

void Transform::SetPosition(Vector3 p) {
    localPosition_ = parent_ ? parent_->worldToLocalMatrix().MultiplyPoint(p) : p;
    Touch();
}

Quaternion Transform::rotation() const {
    Quaternion q = localRotation_;
    for (const Transform* p = parent_; p; p = p->parent_)
        q = p->localRotation_ * q;
    return q;
}

void Transform::SetRotation(Quaternion q) {
    // Solves parent * local = q for the local rotation.
    localRotation_ = parent_ ? (parent_->rotation().Inverse() * q).Normalized() : q.Normalized();
    Touch();
}

// Multiplies scales axis by axis and leaves rotations out: (2,1,1) under (3,1,1) gives (6,1,1).
Vector3 Transform::lossyScale() const {
    Vector3 s = localScale_;
    for (const Transform* p = parent_; p; p = p->parent_)
        s = Vector3::Scale(s, p->localScale_);
    return s;
}

} // namespace lq
