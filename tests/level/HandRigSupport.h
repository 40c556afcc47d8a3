#pragma once
// A playable hand rig built in code: camera, game controller, impact marker, level content, the hand
// with its body, colliders, wrist and holding point, the arm rope, the arm polyline, the target
// marker and a target. Input is scripted in screen pixels through the main camera.
#include "LevelTestSupport.h"

#include "game/GameController.h"
#include "game/UIController.h"
#include "level/DragHand.h"
#include "level/TrapGame.h"
#include "platform/engine/Engine.h"
#include "platform/input/Input.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Sprite.h"
#include "platform/render/Texture.h"
#include "platform/rope/Rope.h"

namespace lq::test {

enum Layers { kWall = 8, kHazard = 9, kReactive = 10, kHandLayer = 11, kPickup = 12 };

/// Counts the hits it receives.
struct ProbeTrap : TrapGame {
    int hits = 0;
    void HitMe() override { ++hits; }
};

inline BoxCollider* Box(GameObject* go, Vector2 size, bool trigger) {
    auto* box = go->AddComponent<BoxCollider>();
    box->size = {size.x, size.y, 1};
    box->isTrigger = trigger;
    return box;
}

class HandRig : public SceneTest {
  protected:
    LevelFixture lf;
    GameController* gc = nullptr;
    UIController* ui = nullptr;
    Camera* cam = nullptr;
    Ref<GameObject> impact;
    GameObject *handGo, *wrist, *shoulder, *posBoc, *marker, *tutorial, *loseShown, *lose2Shown, *lose3Shown;
    GameObject *armGo, *lineGo;
    Ref<GameObject> targetGo;
    DragHand* h = nullptr;
    Rope* rope = nullptr;
    PolylineRenderer* line = nullptr;
    BoxCollider *boxFind, *boxGrab;
    std::shared_ptr<Texture> normalTex, highTex, borderTex;
    std::shared_ptr<Sprite> holding;
    Engine engine{&scene};

    HandRig() {
        Input::Reset();
        engine.headlessClock = true;
        auto* camGo = new GameObject("Main Camera");
        camGo->tag = "MainCamera";
        camGo->transform()->SetPosition({0, 0, -10});
        cam = camGo->AddComponent<Camera>();

        gc = (new GameObject("GameController"))->AddComponent<GameController>();
        normalTex = std::make_shared<Texture>(1, 1);
        highTex = std::make_shared<Texture>(1, 1);
        borderTex = std::make_shared<Texture>(1, 1);
        gc->handNormalTexture = normalTex;
        gc->handHighlightTexture = highTex;
        gc->handBorderTexture = borderTex;
        gc->currentLevel = lf.level;

        // The screen controller stays asleep (its start would load a real level); only its
        // registration and the impact marker are needed.
        auto* uiGo = new GameObject("UI");
        uiGo->SetActive(false);
        ui = uiGo->AddComponent<UIController>();
        UIController::instance = ui;
        ui->currentState = UIController::State::Play;
        impact = new GameObject("impact");
        impact->SetActive(false);
        ui->impact = impact;

        GameObject* r = lf.root;
        loseShown = Child(r, "loseShown");
        loseShown->SetActive(false);
        lf.level->ObjectShowClose = {loseShown};
        lose2Shown = Child(r, "lose2Shown");
        lose2Shown->SetActive(false);
        lf.level->ShowPosClose2 = {lose2Shown};
        lose3Shown = Child(r, "lose3Shown");
        lose3Shown->SetActive(false);
        lf.level->ShowPosClose3 = {lose3Shown};

        handGo = Child(r, "Hand");
        handGo->layer = kHandLayer;
        Child(handGo, "HandSprite")->AddComponent<SpriteRenderer>();
        wrist = Child(handGo, "Wrist", {-0.36f, 0, 0});
        posBoc = Child(handGo, "PosBoc", {0.42f, 0, 0});
        GameObject* find = Child(handGo, "HandFind");
        find->layer = kHandLayer;
        boxFind = Box(find, {0.6f, 0.6f}, false);
        GameObject* grab = Child(handGo, "HandGrab");
        grab->layer = kHandLayer;
        boxGrab = Box(grab, {0.8f, 0.8f}, true);
        boxGrab->SetEnabled(false);
        auto* body = handGo->AddComponent<Rigidbody>();
        body->useGravity = false;
        body->freezeRotation = true;

        shoulder = Child(r, "Shoulder", {-3, 0, 0});
        armGo = Child(r, "Arm");
        rope = armGo->AddComponent<Rope>();
        rope->SetFrontEnd(shoulder);
        rope->SetBackEnd(wrist);
        rope->layers = LayerMask::Of({kWall});
        armGo->AddComponent<MeshRenderer>();

        lineGo = Child(r, "ArmLine");
        line = lineGo->AddComponent<PolylineRenderer>();
        lineGo->SetActive(false);

        marker = Child(r, "TargetMarker");
        tutorial = Child(r, "TutorialPointer");
        tutorial->SetActive(false);

        targetGo = Child(r, "target", {4, 0, 0});
        targetGo->layer = kPickup;
        Box(targetGo, {1, 1}, true);
        targetGo->AddComponent<SpriteRenderer>();

        holding = std::make_shared<Sprite>();
        h = handGo->AddComponent<DragHand>();
        h->boxFind = boxFind;
        h->boxMoveAgain = boxGrab;
        h->hand = rope;
        h->handShow = line;
        h->taycam = holding;
        h->Lvme = lf.level;
        h->ObjectHint = lf.hint;
        h->layerTrap = LayerMask::Of({kHazard});
        h->posBoc = posBoc->transform();
        h->sttTarget = marker;
        h->Tutorial = tutorial;
    }

    /// Wakes the level and runs past the hand's 0.1 s start delay (home is taken there).
    void Play() {
        lf.Activate();
        Frames(10);
    }
    /// One program frame (Engine::Tick): input fed since the last one is seen by this frame only.
    void Frame() { engine.Tick(kFrame); }
    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            Frame();
    }
    void Seconds(float s) { Frames(int(s * 60.0f + 0.5f)); }
    Vector2 ScreenOf(Vector2 world) const { return cam->WorldToScreenPoint({world.x, world.y, 0}).xy(); }
    void Press(Vector2 world) {
        ScriptedInput::Press(ScreenOf(world));
        Frame();
    }
    void DragTo(Vector2 world, int frames = 40) {
        ScriptedInput::MoveTo(ScreenOf(world));
        Frames(frames);
    }
    void Release() {
        ScriptedInput::Release();
        Frame();
    }
    Vector2 handPos() const { return handGo->transform()->position().xy(); }
    /// Drags the hand from where it rests onto the target and lets go.
    void DragOntoTargetAndRelease() {
        Press(handPos());
        DragTo(targetGo->transform()->position().xy());
        Release();
    }
    /// Runs frames until `done` holds (at most `max` frames); false if it never did.
    template <class F> bool Until(F done, int max = 120) {
        for (int i = 0; i < max && !done(); ++i)
            Frame();
        return done();
    }
    /// Runs frames until the retraction has started (the grab takes 0.3 s).
    void UntilRetracting() {
        for (int i = 0; i < 60 && !h->move; ++i)
            Frame();
        ASSERT_TRUE(h->move);
    }
    bool Won() const { return lf.level->isWin; }
    bool Lost() const { return loseShown->activeSelf(); }
    /// A solid or trigger trap box at `at` on the hazard-free layer 0.
    GameObject* Trap(const std::string& tag, Vector2 at, Vector2 size, bool trigger) {
        auto* go = Child(nullptr, "trap_" + tag, {at.x, at.y, 0});
        go->tag = tag;
        Box(go, size, trigger);
        return go;
    }
};

} // namespace lq::test
