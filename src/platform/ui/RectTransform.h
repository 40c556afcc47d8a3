#pragma once
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Transform.h"

namespace lq {

class Canvas;
class Camera;

/// The UI rectangle of an object, beside its Transform. The rectangle is anchored to the parent's
/// rectangle: anchorMin/anchorMax are fractions of the parent rect (0,0 bottom-left … 1,1 top-right),
/// sizeDelta is the size beyond the anchors' span and anchoredPosition the offset of the pivot from
/// the anchor reference point, all in canvas units (pixels of the reference layout).
///
/// The Transform's localPosition is kept equal to what the anchors say: the UI pass (every frame,
/// before input and before drawing) and every Set… call move the Transform (and re-place the
/// children). Moving the Transform directly (a tween) is taken over as a new anchoredPosition at the
/// next pass, unless anchoredPosition was written as well (then the field wins). On the first pass
/// the fields win. An object whose parent has no RectTransform is free: its Transform places it.
/// Main thread only.
class RectTransform : public Component {
  public:
    enum class Axis { Horizontal, Vertical };

    Vector2 anchorMin{0.5f, 0.5f};
    Vector2 anchorMax{0.5f, 0.5f};
    Vector2 anchoredPosition{0, 0};
    Vector2 sizeDelta{100, 100};
    /// Normalised point inside the rect that the position names and that rotation/scale turn around.
    Vector2 pivot{0.5f, 0.5f};

    /// The rectangle in local space, relative to the pivot (x, y = bottom-left corner).
    Rect rect() const;
    /// Lower-left corner relative to the lower-left anchor.
    Vector2 offsetMin() const {
        return anchoredPosition - Vector2{sizeDelta.x * pivot.x, sizeDelta.y * pivot.y};
    }
    /// Upper-right corner relative to the upper-right anchor.
    Vector2 offsetMax() const {
        return anchoredPosition + Vector2{sizeDelta.x * (1 - pivot.x), sizeDelta.y * (1 - pivot.y)};
    }
    void SetOffsetMin(Vector2 v);
    void SetOffsetMax(Vector2 v);
    void SetAnchoredPosition(Vector2 v);
    void SetSizeDelta(Vector2 v);
    /// Makes the rect `size` long on `axis`, keeping the anchors.
    void SetSizeWithCurrentAnchors(Axis axis, float size);
    /// Corners in world space: bottom-left, top-left, top-right, bottom-right. For a screen-overlay
    /// canvas "world" is screen pixels (origin bottom-left).
    void GetWorldCorners(Vector3 out[4]) const;
    void GetLocalCorners(Vector3 out[4]) const;
    /// Screen pixel (origin bottom-left) → a point in this rect's local space, through the camera of
    /// its canvas. False when the screen point's ray misses the rect's plane.
    bool ScreenPointToLocal(Vector2 screen, Vector2& local) const;
    bool ContainsScreenPoint(Vector2 screen) const;
    /// Screen pixel (origin bottom-left) where the centre of the rect shows, through its canvas's
    /// camera (drivers and bots press buttons there).
    Vector2 ScreenCenter() const;

    /// The nearest Canvas at or above this object, and the root one (null outside any canvas).
    Canvas* canvas() const;
    Canvas* rootCanvas() const;
    /// The parent's RectTransform, or null.
    RectTransform* parentRect() const;

    // The Transform's views, so code can treat a rect like its transform.
    Transform* parent() const { return transform()->parent(); }
    Vector3 localPosition() const { return transform()->localPosition(); }
    Vector3 position() const { return transform()->position(); }
    Vector3 TransformPoint(Vector3 p) const { return transform()->TransformPoint(p); }
    Vector3 InverseTransformPoint(Vector3 p) const { return transform()->InverseTransformPoint(p); }

    /// Puts the Transform where the fields say (taking over a direct Transform move first), then
    /// the children below it. Layout groups are not run (LayoutRebuilder does that).
    void ApplyTree();
    /// This object only.
    void Apply();

  private:
    Vector2 AnchorReference() const;
    bool synced_ = false;
    Vector2 writtenLocal_{};
    Vector2 writtenAnchored_{};
    Vector2 writtenReference_{};
};

} // namespace lq
