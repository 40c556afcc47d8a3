/*
 * Turns the polled button state and pointer position into press, drag, release and click calls on
 * UI handlers. BeginFrame lays out the canvases first, since raycasts need current positions, then
 * passes the input to Process, which compares it with the previous update and picks Press, Move or
 * Release. Press chooses the handlers, and the later steps keep to that choice until Release
 * clears it.
 */
#include "platform/ui/EventSystem.h"

#include "platform/core/GameObject.h"
#include "platform/input/Input.h"
#include "platform/render/Camera.h"
#include "platform/render/Drawable.h"
#include "platform/render/RenderSystem.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"

namespace lq {

namespace {
PointerHandler* AsHandler(Component* c) {
    return c ? ComponentAs<PointerHandler>(c) : nullptr;
}

// The first enabled handler of `kind` at or above `go`.
Component* FindHandler(GameObject* go, int kind) {
    for (Transform* t = go ? go->transform() : nullptr; t; t = t->parent())
        for (auto& c : t->gameObject()->components()) {
            auto* h = ComponentAs<PointerHandler>(c.get());
            // Handlers that are inactive or being destroyed are skipped and the search goes on
            // upward.
            if (h && (h->pointerEvents() & kind) && c->isActiveAndEnabled() && !c->IsDestroying())
                return c.get();
        }
    return nullptr;
}
} // namespace

EventSystem* EventSystem::current() {
    Scene* s = Scene::Current();
    return s ? s->GetSystem<EventSystem>() : nullptr;
}

std::vector<Graphic*> EventSystem::RaycastAll(Vector2 screen) {
    // The same order the renderer draws in: on-screen cameras by depth, then the overlay pass.
    std::vector<Graphic*> hits;
    auto collect = [&](const Camera* cam) {
        for (Drawable* d : RenderSystem::SortedFor(cam))
            if (auto* c = dynamic_cast<Canvas*>(d)) c->Raycast(screen, hits);
    };
    for (Camera* cam : Camera::allCameras())
        if (!cam->targetTexture) collect(cam);
    // Collected last, because RaycastTopmost takes the end of the list as the top.
    collect(nullptr);
    return hits;
}

Graphic* EventSystem::RaycastTopmost(Vector2 screen) {
    auto hits = RaycastAll(screen);
    return hits.empty() ? nullptr : hits.back();
}

GameObject* EventSystem::currentPressed() const {
    return press_ ? press_->gameObject() : nullptr;
}

void EventSystem::BeginFrame() {
    Canvas::ForceUpdateCanvases();
    bool held = Input::GetMouseButton(0);
    bool both = Input::GetMouseButtonDown(0) && Input::GetMouseButtonUp(0);
    // Input clears its flags between frames; a quick tap counts once even if nobody cleared them.
    bool tap = both && !held && tapArmed_;
    // Re-armed only by a frame without both flags, so flags left standing over several frames make
    // one tap.
    tapArmed_ = !both;
    Process(held, tap, Input::mousePosition().xy());
}

void EventSystem::Process(bool held, bool tap, Vector2 pos) {
    // Held states true, true, false over three updates give Press, Move, Release. A tap runs Press
    // and Release in one call at the same position, with no Move between.
    if (!wasHeld_ && (held || tap)) Press(pos);
    if (held && wasHeld_) Move(pos);
    if ((wasHeld_ || tap) && !held) Release(pos);
    wasHeld_ = held;
    lastPos_ = pos;
}

void EventSystem::Press(Vector2 pos) {
    Graphic* hit = RaycastTopmost(pos);
    overUi_ = hit != nullptr;
    GameObject* go = hit ? hit->gameObject() : nullptr;
    pressTarget_ = go;
    pressPos_ = lastPos_ = pos;
    dragging_ = false;
    Component* press = FindHandler(go, PointerHandler::kPress);
    // The whole chain is searched for a press handler first, so one higher up wins over a click
    // handler nearer the graphic.
    if (!press) press = FindHandler(go, PointerHandler::kClick);
    press_ = press;
    drag_ = FindHandler(go, PointerHandler::kDrag);
    eligibleForClick_ = true;
    PointerEventData e{pos, pos, {}, go, false};
    if (PointerHandler* h = AsHandler(drag_)) h->OnInitializePotentialDrag(e);
    if (PointerHandler* h = AsHandler(press_)) h->OnPointerDown(e);
}

void EventSystem::Move(Vector2 pos) {
    PointerEventData e{pos, pressPos_, pos - lastPos_, pressTarget_.get(), dragging_};
    // Measured from the press point, so slow movement adds up: with a threshold of 10, two steps
    // of 6 pixels the same way start the drag on the second.
    if (!dragging_ && drag_ && (pos - pressPos_).magnitude() >= pixelDragThreshold) {
        dragging_ = e.dragging = true;
        if (PointerHandler* h = AsHandler(drag_)) h->OnBeginDrag(e);
        // Dragging a scroll view that holds the pressed button releases the button without a click.
        if (press_ && press_.get() != drag_.get()) {
            if (PointerHandler* h = AsHandler(press_)) h->OnPointerUp(e);
            press_.reset();
            eligibleForClick_ = false;
        }
    }
    // The update that begins a drag can send OnDrag too; a pointer held still sends none.
    if (dragging_ && pos != lastPos_)
        if (PointerHandler* h = AsHandler(drag_)) h->OnDrag(e);
}

void EventSystem::Release(Vector2 pos) {
    PointerEventData e{pos, pressPos_, pos - lastPos_, pressTarget_.get(), dragging_};
    if (Component* pressed = press_.get()) {
        if (PointerHandler* h = AsHandler(pressed)) h->OnPointerUp(e);
        Graphic* hit = RaycastTopmost(pos);
        // A fresh raycast at the release point must lead to the handler that was pressed, so
        // sliding off a button cancels its click. Another graphic below the same handler still
        // counts.
        Component* click = FindHandler(hit ? hit->gameObject() : nullptr, PointerHandler::kClick);
        // The handler may have gone away in OnPointerUp; check it again.
        if (eligibleForClick_ && click && click == press_.get())
            if (PointerHandler* h = AsHandler(click)) h->OnPointerClick(e);
    }
    // Comes after the up and click calls. A component that took both press and drag can get all
    // three, with `dragging` set in the event.
    if (dragging_)
        if (PointerHandler* h = AsHandler(drag_)) h->OnEndDrag(e);
    press_.reset();
    drag_.reset();
    pressTarget_.reset();
    dragging_ = false;
    eligibleForClick_ = false;
}

} // namespace lq
