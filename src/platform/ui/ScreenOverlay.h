#pragma once
#include <climits>

#include "platform/core/GameObject.h"
#include "platform/render/Drawable.h"
#include "platform/ui/ScreenText.h"

namespace lq {

/// A component that draws itself over the whole game in screen pixels, in the overlay pass after
/// every camera (the stand-in ad, the quit question). Subclasses say when they show, on which
/// sorting layer, and draw; `overlayText` draws their lines.
class ScreenOverlay : public Component, public Drawable {
  public:
    GameObject* drawObject() const override { return gameObject(); }
    int drawSortingOrder() const override { return INT_MAX; }
    float drawZ() const override { return 0; }
    bool DrawnBy(const Camera* camera) const override { return camera == nullptr; }

  protected:
    ScreenText overlayText;
};

} // namespace lq
