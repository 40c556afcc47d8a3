#pragma once
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Scene.h"
#include "platform/ui/PointerHandler.h"

namespace lq {

class Graphic;

/// Routes the pointer (platform/input/Input, read at the start of every frame) to the UI: lays out
/// every canvas, finds the topmost raycast target under the pointer (canvases in draw order, then
/// hierarchy order, later siblings on top) and sends press, click and drag to its handlers (see
/// PointerHandler). The game still reads the same press through Input. Added to a scene by its
/// first Canvas. Main thread only.
class EventSystem : public SceneSystem {
  public:
    void BeginFrame() override;
    int Order() const override { return 100; }

    /// The event system of the current scene, or null.
    static EventSystem* current();

    /// Graphics under a screen point (game viewport pixels, origin bottom-left) that take presses,
    /// bottom first: the last one is the topmost. Canvases must be laid out (BeginFrame does it).
    static std::vector<Graphic*> RaycastAll(Vector2 screen);
    static Graphic* RaycastTopmost(Vector2 screen);

    /// Whether the last press landed on a raycast target.
    bool IsPointerOverGameObject() const { return overUi_; }
    /// The object whose handler took the current press (null when none).
    GameObject* currentPressed() const;
    bool dragging() const { return dragging_; }

    /// Pixels the pointer must travel while held before a drag starts.
    float pixelDragThreshold = 10;

    /// One pointer update with this state: `held` is the button now, `tap` a press and release
    /// that both happened since the last update. BeginFrame calls it with Input's state.
    void Process(bool held, bool tap, Vector2 position);

  private:
    void Press(Vector2 pos);
    void Release(Vector2 pos);
    void Move(Vector2 pos);

    bool wasHeld_ = false;
    bool tapArmed_ = true;
    bool overUi_ = false;
    bool dragging_ = false;
    bool eligibleForClick_ = false;
    Vector2 pressPos_{}, lastPos_{};
    Ref<GameObject> pressTarget_;
    Ref<Component> press_;
    Ref<Component> drag_;
};

} // namespace lq
