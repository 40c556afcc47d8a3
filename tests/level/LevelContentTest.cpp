/*
 * Builds one level with a distinct object in every ending array and runs the win, lose, skip, hint
 * and capture-copy paths of LevelContent against it. The arrays are filled while the level root is
 * inactive; a test then usually calls Play(), triggers an ending and moves the scene clock on to
 * watch fades, destruction, sounds and the callback. Since no two arrays share an object, a change
 * to the wrong array shows up directly. The lose variants run as a parameterised table, and the
 * trap-specific lose poses use fresh levels of their own.
 */
#include "LevelTestSupport.h"

#include <vector>

#include "level/CatchPose.h"
#include "level/LevelSound.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"

using namespace lq;
using namespace lq::test;

namespace {

// One level with an object in every ending array, so each test can see which of them an ending touched.
class LevelEndings : public SceneTest {
  protected:
    // The base class creates its scene before this member, so the level is built inside a live
    // scene. It stays inactive until Play() or f.Activate().
    LevelFixture f;
    // Objects an ending may destroy are held as Refs, which read null once they are gone.
    Ref<GameObject> del, offWin, offClose, tutorial;
    // Endings only switch or fade these and the renderers below, so plain pointers are enough to
    // read them afterwards.
    GameObject *showWin, *showClose;
    GameObject *show2, *off2, *show3, *off3, *skipShow, *skipOff;
    SpriteRenderer *fadeOut, *winPic, *overPic, *ending;
    SkeletonAnimation *skeWin, *skeOver, *skeOffWin, *skeOffClose;
    LevelSound* sound;
    int calls = 0;

    // Things to show start inactive or transparent and things to hide start active or opaque, so
    // an object that no ending touched cannot pass for one that was handled.
    LevelEndings() {
        GameObject* r = f.root;
        del = Child(r, "del");
        offWin = Child(r, "offWin");
        offClose = Child(r, "offClose");
        showWin = Child(r, "showWin");
        showWin->SetActive(false);
        showClose = Child(r, "showClose");
        showClose->SetActive(false);
        tutorial = Child(r, "tutorial");
        tutorial->SetActive(false);
        show2 = Child(r, "show2");
        show2->SetActive(false);
        off2 = Child(r, "off2");
        show3 = Child(r, "show3");
        show3->SetActive(false);
        off3 = Child(r, "off3");
        skipShow = Child(r, "skipShow");
        skipShow->SetActive(false);
        skipOff = Child(r, "skipOff");
        fadeOut = Picture(r, "fadeOut", 1);
        winPic = Picture(r, "winPic", 0);
        overPic = Picture(r, "overPic", 0);
        ending = Picture(r, "ending", 0);
        ending->gameObject()->SetActive(false);
        skeWin = Skeleton(r, "skeWin", false);
        skeOver = Skeleton(r, "skeOver", false);
        skeOffWin = Skeleton(r, "skeOffWin");
        skeOffClose = Skeleton(r, "skeOffClose");

        LevelContent* l = f.level;
        // The null entry here, like those in off and skeShowWin, makes the endings step over an
        // empty slot in an otherwise filled array.
        l->ObjectDelete = {del, nullptr};
        l->offWin = {offWin};
        l->offClose = {offClose};
        l->ObjectShowWin = {showWin};
        l->ObjectShowClose = {showClose};
        l->off = {fadeOut, nullptr};
        l->ShowWin = {winPic};
        l->ShowOver = {overPic};
        l->endingWin = ending;
        l->skeShowWin = {skeWin, nullptr};
        l->skeShowOver = {skeOver};
        l->skeOffWin = {skeOffWin};
        l->skeOffClose = {skeOffClose};
        l->Tutorial = tutorial;
        l->ShowPosClose2 = {show2};
        l->OffPosClose2 = {off2};
        l->ShowPosClose3 = {show3};
        l->OffPosClose3 = {off3};
        l->objectShowSkip = {skipShow};
        l->objectOffSkip = {skipOff};

        // The level's own sounds sit somewhere below the root.
        GameObject* sfx = Child(Child(r, "props"), "sfx");
        // No field hands this component to the level, so the level has to find it among its
        // descendants, here two steps down.
        sound = sfx->AddComponent<LevelSound>();
        sound->audioSource = sfx->AddComponent<AudioSource>();
        // Two seconds keeps a clip running past the check in the win test at about 0.4 s, and the
        // distinct names let Playing() tell the clips apart.
        sound->sfxWin = AudioClip::CreateSilent("win", 2);
        sound->sfxFail = AudioClip::CreateSilent("fail", 2);
        sound->sfxFail2 = AudioClip::CreateSilent("fail2", 2);
        sound->sfxFail3 = AudioClip::CreateSilent("fail3", 2);
    }
    // A stopped source and a source without a clip give the same result, so a match with a clip
    // name means that clip is really running.
    std::string Playing() const {
        AudioSource* src = sound->audioSource;
        return src->isPlaying() && src->clip ? src->clip->name : "";
    }

    // Activation wakes the tree at once, but Start waits for the first frame. Endings triggered
    // after this call therefore meet a started level whose ending characters are already
    // transparent.
    void Play() {
        f.Activate();
        scene.Step(kFrame); // Start
    }
    Callback Count() {
        return [this] { ++calls; };
    }
    // True as soon as one of the default ending's five effects is visible, so false means that all
    // five were left alone. True alone does not prove that the whole ending ran.
    bool DefaultLoseTouched() const {
        return showClose->activeSelf() || !offClose || overPic->color.a > 0 || skeOver->alpha() > 0 ||
               skeOffClose->alpha() < 1;
    }
};

} // namespace

// The fixture creates the hint at (1, 2, 5): x and y must survive, and only the depth is flattened
// to 0.
TEST_F(LevelEndings, HintHandMovedOntoThePlayPlaneAtCreation) {
    Play();
    Vector3 p = f.hint->transform()->position();
    EXPECT_EQ(p.x, 1);
    EXPECT_EQ(p.y, 2);
    EXPECT_EQ(p.z, 0);
}

// Both skeletons are built inactive. Start has to activate them and set their alpha to 0 together,
// otherwise they would either stay hidden during the fade-in or be visible during play.
TEST_F(LevelEndings, StartShowsEndingCharactersTransparent) {
    Play();
    for (auto* ske : {skeWin, skeOver}) {
        EXPECT_TRUE(ske->gameObject()->activeSelf());
        EXPECT_EQ(ske->alpha(), 0);
    }
}

TEST_F(LevelEndings, WinEndingThenCallbackAfterOneSecond) {
    Play();
    f.level->Win(Count());
    EXPECT_TRUE(f.level->isWin);
    EXPECT_TRUE(f.level->BlockLv);
    EXPECT_FALSE(f.stt->activeSelf());
    EXPECT_TRUE(showWin->activeSelf());
    // One frame passes before the Refs are read, which leaves room for destruction that completes
    // at the end of the frame. The switches above are checked without a step, so they must happen
    // inside Win itself.
    scene.Step(kFrame);
    EXPECT_FALSE(del);
    EXPECT_FALSE(offWin);
    EXPECT_FALSE(tutorial);
    EXPECT_TRUE(offClose); // the lose-only arrays stay as they were
    EXPECT_FALSE(showClose->activeSelf());

    // Longer than the 0.3 s fade, so the alphas must have landed exactly on 0 and 1.
    scene.Advance(0.4f);
    EXPECT_EQ(fadeOut->color.a, 0);
    EXPECT_EQ(winPic->color.a, 1);
    EXPECT_EQ(skeWin->alpha(), 1);
    EXPECT_EQ(skeOffWin->alpha(), 0);
    EXPECT_EQ(overPic->color.a, 0);

    EXPECT_EQ(Playing(), "win");
    scene.Advance(0.5f); // 0.9 s
    EXPECT_EQ(calls, 0);
    // Moves the clock from about 0.92 s to 1.07 s, so the callback has to fall inside a narrow
    // window around one second.
    scene.Advance(0.15f);
    EXPECT_EQ(calls, 1);

    // The ending picture comes later than the other win objects: still off at about 1.07 s, on by
    // 1.87 s and opaque by 2.22 s.
    EXPECT_FALSE(ending->gameObject()->activeSelf());
    scene.Advance(0.8f); // 1.85 s
    EXPECT_TRUE(ending->gameObject()->activeSelf());
    scene.Advance(0.35f);
    EXPECT_EQ(ending->color.a, 1);
    // More than a second after the callback was due the count is still 1, so it is not repeated.
    EXPECT_EQ(calls, 1);
}

TEST_F(LevelEndings, FadeInRisesLinearlyAndRestartsTheAnimationWhenFull) {
    Play();
    // Lets the idle animation run well past the 0.2 s limit used at the end, so that a restart can
    // be told from a track that kept going.
    scene.Advance(0.5f);
    float before = skeWin->trackTime();
    EXPECT_GT(before, 0.3f);
    f.level->Win({});
    EXPECT_EQ(skeWin->alpha(), 0); // counter 0 on the first step
    scene.Frames(9);               // 9 frames ≈ 0.15 s
    // Halfway through the 0.3 s fade alpha should be 0.5. One frame is worth about 0.056 of alpha,
    // so the tolerance allows for being one frame off.
    EXPECT_NEAR(skeWin->alpha(), 0.15f / 0.3f, 0.06f);
    // This ends about 0.45 s after Win. A track restarted at 0.3 s then reads about 0.15 s, while
    // one left running would read about 0.97 s.
    scene.Advance(0.3f);
    EXPECT_EQ(skeWin->alpha(), 1);
    EXPECT_EQ(skeWin->AnimationName(), "idle");
    EXPECT_LT(skeWin->trackTime(), 0.2f); // restarted on reaching full alpha
}

TEST_F(LevelEndings, AlreadyOpaqueWinCharacterIsLeftAlone) {
    Play();
    // Must follow Play(), because Start sets this alpha to 0.
    skeWin->SetAlpha(1); // a trap showed it earlier
    scene.Advance(0.5f);
    float before = skeWin->trackTime();
    f.level->Win({});
    // An undisturbed track goes from about 0.5 s to 0.9 s here, still within its one-second
    // animation. A restart at the end of a 0.3 s fade would leave it near 0.1 s.
    scene.Advance(0.4f);
    EXPECT_EQ(skeWin->alpha(), 1);
    EXPECT_GT(skeWin->trackTime(), before); // no restart
}

// Alpha jumps from 0.2 up to 1 and is near 0.5 after nine frames. A fade starting from the current
// alpha would be near 0.1 at that point.
TEST_F(LevelEndings, FadeOutStartsFromFullWhateverTheAlpha) {
    Play();
    skeOffWin->SetAlpha(0.2f);
    f.level->Win({});
    EXPECT_EQ(skeOffWin->alpha(), 1);
    scene.Frames(9);
    EXPECT_NEAR(skeOffWin->alpha(), 0.5f, 0.06f);
    scene.Advance(0.2f);
    EXPECT_EQ(skeOffWin->alpha(), 0);
}

// The two flags are the input; the variant number and the clip name are the expected outcome.
struct LoseCase {
    bool modelClose, modelClose2;
    int variant; // 1 = default, 2, 3
    const char* clip;
};

// Every row of the table gets its own freshly built level, so flags and destroyed objects do not
// carry over from one row to the next.
class LoseVariants : public LevelEndings, public ::testing::WithParamInterface<LoseCase> {};

// The objects of all three variants are compared with one expected number, so an extra variant
// running fails just as a missing one does.
TEST_P(LoseVariants, ExactlyOneVariantRuns) {
    const LoseCase c = GetParam();
    Play();
    f.level->BlockLv = true; // whoever ended play set it
    f.level->modelClose = c.modelClose;
    f.level->modelClose2 = c.modelClose2;
    f.level->Lose(Count());
    // Read before any frame passes, so Lose has to start the clip within the call.
    EXPECT_EQ(Playing(), c.clip);
    // Nothing here sets this flag, so in variant 3 Lose has to raise it itself.
    EXPECT_EQ(sound->CheckSound3, c.variant == 3);
    scene.Advance(0.4f);

    // Common to every variant.
    EXPECT_FALSE(del);
    EXPECT_FALSE(tutorial);
    EXPECT_EQ(fadeOut->color.a, 0);
    EXPECT_FALSE(f.level->isWin);
    // Never the win arrays.
    EXPECT_TRUE(offWin);
    EXPECT_FALSE(showWin->activeSelf());

    EXPECT_EQ(show2->activeSelf(), c.variant == 2);
    EXPECT_EQ(off2->activeSelf(), c.variant != 2);
    EXPECT_EQ(show3->activeSelf(), c.variant == 3);
    EXPECT_EQ(off3->activeSelf(), c.variant != 3);
    // For variants 2 and 3 this demands that none of the default ending's effects appeared, not
    // even a partial fade.
    EXPECT_EQ(DefaultLoseTouched(), c.variant == 1);
    if (c.variant == 1) {
        EXPECT_TRUE(showClose->activeSelf());
        EXPECT_FALSE(offClose);
        EXPECT_EQ(overPic->color.a, 1);
        EXPECT_EQ(skeOver->alpha(), 1);
        EXPECT_EQ(skeOffClose->alpha(), 0);
    }

    // Lose keeps the same one-second delay as Win: no call at 0.9 s, one call by 1.05 s.
    scene.Advance(0.5f);
    EXPECT_EQ(calls, 0);
    scene.Advance(0.15f);
    EXPECT_EQ(calls, 1);
}

// Covers all four flag combinations. With both set, modelClose wins over modelClose2 and variant 2
// runs.
INSTANTIATE_TEST_SUITE_P(Flags, LoseVariants,
                         ::testing::Values(LoseCase{false, false, 1, "fail"},
                                           LoseCase{true, false, 2, "fail2"},
                                           LoseCase{false, true, 3, "fail3"},
                                           LoseCase{true, true, 2, "fail2"}));

// The lose ending shows what caught the hero: the trap's CatchPose picks the pose, over the one
// its tag's variant shows; the first trap noted counts, and a trap that names none (or a pose the
// level lacks) leaves the variant's pose. A pose that draws the catcher on the hero hides the
// trap's own picture of it, and only when that pose is the one shown.
TEST_F(LevelEndings, TheLosePoseIsWhatCaughtTheHero) {
    struct Case {
        const char* pose;  // the trap's CatchPose ("" = none)
        bool modelClose;   // tagged "Player2"
        const char* shown; // the pose that shows
    } const cases[] = {
        {"fishBite", true, "fishBite"}, // a fish bites: not the dog's bite of variant 2
        {"zap", false, "zap"},          // over the default lose's cage
        {"", true, "show2"},
        {"frozen", true, "show2"}, // no such pose in this level
    };
    for (auto c : cases) {
        SCOPED_TRACE(c.pose);
        // Each case gets a new level, while f stays inactive throughout and takes no part.
        LevelFixture g;
        GameObject* fishBite = Child(g.root, "fishBite");
        GameObject* zap = Child(g.root, "zap");
        GameObject* dogBite = Child(g.root, "show2");
        SkeletonAnimation* cage = Skeleton(g.root, "cage");
        for (GameObject* pose : {fishBite, zap, dogBite})
            pose->SetActive(false);
        g.level->ShowPosClose2 = {dogBite};
        g.level->skeShowOver = {cage};
        // A trap's pose text is matched with the names of these objects, so "frozen" finds
        // nothing. The default lose's cage is listed too and must give way when another pose is
        // chosen.
        g.level->catchPoses = {fishBite, zap, dogBite, cage->gameObject()};
        GameObject* trapRoot = Child(g.root, "trap");
        // The collider is what gets reported, but CatchPose sits on its parent, so the level has
        // to look up the hierarchy to find it.
        GameObject* trap = Child(trapRoot, "collider");
        GameObject* swimmer = Child(trapRoot, "swimmer"); // the trap's own fish
        // An empty pose means the trap gets no CatchPose at all, which is not the same as the
        // "frozen" case, where the component exists but names an absent pose.
        if (*c.pose) {
            auto* catchPose = trapRoot->AddComponent<CatchPose>();
            catchPose->pose = c.pose;
            catchPose->replaces = {swimmer, nullptr};
        }
        g.Activate();
        scene.Step(kFrame);
        g.level->NoteCaughtBy(trap);
        // This object has no CatchPose. If it replaced the first one, the fishBite case would fall
        // back to show2.
        g.level->NoteCaughtBy(Child(g.root, "later")); // only the first counts
        g.level->BlockLv = true;
        g.level->modelClose = c.modelClose;
        g.level->Lose({});
        scene.Advance(0.4f);
        const std::string shown = c.shown;
        EXPECT_EQ(fishBite->activeSelf(), shown == "fishBite");
        EXPECT_EQ(zap->activeSelf(), shown == "zap");
        EXPECT_EQ(dogBite->activeSelf(), shown == "show2");
        // The cage may be hidden by deactivation or by zero alpha; either counts. It stays hidden
        // in the zap case too, although the default variant would normally fade it in.
        const bool cageShown = cage->gameObject()->activeSelf() && cage->alpha() > 0;
        EXPECT_FALSE(cageShown);
        // In the "frozen" case the trap does list its swimmer as replaced, yet it must stay
        // visible because the named pose was not shown.
        EXPECT_EQ(swimmer->activeSelf(), shown == "show2") << "the trap's fish beside the pose";
    }
}

// The flags still select the objects of variant 2; only the clip changes. Without CheckSound3 the
// same flags play "fail2".
TEST_F(LevelEndings, BothFlagsPlayTheThirdClipOnlyWhenSomethingAskedForIt) {
    Play();
    f.level->modelClose = true;
    f.level->modelClose2 = true;
    sound->CheckSound3 = true; // a per-level component asked for the third fail sound
    f.level->Lose({});
    EXPECT_EQ(Playing(), "fail3");
    EXPECT_TRUE(show2->activeSelf());
}

TEST_F(LevelEndings, VariantThreeWithoutLevelSoundStillShowsAndStaysSilent) {
    // Removed immediately, so it is already gone when activation lets the level search for it. The
    // fixture's sound pointer is dead from here on, so Playing() must not be used in this test.
    Scene::DestroyImmediate(sound->gameObject());
    Play();
    ASSERT_EQ(f.level->levelSoundComponent(), nullptr);
    f.level->modelClose2 = true;
    f.level->Lose({});
    EXPECT_TRUE(show3->activeSelf());
    EXPECT_FALSE(off3->activeSelf());
}

TEST_F(LevelEndings, SkipSwitchesItsObjectsInTheWinFrameAndTheCallbackStillComes) {
    Play();
    f.level->Win(Count());
    // Called without a frame after Win, so the skip arrays are applied on top of a win that has
    // just begun, and its pending callback must survive.
    f.level->OnSkipLevel();
    EXPECT_TRUE(skipShow->activeSelf());
    EXPECT_FALSE(skipOff->activeSelf());
    scene.Advance(1.05f);
    EXPECT_EQ(calls, 1);
}

TEST_F(LevelEndings, HintFalseShowsTheTutorialAndHidesTheHint) {
    Play();
    f.level->Hint(true);
    EXPECT_TRUE(f.hint->gameObject()->activeSelf());
    EXPECT_TRUE(tutorial->activeSelf());
    // Hint shows the tutorial for either argument. Switching it off in between proves that the
    // second call shows it again.
    tutorial->SetActive(false);
    f.level->Hint(false);
    EXPECT_FALSE(f.hint->gameObject()->activeSelf());
    EXPECT_TRUE(tutorial->activeSelf());
}

TEST_F(LevelEndings, DestroyedLevelNeverCallsBack) {
    Play();
    f.level->Win(Count());
    scene.Advance(0.5f);
    // Halfway through the one-second delay. The callback refers to the fixture and not to the
    // level, so a late call would still raise the count.
    Scene::Destroy(f.root);
    scene.Advance(2.0f);
    EXPECT_EQ(calls, 0);
}

TEST_F(LevelEndings, CaptureCopyIsPosedAsWonAtOnceAndNeverPlays) {
    skeWin->SetAlpha(0.7f); // the template's own alpha stays
    f.Activate();           // a copy wakes like a fresh instance, is posed, then starts
    // Comes before the first frame, and the checks below follow without a step: the pose has to be
    // complete at once, with no fades, and must keep Start from preparing the level for play.
    f.level->ShowPose2();
    EXPECT_TRUE(f.level->BlockLv);
    EXPECT_TRUE(f.level->isCaptureLevelCopy());
    EXPECT_FALSE(f.stt->activeSelf());
    EXPECT_FALSE(f.hint->gameObject()->activeSelf());
    EXPECT_TRUE(showWin->activeSelf());
    EXPECT_EQ(fadeOut->color.a, 0);
    EXPECT_EQ(winPic->color.a, 1);
    EXPECT_TRUE(skeWin->gameObject()->activeSelf());
    // A copy switches this skeleton off outright, where a real win fades it to transparent.
    EXPECT_FALSE(skeOffWin->gameObject()->activeSelf());

    // A real win has its ending picture opaque by about 2.2 s, so finding it still off after 2.5 s
    // shows that the timed part of a win never began.
    scene.Advance(2.5f);
    EXPECT_FALSE(del);
    EXPECT_FALSE(offWin);
    EXPECT_EQ(skeWin->alpha(), 0.7f); // start of play did not hide it
    // Start normally activates this skeleton, so finding it inactive shows that this preparation
    // was skipped for the copy.
    EXPECT_FALSE(skeOver->gameObject()->activeSelf());
    EXPECT_FALSE(ending->gameObject()->activeSelf());
    EXPECT_FALSE(f.level->isWin);
}
