/*
 * Checks clip loading and the rules for when a source counts as playing. Playback tests mostly use
 * silent clips that have only a length, and move game time with Advance, so they need neither a
 * sound card nor real waiting. What was started is read back from AudioLog, which every fixture
 * set-up clears because it is shared by the whole program. Loading tests use packaged sounds or
 * WAV files written on the spot, and those that need the mixer first ask whether a device can be
 * opened.
 */
#include <SDL_mixer.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioLog.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Resources.h"
#include "platform/core/Scene.h"

using namespace lq;

namespace {

// One folder per test program run (runs of other build trees share the temporary folder), removed
// when the program ends.
std::string TempFile(const std::string& name) {
    // A function-local static: the folder is made on the first call and deleted by the destructor
    // at program exit. The process id keeps concurrent runs apart.
    static const struct Dir {
        std::filesystem::path path =
            std::filesystem::temp_directory_path() / ("lq_audio_test-" + std::to_string(::getpid()));
        Dir() { std::filesystem::create_directories(path); }
        ~Dir() {
            // The error_code overload reports failure without throwing; an exception leaving a
            // destructor would end the program.
            std::error_code ec;
            std::filesystem::remove_all(path, ec);
        }
    } dir;
    return (dir.path / name).string();
}

// 16-bit PCM WAV of `seconds` of silence.
std::string WriteWav(const std::string& name, int rate, int channels, float seconds) {
    std::string path = TempFile(name);
    // The data size follows from the frame count: 0.5 s at 22050 Hz mono gives 11025 frames, and
    // at 2 bytes per sample 22050 bytes.
    uint32_t frames = uint32_t(rate * seconds);
    uint32_t data = frames * channels * 2;
    std::ofstream f(path, std::ios::binary);
    auto u32 = [&](uint32_t v) { f.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { f.write(reinterpret_cast<const char*>(&v), 2); };
    f.write("RIFF", 4);
    // The RIFF size leaves out its own 8-byte tag and size field: the 44 header bytes less 8 make
    // 36, plus the samples.
    u32(36 + data);
    f.write("WAVEfmt ", 8);
    u32(16);
    u16(1);
    u16(uint16_t(channels));
    u32(uint32_t(rate));
    u32(uint32_t(rate * channels * 2));
    u16(uint16_t(channels * 2));
    u16(16);
    f.write("data", 4);
    u32(data);
    std::string zeros(data, '\0');
    f.write(zeros.data(), zeros.size());
    return path;
}

class AudioTest : public ::testing::Test {
  protected:
    void SetUp() override {
        AudioLog::Clear();
        go = new GameObject("Effects");
        // Added to an already active object with no clip set, so nothing is playing or logged when
        // a test begins.
        source = go->AddComponent<AudioSource>();
    }
    Scene scene;
    GameObject* go = nullptr;
    AudioSource* source = nullptr;
};

TEST_F(AudioTest, PackagedClipLoadsByPathWithStemNameAndLength) {
    std::string err;
    auto clip = Resources::Load<AudioClip>("sounds/ui/choice.ogg", &err);
    ASSERT_TRUE(clip) << err;
    EXPECT_EQ(clip->name, "choice");
    EXPECT_GT(clip->length(), 0.05f);
    EXPECT_LT(clip->length(), 10.0f);
    // The header alone gives the same length as the decoded samples (what a silent stand-in uses).
    float header = AudioClip::HeaderLength(Resources::FullPath("sounds/ui/choice.ogg"));
    EXPECT_NEAR(header, clip->length(), 0.01f);
    // The second load must return the same object, not an equal copy, while the first is still
    // held.
    EXPECT_EQ(Resources::Load<AudioClip>("sounds/ui/choice.ogg").get(), clip.get()) << "cached";
}

TEST_F(AudioTest, WavHeaderLengthAndSilentClip) {
    std::string path = WriteWav("half.wav", 22050, 1, 0.5f);
    EXPECT_NEAR(AudioClip::HeaderLength(path), 0.5f, 1e-4f);
    std::string err;
    auto clip = AudioClip::LoadFile(path, &err);
    ASSERT_TRUE(clip) << err;
    EXPECT_EQ(clip->name, "half");
    EXPECT_NEAR(clip->length(), 0.5f, 0.01f);
}

// A short clip is decoded when it first plays; one whose header reads but whose samples cannot be
// decoded plays as silence, with the fault named once.
TEST_F(AudioTest, ShortClipsDecodeOnFirstPlayAndAnUndecodableOneStaysSilent) {
    // Without a device nothing is decoded, so there would be no samples to check.
    if (!AudioSystem::EnsureDevice()) GTEST_SKIP() << "no audio device";
    auto good = AudioClip::LoadFile(WriteWav("fine.wav", 22050, 1, 0.25f));
    ASSERT_TRUE(good);
    EXPECT_FALSE(good->silent());
    EXPECT_NE(good->chunk(), nullptr);
    EXPECT_NEAR(good->length(), 0.25f, 0.01f);

    std::string path = WriteWav("odd.wav", 22050, 1, 0.25f);
    {
        std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
        // Byte 20 is the format tag: 12 bytes of RIFF header, then 8 of "fmt " tag and size come
        // before it. Only these 2 bytes change, so rate and sizes still give 0.25 s.
        f.seekp(20);
        const uint16_t unknownFormat = 0x7777;
        f.write(reinterpret_cast<const char*>(&unknownFormat), 2);
    }
    std::vector<std::string> errors;
    int sink = Log::AddSink([&](Log::Level l, std::string_view line) {
        if (l == Log::Level::Error) errors.emplace_back(line);
    });
    std::string err;
    auto odd = AudioClip::LoadFile(path, &err);
    ASSERT_TRUE(odd) << err;
    EXPECT_NEAR(odd->length(), 0.25f, 0.01f) << "the header's length";
    EXPECT_EQ(odd->chunk(), nullptr);
    // Asked a second time on purpose: the failure must be remembered, so that the error is logged
    // once and not at each play.
    EXPECT_EQ(odd->chunk(), nullptr);
    Log::RemoveSink(sink);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("odd.wav"), std::string::npos) << errors[0];
    // The clip turns silent only through the failed decoding; loading it succeeded.
    EXPECT_TRUE(odd->silent());
}

TEST_F(AudioTest, MissingOrBrokenFilesFailWithTheirPath) {
    std::string err;
    EXPECT_FALSE(Resources::Load<AudioClip>("sounds/ui/nope.ogg", &err));
    EXPECT_NE(err.find("nope.ogg"), std::string::npos) << err;

    std::string bad = TempFile("broken.ogg");
    std::ofstream(bad) << "this is not a sound";
    err.clear();
    EXPECT_FALSE(AudioClip::LoadFile(bad, &err));
    EXPECT_NE(err.find("broken.ogg"), std::string::npos) << err;
    // A negative length marks a file whose header cannot be read, which keeps it apart from an
    // empty sound of length 0.
    EXPECT_LT(AudioClip::HeaderLength(bad), 0);
}

TEST_F(AudioTest, IsPlayingFollowsGameTimeAndClipLength) {
    source->clip = AudioClip::CreateSilent("tone", 1.0f);
    source->Play();
    EXPECT_TRUE(source->isPlaying());
    // The clip lasts 1 s: at 0.95 s it still plays, at 1.05 s it has ended. The margins of 0.05 s
    // leave room for frame steps.
    scene.Advance(0.95f);
    EXPECT_TRUE(source->isPlaying());
    scene.Advance(0.1f);
    EXPECT_FALSE(source->isPlaying());

    source->loop = true;
    source->Play();
    scene.Advance(5.0f);
    EXPECT_TRUE(source->isPlaying()) << "a loop plays until stopped";
    source->Stop();
    EXPECT_FALSE(source->isPlaying());
}

TEST_F(AudioTest, OneShotsOverlapAndCountAsPlaying) {
    auto a = AudioClip::CreateSilent("slide", 0.5f);
    auto b = AudioClip::CreateSilent("rollback", 1.0f);
    source->volume = 0.8f;
    source->PlayOneShot(a, 0.5f);
    scene.Advance(0.25f);
    source->PlayOneShot(b);
    source->PlayOneShot(a);
    ASSERT_EQ(AudioLog::Entries().size(), 3u);
    const auto& first = AudioLog::Entries()[0];
    EXPECT_EQ(first.source, "Effects");
    EXPECT_EQ(first.clip, "slide");
    EXPECT_TRUE(first.oneShot);
    // The logged volume is the source's times the call's: 0.8 * 0.5 = 0.4.
    EXPECT_FLOAT_EQ(first.volume, 0.4f);
    EXPECT_NEAR(AudioLog::Entries()[1].time, 0.25, 0.02);
    // Overlapping one-shots: the source sounds until the longest one (started at 0.25 s) ends.
    scene.Advance(0.9f);
    // The time is now 1.15 s. Both "slide" shots ended by 0.75 s, but "rollback" runs from 0.25 to
    // 1.25 s; the next advance to 1.35 s passes its end.
    EXPECT_TRUE(source->isPlaying());
    scene.Advance(0.2f);
    EXPECT_FALSE(source->isPlaying());
}

TEST_F(AudioTest, PlayReplacesOwnClipButLeavesOneShots) {
    auto music1 = AudioClip::CreateSilent("list_1", 3.0f);
    auto music2 = AudioClip::CreateSilent("play_1", 0.5f);
    auto shot = AudioClip::CreateSilent("button", 2.0f);
    source->PlayOneShot(shot);
    source->clip = music1;
    source->Play();
    scene.Advance(0.2f);
    source->clip = music2;
    source->Play();
    ASSERT_EQ(AudioLog::Entries().size(), 3u);
    EXPECT_FALSE(AudioLog::Entries()[2].oneShot);
    // Entry 0 is the one-shot and entry 1 the first music, so entry 2 is the replacement.
    EXPECT_EQ(AudioLog::Entries()[2].clip, "play_1");
    // The first music no longer counts: only the short second one and the one-shot do.
    scene.Advance(0.6f);
    EXPECT_TRUE(source->isPlaying()) << "the one-shot still sounds";
    // This reaches 2.1 s, past the end of the 2 s one-shot but before 3 s, where the replaced
    // music would have ended.
    scene.Advance(1.3f);
    EXPECT_FALSE(source->isPlaying()) << "music1 would still run had Play not replaced it";
}

TEST_F(AudioTest, DeactivationStopsAndPlayOnAwakeStartsOnEnable) {
    source->clip = AudioClip::CreateSilent("page", 2.0f);
    source->Play();
    source->PlayOneShot(source->clip);
    go->SetActive(false);
    EXPECT_FALSE(source->isPlaying());
    source->Play();
    EXPECT_FALSE(source->isPlaying()) << "an inactive source plays nothing";
    // The two entries come from the calls before deactivation; a Play on an inactive source is not
    // logged either.
    EXPECT_EQ(AudioLog::Count("page"), 2);

    source->playOnAwake = true;
    go->SetActive(true);
    EXPECT_TRUE(source->isPlaying());
    // Enabling the object started the clip through playOnAwake, without a call to Play from the
    // test.
    EXPECT_EQ(AudioLog::Count("page"), 3);
}

TEST_F(AudioTest, HeadlessMixerOpensOnDummyDriverOrStaysSilent) {
    // CTest runs with SDL_AUDIODRIVER=dummy; either way a clip plays without a sound card.
    auto clip = Resources::Load<AudioClip>("sounds/ui/button.ogg");
    ASSERT_TRUE(clip);
    if (AudioSystem::deviceOpen()) {
        EXPECT_FALSE(clip->silent());
    }
    source->PlayOneShot(clip);
    // Changing the volume while a one-shot sounds must not end it, with or without a device.
    source->volume = 0.3f;
    scene.Step(1.0f / 60);
    EXPECT_TRUE(source->isPlaying());
}

// Long tracks stream from their file while they play; short ones are held as samples. Without a
// device (a headless program) neither opens one and both keep their header lengths.
TEST_F(AudioTest, LongClipsStreamAndNoDeviceOpensWhenNotAllowed) {
    // One second over the streaming limit, so this file must be streamed. The low rate of 8000 Hz
    // keeps it small.
    std::string longPath = WriteWav("long.wav", 8000, 1, AudioClip::kStreamSeconds + 1);
    std::string shortPath = WriteWav("short.wav", 8000, 1, 0.5f);
    if (AudioSystem::EnsureDevice()) {
        auto track = AudioClip::LoadFile(longPath);
        auto blip = AudioClip::LoadFile(shortPath);
        ASSERT_TRUE(track && blip);
        EXPECT_TRUE(track->music() && !track->chunk());
        EXPECT_TRUE(blip->chunk() && !blip->music());
        EXPECT_NEAR(track->length(), AudioClip::kStreamSeconds + 1, 0.01f);
        source->clip = track;
        source->loop = true;
        source->Play();
        // The mixer has a single music channel for the whole program, so this query sees the
        // stream started by the source.
        EXPECT_TRUE(Mix_PlayingMusic());
        source->volume = 0.5f;
        scene.Step(1.0f / 60);
        // A volume of -1 only asks for the current value. The source's volume reaches the mixer
        // during the scene step, not on assignment.
        EXPECT_EQ(Mix_VolumeMusic(-1), MIX_MAX_VOLUME / 2);
        source->Stop();
        EXPECT_FALSE(Mix_PlayingMusic());
    }

    // The source lets go of the streamed clip before the mixer shuts down.
    source->clip = nullptr;
    AudioSystem::Shutdown();
    AudioSystem::SetDeviceAllowed(false);
    auto track = AudioClip::LoadFile(longPath);
    // Allowed again at once because the setting is global and later tests may need a device.
    // Allowing it must not open one by itself, and the clip loaded meanwhile stays silent.
    AudioSystem::SetDeviceAllowed(true);
    EXPECT_FALSE(AudioSystem::deviceOpen());
    ASSERT_TRUE(track);
    EXPECT_TRUE(track->silent());
    EXPECT_NEAR(track->length(), AudioClip::kStreamSeconds + 1, 0.01f);
}

} // namespace
