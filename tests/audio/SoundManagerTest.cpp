/*
 * Drives a SoundManager inside a real Scene and checks what it does to its audio sources, the play
 * log and the stored sound switch. Tests build the manager with Make, call it, then move game time
 * on through scene.Step or scene.Advance, because fades, clip ends and delayed sounds need time to
 * pass. Music is judged by the clip and volume of the music source, short effects by how many
 * AudioLog entries carry the clip's name.
 */
#include "audio/SoundManager.h"

#include <gtest/gtest.h>

#include "gamecore/SectionSettings.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioLog.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Scene.h"
#include "platform/storage/KeyValueStore.h"
#include "platform/storage/PlayerPrefs.h"

namespace lq {
namespace {

using Clip = SoundManager::Clip;

class SoundManagerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The store and the log are reached through static calls, so without this reset a SoundKey
        // value or a play count from one test would carry into the next.
        KeyValueStore::Default().OpenMemory();
        AudioLog::Clear();
    }
    void TearDown() override { KeyValueStore::Default().OpenMemory(); }

    // A manager wired like the main scene's: effects, music and page sources, short silent clips.
    SoundManager* Make() {
        auto* go = new GameObject("SoundManager");
        // The object stays inactive while its sources and clips are assigned, so the manager's
        // start-up finds them in place once SetActive(true) lets it run.
        go->SetActive(false);
        auto* sm = go->AddComponent<SoundManager>();
        sm->audioSource = Child(go, "Effects");
        sm->backgroundSound = Child(go, "Music");
        sm->backgroundSound->loop = true;
        sm->nextPageLevelAudioSource = Child(go, "Page");
        sm->nextPageLevelAudioSource->clip = AudioClip::CreateSilent("page", 0.4f);
        // With a single clip in each list, a test can name the exact clip it expects.
        sm->listMusicGamePlay = {play};
        sm->listMusicSelectLevel = {list};
        sm->rollBack = AudioClip::CreateSilent("rollback", 1.0f);
        sm->slide = AudioClip::CreateSilent("slide", 0.3f);
        sm->mainButton = AudioClip::CreateSilent("button", 0.2f);
        go->SetActive(true);
        scene.Step(1 / 60.f);
        return sm;
    }
    AudioSource* Child(GameObject* parent, const char* name) {
        auto* go = new GameObject(name);
        go->transform()->SetParent(parent->transform());
        return go->AddComponent<AudioSource>();
    }

    Scene scene;
    Clip play = AudioClip::CreateSilent("play", 30);
    Clip list = AudioClip::CreateSilent("list", 30);
    Clip other = AudioClip::CreateSilent("other", 30);
};

TEST_F(SoundManagerTest, ReadsTheStoredSettingAndStoresTheSwitch) {
    // Must come before Make, since the manager takes its switch from the store as it starts. The
    // -1 default in the reads below tells a missing key from a stored 0.
    PlayerPrefs::SetInt("SoundKey", 0);
    SoundManager* sm = Make();
    EXPECT_FALSE(sm->soundEnable);
    EXPECT_EQ(SoundManager::instance.get(), sm);
    sm->SetSoundEnable(true);
    EXPECT_TRUE(sm->SoundEnable());
    EXPECT_EQ(PlayerPrefs::GetInt("SoundKey", -1), 1);
    sm->SetSoundEnable(false);
    EXPECT_EQ(PlayerPrefs::GetInt("SoundKey", -1), 0);
}

TEST_F(SoundManagerTest, SecondManagerRemovesItself) {
    SoundManager* first = Make();
    auto* go2 = new GameObject("SoundManager2");
    go2->AddComponent<SoundManager>();
    scene.Step(1 / 60.f);
    EXPECT_EQ(SoundManager::instance.get(), first);
    EXPECT_EQ(GameObject::Find("SoundManager2"), nullptr);
}

// Follows a two-second change of music: volume falls for one second, the clip is swapped, then
// volume rises for one second. The checks fall at 0.5 s (half volume, old clip), 1.02 s (new clip,
// nearly silent), 1.52 s (half volume again) and 2.12 s (full).
TEST_F(SoundManagerTest, FirstMusicStartsAtOnceThenChangesCrossFadeAtTheMidpoint) {
    SoundManager* sm = Make();
    AudioSource* music = sm->backgroundSound;
    sm->PlayBackgroundSound(sm->listMusicSelectLevel);
    EXPECT_EQ(music->clip, list);
    EXPECT_TRUE(music->isPlaying());
    EXPECT_FLOAT_EQ(music->volume, 1);

    sm->PlayBackgroundSound(sm->listMusicGamePlay);
    EXPECT_EQ(music->clip, list) << "the clip changes only at the fade's midpoint";
    scene.Advance(0.5f);
    EXPECT_NEAR(music->volume, 0.5f, 0.03f);
    EXPECT_EQ(music->clip, list);
    scene.Advance(0.52f);
    EXPECT_EQ(music->clip, play);
    EXPECT_LT(music->volume, 0.1f);
    scene.Advance(0.5f);
    EXPECT_NEAR(music->volume, 0.5f, 0.05f);
    scene.Advance(0.6f);
    EXPECT_FLOAT_EQ(music->volume, 1);
    EXPECT_EQ(music->clip, play);
}

// The second fade is cut at 0.5 s, before its swap at 1 s, so the play clip is never started. The
// third call's fade begins again near full volume, which is why one frame later the volume is
// higher than before.
TEST_F(SoundManagerTest, ANewFadeCutsTheRunningOneShortAndOnlyTheLastListPlays) {
    SoundManager* sm = Make();
    AudioSource* music = sm->backgroundSound;
    sm->PlayBackgroundSound({list});
    sm->PlayBackgroundSound({play});
    scene.Advance(0.5f);
    const float before = music->volume;
    sm->PlayBackgroundSound({other});
    scene.Step(1 / 60.f);
    // The new fade's first step jumps to its own curve, from wherever the old one left the volume.
    EXPECT_GT(music->volume, before);
    scene.Advance(3.0f);
    EXPECT_EQ(music->clip, other);
    EXPECT_EQ(AudioLog::Count("play"), 0) << "the cut fade never reached its midpoint";
    EXPECT_FLOAT_EQ(music->volume, 1);
}

TEST_F(SoundManagerTest, SwitchingOffStopsTheMusicAndOnAgainStartsWithoutAFade) {
    SoundManager* sm = Make();
    AudioSource* music = sm->backgroundSound;
    sm->PlayBackgroundSound(sm->listMusicSelectLevel);
    sm->SetSoundEnable(false);
    // Changing the switch alone leaves the music as it is here; UpdateMusicBG applies it. The stop
    // then uses the same fade: 1.1 s is past the midpoint, where the clip is cleared, and 2.1 s is
    // past the end.
    sm->UpdateMusicBG();
    scene.Advance(1.1f);
    EXPECT_EQ(music->clip, nullptr);
    EXPECT_FALSE(music->isPlaying());
    scene.Advance(1.0f);
    EXPECT_FLOAT_EQ(music->volume, 1) << "a stop ends with the silent source back at full volume";

    sm->PlayBackgroundSound(sm->listMusicGamePlay);
    EXPECT_EQ(music->clip, nullptr) << "sound off: nothing starts";

    sm->SetSoundEnable(true);
    sm->UpdateMusicBG();
    EXPECT_EQ(music->clip, list) << "with the clip cleared the list music starts at once";
    EXPECT_TRUE(music->isPlaying());
}

// Only 0.3 s of the stop has run when sound returns, so the clip has not been cleared yet. The new
// fade replaces the stop, and 2.2 s is enough for it to finish at full volume.
TEST_F(SoundManagerTest, QuickOffAndOnCrossFadesBecauseTheClipIsStillSet) {
    SoundManager* sm = Make();
    AudioSource* music = sm->backgroundSound;
    sm->PlayBackgroundSound({list});
    sm->SetSoundEnable(false);
    sm->UpdateMusicBG();
    scene.Advance(0.3f);
    sm->SetSoundEnable(true);
    sm->UpdateMusicBG();
    EXPECT_EQ(music->clip, list);
    scene.Advance(2.2f);
    EXPECT_EQ(music->clip, list) << "the stop's midpoint never came";
    EXPECT_TRUE(music->isPlaying());
    EXPECT_FLOAT_EQ(music->volume, 1);
}

TEST_F(SoundManagerTest, EffectsAreOneShotsThatObeyTheSwitch) {
    SoundManager* sm = Make();
    sm->PlayAudioClip(sm->mainButton);
    sm->PlayAudioClip(sm->mainButton);
    EXPECT_EQ(AudioLog::Count("button"), 2) << "one-shots overlap";
    ASSERT_FALSE(AudioLog::Entries().empty());
    EXPECT_TRUE(AudioLog::Entries().back().oneShot);
    EXPECT_EQ(AudioLog::Entries().back().source, "Effects");

    // The rollback clip lasts 1 s and no time passes before the check, so the source is still busy
    // when the switch goes off.
    sm->PlayRollBack();
    sm->SetSoundEnable(false);
    EXPECT_TRUE(sm->audioSource->isPlaying()) << "switching off does not cut a playing effect";
    sm->PlayAudioClip(sm->mainButton);
    sm->PlayRandomAudioClip({sm->mainButton});
    sm->PlayNextPageLevel();
    EXPECT_EQ(AudioLog::Count("button"), 2);
    EXPECT_EQ(AudioLog::Count("page"), 0);
}

TEST_F(SoundManagerTest, SlidePlaysOnlyWhenTheEffectsSourceIsIdle) {
    SoundManager* sm = Make();
    sm->PlayRollBack();
    sm->PlaySlide();
    EXPECT_EQ(AudioLog::Count("slide"), 0);
    // The slide shares the effects source with the 1 s rollback; after 1.05 s that source is idle
    // and the slide is accepted.
    scene.Advance(1.05f);
    sm->PlaySlide();
    EXPECT_EQ(AudioLog::Count("slide"), 1);
}

TEST_F(SoundManagerTest, PageSoundDoesNotRestartWhilePlaying) {
    SoundManager* sm = Make();
    sm->PlayNextPageLevel();
    // The page clip lasts 0.4 s: the call at 0.2 s is ignored, the one at 0.5 s finds the source
    // idle and plays.
    scene.Advance(0.2f);
    sm->PlayNextPageLevel();
    EXPECT_EQ(AudioLog::Count("page"), 1);
    scene.Advance(0.3f);
    sm->PlayNextPageLevel();
    EXPECT_EQ(AudioLog::Count("page"), 2);
}

TEST_F(SoundManagerTest, DelayedSoundWaitsOnGameTime) {
    SoundManager* sm = Make();
    sm->StartCoroutine(sm->PlaySoundDelay(0.5f, sm->mainButton));
    // Checks on both sides of the 0.5 s delay, at 0.45 s and 0.55 s, leave room for the length of
    // a frame.
    scene.Advance(0.45f);
    EXPECT_EQ(AudioLog::Count("button"), 0);
    scene.Advance(0.1f);
    EXPECT_EQ(AudioLog::Count("button"), 1);
}

} // namespace
} // namespace lq
