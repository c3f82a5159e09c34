// The SDL2_mixer backend on SDL's dummy audio driver: the game's own sound files
// decode, the tune's states follow the requests, and missing files cost one log
// line each, never a crash.
#include <gtest/gtest.h>
#include <SDL.h>

#include <algorithm>

#include "engine/Audio.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"

namespace {

class MixerAudio : public ::testing::Test {
protected:
    void SetUp() override {
        SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
        eng::FileUtils::resetInstance();
        eng::FileUtils::getInstance()->setSearchPaths({std::string(BUBBLES_ASSET_DIR) + "/"});
        eng::SetLogQuiet(true);
        eng::SetLogSink([this](const std::string& line) { log.push_back(line); });
        audio = eng::CreateMixerAudio();
        ASSERT_EQ(dynamic_cast<eng::RecordingAudio*>(audio.get()), nullptr)
            << "the dummy driver should open: " << (log.empty() ? "" : log.back());
    }
    void TearDown() override {
        audio.reset();
        eng::SetLogSink({});
        eng::SetLogQuiet(false);
        eng::FileUtils::resetInstance();
    }
    int Logged(const std::string& part) const {
        return int(std::count_if(log.begin(), log.end(),
                                 [&](const std::string& l) { return l.find(part) != std::string::npos; }));
    }
    std::unique_ptr<eng::AudioBackend> audio;
    std::vector<std::string> log;
};

TEST_F(MixerAudio, TheTuneFollowsPlayPauseResumeAndStop) {
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
    audio->playBackgroundMusic("music/level.mp3", true);
    EXPECT_TRUE(audio->isBackgroundMusicPlaying()) << (log.empty() ? "" : log.back());
    audio->pauseBackgroundMusic();
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
    audio->resumeBackgroundMusic();
    EXPECT_TRUE(audio->isBackgroundMusicPlaying());
    // Another tune replaces the first, also from a paused state.
    audio->pauseBackgroundMusic();
    audio->playBackgroundMusic("music/game.mp3", true);
    EXPECT_TRUE(audio->isBackgroundMusicPlaying());
    audio->stopBackgroundMusic(false);
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
    audio->resumeBackgroundMusic();
    EXPECT_FALSE(audio->isBackgroundMusicPlaying()) << "a stopped tune does not come back on resume";
    audio->playBackgroundMusic("music/game.mp3", true);
    EXPECT_TRUE(audio->isBackgroundMusicPlaying()) << "the kept track plays again";
    EXPECT_EQ(Logged("cannot"), 0);
}

TEST_F(MixerAudio, EffectsPlayAndUnloadWhilePlaying) {
    audio->preloadEffect("music/button.mp3");
    EXPECT_NE(audio->playEffect("music/button.mp3", false), 0u);
    EXPECT_NE(audio->playEffect("music/hit_bubble_3.mp3", false), 0u);
    // Freed while still on a channel: the mixer must not read it afterwards.
    audio->unloadEffect("music/button.mp3");
    SDL_Delay(30);
    EXPECT_NE(audio->playEffect("music/button.mp3", false), 0u) << "loaded again on demand";
    audio->pauseAllEffects();
    audio->resumeAllEffects();
    audio->stopAllEffects();
    EXPECT_EQ(Logged("cannot"), 0);
}

TEST_F(MixerAudio, MissingFilesAreLoggedOnceAndIgnored) {
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(audio->playEffect("music/no_such_sound.mp3", false), 0u);
        audio->playBackgroundMusic("music/no_such_tune.mp3", true);
    }
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
    EXPECT_EQ(Logged("no_such_sound.mp3"), 1);
    EXPECT_EQ(Logged("no_such_tune.mp3"), 1);
    // A good tune after a missing one still plays.
    audio->playBackgroundMusic("music/level.mp3", true);
    EXPECT_TRUE(audio->isBackgroundMusicPlaying());
}

}  // namespace
