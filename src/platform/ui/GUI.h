#pragma once
#include <string>
#include <vector>

#include "platform/core/Math.h"
#include "platform/ui/UiTypes.h"

namespace lq {

class DrawContext;

/// Look of an immediate-mode label. fontSize is in screen pixels.
struct GUIStyle {
    int fontSize = 14;
    Color color = Color::white();
    TextAnchor alignment = TextAnchor::UpperLeft;
    bool bold = false;
    bool wordWrap = false;
};

/// Immediate-mode drawing for OnGUI, which the renderer calls after the scene and the UI each frame.
/// Rectangles are screen pixels of the game viewport with the origin at the TOP-left and y going
/// down (the immediate-mode convention, unlike the rest of the engine). Main thread only.
class GUI {
  public:
    /// Draws `text` inside `position`. Without a window nothing is drawn but the label is recorded.
    static void Label(Rect position, const std::string& text, const GUIStyle& style = {});

    struct DrawnLabel {
        Rect position;
        std::string text;
        GUIStyle style;
    };
    /// The labels of the current frame's label pass so far (tests and the headless driver).
    static const std::vector<DrawnLabel>& Drawn();
    /// Draws the labels recorded this frame into the current DrawContext (a frame drawn after it
    /// ran, see RenderSystem).
    static void DrawRecorded();

  private:
    static void DrawLabel(DrawContext& ctx, const DrawnLabel& label);
};

} // namespace lq
