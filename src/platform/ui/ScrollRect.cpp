/*
 * Scrolls by writing the content's anchoredPosition, from three sources: the drag handlers, the
 * mouse wheel, and the spring or inertia step in LateUpdate. UpdateBounds measures view and
 * content in the view's local space, and CalculateOffset reads those bounds to tell how far a
 * position has to be corrected, so the bounds must be fresh before it is called. LateUpdate also
 * derives the speed during a drag and compares the result with the last recorded state to decide
 * whether to invoke onValueChanged.
 */
#include "platform/ui/ScrollRect.h"

#include <cmath>
#include <limits>

#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiTypes.h"

namespace lq {

LQ_REFLECT(ScrollRect) {
    RegisterUiEnums();
    Reflect<ScrollRect>("ScrollRect")
        .field("content", &ScrollRect::content)
        .field("viewport", &ScrollRect::viewport)
        .field("horizontal", &ScrollRect::horizontal)
        .field("vertical", &ScrollRect::vertical)
        .field("movementType", &ScrollRect::movementType)
        .field("elasticity", &ScrollRect::elasticity)
        .field("inertia", &ScrollRect::inertia)
        .field("decelerationRate", &ScrollRect::decelerationRate)
        .field("scrollSensitivity", &ScrollRect::scrollSensitivity)
        .field("onValueChanged", &ScrollRect::onValueChanged)
        .field("onBeginDrag", &ScrollRect::onBeginDrag)
        .method("StopMovement", &ScrollRect::StopMovement);
}

namespace {
// Turns a pull past the edge into the smaller distance shown, with the sign of `over`. The result
// approaches viewSize but stays below it: a pull of 100 in a view of 100 gives (1 - 1 / 1.55) *
// 100, about 35.5.
float RubberDelta(float over, float viewSize) {
    if (viewSize <= 0) return 0;
    return (1 - 1 / (std::fabs(over) * 0.55f / viewSize + 1)) * viewSize * (over < 0 ? -1.0f : 1.0f);
}

// A critically damped spring toward `target` (the usual game-engine SmoothDamp).
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float dt) {
    // The floor keeps omega finite when elasticity is 0.
    smoothTime = std::max(0.0001f, smoothTime);
    float omega = 2 / smoothTime;
    float x = omega * dt;
    float e = 1 / (1 + x + 0.48f * x * x + 0.235f * x * x * x);
    float change = current - target;
    float originalTo = target;
    float temp = (velocity + omega * change) * dt;
    velocity = (velocity - omega * temp) * e;
    float out = target + (change + temp) * e;
    // Both sides agree when the step has crossed the target, from either direction; the value then
    // lands on the target and the speed drops to 0 instead of swinging back.
    if ((originalTo - current > 0) == (out > originalTo)) {
        out = originalTo;
        velocity = dt > 0 ? (out - originalTo) / dt : 0;
    }
    return out;
}

// Picks a component by index (0 is x, otherwise y) so that the per-axis loops can share one body.
float& At(Vector2& v, int axis) {
    return axis == 0 ? v.x : v.y;
}
float At(const Vector2& v, int axis) {
    return axis == 0 ? v.x : v.y;
}
} // namespace

RectTransform* ScrollRect::viewRect() const {
    if (RectTransform* v = viewport) return v;
    return GetComponent<RectTransform>();
}

// Refreshes view_ and content_. Without content both are equal, so no correction results; without
// a view the old bounds stay.
void ScrollRect::UpdateBounds() {
    RectTransform* view = viewRect();
    RectTransform* c = content;
    if (!view) return;
    Rect vr = view->rect();
    view_ = {{vr.x, vr.y}, {vr.xMax(), vr.yMax()}};
    if (!c) {
        content_ = view_;
        return;
    }
    // Going through world corners takes the content's own scale and rotation into account; the
    // result is the axis-aligned box around them in view space.
    Vector3 corners[4];
    c->GetWorldCorners(corners);
    Matrix4x4 toView = view->transform()->worldToLocalMatrix();
    Vector2 mn{std::numeric_limits<float>::max(), std::numeric_limits<float>::max()};
    Vector2 mx{-mn.x, -mn.y};
    for (auto& w : corners) {
        Vector2 p = toView.MultiplyPoint(w).xy();
        mn = {std::min(mn.x, p.x), std::min(mn.y, p.y)};
        mx = {std::max(mx.x, p.x), std::max(mx.y, p.y)};
    }
    // Content smaller than the view is treated as filling it, sitting by its pivot.
    Vector2 size = mx - mn, centre = (mn + mx) * 0.5f;
    Vector2 excess = view_.size() - size;
    for (int a = 0; a < 2; ++a)
        if (At(excess, a) > 0) {
            // Moves the centre so that the padded box grows away from the pivot. With a view of
            // 0..100, content at 60..100 and pivot 1, the excess is 60, the centre goes from 80 to
            // 50 and the box becomes 0..100, so top-aligned content counts as in place.
            At(centre, a) -= At(excess, a) * (At(c->pivot, a) - 0.5f);
            At(size, a) = At(view_.size(), a);
        }
    content_ = {centre - size * 0.5f, centre + size * 0.5f};
}

// Returns the correction that closes a gap at the view's edge if the content were moved by
// `delta`; nothing is moved, so callers can test a position first. With a view of 0..100 and
// content at 20..220, x gives -20. UpdateBounds makes the content at least as large as the view,
// so gaps on opposite sides can't both be open. Disabled axes give 0.
Vector2 ScrollRect::CalculateOffset(Vector2 delta) const {
    Vector2 offset{};
    if (movementType == MovementType::Unrestricted) return offset;
    Vector2 mn = content_.min + delta, mx = content_.max + delta;
    if (horizontal) {
        float minOffset = view_.min.x - mn.x, maxOffset = view_.max.x - mx.x;
        if (minOffset < -0.001f)
            offset.x = minOffset;
        else if (maxOffset > 0.001f)
            offset.x = maxOffset;
    }
    if (vertical) {
        float maxOffset = view_.max.y - mx.y, minOffset = view_.min.y - mn.y;
        if (maxOffset > 0.001f)
            offset.y = maxOffset;
        else if (minOffset < -0.001f)
            offset.y = minOffset;
    }
    return offset;
}

// A disabled axis keeps its current value, whatever the caller computed. The bounds are measured
// again after a move, so later steps in the same frame see the new place.
void ScrollRect::SetContentAnchoredPosition(Vector2 p) {
    RectTransform* c = content;
    if (!c) return;
    if (!horizontal) p.x = c->anchoredPosition.x;
    if (!vertical) p.y = c->anchoredPosition.y;
    if (p != c->anchoredPosition) {
        c->SetAnchoredPosition(p);
        UpdateBounds();
    }
}

// Runs the layout first so that the sizes are current. With content at -50..250 and a view of
// 0..100, 200 units are hidden and 50 of them lie before the view, giving 0.25.
Vector2 ScrollRect::normalizedPosition() {
    if (RectTransform* v = viewRect())
        if (Canvas* root = v->rootCanvas()) root->UpdateLayout();
    UpdateBounds();
    Vector2 out;
    for (int a = 0; a < 2; ++a) {
        float cs = At(content_.size(), a), vs = At(view_.size(), a);
        // Nothing is hidden here, and the division below would be by zero or by a negative size,
        // so the answer is just one end or the other.
        if (cs <= vs || std::fabs(cs - vs) < 1e-4f)
            At(out, a) = At(view_.min, a) > At(content_.min, a) ? 1.0f : 0.0f;
        else
            At(out, a) = (At(view_.min, a) - At(content_.min, a)) / (cs - vs);
    }
    return out;
}

void ScrollRect::SetNormalizedPosition(Vector2 p) {
    SetNormalizedPosition(p.x, 0);
    SetNormalizedPosition(p.y, 1);
}

// The inverse of normalizedPosition: with 200 units hidden, 0.25 puts the content's low edge 50
// below the view's. The value isn't clamped, and the horizontal and vertical switches aren't
// consulted. Moves of 0.01 or less are skipped and leave the speed alone.
void ScrollRect::SetNormalizedPosition(float value, int axis) {
    RectTransform* c = content;
    if (!c) return;
    if (RectTransform* v = viewRect())
        if (Canvas* root = v->rootCanvas()) root->UpdateLayout();
    UpdateBounds();
    float hidden = At(content_.size(), axis) - At(view_.size(), axis);
    float wantMin = At(view_.min, axis) - value * hidden;
    Vector2 pos = c->anchoredPosition;
    float moved = At(pos, axis) + wantMin - At(content_.min, axis);
    if (std::fabs(At(pos, axis) - moved) > 0.01f) {
        At(pos, axis) = moved;
        c->SetAnchoredPosition(pos);
        At(velocity_, axis) = 0;
        UpdateBounds();
    }
}

// Stops content that is still coasting, even if no drag follows.
void ScrollRect::OnInitializePotentialDrag(const PointerEventData&) {
    velocity_ = {};
}

void ScrollRect::OnBeginDrag(const PointerEventData& e) {
    RectTransform* view = viewRect();
    RectTransform* c = content;
    if (!view || !c) return;
    UpdateBounds();
    if (!view->ScreenPointToLocal(e.position, pointerStart_)) return;
    // Both start points stay fixed for the whole drag. OnDrag works from them rather than adding
    // up steps, so the elastic resistance doesn't accumulate from event to event.
    contentStart_ = c->anchoredPosition;
    dragging_ = true;
    onBeginDrag.Invoke();
}

void ScrollRect::OnDrag(const PointerEventData& e) {
    RectTransform* view = viewRect();
    RectTransform* c = content;
    if (!dragging_ || !view || !c) return;
    Vector2 local;
    if (!view->ScreenPointToLocal(e.position, local)) return;
    UpdateBounds();
    Vector2 position = contentStart_ + (local - pointerStart_);
    Vector2 offset = CalculateOffset(position - c->anchoredPosition);
    // First corrects the position fully to the edge; Elastic then gives part of the pull back.
    // Pulled 100 past the edge of a view of 100, the offset is -100, RubberDelta returns about
    // -35.5, and the content ends up 35.5 past the edge.
    position += offset;
    if (movementType == MovementType::Elastic) {
        if (offset.x != 0) position.x -= RubberDelta(offset.x, view_.size().x);
        if (offset.y != 0) position.y -= RubberDelta(offset.y, view_.size().y);
    }
    SetContentAnchoredPosition(position);
}

void ScrollRect::OnEndDrag(const PointerEventData&) {
    // velocity_ is kept, so LateUpdate carries on with the speed it measured during the drag.
    dragging_ = false;
}

bool ScrollRect::PointerOver(Vector2 screen) const {
    RectTransform* view = viewRect();
    Vector2 local;
    if (!view || !view->ScreenPointToLocal(screen, local) || !view->rect().Contains(local)) return false;
    // Something drawn above the view (a popup) takes the wheel away from it.
    Graphic* top = EventSystem::RaycastTopmost(screen);
    // With no graphic under the pointer the view still takes the wheel.
    return !top || top->transform()->IsChildOf(transform());
}

// Needs content to be set; LateUpdate checks that before calling.
void ScrollRect::ApplyWheel(Vector2 notches) {
    RectTransform* c = content;
    Vector2 delta{notches.x, -notches.y};
    // A vertical-only view also follows a mainly sideways wheel: notches (3, 1) become a delta of
    // (0, -3).
    if (vertical && !horizontal) {
        if (std::fabs(delta.x) > std::fabs(delta.y)) delta.y = -delta.x;
        delta.x = 0;
    }
    Vector2 position = c->anchoredPosition + delta * scrollSensitivity;
    // Elastic is held at the edge here as well, so the wheel doesn't set off the spring.
    if (movementType != MovementType::Unrestricted)
        position += CalculateOffset(position - c->anchoredPosition);
    velocity_ = {};
    SetContentAnchoredPosition(position);
}

void ScrollRect::LateUpdate() {
    RectTransform* c = content;
    if (!c) return;
    if (RectTransform* v = viewRect())
        if (Canvas* root = v->rootCanvas()) root->UpdateLayout();
    UpdateBounds();
    const Vector2 wheel = Input::mouseScrollDelta();
    if (wheel != Vector2{} && !dragging_ && PointerOver(Input::mousePosition().xy())) ApplyWheel(wheel);
    float dt = Time::deltaTime();
    // Read after the wheel step, which may have moved the content and its bounds.
    Vector2 offset = CalculateOffset({});
    if (dt > 0 && !dragging_ && (offset != Vector2{} || velocity_ != Vector2{})) {
        Vector2 position = c->anchoredPosition;
        for (int a = 0; a < 2; ++a) {
            if (movementType == MovementType::Elastic && At(offset, a) != 0) {
                float speed = At(velocity_, a);
                At(position, a) =
                    SmoothDamp(At(c->anchoredPosition, a), At(c->anchoredPosition, a) + At(offset, a), speed,
                               elasticity, dt);
                // Cuts off speeds under 1 unit per second, so the motion comes to an end instead
                // of fading forever.
                if (std::fabs(speed) < 1) speed = 0;
                At(velocity_, a) = speed;
            } else if (inertia) {
                // Raising to the power dt makes the decay independent of the frame rate: at 0.135,
                // a speed of 100 is 13.5 after one second, however many frames that took.
                At(velocity_, a) *= std::pow(decelerationRate, dt);
                if (std::fabs(At(velocity_, a)) < 1) At(velocity_, a) = 0;
                At(position, a) += At(velocity_, a) * dt;
            } else {
                At(velocity_, a) = 0;
            }
        }
        if (movementType == MovementType::Clamped) {
            offset = CalculateOffset(position - c->anchoredPosition);
            position += offset;
        }
        SetContentAnchoredPosition(position);
    }
    // Blends the measured speed in gradually, a fifth of the way in a frame of 0.02 s. This evens
    // out jerky pointer input, and holding still before release lets the speed die away.
    if (dragging_ && inertia && dt > 0) {
        Vector2 now = (c->anchoredPosition - prevPosition_) / dt;
        velocity_ = Vector2::Lerp(velocity_, now, dt * 10);
    }
    // Bounds count as well as position, so a resize also invokes the event, as does the first
    // pass. The new state is stored before the call, so a move made by a handler is noticed in the
    // next LateUpdate.
    if (!hasPrev_ || !(view_ == prevView_) || !(content_ == prevContent_) ||
        c->anchoredPosition != prevPosition_) {
        hasPrev_ = true;
        prevView_ = view_;
        prevContent_ = content_;
        prevPosition_ = c->anchoredPosition;
        onValueChanged.Invoke();
    }
}

} // namespace lq
