/*
 * Checks components that play a clip when their object is shown, the level's win and fail sounds,
 * and the removal of objects that fall too far. The fixture supplies a SoundManager whose
 * soundEnable flag gates the sounds. Plays are counted by clip name in AudioLog, which is static
 * and is therefore cleared before every test.
 */
#include "LevelTestSupport.h"

#include "audio/SoundManager.h"
#include "level/ImpactPlayAudio.h"
#include "level/LevelSound.h"
#include "level/OutDestroyer.h"
#include "level/PlaySound.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioLog.h"
#include "platform/audio/AudioSource.h"

using namespace lq;
using namespace lq::test;

namespace {

class SmallComponents : public SceneTest {
  protected:
    SoundManager* sm = nullptr;
    SmallComponents() {
        AudioLog::Clear();
        auto* go = new GameObject("SoundManager");
        go->SetActive(false);
        sm = go->AddComponent<SoundManager>();
        sm->audioSource = go->AddComponent<AudioSource>();
        sm->touchTrap = AudioClip::CreateSilent("touch_trap", 0.2f);
        go->SetActive(true);
        // Set after activation, so sound is on whatever waking the manager did to the flag.
        sm->soundEnable = true;
    }
};

} // namespace

TEST_F(SmallComponents, PlaySoundPlaysOnEveryActivationWhileSoundIsOn) {
    auto* go = new GameObject("door");
    go->SetActive(false);
    go->AddComponent<PlaySound>()->audioClip = AudioClip::CreateSilent("creak", 0.5f);
    go->SetActive(true);
    go->SetActive(false);
    go->SetActive(true);
    EXPECT_EQ(AudioLog::Count("creak"), 2);
    // The third activation then adds nothing, and the count stays at 2.
    sm->soundEnable = false;
    go->SetActive(false);
    go->SetActive(true);
    EXPECT_EQ(AudioLog::Count("creak"), 2);
}

TEST_F(SmallComponents, EveryShowingOfTheImpactMarkerPlaysTheTrapTouch) {
    auto* impact = new GameObject("impact");
    impact->SetActive(false);
    impact->AddComponent<ImpactPlayAudio>();
    for (int i = 0; i < 3; ++i) {
        impact->SetActive(true);
        // Outlasts the 0.2 s clip, so no showing overlaps the sound of the one before.
        scene.Advance(0.3f);
        impact->SetActive(false);
    }
    EXPECT_EQ(AudioLog::Count("touch_trap"), 3);
}

TEST_F(SmallComponents, LevelSoundIsSilentWithSoundOffAndReplacesItsOwnClip) {
    auto* go = new GameObject("sfx");
    auto* ls = go->AddComponent<LevelSound>();
    ls->audioSource = go->AddComponent<AudioSource>();
    ls->sfxWin = AudioClip::CreateSilent("win", 2);
    ls->sfxFail = AudioClip::CreateSilent("fail", 2);
    ls->PlayFailSound();
    scene.Advance(0.5f);
    ls->PlayWinSound(); // replaces the fail clip at once, on the same source
    EXPECT_EQ(ls->audioSource->clip, ls->sfxWin);
    EXPECT_TRUE(ls->audioSource->isPlaying());
    // The fail clip had run for 0.5 s, so a time this low means playback started over.
    EXPECT_LT(ls->audioSource->time(), 0.1f);

    sm->soundEnable = false;
    ls->PlayFailSound();
    // With sound off even the source's clip is left alone; the one logged "fail" comes from the
    // earlier call.
    EXPECT_EQ(ls->audioSource->clip, ls->sfxWin);
    EXPECT_EQ(AudioLog::Count("fail"), 1);
}

TEST_F(SmallComponents, FallenObjectsGoBelowMinusTwoHundred) {
    Ref<GameObject> rock = new GameObject("rock");
    rock->AddComponent<OutDestroyer>();
    // The limit itself still counts as inside; only a position below it removes the object.
    rock->transform()->SetPosition({0, -200, 0});
    scene.Frames(3);
    EXPECT_TRUE(rock);
    rock->transform()->SetPosition({0, -200.01f, 0});
    scene.Step(kFrame);
    EXPECT_FALSE(rock);
}
