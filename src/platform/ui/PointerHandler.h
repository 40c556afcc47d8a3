#pragma once
#include "platform/core/Math.h"
#include "platform/core/Object.h"

namespace lq {

class GameObject;

/// One pointer interaction as the EventSystem reports it. Positions are screen pixels of the game
/// viewport (origin bottom-left).
struct PointerEventData {
    Vector2 position;
    Vector2 pressPosition;
    /// Movement since the previous report.
    Vector2 delta;
    /// The object whose graphic was hit on press (topmost raycast target), or null.
    GameObject* pressTarget = nullptr;
    bool dragging = false;
};

/// Implemented by components that take presses (Button) or drags (ScrollRect). The EventSystem
/// sends a press to the first enabled handler at or above the topmost graphic hit, a click on
/// release over the same handler, and a drag (once the pointer moved past the drag threshold) to the
/// first drag handler at or above the graphic; a drag that starts cancels the press and its click.
class PointerHandler {
  public:
    enum Events { kPress = 1, kClick = 2, kDrag = 4 };
    virtual ~PointerHandler() = default;
    /// Which of the Events this handler takes.
    virtual int pointerEvents() const = 0;
    virtual void OnPointerDown(const PointerEventData&) {}
    virtual void OnPointerUp(const PointerEventData&) {}
    virtual void OnPointerClick(const PointerEventData&) {}
    /// On press, before any drag: a drag may follow (a scroll view stops its motion).
    virtual void OnInitializePotentialDrag(const PointerEventData&) {}
    virtual void OnBeginDrag(const PointerEventData&) {}
    virtual void OnDrag(const PointerEventData&) {}
    virtual void OnEndDrag(const PointerEventData&) {}
};

} // namespace lq
