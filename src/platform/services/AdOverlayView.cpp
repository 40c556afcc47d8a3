/*
 * Draws the local ad network's current ad and banner and catches the presses that belong to them.
 * Awake hooks the input gate into the scene and loads the close picture. In a frame the gate reads
 * the network's state and passes closes and clicks back to it, while Draw reads that state again
 * and paints it. No ad state is kept here, and with no network nothing is drawn or caught. Hit
 * tests and drawing share the same rectangle helpers, so what is pressed matches what is seen.
 */
#include "platform/services/AdOverlayView.h"

#include <climits>
#include <cmath>

#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/input/Input.h"
#include "platform/reflect/Reflect.h"
#include "platform/render/DrawContext.h"
#include "platform/render/Screen.h"
#include "platform/render/Sprite.h"
#include "platform/render/Texture.h"
#include "platform/services/LocalAdNetwork.h"
#include "platform/services/Services.h"

namespace lq {

LQ_REFLECT(AdOverlayView) {
    Reflect<AdOverlayView>("AdOverlayView");
}

namespace {

constexpr const char* kCloseSprite = "sprites/ui/btn_close.svg";

// Looked up on each call rather than cached, and may be null, so callers test it first.
LocalAdNetwork* Network() {
    return Services::Current().localAds;
}

Vector2 ScreenSize() {
    return {float(Screen::width()), float(Screen::height())};
}

// A square in the top right corner, since y grows upwards. On a 1000 x 2000 screen the size is 110
// and the margin 40, which puts its lower left corner at (850, 1850).
Rect CloseRectFor(Vector2 screen) {
    const float size = std::round(screen.x * 0.11f);
    const float margin = std::round(screen.x * 0.04f);
    return {screen.x - margin - size, screen.y - margin - size, size, size};
}

// A 2000 pixel high screen gives a 120 pixel strip, at y 1880 for Top. A 600 pixel one would give
// 36 and is raised to 50.
Rect BannerRectFor(Vector2 screen, BannerPosition position) {
    // An adaptive banner is about 50 points tall on a phone.
    const float height = std::max(50.0f, std::round(screen.y * 0.06f));
    return {0, position == BannerPosition::Top ? screen.y - height : 0, screen.x, height};
}

} // namespace

/// Runs first among the scene's systems, before the UI's event system and before any component
/// reads Input.
class AdOverlayView::InputGate : public SceneSystem {
  public:
    int Order() const override { return -100000; }
    void BeginFrame() override {
        LocalAdNetwork* ads = Network();
        if (!ads) return;
        const AdOverlay overlay = ads->Overlay();
        const Vector2 pointer = Input::mousePosition().xy();
        if (overlay.kind != AdOverlay::Kind::None) {
            if (Input::GetMouseButtonDown(0)) {
                Rect close;
                // CloseControlRect fails while the ad may not be closed yet, so a press on the
                // countdown in that corner counts as a click on the ad.
                if (CloseControlRect(close) && close.Contains(pointer))
                    ads->CloseOverlay();
                else
                    ads->ClickOverlay();
            }
            // Held and released states are tested too, so a press that began before the ad opened
            // is also taken while the ad is up.
            if (Input::GetMouseButtonDown(0) || Input::GetMouseButton(0) || Input::GetMouseButtonUp(0))
                Input::DropPress();
            return;
        }
        Rect banner;
        // Reached only without a full-screen ad. The banner takes the press but reports no click
        // to the network.
        if (Input::GetMouseButtonDown(0) && BannerRect(banner) && banner.Contains(pointer))
            Input::DropPress();
    }
};

AdOverlayView::AdOverlayView() = default;
AdOverlayView::~AdOverlayView() = default;

// Reuses a view already in the scene, so repeated calls do not stack overlays.
AdOverlayView* AdOverlayView::Ensure() {
    Scene* scene = Scene::Current();
    if (!scene) return nullptr;
    if (AdOverlayView* v = scene->FindObjectOfType<AdOverlayView>(true)) return v;
    auto* go = new GameObject("AdOverlay");
    GameObject::DontDestroyOnLoad(go);
    return go->AddComponent<AdOverlayView>();
}

// Views in the same scene share one gate through GetOrAddSystem. A missing picture is only logged,
// because Draw then falls back to a red square with an X.
void AdOverlayView::Awake() {
    if (Scene* scene = gameObject()->scene()) scene->GetOrAddSystem<InputGate>();
    std::string err;
    closeSprite_ = Resources::Load<Sprite>(kCloseSprite, &err);
    if (!closeSprite_)
        Log::Error(std::string("AdOverlayView: close control picture \"") + kCloseSprite + "\": " + err);
}

// Leaves `out` untouched when it returns false, as the other two rectangle queries do.
bool AdOverlayView::CloseControlRect(Rect& out) {
    LocalAdNetwork* ads = Network();
    if (!ads) return false;
    const AdOverlay overlay = ads->Overlay();
    if (overlay.kind == AdOverlay::Kind::None || !overlay.closeable) return false;
    out = CloseRectFor(ScreenSize());
    return true;
}

bool AdOverlayView::OverlayRect(Rect& out) {
    LocalAdNetwork* ads = Network();
    if (!ads || ads->Overlay().kind == AdOverlay::Kind::None) return false;
    const Vector2 s = ScreenSize();
    out = {0, 0, s.x, s.y};
    return true;
}

bool AdOverlayView::BannerRect(Rect& out) {
    LocalAdNetwork* ads = Network();
    if (!ads) return false;
    const BannerState banner = ads->Banner();
    if (!banner.displayed) return false;
    out = BannerRectFor(ScreenSize(), banner.position);
    return true;
}

bool AdOverlayView::drawVisible() const {
    if (!isActiveAndEnabled()) return false;
    LocalAdNetwork* ads = Network();
    return ads && (ads->Overlay().kind != AdOverlay::Kind::None || ads->Banner().displayed);
}

int AdOverlayView::drawSortingLayer() const {
    return INT_MAX; // above every canvas and sprite
}

void AdOverlayView::Draw(DrawContext& ctx) {
    LocalAdNetwork* ads = Network();
    if (!ads) return;
    const Vector2 screen{float(ctx.pixelWidth()), float(ctx.pixelHeight())};
    const AdOverlay overlay = ads->Overlay();
    const BannerState banner = ads->Banner();
    const Color ink{0.94f, 0.95f, 0.98f, 1};

    if (banner.displayed) {
        const Rect r = BannerRectFor(screen, banner.position);
        ctx.FillRect(r, Color{0.93f, 0.93f, 0.95f, 1}, DrawSpace::Screen);
        // A 2 pixel line on the edge facing the game: the lower edge of a top banner, the upper
        // edge of a bottom one.
        ctx.FillRect({r.x, banner.position == BannerPosition::Top ? r.y : r.yMax() - 2, r.width, 2},
                     Color{0.6f, 0.62f, 0.7f, 1}, DrawSpace::Screen);
        overlayText.Draw(ctx, "Advertisement", int(r.height * 0.36f), false, r.center(),
                         Color{0.25f, 0.27f, 0.35f, 1});
    }
    if (overlay.kind == AdOverlay::Kind::None) return;

    // Painted after the banner, so the panel covers it.
    ctx.FillRect({0, 0, screen.x, screen.y}, Color{0.06f, 0.07f, 0.1f, 0.97f}, DrawSpace::Screen);
    // The minimums take over on narrow screens: at 120 pixels wide the sizes would be 9 and 5, and
    // become 12 and 10.
    const int big = std::max(12, int(screen.x * 0.075f));
    const int small = std::max(10, int(screen.x * 0.045f));
    overlayText.Draw(ctx, "Advertisement", big, true, {screen.x / 2, screen.y * 0.56f}, ink);
    // Rounds up so that 0.4 s still reads 1. Taking off a millisecond first keeps float excess
    // from adding a second: 3.0004 shows 3, not 4.
    const int secondsLeft = int(std::ceil(std::max(0.0f, overlay.secondsLeft) - 1e-3f));
    if (overlay.kind == AdOverlay::Kind::Rewarded) {
        const std::string line =
            secondsLeft > 0 ? "Reward in " + std::to_string(secondsLeft) + " s" : "Reward earned";
        overlayText.Draw(ctx, line, small, false, {screen.x / 2, screen.y * 0.48f}, ink);
    }
    const Rect close = CloseRectFor(screen);
    if (overlay.closeable) {
        if (closeSprite_) {
            const Vector3 q[4] = {{close.x, close.y, 0},
                                  {close.xMax(), close.y, 0},
                                  {close.xMax(), close.yMax(), 0},
                                  {close.x, close.yMax(), 0}};
            ctx.DrawSpriteQuad(*closeSprite_, q, Color::white(), DrawSpace::Screen);
        } else {
            ctx.FillRect(close, Color{0.9f, 0.28f, 0.23f, 1}, DrawSpace::Screen);
            overlayText.Draw(ctx, "X", int(close.height * 0.6f), true, close.center(), ink);
        }
    } else if (secondsLeft > 0) {
        // Only an interstitial gets here, as rewarded videos are closeable from the start. The
        // number stands where the close control will appear.
        overlayText.Draw(ctx, std::to_string(secondsLeft), small, true, close.center(), ink);
    }
}

} // namespace lq
