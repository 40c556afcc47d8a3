#pragma once
#include "platform/core/Component.h"
#include "platform/reflect/Reflect.h"
#include "platform/ui/PointerHandler.h"

namespace lq {

class Graphic;

/// A clickable control: a press and release over it runs `onClick` (wired calls, then listeners)
/// when it is interactable, enabled, active, and every CanvasGroup above it is interactable. Its
/// target graphic (the Graphic on its object unless set) is tinted by state: normal, pressed,
/// disabled. A disabled or non-interactable button still blocks presses to what lies below it.
class Button : public Component, public PointerHandler {
  public:
    bool interactable = true;
    UiEvent onClick;
    Ref<Graphic> targetGraphic;
    Color normalColor = Color::white();
    Color pressedColor{0.78f, 0.78f, 0.78f, 1};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};

    /// Interactable and enabled and active, with no non-interactable group above.
    bool IsInteractable() const;
    bool pressed() const { return pressed_; }
    /// Runs onClick as a press would (no-op when not interactable). For drivers and tests.
    void Click();

    int pointerEvents() const override { return kPress | kClick; }
    void OnPointerDown(const PointerEventData&) override;
    void OnPointerUp(const PointerEventData&) override;
    void OnPointerClick(const PointerEventData&) override;

    void Awake() override;
    void OnDisable() override;
    void LateUpdate() override;

  private:
    void ApplyTint();
    bool pressed_ = false;
};

} // namespace lq
