#pragma once
#include "platform/core/Component.h"
#include "platform/reflect/Reflect.h"
#include "platform/ui/PointerHandler.h"

namespace lq {

class RectTransform;

/// A scroll view: dragging moves `content` inside `viewport` (its own rect when unset) on the
/// enabled axes. Elastic lets the content be pulled past its edges (with resistance) and springs it
/// back in about `elasticity` seconds; Clamped never lets it past; Unrestricted has no edges. After
/// a drag the content keeps its speed, decaying by `decelerationRate` per second (inertia).
/// normalizedPosition is 0..1 per axis (x: 0 left edge shown, y: 0 bottom edge shown). Any movement
/// invokes onValueChanged once per frame (in LateUpdate); the start of a drag invokes onBeginDrag.
/// The mouse wheel over the view (when nothing covers it) moves the content `scrollSensitivity`
/// units per notch, never past its edges; pushing the wheel away shows what lies above.
/// All distances are in the viewport's local units. Main thread only.
class ScrollRect : public Component, public PointerHandler {
  public:
    enum class MovementType { Unrestricted, Elastic, Clamped };

    Ref<RectTransform> content;
    Ref<RectTransform> viewport;
    bool horizontal = true;
    bool vertical = true;
    MovementType movementType = MovementType::Elastic;
    /// Seconds the elastic spring takes to bring the content back.
    float elasticity = 0.1f;
    bool inertia = true;
    /// Fraction of speed kept after one second.
    float decelerationRate = 0.135f;
    float scrollSensitivity = 80;
    UiEvent onValueChanged;
    UiEvent onBeginDrag;

    Vector2 normalizedPosition();
    void SetNormalizedPosition(Vector2 p);
    float horizontalNormalizedPosition() { return normalizedPosition().x; }
    float verticalNormalizedPosition() { return normalizedPosition().y; }
    void SetHorizontalNormalizedPosition(float v) { SetNormalizedPosition(v, 0); }
    void SetVerticalNormalizedPosition(float v) { SetNormalizedPosition(v, 1); }
    Vector2 velocity() const { return velocity_; }
    void SetVelocity(Vector2 v) { velocity_ = v; }
    void StopMovement() { velocity_ = {}; }
    bool isDragging() const { return dragging_; }
    /// The viewport, or this object's own rect.
    RectTransform* viewRect() const;

    int pointerEvents() const override { return kDrag; }
    void OnInitializePotentialDrag(const PointerEventData&) override;
    void OnBeginDrag(const PointerEventData& e) override;
    void OnDrag(const PointerEventData& e) override;
    void OnEndDrag(const PointerEventData&) override;

    void LateUpdate() override;

  private:
    struct Bounds {
        Vector2 min, max;
        Vector2 size() const { return max - min; }
        bool operator==(const Bounds&) const = default;
    };
    void UpdateBounds();
    bool PointerOver(Vector2 screen) const;
    void ApplyWheel(Vector2 notches);
    Vector2 CalculateOffset(Vector2 delta) const;
    void SetContentAnchoredPosition(Vector2 p);
    void SetNormalizedPosition(float value, int axis);

    Bounds view_, content_;
    Bounds prevView_, prevContent_;
    Vector2 prevPosition_{};
    bool hasPrev_ = false;
    Vector2 velocity_{};
    bool dragging_ = false;
    Vector2 pointerStart_{};
    Vector2 contentStart_{};
};

} // namespace lq
