/*
 * Lets the driver look into the running game and find places to press. One group of functions
 * turns a hand, level object, button or UI path into a screen position, and reports through an
 * error text why it could not. The other group answers questions about the current screen, sound,
 * ads and popups. Nothing is cached: each call starts again from the live controllers, camera or
 * scene and gives a plain default when one is absent, so results are valid only for the moment of
 * the call.
 */
#include "app/DriverHooks.h"

#include <cmath>
#include <limits>

#include "app/GameHost.h"
#include "audio/SoundManager.h"
#include "game/BaseButton.h"
#include "game/GameController.h"
#include "game/GamePlay.h"
#include "game/UIController.h"
#include "level/DragHand.h"
#include "level/LevelContent.h"
#include "level/handHint.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Scene.h"
#include "platform/input/Input.h"
#include "platform/render/Camera.h"
#include "platform/render/Screen.h"
#include "platform/render/Window.h"
#include "platform/services/AdOverlayView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"
#include "screens/ItemLevel.h"
#include "screens/ListLevel.h"
#include "screens/LosePopup.h"
#include "screens/WinPopup.h"
#include "services/RateController.h"
#include "services/RatePopup.h"

namespace lq::DriverHooks {

int ScreenWidth() {
    return Screen::width();
}
int ScreenHeight() {
    return Screen::height();
}

float PixelsPerUnit() {
    Camera* cam = Camera::main();
    return cam ? cam->pixelsPerUnit() : 60.0f;
}

Vector2 WorldToScreen(Vector2 world) {
    Camera* cam = Camera::main();
    // Without a main camera the world position is returned unchanged, so the result is then not in
    // pixels.
    if (!cam) return world;
    return cam->WorldToScreenPoint({world.x, world.y, 0}).xy();
}

void FeedPointer(GameHost&, bool down, float px, float py) {
    // The position is set before the button, so a new press is recorded at the new place and not
    // at the previous one.
    Input::SetPosition({px, py});
    Input::SetButton(down);
}

static LevelContent* Level() {
    auto* gc = GameController::instance.get();
    return gc ? gc->currentLevel.get() : nullptr;
}

// Searches the loaded level instance, so the result is null when no level is loaded. The pointer
// should not be kept across a level change.
DragHand* CurrentHand() {
    auto* gc = GameController::instance.get();
    GameObject* inst = gc ? gc->currentLevelInstance.get() : nullptr;
    return inst ? inst->GetComponentInChildren<DragHand>() : nullptr;
}

bool LevelBlocked() {
    LevelContent* lc = Level();
    return lc && lc->BlockLv;
}

bool HandScreenPosition(Vector2& out, std::string& error) {
    DragHand* hand = CurrentHand();
    if (!hand) {
        error = "no hand: no level is being played";
        return false;
    }
    out = WorldToScreen(hand->transform()->position().xy());
    return true;
}

// Of several matches, the one nearest to the hand wins. With the hand at (0, 0) and matches at (3,
// 4) and (1, 1), the distances are 5 and about 1.41, so (1, 1) is returned. Without a hand,
// distance is measured from the world origin. The output is left untouched when nothing matches.
bool ObjectWorldPosition(const std::string& nameOrTag, Vector2& out, std::string& error) {
    auto* gc = GameController::instance.get();
    GameObject* inst = gc ? gc->currentLevelInstance.get() : nullptr;
    if (!inst) {
        error = "no level is being played";
        return false;
    }
    DragHand* hand = CurrentHand();
    Vector2 from = hand ? hand->transform()->position().xy() : Vector2{};
    float best = std::numeric_limits<float>::max();
    bool found = false;
    std::vector<Transform*> stack{inst->transform()};
    while (!stack.empty()) {
        Transform* t = stack.back();
        stack.pop_back();
        GameObject* go = t->gameObject();
        // Skipping here also leaves out the whole subtree, since the children are pushed only
        // further down.
        if (!go->activeInHierarchy()) continue;
        if (go->name == nameOrTag || go->tag == nameOrTag) {
            Vector2 p = t->position().xy();
            float d = Vector2::Distance(p, from);
            // The strict comparison keeps the match visited first when two are equally near.
            if (d < best) {
                best = d;
                out = p;
                found = true;
            }
        }
        for (Transform* c : t->children())
            stack.push_back(c);
    }
    if (!found) error = "no active object named or tagged \"" + nameOrTag + "\" in the level";
    return found;
}

bool ObjectScreenPosition(const std::string& nameOrTag, Vector2& out, std::string& error) {
    Vector2 w;
    if (!ObjectWorldPosition(nameOrTag, w, error)) return false;
    out = WorldToScreen(w);
    return true;
}

static Vector2 RectScreenCentre(RectTransform* rt) {
    Rect r = rt->rect();
    // Uses the middle of the rectangle rather than the object's own position, which depends on the
    // pivot: a local rectangle from (0, 0) sized 100 by 40 gives (50, 20). If the canvas has no
    // event camera, the world coordinates are used directly as screen coordinates.
    Vector3 world = rt->TransformPoint({r.x + r.width / 2, r.y + r.height / 2, 0});
    Canvas* c = rt->rootCanvas();
    const Camera* cam = c ? c->eventCamera() : nullptr;
    return cam ? cam->WorldToScreenPoint(world).xy() : world.xy();
}

// A press at the control's centre must reach it (or something under it), not a cover above it.
static bool Reachable(GameObject* go, Vector2 screen) {
    Graphic* top = EventSystem::RaycastTopmost(screen);
    return top && top->transform()->IsChildOf(go->transform());
}

// Succeeds only when exactly one usable button calls the method and a press at its centre would
// reach it. The screen position may already be written when the covered check fails, so use it
// only on success.
bool FindButton(const std::string& method, int n, Vector2& screen, std::string& error) {
    Scene* s = Scene::Current();
    std::vector<Button*> matches;
    for (Button* b : s->FindObjectsOfType<Button>()) {
        if (!b->IsInteractable()) continue;
        // A button with a press animation runs its real action when the animation ends.
        BaseButton* animated = b->GetComponent<BaseButton>();
        if (!b->onClick.Calls(method) && !(animated && animated->completedAnimCallback.Calls(method)))
            continue;
        if (method == "OnLevelButtonClick") {
            // Level buttons all call the same method, so they are told apart by the level number
            // on the button itself or on a parent.
            ItemLevel* item = b->GetComponent<ItemLevel>();
            if (!item) item = b->gameObject()->GetComponentInParent<ItemLevel>();
            if (!item || item->ID != n) continue;
        }
        matches.push_back(b);
    }
    if (matches.empty()) {
        error = "no active, clickable button calls " + method + (n ? " for level " + std::to_string(n) : "");
        return false;
    }
    // An ambiguous name is refused instead of taking the first match, so a script cannot silently
    // press the wrong button.
    if (matches.size() > 1) {
        error = std::to_string(matches.size()) + " active buttons call " + method;
        return false;
    }
    RectTransform* rt = matches[0]->GetComponent<RectTransform>();
    if (!rt) {
        error = "the button calling " + method + " has no rectangle";
        return false;
    }
    screen = RectScreenCentre(rt);
    if (!Reachable(matches[0]->gameObject(), screen)) {
        Graphic* top = EventSystem::RaycastTopmost(screen);
        error = "the button calling " + method + " is covered by \"" +
                (top ? top->gameObject()->name : "nothing") + "\"";
        return false;
    }
    return true;
}

// The first part of the path names a root object and the rest is looked up below it. If the rest
// is not found there, the search goes on to later roots, which may carry the same name. Whether
// the object is covered is not checked.
bool FindUiObject(const std::string& path, Vector2& screen, std::string& error) {
    Scene* s = Scene::Current();
    GameObject* found = nullptr;
    for (auto& go : s->objects()) {
        if (go->transform()->parent() || !go->activeInHierarchy()) continue;
        if (path == go->name)
            found = go.get();
        else if (path.rfind(go->name + "/", 0) == 0) {
            // The root's name and the slash are cut off: "Canvas/Panel/Ok" under the root "Canvas"
            // looks up "Panel/Ok".
            if (Transform* t = go->transform()->Find(path.substr(go->name.size() + 1)))
                found = t->gameObject();
        }
        if (found) break;
    }
    // Only the root was known to be active so far; the object found below it can still be hidden.
    if (!found || !found->activeInHierarchy()) {
        error = "no active UI object at " + path;
        return false;
    }
    RectTransform* rt = found->GetComponent<RectTransform>();
    if (!rt) {
        error = path + " is not a UI object";
        return false;
    }
    screen = RectScreenCentre(rt);
    return true;
}

bool AdCloseControl(Vector2& screen, std::string& error) {
    Rect r;
    if (!AdOverlayView::CloseControlRect(r)) {
        error = "adclose: no ad with a close control is shown";
        return false;
    }
    screen = r.center();
    return true;
}

bool Screenshot(GameHost& host, const std::string& file, std::string& error) {
    Window* w = host.window();
    if (!w || !w->SavePng(file)) {
        error = "shot: cannot write " + file;
        return false;
    }
    return true;
}

static bool Active(Component* c) {
    return c && c->gameObject()->activeInHierarchy();
}

// The order matters, because several of these can be active at once: a result popup is reported
// ahead of the list, and the list ahead of play. A loaded level counts as "play" even when the
// play screen itself is not active.
std::string ScreenName() {
    auto* ui = UIController::instance.get();
    if (!ui) return "none";
    if (Active(ui->winPopup.get())) return "win";
    if (Active(ui->losePopup.get())) return "lose";
    ListLevel* list = ui->listLevel.get();
    // The list is judged by its container, so an active ListLevel with a hidden container does not
    // count as the list screen.
    if (list && list->container && list->container->activeInHierarchy()) return "list";
    if (Active(ui->gamePlay.get()) || Level()) return "play";
    return "none";
}

double ListScroll() {
    auto* ui = UIController::instance.get();
    ListLevel* list = ui ? ui->listLevel.get() : nullptr;
    ScrollRect* scroll = list ? list->scrollRect.get() : nullptr;
    // -1 lies outside the normalized 0 to 1 range, so a script can tell a missing list from one
    // scrolled to an end.
    if (!scroll) return -1;
    return std::round(double(scroll->verticalNormalizedPosition()) * 1000.0) / 1000.0;
}

bool SoundOn() {
    auto* sm = SoundManager::instance.get();
    return sm && sm->soundEnable;
}

bool HintShown() {
    LevelContent* lc = Level();
    handHint* h = lc ? lc->ObjHint.get() : nullptr;
    // Reads the hint's own active flag, so a hint switched on under a hidden parent still counts
    // as shown.
    return h && h->gameObject()->activeSelf();
}

// Empty means no overlay, "showing" an ad without a close control, and "closeable" one that
// `adclose` can tap.
std::string AdOverlayName() {
    Rect r;
    if (!AdOverlayView::OverlayRect(r)) return "";
    return AdOverlayView::CloseControlRect(r) ? "closeable" : "showing";
}

bool RatePopupShown() {
    auto* rc = RateController::instance.get();
    return rc && rc->ratePopup && rc->ratePopup->gameObject()->activeInHierarchy();
}

bool FadeActive() {
    auto* ui = UIController::instance.get();
    return ui && ui->fadeScreen && ui->fadeScreen->gameObject()->activeInHierarchy();
}

std::string MusicName() {
    auto* sm = SoundManager::instance.get();
    AudioSource* src = sm ? sm->backgroundSound.get() : nullptr;
    // A clip that is assigned but not playing gives an empty name, so the result tells what is
    // playing and not what is loaded.
    return src && src->clip && src->isPlaying() ? src->clip->name : "";
}

std::string LoadedLevelName() {
    auto* gc = GameController::instance.get();
    GameObject* inst = gc ? gc->currentLevelInstance.get() : nullptr;
    return inst ? inst->name : "";
}

} // namespace lq::DriverHooks
