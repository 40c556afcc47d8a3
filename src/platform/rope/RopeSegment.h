#pragma once
#include "platform/core/GameObject.h"
#include "platform/reflect/Reflect.h"

namespace lq {

class Rope;

/// One end of a rope stretch: the world position of the object it is attached to. When that object
/// is gone it keeps reporting where it last was.
class RopePoint {
  public:
    /// World position of the attached object (z as the object has it), or the last known one.
    Vector3 position() const;
    GameObject* attachedTo() const { return attached_.get(); }
    void SetAttached(GameObject* go);

  private:
    template <class M, class E> friend struct FieldTraits;
    Ref<GameObject> attached_;
    mutable Vector3 last_{};
};

/// A rope point is written in templates as the object path of what it is attached to.
template <> struct FieldTraits<RopePoint> {
    static void Load(RopePoint& v, const Json& j, LoadContext& ctx) {
        FieldTraits<Ref<GameObject>>::Load(v.attached_, j, ctx);
    }
    static Json Save(const RopePoint& v, SaveContext& ctx) {
        return FieldTraits<Ref<GameObject>>::Save(v.attached_, ctx);
    }
    static void Copy(RopePoint& d, const RopePoint& s, CloneContext& ctx) {
        FieldTraits<Ref<GameObject>>::Copy(d.attached_, s.attached_, ctx);
        d.last_ = s.last_;
    }
};

/// One straight stretch of the arm rope, on its own child object of the rope. Its front point is
/// the end toward the character (the shoulder for the first segment, the wrap anchor of a bend for
/// the others), its back point the end toward the hand (the next segment's front, or the wrist).
/// The rope keeps the attachments consistent on every update: a back point reassigned by other
/// code holds until then.
class RopeSegment : public Component {
  public:
    RopePoint& front() { return front_; }
    RopePoint& back() { return back_; }
    const RopePoint& front() const { return front_; }
    const RopePoint& back() const { return back_; }

    /// Which way the rope turns at the front point: +1 counter-clockwise, −1 clockwise, 0 for the
    /// first segment (no bend).
    int wrapSign = 0;
    /// The front anchor was made by the rope, and is destroyed with this segment.
    bool ownsAnchor = false;

    void OnDestroy() override;

    /// Where the reflection registration finds the points.
    static RopePoint RopeSegment::*frontField() { return &RopeSegment::front_; }
    static RopePoint RopeSegment::*backField() { return &RopeSegment::back_; }

  private:
    RopePoint front_;
    RopePoint back_;
};

} // namespace lq
