/*
 * Exercises sound loading and one-shot playback. The clip tests load files directly and look at
 * the length, path or error text. The source tests play through a component in a small world and
 * compare two counts: what the source says it played and what the device is playing now. Those
 * differ when the source is muted or no device is open. The audio system is reached through static
 * calls, so its open state is shared by the tests and has to be closed after each.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "support/TempDir.h"

namespace {

using engine::AudioClip;
using engine::AudioSystem;

TEST(AudioClipTest, GameSoundsLoadWithTheirLengths) {
    struct Case {
        const char* path;
        float seconds;
    } cases[] = {{"sounds/tap.wav", 0.09f}, {"sounds/explosion.wav", 0.9f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        AudioClip::LoadResult loaded = AudioClip::Load(c.path);
        ASSERT_TRUE(loaded) << loaded.error;
        EXPECT_NEAR(loaded.value->LengthSeconds(), c.seconds, 0.005f);
        EXPECT_EQ(loaded.value->Path(), c.path);
    }
}

TEST(AudioClipTest, BadFilesAreErrorsNamingTheFile) {
    testing_support::TempDir dir;
    std::ofstream(dir / "noise.wav") << "RIFF\x10\0\0\0WAVEnot really";
    // The temporary stream creates the file and closes it at the end of the statement, leaving
    // zero bytes.
    std::ofstream(dir / "empty.wav");
    ASSERT_EQ(::mkfifo((dir / "pipe.wav").c_str(), 0600), 0);  // would block the decoder for ever
    for (const std::string& path : {(dir / "missing.wav").string(), (dir / "noise.wav").string(),
                                    (dir / "empty.wav").string(), (dir / "pipe.wav").string()}) {
        SCOPED_TRACE(path);
        AudioClip::LoadResult loaded = AudioClip::Load(path);
        EXPECT_FALSE(loaded);
        EXPECT_NE(loaded.error.find(path), std::string::npos) << loaded.error;
    }
    engine::LogCapture log;
    EXPECT_FALSE(AudioClip::Load("../sounds/tap.wav"));
}

class AudioSourceTest : public ::testing::Test {
protected:
    engine::World world;
    // Declared after the world because its initializer uses it; members are built in declaration
    // order.
    engine::AudioSource& source = world.CreateObject("speaker").AddComponent<engine::AudioSource>();
    // Without this, a device opened by one test would still be open in the test that expects none.
    void TearDown() override { AudioSystem::Close(); }
};

TEST_F(AudioSourceTest, OneShotsOverlapOnTheDevice) {
    // Open returns an error text, so the empty string means success.
    ASSERT_EQ(AudioSystem::Open(true), "");
    source.PlayOneShot("sounds/explosion.wav");
    source.PlayOneShot("sounds/tap.wav");
    source.PlayOneShot("sounds/tap.wav");
    EXPECT_EQ(AudioSystem::PlayingCount(), 3) << "a new sound must not cut the earlier ones";
    EXPECT_EQ(source.PlayCount(), 3);
    EXPECT_EQ(source.LastPlayed(), "sounds/tap.wav");
}

TEST_F(AudioSourceTest, MutedSourceCountsPlaysButStaysSilent) {
    ASSERT_EQ(AudioSystem::Open(true), "");
    source.mute = true;
    source.PlayOneShot("sounds/tap.wav");
    // Muting keeps the sound off the device, yet the play still counts below.
    EXPECT_EQ(AudioSystem::PlayingCount(), 0);
    EXPECT_EQ(source.PlayCount(), 1);
}

TEST_F(AudioSourceTest, WithoutADevicePlaysAreCountedAndNothingBreaks) {
    // No Open call comes first, which is the whole setup of this case.
    source.PlayOneShot("sounds/tap.wav");
    EXPECT_EQ(source.PlayCount(), 1);
    EXPECT_EQ(AudioSystem::PlayingCount(), 0);
}

TEST_F(AudioSourceTest, MissingClipIsLoggedOnceAndNotCounted) {
    engine::LogCapture log;
    source.PlayOneShot("sounds/no_such_sound_for_test.wav");
    source.PlayOneShot("sounds/no_such_sound_for_test.wav");
    // Two attempts at the same missing path give one warning, so a sound triggered often cannot
    // flood the log.
    EXPECT_EQ(log.Count(engine::LogLevel::Warning), 1u);
    EXPECT_TRUE(log.Contains("no_such_sound_for_test.wav"));
    EXPECT_EQ(source.PlayCount(), 0);
}

}  // namespace
