/*
 * Runs one level instance in a private scene at a fixed frame step and plays it with a scripted
 * finger. The pointer methods only store a position and pending press or release flags; the
 * engine's input step hands them on during the next tick, so nothing takes effect until a frame is
 * run. A level must be loaded or built before a play. PlayPath then drags, releases and waits,
 * reading the outcome between frames, while the hint and target helpers supply the points it drags
 * through.
 */
#include "LevelRunner.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "app/SolverBot.h"
#include "level/DragHand.h"
#include "level/LevelContent.h"
#include "level/TrapGame.h"
#include "level/handHint.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/input/Input.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/reflect/Templates.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Screen.h"
#include "platform/render/Window.h"

namespace lq {

namespace {
// LevelRunner::time() divides the frame count by 60, so this step and that divisor must change
// together.
constexpr float kStep = 1.0f / 60.0f;
// How fast the bot's finger moves, world units per second.
constexpr float kFingerSpeed = 5.0f;
} // namespace

// The engine keeps a pointer to scene_ and the input callback captures this, so a runner must stay
// where it was constructed.
LevelRunner::LevelRunner(bool render) : engine_(&scene_) {
    Input::Reset();
    engine_.headlessClock = true;
    engine_.drawEveryFrame = false; // pictures (--shots) are drawn when they are saved
    engine_.feedInput = [this] { FeedPointer(); };
    Screen::SetSize(540, 960);
    Physics::ResetLayerCollisions();
    // Without `render`, window_ stays null and SavePng returns false.
    if (render) {
        window_ = Window::CreateHeadless(540, 960);
        scene_.GetOrAddSystem<RenderSystem>()->present = false;
    }
    scene_.GetOrAddSystem<PhysicsWorld>();
    auto* go = new GameObject("Main Camera");
    go->tag = "MainCamera";
    go->transform()->SetPosition({0, 0, -10});
    camera_ = go->AddComponent<Camera>();
    camera_->orthographic = true;
    camera_->orthographicSize = 8.0f;
}

// Input state is static and outlives the runner; the reset keeps a press from one play out of the
// next runner in the same process.
LevelRunner::~LevelRunner() {
    Input::Reset();
}

bool LevelRunner::Load(int level, std::vector<std::string>& errors) {
    root_ = Templates::Instantiate("Level/lv" + std::to_string(level), nullptr, &errors);
    return root_ != nullptr;
}

bool LevelRunner::Build(const nlohmann::json& text, const std::string& fileName,
                        std::vector<std::string>& errors) {
    root_ = Templates::Build(text, fileName, nullptr, &errors);
    return root_ != nullptr;
}

LevelContent* LevelRunner::content() const {
    return root_ ? root_->GetComponent<LevelContent>() : nullptr;
}

DragHand* LevelRunner::hand() const {
    return root_ ? root_->GetComponentInChildren<DragHand>(true) : nullptr;
}

Vector2 LevelRunner::WorldToScreen(Vector2 world) const {
    return camera_->WorldToScreenPoint({world.x, world.y, 0}).xy();
}

void LevelRunner::PointerDown(Vector2 world) {
    pointer_ = WorldToScreen(world);
    press_ = true;
}

void LevelRunner::PointerMove(Vector2 world) {
    pointer_ = WorldToScreen(world);
}

void LevelRunner::PointerUp() {
    release_ = true;
}

// A press carries its own position, so no move is sent in that frame. Press and release may both
// be pending; they then go out in that order within one tick.
void LevelRunner::FeedPointer() {
    if (press_) {
        ScriptedInput::Press(pointer_);
        press_ = false;
        down_ = true;
    } else {
        ScriptedInput::MoveTo(pointer_);
    }
    if (release_) {
        ScriptedInput::Release();
        release_ = false;
        down_ = false;
    }
}

void LevelRunner::Frame() {
    engine_.Tick(kStep);
    ++frames_;
}

void LevelRunner::Frames(int n) {
    for (int i = 0; i < n; ++i)
        Frame();
}

bool LevelRunner::SavePng(const std::string& file) {
    return window_ && window_->SavePng(file);
}

// Without content the result is Lost, which ends a play loop at once. BlockLv is tested before the
// hand, so a missing hand or target counts as a loss only once the level is blocked.
LevelRunner::Outcome LevelRunner::outcome() const {
    LevelContent* lc = content();
    DragHand* h = hand();
    if (!lc) return Outcome::Lost;
    if (!lc->BlockLv) return Outcome::Undecided;
    if (!h || h->GameOver || !h->target) return Outcome::Lost;
    return Outcome::Won;
}

std::vector<Vector2> HintPath(LevelContent* level) {
    std::vector<Vector2> path;
    handHint* hint = level ? level->ObjHint.get() : nullptr;
    if (!hint) return path;
    // The children run from the target back to the character, so they are read last to first:
    // children 0, 1, 2 give points 2, 1, 0.
    Transform* t = hint->transform();
    for (int i = t->childCount() - 1; i >= 0; --i)
        path.push_back(t->GetChild(i)->position().xy());
    return path;
}

std::vector<Vector2> HintBotPath(LevelRunner& run) {
    auto path = HintPath(run.content());
    DragHand* h = run.hand();
    // A single-point path is kept even when close, since that point is the target. With more
    // points, a first one 0.5 units from the hand is dropped and one 2 units away stays.
    if (h && path.size() > 1 && Vector2::Distance(path.front(), h->transform()->position().xy()) < 1.2f)
        path.erase(path.begin());
    return path;
}

namespace {
GameObject* FindNamed(Transform* t, const std::string& name) {
    if (t->gameObject()->name == name) return t->gameObject();
    for (int i = 0; i < t->childCount(); ++i)
        if (GameObject* g = FindNamed(t->GetChild(i), name)) return g;
    return nullptr;
}

} // namespace

namespace {
void AllNamed(Transform* t, const std::string& name, std::vector<GameObject*>& out) {
    if (t->gameObject()->name == name) out.push_back(t->gameObject());
    for (int i = 0; i < t->childCount(); ++i)
        AllNamed(t->GetChild(i), name, out);
}
} // namespace

GameObject* FindTarget(GameObject* root) {
    if (!root) return nullptr;
    // The hint hand knows the level's target; else the one marked true, else one that is no decoy.
    if (auto* lc = root->GetComponent<LevelContent>())
        if (lc->ObjHint && lc->ObjHint->PosTarGet) return lc->ObjHint->PosTarGet->gameObject();
    std::vector<GameObject*> all;
    AllNamed(root->transform(), "target", all);
    for (GameObject* g : all)
        if (auto* tg = g->GetComponent<TrapGame>(); tg && tg->targetTrue) return g;
    for (GameObject* g : all)
        if (!g->GetComponent<TrapGame>()) return g;
    // When every candidate is an unmarked trap, the first in depth-first, parent-before-child
    // order is used.
    return all.empty() ? nullptr : all.front();
}

PlayResult PlayPath(LevelRunner& run, const std::vector<Vector2>& path, float timeout,
                    const std::string& shotPrefix, bool offsetBends, const std::function<bool()>& done) {
    PlayResult res;
    DragHand* h = run.hand();
    if (!h || path.empty()) {
        res.outcome = LevelRunner::Outcome::Lost;
        res.detail = !h ? "no hand" : "no path";
        return res;
    }
    // The hand takes its home 0.1 s after the start.
    run.Frames(12);
    if (!shotPrefix.empty()) run.SavePng(shotPrefix + "_start.png");
    // Read only after the settling frames, so that the press lands on the hand where it rests.
    Vector2 start = h->transform()->position().xy();
    auto route = offsetBends ? SolverBot::FingerRoute(start, path) : path;
    Vector2 finger = start;
    run.PointerDown(finger);
    // This frame delivers the press before any move; otherwise the first PointerMove would
    // overwrite the stored position and the press would land away from the hand.
    run.Frame();
    auto decided = [&] { return run.outcome() != LevelRunner::Outcome::Undecided; };
    for (Vector2 q : route) {
        float dist = Vector2::Distance(finger, q);
        // The finger covers about 0.083 units a frame: 0.9 units need 10.8, so 11 equal steps. A
        // zero distance still takes one frame.
        int steps = std::max(1, int(std::ceil(dist / (kFingerSpeed * kStep))));
        Vector2 from = finger;
        for (int s = 1; s <= steps && !decided(); ++s) {
            // Interpolating from the fixed `from` keeps the steps even and puts the last one
            // exactly on q.
            finger = Vector2::Lerp(from, q, float(s) / float(steps));
            run.PointerMove(finger);
            run.Frame();
        }
        if (std::getenv("LQ_BOT_TRACE") && run.hand()) {
            Vector2 hp = run.hand()->transform()->position().xy();
            std::fprintf(stderr, "bot: finger (%.2f, %.2f) hand (%.2f, %.2f) t=%.2f\n", q.x, q.y, hp.x, hp.y,
                         run.time());
        }
        // Let the hand catch up before the next bend.
        for (int i = 0; i < 40 && !decided(); ++i) {
            DragHand* hh = run.hand();
            // A hand that cannot get within 0.1 units holds the finger up for at most 40 frames,
            // about 0.67 s, before it moves on.
            if (!hh || Vector2::Distance(hh->transform()->position().xy(), q) < 0.1f) break;
            run.Frame();
        }
        if (decided()) break;
    }
    if (!shotPrefix.empty()) run.SavePng(shotPrefix + "_release.png");
    // Sent even when the level was decided during the drag, so the pointer does not stay down.
    run.PointerUp();
    run.Frame();
    bool shotMid = false;
    // run.time() counts from the runner's construction, so frames run before this call use up the
    // timeout and callers add their start delay to it. `done` is not asked once the level is
    // decided or time is up.
    while (!decided() && run.time() < timeout && !(done && done())) {
        run.Frame();
        DragHand* hh = run.hand();
        if (!shotMid && hh && hh->move && !shotPrefix.empty()) {
            // These eight frames run without checking the outcome, so with pictures on, the
            // reported seconds can come out up to 0.13 s later.
            run.Frames(8);
            run.SavePng(shotPrefix + "_retract.png");
            shotMid = true;
        }
    }
    res.outcome = run.outcome();
    res.seconds = run.time();
    if (res.outcome == LevelRunner::Outcome::Undecided) {
        DragHand* hh = run.hand();
        // A target on the hand means the grab happened but the way back was not finished.
        res.detail = hh && hh->target ? "the hand never got home" : "released without grabbing the target";
    } else if (res.outcome == LevelRunner::Outcome::Lost) {
        DragHand* hh = run.hand();
        // Carrying is tested first because the second test would match it too. A missing hand
        // fails both and reads as lost on arrival.
        res.detail = hh && hh->target && !hh->MoveAgain ? "lost while carrying the target"
                     : hh && !hh->MoveAgain             ? "lost on the way"
                                                        : "lost on arrival";
    }
    return res;
}

} // namespace lq
