#pragma once
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace lq {

/// Position, rotation and scale of a GameObject, with its parent and ordered children.
/// Local values are stored; world values are derived through the parent chain.
class Transform : public Component {
  public:
    Transform() = default;
    ~Transform() override;

    Transform* parent() const { return parent_; }
    /// Re-parents (null: scene root). With worldPositionStays the world placement is kept.
    void SetParent(Transform* p, bool worldPositionStays = true);
    const std::vector<Transform*>& children() const { return children_; }
    int childCount() const { return int(children_.size()); }
    Transform* GetChild(int i) const { return (i >= 0 && i < childCount()) ? children_[i] : nullptr; }
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsLastSibling() { SetSiblingIndex(1 << 30); }
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    /// Child by name, or by a "a/b/c" path of names; null when missing.
    Transform* Find(const std::string& path) const;
    bool IsChildOf(const Transform* other) const;
    Transform* root();

    Vector3 localPosition() const { return localPosition_; }
    void SetLocalPosition(Vector3 p);
    Quaternion localRotation() const { return localRotation_; }
    void SetLocalRotation(Quaternion q);
    Vector3 localScale() const { return localScale_; }
    void SetLocalScale(Vector3 s);
    Vector3 localEulerAngles() const { return localRotation_.eulerAngles(); }
    void SetLocalEulerAngles(Vector3 e) { SetLocalRotation(Quaternion::Euler(e)); }

    Vector3 position() const;
    void SetPosition(Vector3 p);
    Quaternion rotation() const;
    void SetRotation(Quaternion q);
    Vector3 eulerAngles() const { return rotation().eulerAngles(); }
    void SetEulerAngles(Vector3 e) { SetRotation(Quaternion::Euler(e)); }
    /// World scale assuming no skew (product of the chain's scales).
    Vector3 lossyScale() const;

    Matrix4x4 localToWorldMatrix() const;
    Matrix4x4 worldToLocalMatrix() const { return localToWorldMatrix().Inverse(); }
    Vector3 TransformPoint(Vector3 p) const { return localToWorldMatrix().MultiplyPoint(p); }
    Vector3 InverseTransformPoint(Vector3 p) const { return worldToLocalMatrix().MultiplyPoint(p); }
    Vector3 TransformDirection(Vector3 d) const { return rotation() * d; }
    Vector3 up() const { return rotation() * Vector3{0, 1, 0}; }
    Vector3 right() const { return rotation() * Vector3{1, 0, 0}; }
    /// Moves in world space.
    void Translate(Vector3 d) { SetPosition(position() + d); }
    /// Rotates about the local axes by Euler degrees.
    void Rotate(Vector3 euler) { SetLocalRotation(localRotation_ * Quaternion::Euler(euler)); }

    /// Bumped on every change of this transform or an ancestor (physics and UI watch it).
    uint64_t version() const;
    /// Bumped on every change of any transform (lets caches skip work when nothing moved at all).
    static uint64_t changeClock();

  protected:
    virtual void OnTransformChanged() {}

  private:
    friend class GameObject;
    friend class Scene;
    void Touch();
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
    Vector3 localPosition_{};
    Quaternion localRotation_{};
    Vector3 localScale_{1, 1, 1};
    uint64_t version_ = 1;
};

} // namespace lq
