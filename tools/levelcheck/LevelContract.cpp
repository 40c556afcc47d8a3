/*
 * Checks one level, given both as its JSON text and as the object tree loaded from it, and appends
 * a line of text for each rule the level breaks. The JSON serves only to confirm that the ending
 * arrays are written out; the other rules are judged on the live objects. A level without
 * LevelContent ends the check early, because the later sections read that component. Elsewhere a
 * breach is noted and checking goes on, so one run can report several. The hands found midway are
 * used again further down, where their layer masks help decide which objects can end the level.
 */
#include "LevelContract.h"

#include <cmath>
#include <set>

#include "level/CatchPose.h"
#include "level/DragHand.h"
#include "level/LevelContent.h"
#include "level/LevelSound.h"
#include "level/TrapGame.h"
#include "level/Tutorial.h"
#include "level/handHint.h"
#include "platform/anim/SkeletonAnimation.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/PolylineRenderer.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/rope/Rope.h"
#include "traps/Cho162.h"
#include "traps/Cuasobang67.h"
#include "traps/ManagerLight.h"

namespace lq {

// Climbs from the object to the root, putting each parent's name in front: "Hand" becomes
// "Arm/Hand". The root's own name is left out. An object outside the root gets its path from the
// top of its own tree.
std::string ObjectPath(GameObject* root, GameObject* go) {
    if (!go) return "?";
    if (go == root) return ".";
    std::string path;
    for (Transform* t = go->transform(); t && t->gameObject() != root; t = t->parent())
        path = path.empty() ? t->gameObject()->name : t->gameObject()->name + "/" + path;
    return path;
}

namespace {

// Keys looked up in the JSON exactly as spelled, case included: "ObjectShowWin" starts with a
// capital, "objectShowSkip" does not.
const char* kArrays[] = {
    "ObjectDelete",  "offWin",       "offClose",      "ObjectShowWin", "ObjectShowClose", "ShowWin",
    "ShowOver",      "off",          "skeShowWin",    "skeShowOver",   "skeOffWin",       "skeOffClose",
    "ShowPosClose2", "OffPosClose2", "ShowPosClose3", "OffPosClose3",  "objectShowSkip",  "objectOffSkip"};

// Lists the object itself first, then each child's subtree in child order. It appends to `out`
// without clearing it and does not ask whether an object is active.
void All(GameObject* go, std::vector<GameObject*>& out) {
    out.push_back(go);
    Transform* t = go->transform();
    for (int i = 0; i < t->childCount(); ++i)
        All(t->GetChild(i)->gameObject(), out);
}

// The pictures a lose pose draws the catcher with, on the hero: the dog at his leg, the fish at
// his hand, the seal's bite, the harbour's piranha on his arm, the guard holding his collar.
const char* kCatcherPictures[] = {"sprites/hero/lose_bitten.svg", "sprites/hero/lose_bitten_fish.svg",
                                  "sprites/ice/lose_seal.svg", "sprites/traps/piranha_2.svg",
                                  "sprites/traps/guard.svg"};

// Compares whole sprite paths, so a picture that is moved or renamed must be changed in
// kCatcherPictures too. Otherwise the CatchPose.replaces check silently skips the poses that use
// it.
bool DrawsCatcher(GameObject* pose) {
    for (SpriteRenderer* s : pose->GetComponentsInChildren<SpriteRenderer>(true))
        if (s->sprite)
            for (const char* p : kCatcherPictures)
                if (s->sprite->path == p) return true;
    return false;
}

bool IsTrapTag(const GameObject* go) {
    return go->CompareTag("Player") || go->CompareTag("Player2") || go->CompareTag("Player3");
}

} // namespace

// `breaches` is added to, never cleared, so one list can gather several levels. `root` must not be
// null.
void CheckContract(const std::string& file, const nlohmann::json& text, GameObject* root,
                   std::vector<std::string>& breaches) {
    auto breach = [&](GameObject* go, const std::string& what) {
        breaches.push_back(file + ": " + ObjectPath(root, go) + ": " + what);
    };

    // The root's LevelContent lists every ending array, even the empty ones.
    const nlohmann::json* lcJson = nullptr;
    // If several components carry this type, the last one is kept. The pointer refers into `text`,
    // so nothing is copied.
    if (text.contains("components") && text["components"].is_array())
        for (auto& c : text["components"])
            if (c.value("type", "") == "LevelContent") lcJson = &c;
    if (!lcJson) {
        breach(root, "no LevelContent on the root");
        return;
    }
    // `contains` has to come first: indexing a const json object with a key it lacks is undefined.
    // An empty array passes.
    for (const char* a : kArrays)
        if (!lcJson->contains(a) || !(*lcJson)[a].is_array())
            breach(root, std::string("LevelContent has no array \"") + a + "\"");

    // The JSON naming the component does not prove the loaded root has it, and `lc` is
    // dereferenced from here on.
    auto* lc = root->GetComponent<LevelContent>();
    if (!lc) {
        breach(root, "no LevelContent on the root");
        return;
    }
    if (!lc->ObjHint) breach(root, "LevelContent.ObjHint is not set");
    if (!lc->stt) breach(root, "LevelContent.stt is not set");
    for (auto& r : lc->objectShowSkip)
        if (!r) breach(root, "LevelContent.objectShowSkip has an empty entry");
    for (auto& r : lc->objectOffSkip)
        if (!r) breach(root, "LevelContent.objectOffSkip has an empty entry");

    std::vector<GameObject*> objects;
    All(root, objects);

    // Sound.
    auto sounds = root->GetComponentsInChildren<LevelSound>(true);
    // Only the second one is named, however many there are. A level with no LevelSound passes.
    if (sounds.size() > 1) breach(sounds[1]->gameObject(), "a second LevelSound");
    for (auto* s : sounds) {
        if (!s->audioSource) breach(s->gameObject(), "LevelSound has no audio source");
        if (!s->sfxWin || !s->sfxFail || !s->sfxFail2 || !s->sfxFail3)
            breach(s->gameObject(), "LevelSound lacks a clip");
    }

    // The hand.
    auto hands = root->GetComponentsInChildren<DragHand>(true);
    // A wrong count does not stop the check; each hand found is still examined below.
    if (hands.size() != 1) breach(root, std::to_string(hands.size()) + " DragHand components (one expected)");
    for (DragHand* h : hands) {
        GameObject* hg = h->gameObject();
        if (h->Lvme.get() != lc) breach(hg, "DragHand.Lvme is not the root's LevelContent");
        // Two unset references compare equal here, so a missing hint is reported once, on the
        // root.
        if (h->ObjectHint.get() != lc->ObjHint.get())
            breach(hg, "DragHand.ObjectHint is not LevelContent.ObjHint");
        if (h->CreatHint) breach(hg, "DragHand.CreatHint is on in a playable template");
        if (!hg->GetComponent<Rigidbody>()) breach(hg, "the hand has no Rigidbody");
        // The hand's children are found by position, so their order in the template matters: the
        // sprite at 0, the wrist at 1.
        Transform* c0 = hg->transform()->GetChild(0);
        if (!c0 || !c0->gameObject()->GetComponent<SpriteRenderer>())
            breach(hg, "child 0 of the hand has no SpriteRenderer");
        if (!hg->transform()->GetChild(1)) breach(hg, "the hand has no child 1 (the wrist)");
        if (!h->hand) breach(hg, "DragHand.hand (the arm rope) is not set");
        if (!h->handShow)
            breach(hg, "DragHand.handShow (the arm polyline) is not set");
        else if (h->handShow->gameObject()->activeSelf())
            breach(h->handShow->gameObject(), "the arm polyline is active at start");
        if (!h->boxFind) breach(hg, "DragHand.boxFind is not set");
        if (!h->boxMoveAgain) breach(hg, "DragHand.boxMoveAgain is not set");
        if (!h->posBoc) breach(hg, "DragHand.posBoc is not set");
        if (!h->sttTarget) breach(hg, "DragHand.sttTarget is not set");
        if (h->layerTrap.value == 0) breach(hg, "DragHand.layerTrap is empty");
        // The name may hold "Hand" anywhere but the case counts: "LeftHand2" passes, "hand" does
        // not. Colliders on child objects are held to the same rule.
        for (Collider* c : hg->GetComponentsInChildren<Collider>(true))
            if (c->gameObject()->name.find("Hand") == std::string::npos)
                breach(c->gameObject(), "a hand collider on an object whose name lacks \"Hand\"");
        if (h->hand) {
            GameObject* arm = h->hand->gameObject();
            auto* ml = arm->GetComponent<ManagerLight>();
            if (!ml)
                breach(arm, "the arm has no ManagerLight");
            else {
                if (ml->hand.get() != h) breach(arm, "ManagerLight.hand is not the level's hand");
                if (!ml->Check) breach(arm, "ManagerLight.Check is off");
                // The arm's mask must contain the hand's and may hold more. With layerTrap 0110, a
                // layer mask of 0010 leaves 0010 after the AND and is a breach, while 1110 leaves
                // 0110 and passes.
                if ((ml->layer.value & h->layerTrap.value) != h->layerTrap.value)
                    breach(arm, "ManagerLight.layer does not watch every layer of DragHand.layerTrap");
            }
        }
        // A tutorial is optional, but once set it must be complete.
        if (h->Tutorial) {
            auto* tut = h->Tutorial->GetComponent<Tutorial>();
            if (!tut)
                breach(h->Tutorial.get(), "DragHand.Tutorial has no Tutorial component");
            else {
                if (tut->posMove.size() < 2)
                    breach(h->Tutorial.get(), "Tutorial.posMove has fewer than 2 points");
                for (auto& p : tut->posMove)
                    if (!p) breach(h->Tutorial.get(), "Tutorial.posMove has an empty entry");
                SkeletonAnimation* a = tut->animMe.get();
                if (!a)
                    breach(h->Tutorial.get(), "Tutorial.animMe is not set");
                else if (!a->HasAnimation("click") || !a->HasAnimation("release"))
                    breach(a->gameObject(), "the tutorial hand lacks the \"click\" or \"release\" animation");
            }
        }
    }

    // Targets, traps, the plane.
    int targets = 0;
    for (GameObject* go : objects) {
        auto colliders = go->GetComponents<Collider>();
        if (go->name == "target") {
            bool trigger = false;
            // One trigger among the target's own colliders is enough; colliders on its children do
            // not count.
            for (Collider* c : colliders)
                trigger = trigger || c->isTrigger;
            if (!trigger) breach(go, "a target without a trigger collider");
            if (!go->GetComponent<SpriteRenderer>()) breach(go, "a target without a sprite renderer");
            // Counted even when the target breaks a rule above, so the "no object" breach means
            // that the name itself is absent.
            ++targets;
        }
        if (IsTrapTag(go) && colliders.empty() && !go->GetComponentInChildren<Collider>(true))
            breach(go, "tagged \"" + go->tag + "\" but has no collider");
        // Only objects with a collider of their own or a DragHand must lie on the plane; scenery
        // may sit at other depths. The tolerance absorbs rounding: z = 0.00005 passes, z = 0.01
        // does not.
        bool plays = !colliders.empty() || go->GetComponent<DragHand>();
        if (plays && std::fabs(go->transform()->position().z) > 1e-4f)
            breach(go, "plays off the plane (z = " + std::to_string(go->transform()->position().z) + ")");
    }
    if (targets == 0) breach(root, "no object named \"target\"");

    // Whatever can end the level says how it caught the hero: a trap-tagged object the hand
    // touches, a collider on a layer the arm must not cross (objects with their own reaction to a
    // crossing arm excepted), the dog and the ice glass. Its pose is one of the level's lose poses.
    int lethalLayers = 0;
    // Joins the masks of the hands and their arms, so a layer watched by either one counts. With
    // no hands it stays 0, and only tags and the two trap components can mark an object below.
    for (DragHand* h : hands) {
        lethalLayers |= h->layerTrap.value;
        if (h->hand)
            if (auto* ml = h->hand->gameObject()->GetComponent<ManagerLight>())
                lethalLayers |= ml->layer.value;
    }
    std::set<const CatchPose*> checkedReplaces;
    for (GameObject* go : objects) {
        // The hand and whatever hangs under it are skipped, since they would otherwise be judged
        // as traps themselves.
        if (go->GetComponent<DragHand>() || go->GetComponentInParent<DragHand>()) continue;
        bool hasCollider = !go->GetComponents<Collider>().empty();
        // A layer number becomes a mask bit: layer 3 tests bit 8. TrapGame lifts only this reason;
        // an object with a trap tag and a collider still counts.
        bool onLethalLayer =
            hasCollider && (lethalLayers & (1 << go->layer)) && !go->GetComponent<TrapGame>();
        // The tag counts only with a collider on the same object. Cho162 and Cuasobang67 count
        // even without one.
        bool ends = (hasCollider && IsTrapTag(go)) || onLethalLayer || go->GetComponent<Cho162>() ||
                    go->GetComponent<Cuasobang67>();
        if (!ends) continue;
        const std::string pose = CatchPose::PoseOf(go);
        if (pose.empty()) {
            breach(go, "can end the level but names no lose pose (CatchPose)");
            continue;
        }
        // The pose is matched by exact name, and the last match wins if two share it. Unset
        // entries are passed over.
        GameObject* shownPose = nullptr;
        for (auto& p : lc->catchPoses)
            if (p && p->name == pose) shownPose = p.get();
        if (!shownPose)
            breach(go, "names the lose pose \"" + pose + "\", which is not in LevelContent.catchPoses");
        // A pose that draws the catcher on the hero takes the trap's own picture of it off the
        // scene, else the fish or the dog is on screen twice. Said once per CatchPose.
        const CatchPose* by = CatchPose::Of(go);
        // `insert` reports false for a CatchPose already seen, so several colliders sharing one
        // give a single breach. It stands last so that only poses drawing the catcher are
        // recorded.
        if (shownPose && by && DrawsCatcher(shownPose) && checkedReplaces.insert(by).second) {
            // One set entry is enough; an empty list, or one holding only unset references, fails.
            bool replaces = false;
            for (auto& part : by->replaces)
                replaces = replaces || part;
            if (!replaces)
                breach(by->gameObject(), "its lose pose \"" + pose +
                                             "\" draws the catcher on the hero, but CatchPose.replaces "
                                             "names none of the trap's own pictures of it");
        }
        // The second and third lose variants show a pose of their own; the named pose hides it only
        // when it is one of the catch poses, else two heroes stand on screen.
        bool second =
            go->CompareTag("Player2") || go->GetComponent<Cho162>() || go->GetComponent<Cuasobang67>();
        // The second variant takes precedence: a Cho162 tagged "Player3" is checked against
        // ShowPosClose2. A plain "Player" has no variant, so the loop below runs over an empty
        // list.
        const auto* variant = second                      ? &lc->ShowPosClose2
                              : go->CompareTag("Player3") ? &lc->ShowPosClose3
                                                          : nullptr;
        for (auto& shown : variant ? *variant : std::vector<Ref<GameObject>>{}) {
            // An unset entry shows nothing and passes. With the pose "A", a shown "B" passes only
            // if B is itself in catchPoses.
            bool hidden = !shown || shown->name == pose;
            for (auto& p : lc->catchPoses)
                hidden = hidden || p.get() == shown.get();
            if (!hidden)
                breach(go, "its loss shows \"" + shown->name + "\" beside its lose pose \"" + pose + "\"");
        }
    }

    // The hint hand.
    if (handHint* hint = lc->ObjHint.get()) {
        GameObject* hg = hint->gameObject();
        if (!hint->CheckHint) breach(hg, "handHint.CheckHint is off in a playable template");
        if (hg->activeSelf()) breach(hg, "the hint hand is active at start");
        if (!hg->GetComponent<PolylineRenderer>()) breach(hg, "the hint hand has no PolylineRenderer");
        Transform* t = hg->transform();
        // Each direct child of the hint hand is one point of the path. Too few is reported, and
        // those present are still checked against the plane.
        if (t->childCount() < 2)
            breach(hg,
                   "the hint path has " + std::to_string(t->childCount()) + " points (2 or more expected)");
        for (int i = 0; i < t->childCount(); ++i)
            if (std::fabs(t->GetChild(i)->position().z) > 1e-4f)
                breach(t->GetChild(i)->gameObject(), "hint point off the plane");
    }
    // Also optional, but here the component may sit on a child, whereas DragHand.Tutorial must
    // carry it itself.
    if (lc->Tutorial && !lc->Tutorial->GetComponentInChildren<Tutorial>(true))
        breach(lc->Tutorial.get(), "LevelContent.Tutorial holds no Tutorial component");
}

} // namespace lq
