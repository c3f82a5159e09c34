// The audio manager over the recording backend: which files it asks for, and
// how the music and sound switches and the lives refresh work.
#include <gtest/gtest.h>

#include "engine/Audio.h"
#include "engine/FileUtils.h"
#include "media/AudioEffectManager.h"
#include "tests/data/SaveFixture.h"

namespace {

// Every test starts on a fresh recording backend, and the manager under test reaches it through
// the engine's static interface. The tests therefore call audio and then read rec: playedEffects()
// for effects alone, Ops() when music, pauses and preloads matter too. Both pointers are borrowed,
// and SetUp assigns them again for each test.
class Audio : public savetest::SaveTest {
protected:
    void SetUp() override {
        SaveTest::SetUp();
        // Ownership of the recorder passes to the engine here, so rec must be fetched after this
        // call and not used once TearDown has reset the engine.
        eng::AudioEngine::setBackend(std::make_unique<eng::RecordingAudio>());
        rec = eng::AudioEngine::recorder();
        audio = AudioEffectManager::instance();
        BaseData::sharedBaseData();  // settings row loaded: switches start on
    }
    void TearDown() override {
        eng::AudioEngine::reset();
        SaveTest::TearDown();
    }
    // Joins operation and path with a space, and drops the space when there is no path: a started
    // tune reads "playMusic music/game.mp3", a pause just "pauseMusic". Comparing the whole list
    // checks order and count as well as names.
    std::vector<std::string> Ops() const {
        std::vector<std::string> ops;
        for (const auto& e : rec->events()) ops.push_back(e.op + (e.path.empty() ? "" : " " + e.path));
        return ops;
    }
    eng::RecordingAudio* rec = nullptr;
    AudioEffectManager* audio = nullptr;
};

TEST_F(Audio, EffectsByNumberAndByName) {
    struct Case {
        int type;
        const char* file;  // "" = nothing plays
    };
    // Several numbers may share a file: 32 to 36 all give hair_ball, and 14 and 38 both give
    // bomb_bubble. The silent rows cover both ends of the range, including 1 and 2, which
    // MusicFile() takes as tunes and which must not play as effects.
    const Case cases[] = {
        {3, "music/dialog_in.mp3"},        {4, "music/dialog_out.mp3"},       {5, "music/button.mp3"},
        {6, "music/unhit_bubble.mp3"},     {7, "music/hit_wall.mp3"},         {8, "music/shoot_bubble.mp3"},
        {9, "music/exchange_bubble.mp3"},  {10, "music/hit_ice.mp3"},         {11, "music/uing_heart.mp3"},
        {12, "music/hit_venombubble.mp3"}, {13, "music/hit_icebubble.mp3"},   {14, "music/bomb_bubble.mp3"},
        {15, "music/thunder_bubble.mp3"},  {16, "music/fanner.mp3"},          {17, "music/guardnet.mp3"},
        {18, "music/blast_bubble.mp3"},    {19, "music/hair_ball_in.mp3"},    {20, "music/hair_ball_out.mp3"},
        {21, "music/click_property.mp3"},  {22, "music/uplock_level.mp3"},    {23, "music/unpassLevel.mp3"},
        {24, "music/success.mp3"},         {25, "music/failure.mp3"},         {26, "music/get_star.mp3"},
        {27, "music/last_bubble.mp3"},     {28, "music/using_shield.mp3"},    {29, "music/ready.mp3"},
        {30, "music/go.mp3"},              {31, "music/readygo.mp3"},         {32, "music/hair_ball.mp3"},
        {33, "music/hair_ball.mp3"},       {34, "music/hair_ball.mp3"},       {35, "music/hair_ball.mp3"},
        {36, "music/hair_ball.mp3"},       {37, "music/bubble_fall.mp3"},     {38, "music/bomb_bubble.mp3"},
        {0, ""}, {1, ""}, {2, ""}, {39, ""}, {-5, ""},
    };
    for (const Case& c : cases) {
        // Cleared for each case, so the list holds this call's effects alone and a sound played
        // twice fails like a wrong one.
        rec->clear();
        audio->PlayAudioEffect(c.type);
        std::vector<std::string> expected;
        if (*c.file) expected.push_back(c.file);
        EXPECT_EQ(rec->playedEffects(), expected) << "SoundType " << c.type;
    }

    rec->clear();
    // Combo numbers above 7 use the last file, so 9, 7 and 8 all give hit_bubble_7, while 3 keeps
    // its own. A light star of 4 is dropped instead of being cut down to 3, so seven calls leave
    // five effects.
    audio->PlayComboEffect(9);
    audio->PlayComboEffect(3);
    audio->PlayComboEffect(7);
    audio->PlayComboEffect(8);
    audio->PlayComboEffect(0);  // no burst, no combo sound
    audio->PlayLightStarEffect(2);
    audio->PlayLightStarEffect(4);
    EXPECT_EQ(rec->playedEffects(), (std::vector<std::string>{"music/hit_bubble_7.mp3", "music/hit_bubble_3.mp3",
                                                              "music/hit_bubble_7.mp3", "music/hit_bubble_7.mp3",
                                                              "music/light_star2.mp3"}));
    for (const auto& e : rec->events()) EXPECT_FALSE(e.loop) << e.path;
}

TEST_F(Audio, SoundSwitchOtherThanOnePlaysNothing) {
    // Only the exact value 1 means on. A plain non-zero test would let 2 and -1 through.
    for (int value : {0, 2, -1}) {
        BaseData::sharedBaseData()->SetSound(value);
        rec->clear();
        // One call for each way in: by number, by file name, combo and light star. Each has to
        // respect the switch.
        audio->PlayAudioEffect(kSoundButton);
        audio->PlayAudioEffect("music/shoot_bubble.mp3");
        audio->PlayComboEffect(3);
        audio->PlayLightStarEffect(1);
        EXPECT_TRUE(rec->playedEffects().empty()) << "sound switch " << value;
    }
    BaseData::sharedBaseData()->SetSound(1);
    rec->clear();
    audio->PlayAudioEffect("music/shoot_bubble.mp3");
    // With the switch on again, an empty or null name is ignored without a request to the backend.
    // The cast gives the null pointer the type of a file name.
    audio->PlayAudioEffect("");
    audio->PlayAudioEffect(static_cast<const char*>(nullptr));
    EXPECT_EQ(rec->playedEffects(), std::vector<std::string>{"music/shoot_bubble.mp3"});
}

TEST_F(Audio, MusicSwitchOffStartsTheTunePausedAndSwitchingOnResumesIt) {
    BaseData::sharedBaseData()->SetMusic(0);
    rec->clear();
    // The tune is started and paused at once instead of being skipped, so the backend has
    // something to resume when the switch goes on later.
    audio->PlayBackgroundMusic(kSoundGameMusic);
    EXPECT_EQ(Ops(), (std::vector<std::string>{"playMusic music/game.mp3", "pauseMusic"}));
    EXPECT_TRUE(rec->events()[0].loop);
    EXPECT_EQ(rec->musicState(), "paused");

    // Nothing calls the manager between the two states: setting the switch is itself what resumes
    // the tune.
    BaseData::sharedBaseData()->SetMusic(1);
    EXPECT_EQ(rec->musicState(), "playing");
    EXPECT_EQ(rec->currentMusic(), "music/game.mp3");

    rec->clear();
    // Numbers that stand for no tune leave the backend untouched, so the current music is not even
    // stopped.
    audio->PlayBackgroundMusic(3);
    audio->PlayBackgroundMusic(0);
    EXPECT_TRUE(rec->events().empty());
    audio->PlayBackgroundMusic(kSoundLevelMusic);
    // A change of tune is a single play request, with no stop before it and, as the switch is on,
    // no pause after it.
    EXPECT_EQ(Ops(), std::vector<std::string>{"playMusic music/level.mp3"});
}

TEST_F(Audio, ComingBackDoesNotRestartMusicThatIsSwitchedOff) {
    BaseData::sharedBaseData()->SetMusic(0);
    audio->PlayBackgroundMusic(kSoundLevelMusic);
    audio->PauseMusic();  // to the background
    // Resuming has to look at the switch, not just undo the pause. Otherwise a player with music
    // off would hear it after returning.
    audio->ResumeMusic();  // and back
    EXPECT_EQ(rec->musicState(), "paused");
    // The waiting tune of the start screen ignores the switch.
    audio->PlayWaitBackgroundMusic();
    EXPECT_EQ(rec->musicState(), "playing");
    EXPECT_EQ(rec->currentMusic(), "music/level.mp3");
}

TEST_F(Audio, EveryResumeAfterTheFirstPauseRefreshesLives) {
    int refreshes = 0;
    HealthUtil::instance()->SetOnChanged([&](const HealthBarState&) { ++refreshes; });
    audio->PlayBackgroundMusic(kSoundLevelMusic);
    audio->ResumeMusic();
    // A resume with no pause before it, as at start-up, must not touch the lives.
    EXPECT_EQ(refreshes, 0) << "no pause yet";
    EXPECT_FALSE(audio->HasPausedOnce());

    audio->PauseMusic();
    EXPECT_EQ(rec->musicState(), "paused");
    audio->ResumeMusic();
    EXPECT_EQ(rec->musicState(), "playing");
    // The tests compare counts only as "more than before", so they do not fix how many
    // notifications one refresh sends. The two resumes below have no new pause before them: the
    // first pause is remembered for good.
    int afterFirst = refreshes;
    EXPECT_GT(afterFirst, 0);
    audio->ResumeMusic();
    audio->ResumeMusic();
    EXPECT_GT(refreshes, afterFirst);

    // Pausing with no tune playing still counts as the first pause.
    AudioEffectManager::ResetForTest();
    // The reset discards the manager, so the old pointer must be replaced before use. The new one
    // has no pause on record.
    audio = AudioEffectManager::instance();
    audio->CloseMusic();
    // Cleared after CloseMusic(), whose own requests would otherwise show up in the list checked
    // below.
    rec->clear();
    audio->PauseMusic();
    EXPECT_TRUE(audio->HasPausedOnce());
    EXPECT_EQ(Ops(), std::vector<std::string>{}) << "nothing to pause";
}

TEST_F(Audio, PreloadGroupsInTheirOrder) {
    using Files = std::vector<std::string>;
    // Only groups 3, 5 and 7 hold files, and the order inside a group is checked too. bomb_bubble
    // belongs to both 5 and 7; the numbers in between must request nothing.
    const std::pair<int, Files> groups[] = {
        {3,
         {"music/dialog_in.mp3", "music/dialog_out.mp3", "music/button.mp3", "music/hit_bubble_1.mp3",
          "music/hit_bubble_2.mp3", "music/hit_bubble_3.mp3", "music/hit_bubble_4.mp3", "music/hit_bubble_5.mp3",
          "music/unhit_bubble.mp3", "music/hit_wall.mp3", "music/shoot_bubble.mp3", "music/exchange_bubble.mp3",
          "music/hit_ice.mp3", "music/uing_heart.mp3"}},
        {5,
         {"music/hit_venombubble.mp3", "music/hit_icebubble.mp3", "music/bomb_bubble.mp3",
          "music/thunder_bubble.mp3", "music/fanner.mp3", "music/guardnet.mp3", "music/blast_bubble.mp3",
          "music/hair_ball_in.mp3", "music/hair_ball_out.mp3", "music/click_property.mp3",
          "music/light_star1.mp3"}},
        {7,
         {"music/light_star2.mp3", "music/light_star3.mp3", "music/uplock_level.mp3", "music/unpassLevel.mp3",
          "music/success.mp3", "music/failure.mp3", "music/get_star.mp3", "music/last_bubble.mp3",
          "music/using_shield.mp3", "music/hair_ball.mp3", "music/bubble_fall.mp3", "music/bomb_bubble.mp3"}},
        {0, {}}, {1, {}}, {2, {}}, {4, {}}, {6, {}}, {8, {}},
    };
    for (const auto& [group, files] : groups) {
        rec->clear();
        audio->LoadAudioResources(group);
        Files expected;
        for (const auto& f : files) expected.push_back("preload " + f);
        EXPECT_EQ(Ops(), expected) << "group " << group;
    }
}

// The headless recorder serves whole bot runs: it must stay bounded and keep the latest requests.
TEST(RecordingAudioLog, KeepsTheMostRecentRequestsOnly) {
    eng::RecordingAudio rec;
    rec.playBackgroundMusic("music/level.mp3", true);
    // More than twice the limit, so the log has to be trimmed repeatedly, and the extra 7 keeps
    // the end off an exact multiple of it.
    const size_t n = eng::RecordingAudio::kMaxEvents * 2 + 7;
    for (size_t i = 0; i < n; ++i) rec.playEffect("e" + std::to_string(i), false);
    EXPECT_LE(rec.events().size(), eng::RecordingAudio::kMaxEvents);
    // The lower bound allows old entries to be dropped in blocks of up to half the limit, but not
    // the whole log.
    EXPECT_GE(rec.events().size(), eng::RecordingAudio::kMaxEvents / 2);
    EXPECT_EQ(rec.events().back().path, "e" + std::to_string(n - 1));
    const auto& events = rec.events();
    // Effects are numbered 0 to n - 1, so if k events remain the oldest must be n - k: with 10
    // kept out of 27, that is e17. The loop samples every 997th entry to show that none is missing
    // in between.
    const size_t first = n - events.size();
    for (size_t i = 0; i < events.size(); i += 997) EXPECT_EQ(events[i].path, "e" + std::to_string(first + i));
    EXPECT_EQ(rec.musicState(), "playing") << "the state outlives the log";
    EXPECT_EQ(rec.currentMusic(), "music/level.mp3");
}

// A name in the manager that the asset build does not produce is a sound that
// never plays; catch it here rather than by ear.
TEST(AudioAssets, EveryFileTheManagerNamesIsBuilt) {
    std::vector<std::string> files = {AudioEffectManager::MusicFile(1), AudioEffectManager::MusicFile(2)};
    // The same range of effect numbers that play something in the table above.
    for (int t = 3; t <= 38; ++t) files.push_back(AudioEffectManager::EffectFile(t));
    for (int n = 1; n <= 7; ++n) files.push_back("music/hit_bubble_" + std::to_string(n) + ".mp3");
    for (int n = 1; n <= 3; ++n) files.push_back("music/light_star" + std::to_string(n) + ".mp3");
    eng::AudioEngine::setBackend(std::make_unique<eng::RecordingAudio>());
    for (int g : {3, 5, 7}) AudioEffectManager::instance()->LoadAudioResources(g);
    // The preload requests are copied out before reset(), after which the recorder must not be
    // read. Files named twice are simply checked twice.
    for (const auto& e : eng::AudioEngine::recorder()->events()) files.push_back(e.path);
    eng::AudioEngine::reset();
    AudioEffectManager::ResetForTest();
    for (const std::string& f : files) {
        std::string path = std::string(BUBBLES_ASSET_DIR) + "/" + f;
        EXPECT_TRUE(eng::FileUtils::getInstance()->isFileExist(path)) << path;
    }
}

}  // namespace
