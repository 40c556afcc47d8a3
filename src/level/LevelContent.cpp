/*
 * Runs a level's ending: it swaps the playing scene for a won or lost picture, plays the matching
 * sound and calls back a second later. Win and Lose both go through Chay, which removes the play
 * objects, fades sprites and starts one chaychay routine per skeleton. A loss has three variants,
 * and the trap noted by NoteCaughtBy may then replace the pose shown. ShowPose2 reaches the won
 * picture without fades, for a capture copy, and has to run before Start. BlockLv marks the level
 * as decided, which also closes the noting of traps.
 */
#include "level/LevelContent.h"

#include "gamecore/TaskUtil.h"
#include "level/CatchPose.h"
#include "level/LevelSound.h"
#include "level/handHint.h"
#include "platform/anim/SkeletonAnimation.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/reflect/Reflect.h"
#include "platform/render/SpriteRenderer.h"

namespace lq {

// Registers the fields and two methods under string names. caughtBy is not among them, since it is
// filled in during play.
LQ_REFLECT(LevelContent) {
    Reflect<LevelContent>("LevelContent")
        .field("BlockLv", &LevelContent::BlockLv)
        .field("ObjectDelete", &LevelContent::ObjectDelete)
        .field("offWin", &LevelContent::offWin)
        .field("offClose", &LevelContent::offClose)
        .field("ObjectShowWin", &LevelContent::ObjectShowWin)
        .field("ObjectShowClose", &LevelContent::ObjectShowClose)
        .field("ShowWin", &LevelContent::ShowWin)
        .field("ShowOver", &LevelContent::ShowOver)
        .field("off", &LevelContent::off)
        .field("skeShowWin", &LevelContent::skeShowWin)
        .field("skeShowOver", &LevelContent::skeShowOver)
        .field("skeOffWin", &LevelContent::skeOffWin)
        .field("skeOffClose", &LevelContent::skeOffClose)
        .field("ObjHint", &LevelContent::ObjHint)
        .field("Tutorial", &LevelContent::Tutorial)
        .field("stt", &LevelContent::stt)
        .field("endingWin", &LevelContent::endingWin)
        .field("ShowPosClose2", &LevelContent::ShowPosClose2)
        .field("OffPosClose2", &LevelContent::OffPosClose2)
        .field("ShowPosClose3", &LevelContent::ShowPosClose3)
        .field("OffPosClose3", &LevelContent::OffPosClose3)
        .field("objectShowSkip", &LevelContent::objectShowSkip)
        .field("objectOffSkip", &LevelContent::objectOffSkip)
        .field("modelClose", &LevelContent::modelClose)
        .field("modelClose2", &LevelContent::modelClose2)
        .field("catchPoses", &LevelContent::catchPoses)
        .field("isWin", &LevelContent::isWin)
        .method("OnSkipLevel", &LevelContent::OnSkipLevel)
        .method("Hint", &LevelContent::Hint);
}

namespace {

// Null entries are skipped, here and in the three helpers below, so an empty slot in a level's
// list is passed over.
void DestroyAll(const std::vector<Ref<GameObject>>& list) {
    for (auto& go : list)
        if (go) Scene::Destroy(go.get());
}

void SetAllActive(const std::vector<Ref<GameObject>>& list, bool active) {
    for (auto& go : list)
        if (go) go->SetActive(active);
}

void FadeAll(const std::vector<Ref<SpriteRenderer>>& list, float alpha, float duration) {
    for (auto& sr : list)
        if (sr) sr->FadeTo(alpha, duration);
}

void SetAllAlpha(const std::vector<Ref<SpriteRenderer>>& list, float alpha) {
    for (auto& sr : list)
        if (sr) sr->SetAlpha(alpha);
}

} // namespace

LevelSound* LevelContent::levelSoundComponent() const {
    return levelSound.get();
}

void LevelContent::Awake() {
    levelSound = gameObject()->GetComponentInChildren<LevelSound>(true);
    if (ObjHint) {
        Transform* t = ObjHint->transform();
        Vector3 p = t->position();
        // Only z changes: the hint hand keeps its x and y and moves onto the z = 0 plane.
        t->SetPosition({p.x, p.y, 0});
    }
}

void LevelContent::Start() {
    // ShowPose2 sets this flag and activates the win skeletons; running on would set their alpha
    // to 0 and blank the captured picture.
    if (isCaptureLevel) return;
    // The ending characters animate from the start, unseen, so a fade-in shows them mid-motion.
    for (auto* list : {&skeShowWin, &skeShowOver})
        for (auto& ske : *list)
            if (ske) {
                ske->gameObject()->SetActive(true);
                // Zero alpha also matters to chaychay, whose fade-in leaves a skeleton alone when
                // its alpha is already 1.
                ske->SetAlpha(0);
            }
}

void LevelContent::Win(Callback callback) {
    isWin = true;
    BlockLv = true;
    if (stt) stt->SetActive(false);
    if (Tutorial) Scene::Destroy(Tutorial.get());
    Hint(false);
    Chay(true);
    if (levelSound) levelSound->PlayWinSound();
    TaskUtil::Delay(this, std::move(callback), 1.0f);
}

void LevelContent::Lose(Callback callback) {
    Chay(false);
    if (Tutorial) Scene::Destroy(Tutorial.get());
    if (levelSound) {
        if (modelClose) {
            levelSound->PlayFailSound2();
        } else if (modelClose2) {
            // Has to be set before the call below, which reads it to choose between the second and
            // third fail clips. The variants are tested in the same order as in Chay, so sound and
            // picture agree.
            levelSound->CheckSound3 = true;
            levelSound->PlayFailSound2();
        } else {
            levelSound->PlayFailSound();
        }
    }
    TaskUtil::Delay(this, std::move(callback), 1.0f);
}

void LevelContent::Hint(bool data) {
    if (Tutorial) Tutorial->SetActive(true);
    if (ObjHint) ObjHint->gameObject()->SetActive(data);
}

void LevelContent::OnSkipLevel() {
    // Showing comes before hiding, so an object listed in both ends up hidden.
    SetAllActive(objectShowSkip, true);
    SetAllActive(objectOffSkip, false);
}

// Gives the win result of Chay in one pass: alphas are written directly and no routine is started,
// so nothing waits for a later frame. The endingWin sprite, which Chay brings in late, is not
// touched here.
void LevelContent::ShowPose2() {
    BlockLv = true;
    isCaptureLevel = true;
    if (stt) stt->SetActive(false);
    Hint(false);
    for (auto& ske : skeShowWin)
        if (ske) ske->gameObject()->SetActive(true);
    DestroyAll(ObjectDelete);
    SetAllAlpha(off, 0);
    DestroyAll(offWin);
    SetAllActive(ObjectShowWin, true);
    SetAllAlpha(ShowWin, 1);
    for (auto& ske : skeOffWin)
        if (ske) ske->gameObject()->SetActive(false);
}

void LevelContent::Chay(bool model) {
    constexpr float kFade = 0.3f;
    DestroyAll(ObjectDelete);
    FadeAll(off, 0, kFade);
    if (model) {
        DestroyAll(offWin);
        SetAllActive(ObjectShowWin, true);
        FadeAll(ShowWin, 1, kFade);
        for (auto& ske : skeShowWin)
            if (ske) StartCoroutine(chaychay(ske, kFade, true));
        for (auto& ske : skeOffWin)
            if (ske) StartCoroutine(chaychay(ske, kFade, false));
        // Held by the delayed step as a Ref and tested again when it runs, since the sprite may be
        // gone by then. It starts fading 1.8 s after the win and is full at about 2.1 s, well
        // after the 1 s callback of Win.
        Ref<SpriteRenderer> last = endingWin;
        TaskUtil::Delay(
            this,
            [last] {
                if (!last) return;
                last->gameObject()->SetActive(true);
                last->FadeTo(1, 0.3f);
            },
            1.8f);
        return;
    }
    // The first two variants switch whole objects at once; only the default one fades sprites and
    // skeletons. If both flags are set, modelClose wins.
    if (modelClose) {
        SetAllActive(ShowPosClose2, true);
        SetAllActive(OffPosClose2, false);
    } else if (modelClose2) {
        SetAllActive(ShowPosClose3, true);
        SetAllActive(OffPosClose3, false);
    } else {
        FadeAll(ShowOver, 1, kFade);
        for (auto& ske : skeShowOver)
            if (ske) StartCoroutine(chaychay(ske, kFade, true));
        for (auto& ske : skeOffClose)
            if (ske) StartCoroutine(chaychay(ske, kFade, false));
        SetAllActive(ObjectShowClose, true);
        DestroyAll(offClose);
    }
    // Runs last so that the catcher's pose can override whatever the variant has just shown.
    ShowCatchPose();
}

void LevelContent::NoteCaughtBy(GameObject* trap) {
    // The first trap stays: later contacts, and contacts after the level is decided, leave it
    // unchanged. A trap must therefore be noted before BlockLv is set.
    if (BlockLv || caughtBy || !trap) return;
    caughtBy = trap;
}

void LevelContent::ShowCatchPose() {
    CatchPose* by = CatchPose::Of(caughtBy.get());
    const std::string pose = by ? by->pose : std::string();
    // A null `by` also gives an empty name and leaves here, so `by` can be used further down
    // without another test.
    if (pose.empty()) return;
    GameObject* chosen = nullptr;
    // There is no break, so if two poses share the name, the last one is chosen. Without a match,
    // the variant's own pose stays.
    for (auto& p : catchPoses)
        if (p && p->name == pose) chosen = p.get();
    if (!chosen) return;
    for (auto& p : catchPoses)
        if (p && p.get() != chosen) p->SetActive(false);
    chosen->SetActive(true);
    // The pose draws the catcher on the hero: the trap's own picture of it leaves the scene.
    for (auto& part : by->replaces)
        if (part) part->SetActive(false);
    if (auto* ske = chosen->GetComponent<SkeletonAnimation>()) StartCoroutine(chaychay(ske, 0.3f, true));
}

Routine LevelContent::chaychay(Ref<SkeletonAnimation> nv, float time, bool model) {
    if (!nv) co_return;
    if (model) {
        // Something else may already have shown it: leave it and its animation alone.
        if (nv->alpha() == 1.0f) co_return;
        // With time 0.3 and frames of 0.15 s, the alphas written are 0, 0.5 and then 1 after the
        // loop. A time of 0 skips the loop and shows the skeleton at once.
        float counter = 0;
        while (counter < time) {
            nv->SetAlpha(counter / time);
            co_await NextFrame();
            // The skeleton may be destroyed while the routine waits, so it is tested after every
            // wait before being used again.
            if (!nv) co_return;
            counter += Time::deltaTime();
        }
        nv->SetAlpha(1);
        // Restart the animation so it plays from its first frame as it becomes fully visible.
        std::string current = nv->AnimationName();
        if (!current.empty()) nv->SetAnimation(0, current, nv->loop);
    } else {
        // Starts from full alpha whatever the skeleton's current one. With time 0.3 and frames of
        // 0.15 s it writes 1, 0.5, then 0 and ends; the time must be above zero because it is a
        // divisor.
        float value = 1;
        while (true) {
            nv->SetAlpha(value);
            co_await NextFrame();
            if (!nv) co_return;
            value -= Time::deltaTime() / time;
            if (value <= 0) {
                nv->SetAlpha(0);
                co_return;
            }
        }
    }
}

} // namespace lq
