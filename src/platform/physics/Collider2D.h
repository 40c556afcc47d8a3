#pragma once
#include <cstdint>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/physics/Affine2.h"
#include "platform/physics/Geometry2D.h"

class b2Body;
class b2Fixture;

namespace lq {

class Rigidbody2D;
class Physics2DWorld;

/// Base of the 2D world's shapes. Moves with the nearest enabled Rigidbody2D on its object or a
/// parent, else static and following its transform. The object's layer is what query masks test.
/// Shape edits apply at the next step. Main thread only.
class Collider2D : public Component {
  public:
    bool isTrigger = false;
    /// Local shift of the shape.
    Vector2 offset{};

    ~Collider2D() override;

    Rigidbody2D* attachedRigidbody() const;
    /// The world point lies inside the shape.
    bool OverlapPoint(Vector2 point) const;

    void OnEnable() override;
    void OnDisable() override;

    virtual void BuildPieces(const Affine2& toFrame, std::vector<ShapePiece>& out) const = 0;
    virtual void ShapeSignature(std::vector<float>& out) const = 0;
    Affine2 worldAffine() const;

  private:
    friend class Physics2DWorld;
    template <class, class> friend struct WorldCore;
    Physics2DWorld* world_ = nullptr;
    Rigidbody2D* body_ = nullptr;
    b2Body* ownBody_ = nullptr;
    std::vector<b2Fixture*> fixtures_;
    uint64_t syncedVersion_ = 0;
    Affine2 relative_;
    std::vector<float> signature_;
    bool dirty_ = true;
};

} // namespace lq
