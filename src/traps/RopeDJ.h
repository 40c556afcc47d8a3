#pragma once
#include <vector>

#include "platform/Forward.h"
#include "platform/core/GameObject.h"
#include "platform/reflect/Reflect.h"

namespace lq {

struct RaycastHit2D;

/// Hangs `connectedObject` (a 2D body) from this object's position on a rope of hooks that wraps
/// around obstacles on `collisionMask`. Each hook is a "RopeElem" child with a static 2D body; the
/// body swings on the newest hook's distance joint. Each physics step adds a hook where the last
/// stretch is blocked or removes the newest one once the rope runs straight past it again (at most
/// one change per step); each frame the polyline on this object is drawn through the hooks.
/// Runs on the 2D physics world only.
class RopeDJ : public Component {
  public:
    /// One hook: `dj` holds the next hook's body (the hanging body for the newest hook); `fj`,
    /// present on every hook but the newest, welds it to the next hook.
    struct Joint {
        Ref<DistanceJoint2D> dj;
        Ref<FixedJoint2D> fj;
    };

    Ref<Rigidbody2D> connectedObject;
    LayerMask collisionMask;
    /// Length kept free of tests at each end of a stretch, world units.
    float collisionTolerance = 1;
    /// Rope radius; 0 or less casts rays, more casts circles of this radius.
    float thickness = 0;
    /// Oldest (the fixed point) first.
    std::vector<Joint> joints;
    Ref<PolylineRenderer> polyline;

    void Awake() override;
    void Start() override;
    void FixedUpdate() override;
    void Update() override;

    /// Adds a hook at `position` (z = 0) whose distance joint holds `connectedObject`; returns its body.
    Rigidbody2D* CreateNewJoint(Vector2 position);
    /// Hits between the two points, less the tolerance at each end, without the hanging body's own.
    std::vector<RaycastHit2D> GetHits(Vector2 startPos, Vector2 endPos);
    /// Where the rope, followed back from the hanging body toward `startPos`, first meets an
    /// obstacle (for a thick rope the circle's centre at contact); `startPos` when nothing is in between.
    Vector2 GetHookPosition(Vector2 startPos);
    /// One wrap or unwrap check (every physics step).
    void CreateNewLink();

  private:
    bool OwnHit(const RaycastHit2D& hit) const;
    void Draw();
};

/// A hook record is written as {"dj": "Path", "fj": "Path"}.
template <> struct FieldTraits<RopeDJ::Joint> {
    static void Load(RopeDJ::Joint& v, const Json& j, LoadContext& ctx);
    static Json Save(const RopeDJ::Joint& v, SaveContext& ctx);
    static void Copy(RopeDJ::Joint& d, const RopeDJ::Joint& s, CloneContext& ctx);
};

} // namespace lq
