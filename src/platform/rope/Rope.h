#pragma once
#include <deque>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/reflect/Reflect.h"
#include "platform/render/MeshRenderer.h"
#include "platform/rope/RopeMesh.h"
#include "platform/rope/RopeSegment.h"

namespace lq {

class Collider;

/// The stretchy arm: a chain of straight stretches from the front end (the shoulder) to the back
/// end (the wrist) that wraps around the plane-physics colliders on `layers`. Each stretch is a
/// child object of this one with a RopeSegment, ordered from the shoulder (child 0) to the hand;
/// the rope object must have no other children. Every frame (LateUpdate, after the hand has moved
/// and turned) the rope
/// - unbends: while the wrist has swung back across the line of the previous stretch at the last
///   bend and the shortcut from the previous front point to the wrist is clear, the last segment
///   (and its anchor) goes;
/// - bends: while the last stretch is blocked, it wraps around the corner that the stretch swept
///   over (the one it approaches first), creating an anchor object as a child of that obstacle's
///   object, `margin` outside the corner, and a new last segment whose front is that anchor.
/// Round obstacles bend as polygons of `circleSides` sides (enclosing the true shape), so
/// wrapping a circle adds many segments. Because bend points lie outside the corners, a linecast
/// along any stretch misses the obstacle it wraps. At most `maxBendsPerFrame` segments are added
/// or removed per frame, and an unbend needs a clear shortcut, so the rope never oscillates.
/// A disabled or inactive rope does not update. It draws through a MeshRenderer on its object
/// (it is that renderer's strip source). Main thread only.
class Rope : public Component, public StripSource {
  public:
    /// Layers of the obstacles the rope bends around (triggers never count).
    LayerMask layers;
    /// Distance of bend points outside the corners, world units.
    float margin = 0.05f;
    /// Strip width for drawing, world units.
    float width = 0.3f;
    int maxBendsPerFrame = 8;
    int circleSides = 20;
    /// Hard cap on segments, whatever happens.
    int maxSegments = 400;

    Ref<GameObject> frontEnd() const { return frontEnd_; }
    /// Also re-ties the first segment at once (code may set the ends after the rope woke up).
    void SetFrontEnd(Ref<GameObject> go);
    Ref<GameObject> backEnd() const { return backEnd_; }
    /// Also re-ties the last segment at once.
    void SetBackEnd(Ref<GameObject> go);

    /// The live segments in order (children on their way to destruction are left out).
    std::vector<RopeSegment*> segments() const;
    int segmentCount() const { return int(segments().size()); }
    /// Shoulder, every bend point, wrist (world x, y).
    std::vector<Vector2> Polyline() const;
    RopeMesh mesh(float tileLength = 0.0f) const { return RopeMesh::Build(Polyline(), width, tileLength); }
    void GetStrip(std::vector<Vector2>& worldPoints, float& stripWidth) override;

    /// Where the reflection registration finds the two ends (written "frontEnd", "backEnd").
    static Ref<GameObject> Rope::*frontEndField() { return &Rope::frontEnd_; }
    static Ref<GameObject> Rope::*backEndField() { return &Rope::backEnd_; }

    /// One update now (the rope runs it itself every LateUpdate).
    void UpdateRope();

    void Awake() override;
    void OnEnable() override;
    void LateUpdate() override;
    /// Late in the frame's order, so the hand has moved and turned before the rope follows.
    int ExecutionOrder() const override { return 1000; }

    struct Obstacle {
        Collider* collider;
        std::vector<Vector2> loop; // counter-clockwise
        Vector2 lo, hi;
    };

  private:
    /// Keeps the chain consistent: a first segment exists, fronts and backs line up, bends whose
    /// anchor vanished are dropped.
    std::vector<RopeSegment*> Normalize();
    RopeSegment* AddSegment(GameObject* anchor, bool ownsAnchor, int sign);
    std::vector<const Obstacle*> Gather(Vector2 lo, Vector2 hi);
    void LinkBacks(const std::vector<RopeSegment*>& segs);
    /// The obstacle the straight line a→b crosses first, or null.
    const Obstacle* Blocked(Vector2 a, Vector2 b);
    bool Inside(Vector2 p);
    struct Corner {
        const Obstacle* obstacle = nullptr;
        Vector2 vertex{}, point{};
        int sign = 0;
    };
    bool SweepCorner(Vector2 pivot, Vector2 from, Vector2 to, Corner& out);
    bool TangentCorner(Vector2 pivot, Vector2 wrist, int approach, const Obstacle* hit, Corner& out);
    bool Usable(Vector2 pivot, const Corner& c);
    Vector2 OffsetCorner(const Obstacle& o, size_t i) const;

    Ref<GameObject> frontEnd_, backEnd_;
    Vector2 lastWrist_{};
    bool haveLast_ = false;
    std::deque<Obstacle> cache_; // outlines of this update, by collider
};

} // namespace lq
