#pragma once
#include <memory>
#include <string>

#include "platform/core/GameObject.h"
#include "platform/core/Math.h"
#include "platform/ui/ScreenOverlay.h"

namespace lq {

class Sprite;
class Texture;
struct AdOverlay;
struct BannerState;

/// Draws what the local ad network shows (Services::Current().localAds) over the whole game: a
/// full-screen interstitial or rewarded video (dark panel, "Advertisement", "Reward in N s" while a
/// rewarded video runs, a close control once it may be closed) and the banner strip. While an ad
/// covers the screen every press is taken before the UI and the game read input: a press on the
/// close control closes the ad, any other press is dropped; presses on the banner are dropped too.
/// Put one on an object of the main scene (or call Ensure). Main thread only.
class AdOverlayView : public ScreenOverlay {
  public:
    AdOverlayView();
    ~AdOverlayView() override;

    /// Adds an "AdOverlay" object with this component to the current scene unless one is there;
    /// returns it (null without a scene).
    static AdOverlayView* Ensure();

    /// The close control's rectangle in game screen pixels (origin bottom-left) while an ad that may
    /// be closed is showing; false otherwise. The headless driver presses its centre.
    static bool CloseControlRect(Rect& out);
    /// The ad panel's rectangle (the whole screen) while an ad shows.
    static bool OverlayRect(Rect& out);
    /// The banner strip while the banner is displayed.
    static bool BannerRect(Rect& out);

    void Awake() override;

    // ScreenOverlay
    bool drawVisible() const override;
    int drawSortingLayer() const override;
    void Draw(DrawContext& ctx) override;

    /// Takes this frame's press when an ad covers the screen (runs before the UI's event system).
    class InputGate;

  private:
    std::shared_ptr<Sprite> closeSprite_;
};

} // namespace lq
