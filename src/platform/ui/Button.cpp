/*
 * Turns pointer events into clicks and keeps the target graphic's tint in line with the button's
 * state. A press only sets the pressed look; the click arrives as an event of its own and goes
 * through Click, which checks again that the button is interactable.
 */
#include "platform/ui/Button.h"

#include "platform/core/GameObject.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Graphic.h"

namespace lq {

LQ_REFLECT(Button) {
    Reflect<Button>("Button")
        .field("interactable", &Button::interactable)
        .field("onClick", &Button::onClick)
        .field("targetGraphic", &Button::targetGraphic)
        .field("normalColor", &Button::normalColor)
        .field("pressedColor", &Button::pressedColor)
        .field("disabledColor", &Button::disabledColor)
        .method("Click", &Button::Click);
}

void Button::Awake() {
    if (!targetGraphic) targetGraphic = GetComponent<Graphic>();
    ApplyTint();
}

bool Button::IsInteractable() const {
    return interactable && isActiveAndEnabled() && CanvasGroup::InteractableAt(gameObject());
}

void Button::Click() {
    if (IsInteractable()) onClick.Invoke();
}

void Button::OnPointerDown(const PointerEventData&) {
    // A press on a non-interactable button leaves pressed_ false, so it cannot start to look
    // pressed later in the same hold.
    pressed_ = IsInteractable();
    ApplyTint();
}

void Button::OnPointerUp(const PointerEventData&) {
    pressed_ = false;
    ApplyTint();
}

void Button::OnPointerClick(const PointerEventData&) {
    Click();
}

void Button::OnDisable() {
    pressed_ = false;
    // A disabled component shows its graphic untinted (a locked level shows its own picture).
    if (Graphic* g = targetGraphic) g->SetTint(Color::white());
}

void Button::LateUpdate() {
    // The fields are public and groups above can change without telling the button, so the tint is
    // worked out afresh each frame.
    ApplyTint();
}

void Button::ApplyTint() {
    Graphic* g = targetGraphic;
    if (!g) return;
    if (!interactable || !CanvasGroup::InteractableAt(gameObject()))
        g->SetTint(disabledColor);
    else if (pressed_)
        g->SetTint(pressedColor);
    else
        g->SetTint(normalColor);
}

} // namespace lq
