#pragma once
#include <memory>
#include <string>

#include "platform/core/GameObject.h"
#include "platform/core/Math.h"
#include "platform/ui/ScreenOverlay.h"

namespace lq {

class Sprite;
class Texture;

/// The small "Quit?" question the back key asks on the level list: a dimmed screen, a panel and two
/// buttons, Quit (ends the program) and Stay. While it shows it takes every press before the UI and
/// the game read input, so nothing below it reacts. Put one on an object of the main scene (or call
/// Ensure). Main thread only.
class QuitConfirm : public ScreenOverlay {
  public:
    QuitConfirm();
    ~QuitConfirm() override;

    /// The scene's QuitConfirm, added to an object of its own when there is none (null without a scene).
    static QuitConfirm* Ensure();
    /// The scene's QuitConfirm when it shows, else null.
    static QuitConfirm* Showing();

    void Show();
    void Hide();
    /// Asks the window to close (the program then ends as if the window were closed).
    void Quit();
    bool shown() const { return shown_; }

    /// The buttons in game screen pixels (origin bottom-left) for a screen of this size.
    static Rect QuitButtonRect(Vector2 screen);
    static Rect StayButtonRect(Vector2 screen);

    void Awake() override;

    // ScreenOverlay
    bool drawVisible() const override { return shown_ && isActiveAndEnabled(); }
    int drawSortingLayer() const override;
    void Draw(DrawContext& ctx) override;

    class InputGate;

  private:
    void DrawButton(DrawContext& ctx, Rect r, Color fill, const std::string& label);
    bool shown_ = false;
    std::shared_ptr<Sprite> panel_, button_;
};

} // namespace lq
