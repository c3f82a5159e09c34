// The start screen as the player meets it at launch: the ten loading steps and
// what each leaves in the caches, the host's music switch, the daily login
// reward, the back key while loading, a map image that is not there, and
// screenshots in both languages.
#include <gtest/gtest.h>

#include <cmath>
#include <ctime>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/PlatformUtil.h"
#include "data/BaseDao.h"
#include "engine/Audio.h"
#include "engine/Director.h"
#include "engine/KeyInput.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrame.h"
#include "engine/Renderer.h"
#include "engine/Texture2D.h"
#include "engine/headless/HeadlessBackend.h"
#include "gameplay/GameLayerDialog.h"
#include "media/AudioEffectManager.h"
#include "media/DataModel.h"
#include "progress/BaseData.h"
#include "progress/GameClock.h"
#include "tests/play/PlayFixture.h"
#include "ui/CCMyProgressTimer.h"
#include "ui/DialogFactory.h"
#include "ui/LevelLayer.h"
#include "ui/LoginRewardDialog.h"
#include "ui/MyMenuItemSprite.h"
#include "ui/StartLayerDialog.h"
#include "ui/StartLayerInfoLayer.h"

namespace {

// A host whose music switch reads as the test says.
class SwitchHost : public PlatformHost {
public:
    // Keeps a pointer, not a copy, so a test that changes its int is heard at the next
    // GetMusicSwitch. The int has to outlive the host. The fixture drops the host in TearDown,
    // while its member hostSwitch_ still exists.
    explicit SwitchHost(int* value) : value_(value) {}
    std::string GetVersionName() override { return "test"; }
    int GetMusicSwitch() override { return *value_; }
    void OpenFeedback() override {}
    void ExitGame() override { eng::Director::getInstance()->end(); }

private:
    int* value_;
};

// Base for the start screen tests. It sets the language and the host before the launch, then finds
// the start dialog and the title on the map afresh at each call, because pressing the start button
// removes both and a kept pointer would go stale.
class StartScreenTest : public play::PlayFixture {
protected:
    bool WithStartScreen() const override { return true; }
    // The order matters: the language and the host have to be in place before PlayFixture::SetUp,
    // so that whatever it launches already sees them.
    void SetUp() override {
        DataModel::SetLanguage(lang_);
        PlatformUtil::ResetForTest();
        PlatformUtil::SetHost(std::make_unique<SwitchHost>(&hostSwitch_));
        PlayFixture::SetUp();
    }
    // The play goes down first, while its host is still set. The language is a static setting that
    // would carry over into the next test, so it goes back to "zh".
    void TearDown() override {
        PlayFixture::TearDown();
        PlatformUtil::ResetForTest();
        DataModel::SetLanguage("zh");
    }

    // Null before the first frame, after the screen has closed, and when the child found under the
    // dialog tag is of another type.
    StartLayerDialog* Start() const {
        return dynamic_cast<StartLayerDialog*>(map()->getChildByTag(CCBaseDialog::kDialogTag));
    }
    StartLayerInfoLayer* Title() const {
        for (eng::Node* n : map()->getChildren())
            if (auto* t = dynamic_cast<StartLayerInfoLayer*>(n)) return t;
        return nullptr;
    }
    // Frames until the start button has popped in.
    void LoadToTheEnd() {
        // Stops at the first frame in which the button exists and has grown to its base scale. The
        // limit of 300 frames, five seconds at 60 a second, keeps a stuck load from hanging the
        // run.
        for (int i = 0; i < 300; ++i) {
            StepFrames(1);
            StartLayerDialog* s = Start();
            if (s && s->getStartButton() && s->getStartButton()->getScale() >= s->getStartButton()->getBaseScale())
                return;
        }
        // FAIL returns from this helper only. The calling test body runs on after it.
        FAIL() << "the start button never showed";
    }
    // Searches the recorded audio events, so it tells whether a preload was requested, not whether
    // the sound was ever played.
    bool Preloaded(const std::string& file) const {
        for (const eng::AudioEvent& e : eng::AudioEngine::recorder()->events())
            if (e.op == "preload" && e.path == file) return true;
        return false;
    }
    // The login reward was asked for: the real dialog on the map, or the
    // entry point's line while that dialog is not in this build.
    bool LoginRewardOpened() const { return Logged("login reward dialog") || map()->getDialogCount() > dialogsBefore_; }

    std::string lang_ = "zh";
    int hostSwitch_ = 1;
    // Number of dialogs that do not count as the reward. Zero fits a check made after the start
    // screen has closed; a test that checks while it is still open must store the current count
    // first, or the start dialog itself would pass for the reward.
    int dialogsBefore_ = 0;
};

// ---- loading -------------------------------------------------------------------

TEST_F(StartScreenTest, TenStepsFillTheCachesInOrderOneFrameApartAndFillTheBar) {
    // What each step adds; none of it may be there before its step.
    using Probe = std::function<bool()>;
    DataModel* model = DataModel::sharedDataModel();
    // A sheet another part of the game has not drawn yet still counts as tried.
    auto sheet = [this, model](const char* f) {
        // The probes run long after this lambda has returned, so they capture by copy. Copying the
        // pointer f is enough because each caller passes a string literal, which lives as long as
        // the program.
        return Probe([=] {
            return model->CheckResourceLoad(f) || Logged(std::string("cannot find ") + f);
        });
    };
    auto texture = [](const char* f) {
        return Probe([=] { return eng::TextureCache::getInstance()->textureForKey(f) != nullptr; });
    };
    auto sound = [this](const char* f) { return Probe([=] { return Preloaded(f); }); };
    auto anim = [](const char* n) {
        return Probe([=] { return eng::AnimationCache::getInstance()->animationByName(n) != nullptr; });
    };
    // Counted before the first frame, thus without the start dialog, which becomes a child of the
    // map on that frame.
    size_t mapChildren = map()->getChildrenCount();
    // The + 1 allows for the start dialog. With 5 children at first, 6 still means an unbuilt map
    // and 7 means a built one.
    auto mapBuilt = [&] { return Probe([&] { return map()->getChildrenCount() > mapChildren + 1; }); };
    // Row s holds the probes of step s + 1, so the order of the rows is the order under test.
    // Adding or moving a loading step means changing the rows to match.
    const std::vector<std::vector<Probe>> steps = {
        {sheet("game/base.plist"), sheet("map/level.plist"), sheet("game/gifts.plist")},
        {texture("map/world_map1.png"), texture("map/world_map6.png")},
        {sound("music/dialog_in.mp3"), sound("music/uing_heart.mp3")},
        {sheet("game/bubble.plist"), sheet("game/dialog.plist")},
        {sound("music/hit_venombubble.mp3"), sound("music/light_star1.mp3")},
        {sheet("game/game.plist"), sheet("game/game_up.plist"), sheet("game/game_down.plist"), sheet("game/property.plist")},
        {sound("music/light_star2.mp3"), sound("music/bubble_fall.mp3")},
        {anim("bubble_bomb_effect"), anim("bumper_effect_1"), anim("cat_effect"), anim("guardnet_effect")},
        {mapBuilt()},
    };
    ASSERT_EQ(Start(), nullptr) << "the start screen opens on the first frame, not while the map is built";
    StepFrames(1);
    ASSERT_NE(Start(), nullptr);
    ASSERT_NE(Start()->getLoadingBar(), nullptr);
    EXPECT_EQ(map()->getDialogCount(), 1);

    std::vector<unsigned long> stepFrame;
    unsigned long frame = 1;
    int seen = Start()->getLoadStep();
    // The frame limit ends the loop if loading gets stuck; the size check after the loop then
    // fails instead of the test running forever.
    while (stepFrame.size() < steps.size() && frame < 200) {
        // The load step is the number of the step due next, so one less is the number finished: a
        // load step of 4 means 3 steps done.
        const int done = Start()->getLoadStep() - 1;
        // Only a change of step is recorded, with the frame it was seen in. For the fifth step
        // done is 5 and the bar should stand near 40, because the fill towards 50 only starts now.
        if (Start()->getLoadStep() != seen) {
            seen = Start()->getLoadStep();
            stepFrame.push_back(frame);
            // A step runs when the fill of the one before has reached its share.
            EXPECT_NEAR(Start()->getLoadingBar()->getPercentage(), (done - 1) * 10.f, 2.f) << "step " << done;
        }
        // Every probe is asked in every frame, and in both directions. With 3 steps done, rows 0
        // to 2 must hold and all later rows must not, so a resource loaded too early fails as
        // surely as one loaded too late.
        for (size_t s = 0; s < steps.size(); ++s)
            for (size_t p = 0; p < steps[s].size(); ++p)
                ASSERT_EQ(steps[s][p](), int(s) < done) << "probe " << p << " of step " << s + 1 << " with " << done
                                                        << " steps done";
        StepFrames(1);
        ++frame;
    }
    ASSERT_EQ(stepFrame.size(), steps.size());
    // At 60 frames a second 0.1 s is 6 frames, the least distance allowed between two steps.
    for (size_t i = 1; i < stepFrame.size(); ++i)
        EXPECT_GE(stepFrame[i] - stepFrame[i - 1], 6u) << "a 0.1 s fill (and repaints) between steps " << i << " and " << i + 1;
    // The last row has been seen, yet loading is not over: the bar still has to fill and the
    // button has to appear.
    EXPECT_FALSE(Start()->isLoadingFinished());
    LoadToTheEnd();
    EXPECT_FLOAT_EQ(Start()->getLoadingBar()->getPercentage(), 100.f);
    EXPECT_TRUE(Start()->isLoadingFinished());
}

TEST_F(StartScreenTest, FinishedLoadingShowsTheStartButtonAndPressingItRevealsTheMap) {
    LoadToTheEnd();
    StartLayerDialog* start = Start();
    ASSERT_NE(start, nullptr);
    EXPECT_FALSE(start->getLoadingBar()->isVisible());
    EXPECT_FALSE(start->getBarBackground()->isVisible());
    ASSERT_NE(start->getStartButton(), nullptr);
    EXPECT_TRUE(start->getStartButton()->isVisible());
    // LoadToTheEnd returns the moment the button reaches full size. The extra frames get past the
    // pop-in, so that an action found running now is the breathing.
    StepFrames(40);
    EXPECT_GT(start->getStartButton()->getNumberOfRunningActions(), 0u) << "the button breathes";
    ASSERT_NE(Title(), nullptr);
    ASSERT_NE(Title()->getCat(), nullptr);
    EXPECT_GT(Title()->getCat()->getNumberOfRunningActions(), 0u) << "the cat bobs once loading is done";
    ASSERT_NE(map()->getLogo(), nullptr);

    // Read before the tap, since the press closes the dialog that owns the button. The position is
    // relative to the parent and serves as a screen point only while the dialog and the map are
    // neither moved nor scaled.
    eng::Vec2 at = start->getStartButton()->getPosition();
    Tap(at.x, at.y);
    // After this frame the pointer start must not be used any more; the checks below look the
    // dialog up again.
    StepFrames(1);
    EXPECT_EQ(Start(), nullptr) << "the start screen is closed for good";
    EXPECT_EQ(map()->getLogo(), nullptr);
    EXPECT_EQ(Title(), nullptr);
    EXPECT_EQ(eng::TextureCache::getInstance()->textureForKey("game/start_log.png"), nullptr);
    EXPECT_EQ(eng::AudioEngine::recorder()->currentMusic(), "music/level.mp3");
    EXPECT_EQ(eng::AudioEngine::recorder()->musicState(), "playing");
    EXPECT_TRUE(LoginRewardOpened()) << "a fresh profile gets the reward at the first start";
    // The reward dialog draws with the start sheet, so it stays for it.
    EXPECT_TRUE(eng::SpriteFrameCache::getInstance()->hasSpriteFrame("startLayer_light.png"));
}

// Enter on the start screen presses the start button, no arrow needed.
TEST_F(StartScreenTest, EnterPressesTheStartButtonAtOnce) {
    LoadToTheEnd();
    ASSERT_NE(Start(), nullptr);
    eng::KeyRouter::keyDown(eng::Key::Confirm, 0);
    eng::KeyRouter::keyUp(eng::Key::Confirm);
    StepFrames(1);
    EXPECT_EQ(Start(), nullptr) << "the start screen is closed";
    EXPECT_EQ(map()->getLogo(), nullptr);
}

TEST_F(StartScreenTest, WithoutTheRewardDueTheStartSheetIsFreedToo) {
    // Writing today's date to the database is not enough, because BaseData holds its own copy of
    // the user's row. LoadUserInfo brings that copy up to date before the start button asks for
    // it.
    BaseDao::instance()->UpdateUserLoginRewardTime(DataModel::sharedDataModel()->GetDate());
    BaseData::sharedBaseData()->LoadUserInfo();
    LoadToTheEnd();
    eng::Vec2 at = Start()->getStartButton()->getPosition();
    Tap(at.x, at.y);
    StepFrames(1);
    // The start screen is gone and dialogsBefore_ is 0, so any dialog left on the map would make
    // this fail.
    EXPECT_FALSE(LoginRewardOpened());
    EXPECT_FALSE(eng::SpriteFrameCache::getInstance()->hasSpriteFrame("startLayer_light.png"));
    EXPECT_FALSE(DataModel::sharedDataModel()->CheckResourceLoad("game/startLayer.plist"));
}

TEST_F(StartScreenTest, TheTitlesLightsBreatheAndTurnAndTheCatBobsOnceLoadingIsDone) {
    StepFrames(1);
    StartLayerInfoLayer* title = Title();
    ASSERT_NE(title, nullptr);
    ASSERT_NE(title->getCat(), nullptr);
    ASSERT_NE(title->getTitle(), nullptr);
    ASSERT_EQ(title->getTitle()->getChildrenCount(), 1u) << "one light on the title";
    EXPECT_EQ(title->getChildrenCount(), 2u) << "cat and title only, until loading is done";
    EXPECT_EQ(title->getCat()->getNumberOfRunningActions(), 0u);
    // Taken while the cat is at rest, as the point from which the bob is measured further down.
    const eng::Vec2 catAt = title->getCat()->getPosition();

    // A light made directly on a node of its own can be sampled from its very first frame,
    // whatever the loading is doing meanwhile.
    eng::Node* holder = eng::Node::create();
    scene()->addChild(holder);
    eng::Sprite* light = StartLayerInfoLayer::CreateLight(holder, eng::Vec2(100, 200), 1.1f, 0.5f);
    ASSERT_NE(light, nullptr);
    EXPECT_EQ(light->getPosition(), eng::Vec2(100, 200));
    // Scale 1 -> 1.1 in 1 s, then -> 0.5 in 1 s; a full turn every 3 s.
    struct Sample {
        int frames;
        float scale, rotation;
    };
    // The frames add up: the samples lie at 1, 1.5, 2 and 3 seconds. At 1.5 s the scale is halfway
    // from 1.1 to 0.5, which is 0.8, and at 3 s it is back at 1.1. The turn is 120 degrees a
    // second, hence 180 at 1.5 s and 240 at 2 s.
    const Sample samples[] = {{60, 1.1f, 120}, {30, 0.8f, 180}, {30, 0.5f, 240}, {60, 1.1f, 360}};
    for (const Sample& at : samples) {
        StepFrames(at.frames);
        EXPECT_NEAR(light->getScale(), at.scale, 0.03f);
        // Both angles are brought into one turn first. The expected 360 becomes 0, and the added
        // 360 makes a reading of -120 equal to 240.
        EXPECT_NEAR(std::fmod(light->getRotation() + 360.f, 360.f), std::fmod(at.rotation, 360.f), 3.f);
    }

    LoadToTheEnd();
    title->ShowAnim();  // again, as the map asks once: the cat's bob is not doubled
    EXPECT_EQ(title->getChildrenCount(), 4u) << "two lights beside the cat, once";
    // The cat goes 10 to the right and 10 up in one second and comes back in the next.
    StepFrames(60);
    EXPECT_NEAR(title->getCat()->getPositionX(), catAt.x + 10, 1.f);
    EXPECT_NEAR(title->getCat()->getPositionY(), catAt.y + 10, 1.f);
    StepFrames(60);
    EXPECT_NEAR(title->getCat()->getPositionX(), catAt.x, 1.f);
}

// In the window only what changes on screen is drawn. The map's pulsing
// buttons and its lives countdown carry on under the start screen's full-screen
// logo; once the start screen's own cat, lights and button are held still,
// nothing the player could see changes, so no frame is drawn.
TEST_F(StartScreenTest, TheMapsButtonsMovingUnderTheLogoDrawNoFrames) {
    LoadToTheEnd();
    StepFrames(30);
    // From here on an unchanged frame is skipped, which is what makes the count of drawn frames a
    // measure of visible change.
    backend()->setSkipUnchangedFrames(true);
    StepFrames(2);
    StartLayerDialog* start = Start();
    ASSERT_NE(start, nullptr);
    ASSERT_NE(map()->getLogo(), nullptr);
    ASSERT_NE(Title(), nullptr);
    start->getStartButton()->StopAnim();
    // A std::function, because the lambda has to call itself by name. It walks the whole subtree,
    // since the lights are children of the title and its sprites and move by actions of their own.
    std::function<void(eng::Node*)> holdStill = [&](eng::Node* n) {
        n->stopAllActions();
        for (eng::Node* child : n->getChildren()) holdStill(child);
    };
    holdStill(Title());
    // What still moves lies under the logo.
    std::function<size_t(eng::Node*)> moving = [&](eng::Node* n) {
        size_t count = n->getNumberOfRunningActions();
        for (eng::Node* child : n->getChildren()) count += moving(child);
        return count;
    };
    // Only children ordered below the logo count. Without the check that something there moves,
    // the test would also pass on a map that stands still and would prove nothing.
    size_t under = 0;
    for (eng::Node* child : map()->getChildren())
        if (child->getZOrder() < map()->getLogo()->getZOrder()) under += moving(child);
    ASSERT_GT(under, 0u) << "the map's buttons pulse under the logo";
    StepFrames(1);  // the last still frame of the title is shown
    const unsigned long drawn = director()->getDrawnFrames();
    StepFrames(120);
    EXPECT_EQ(director()->getDrawnFrames(), drawn) << "nothing on screen moved";
    EXPECT_GT(director()->getRenderer()->getHiddenDrawCount(), 0u) << "the map's parts lie under the logo";

    // The start button breathing again is drawn, and only where it is.
    start->getStartButton()->ShowAnim();
    // The drawn count needs no new base, as it has not moved since it was taken. Equal growth of
    // both counters means that each frame drawn since then was a partial one.
    const unsigned long partial = director()->getPartialFrames();
    StepFrames(10);
    EXPECT_GT(director()->getDrawnFrames(), drawn);
    EXPECT_EQ(director()->getPartialFrames() - partial, director()->getDrawnFrames() - drawn);
}

TEST_F(StartScreenTest, AfterTheStartButtonALevelPlaysOverTheRevealedMap) {
    PassStartScreen();
    ASSERT_EQ(Start(), nullptr);
    OpenLevel(1);
    ASSERT_NE(Screen(), nullptr);
    EXPECT_TRUE(Screen()->isVisible());
    EXPECT_EQ(eng::AudioEngine::recorder()->currentMusic(), AudioEffectManager::MusicFile(kSoundGameMusic))
        << "the level's tune replaced the waiting tune, and the start screen did not take it back";
}

// ---- music and sound from the host ------------------------------------------------

TEST_F(StartScreenTest, TheHostsMusicSwitchDecidesBothStoredSwitches) {
    struct Case {
        int host;
        int storedMusic, storedSound;
        int music, sound;
        const char* stateWhileLoading;
        const char* stateAfter;
        bool buttonSound;
    };
    // Only a host value of 1 means on; 2 is treated like 0. The host's answer overwrites both
    // stored switches whatever they held. The first two rows differ only in the stored sound,
    // which decides whether the press itself is heard. With the host off, the press is silent even
    // where the stored sound was 1.
    const Case cases[] = {
        {1, 0, 1, 1, 1, "playing", "playing", true},
        {1, 0, 0, 1, 1, "playing", "playing", false},  // the click comes before sound is switched on
        {0, 1, 1, 0, 0, "stopped", "paused", false},
        {2, 1, 1, 0, 0, "stopped", "paused", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("host switch " + std::to_string(c.host));
        Relaunch();
        // Set before the frames below are stepped, so that the new start screen does not act on
        // the value left by the case before.
        hostSwitch_ = c.host;
        BaseData::sharedBaseData()->SetMusic(c.storedMusic);
        BaseData::sharedBaseData()->SetSound(c.storedSound);
        StepFrames(30);
        EXPECT_EQ(eng::AudioEngine::recorder()->musicState(), c.stateWhileLoading);
        EXPECT_EQ(Start()->getMusicSwitch(), c.host);
        LoadToTheEnd();
        // Emptied so that the count of button.mp3 below covers this press alone.
        eng::AudioEngine::recorder()->clear();
        eng::Vec2 at = Start()->getStartButton()->getPosition();
        Tap(at.x, at.y);
        StepFrames(1);
        EXPECT_EQ(eng::AudioEngine::recorder()->musicState(), c.stateAfter);
        EXPECT_EQ(eng::AudioEngine::recorder()->currentMusic(), "music/level.mp3");
        EXPECT_EQ(BaseData::sharedBaseData()->GetMusic(), c.music);
        EXPECT_EQ(BaseData::sharedBaseData()->GetSound(), c.sound);
        // The switches are checked twice, in BaseData and in the database row, since a change kept
        // only in memory would be lost at the next launch.
        SettingDataPtr stored = BaseDao::instance()->QuerySetting();
        ASSERT_TRUE(stored);
        EXPECT_EQ(stored->Music, c.music);
        EXPECT_EQ(stored->Sound, c.sound);
        EXPECT_EQ(Played("music/button.mp3") > 0, c.buttonSound);
        AudioEffectManager* audio = AudioEffectManager::instance();
        EXPECT_EQ(audio->getMusicClosed(), c.host != 1);
        // Closed music still has a tune: the manager keeps the name of what would be playing.
        if (c.host != 1) {
            EXPECT_EQ(audio->CurrentTune(), "music/level.mp3");
        }
    }
}

TEST_F(StartScreenTest, TheWaitingTuneStartsAsSoonAsTheHostReportsOne) {
    hostSwitch_ = 0;
    StepFrames(20);
    EXPECT_EQ(eng::AudioEngine::recorder()->musicState(), "stopped");
    // The start screen keeps asking the host while the answer is 0, so a single frame is enough
    // for the change to be noticed.
    hostSwitch_ = 1;
    StepFrames(1);
    EXPECT_EQ(eng::AudioEngine::recorder()->musicState(), "playing");
    EXPECT_EQ(eng::AudioEngine::recorder()->currentMusic(), "music/level.mp3");
    // Polling stopped: a later 0 changes nothing until the button.
    hostSwitch_ = 0;
    StepFrames(5);
    EXPECT_EQ(Start()->getMusicSwitch(), 1);
}

// ---- the daily login reward --------------------------------------------------------

// Local noon of a calendar date, as game-clock milliseconds.
long long NoonOf(int year, int month, int day) {
    // tm counts years from 1900 and months from 0, so 25 December 2026 is stored as 126, 11, 25.
    // An isdst of -1 lets mktime work out daylight saving itself. Noon is far enough from midnight
    // for an hour's shift not to change the date. The cast comes before the multiplication, so the
    // milliseconds are computed in 64 bits.
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = 12;
    t.tm_isdst = -1;
    return static_cast<long long>(std::mktime(&t)) * 1000;
}
// Besides returning the day number this moves the game clock to that date, and the clock stays
// there. The last call therefore decides what day it is for the game.
int DayOf(int year, int month, int day) {
    GameClock::SetForTest(NoonOf(year, month, day));
    return GameClock::Today();
}

TEST_F(StartScreenTest, TheLoginRewardOpensOncePerDayAndASkippedDayBreaksTheStreak) {
    struct Date {
        int y, m, d;
    };
    struct Case {
        const char* name;
        Date last;  // day of the last reward; year 0: never (LoginRewardTime 0)
        Date today;
        int streak;
        bool opens;
        int streakAfter;
    };
    // The streak after is the index the dialog settles on before anything is collected. The dates
    // cross the ends of a month and a year, where day numbers must still follow one another: 28
    // February 2027 is followed by 1 March. 25 November and 25 December share the day of the month
    // but must break the streak.
    const Case cases[] = {
        {"fresh profile", {0, 0, 0}, {2026, 12, 25}, 0, true, 0},
        {"same day", {2026, 12, 25}, {2026, 12, 25}, 3, false, 3},
        {"next day", {2026, 12, 24}, {2026, 12, 25}, 3, true, 3},
        {"next day, first of a month", {2027, 2, 28}, {2027, 3, 1}, 5, true, 5},
        {"next day, first of a year", {2026, 12, 31}, {2027, 1, 1}, 6, true, 6},
        {"two days later", {2026, 12, 23}, {2026, 12, 25}, 4, true, 0},
        {"a month later", {2026, 11, 25}, {2026, 12, 25}, 2, true, 0},
        {"clock set back", {2026, 12, 26}, {2026, 12, 25}, 2, false, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Relaunch();
        StepFrames(2);
        ASSERT_NE(Start(), nullptr);
        // Today has to be computed second, because DayOf sets the clock. The other way round the
        // game would be left on the day of the last reward. Year 0 leaves the clock alone and
        // stores 0.
        const int last = c.last.y ? DayOf(c.last.y, c.last.m, c.last.d) : 0;
        const int today = DayOf(c.today.y, c.today.m, c.today.d);
        BaseDao* dao = BaseDao::instance();
        ASSERT_EQ(dao->UpdateUserLoginRewardTime(last), 0);
        ASSERT_EQ(dao->UpdateUserContinuousLogin(c.streak), 0);
        BaseData::sharedBaseData()->LoadUserInfo();
        // The start dialog is still open and is part of this count, so the reward shows up as one
        // more. The log is emptied too, or a line from an earlier case would pass for an offer
        // made now.
        dialogsBefore_ = map()->getDialogCount();
        log_.clear();
        const float coins = dao->QueryUserInfo()->Coin;
        // Asked directly instead of through the start button, which keeps the start screen open
        // for the second question at the end of the loop.
        EXPECT_EQ(Start()->CheckLoginReward(), c.opens);
        EXPECT_EQ(LoginRewardOpened(), c.opens);
        // Offering stores nothing: a game closed now offers the same reward again.
        DBUserInfoPtr stored = dao->QueryUserInfo();
        ASSERT_TRUE(stored);
        EXPECT_EQ(stored->LoginRewardTime, last);
        EXPECT_EQ(stored->ContinuousLogin, c.streak);
        // Without an offer there is no dialog to collect from, so the rest applies to the opening
        // cases only.
        if (!c.opens) continue;
        LoginRewardDialog* offer = nullptr;
        for (eng::Node* child : map()->getChildren())
            if (auto* d = dynamic_cast<LoginRewardDialog*>(child)) offer = d;
        ASSERT_NE(offer, nullptr);
        EXPECT_EQ(offer->getStreakIndex(), c.streakAfter) << "the streak is settled in the dialog";
        StepFrames(60);
        // Collecting stores the day, the streak and the coins together.
        const eng::Node* button = offer->getReceiveButton();
        // The button's centre is given in its own space and converted to a screen point, since the
        // button sits inside the dialog. For a size of 200 by 80 the point converted is (100, 40).
        const eng::Vec2 at = button->convertToWorldSpace(
            eng::Vec2(button->getContentSize().width / 2, button->getContentSize().height / 2));
        Tap(at.x, at.y);
        stored = dao->QueryUserInfo();
        EXPECT_EQ(stored->LoginRewardTime, today);
        EXPECT_EQ(stored->ContinuousLogin, c.streakAfter + 1);
        // The coins are those of the settled index, not of the new streak. In the "next day" case
        // index 3 is paid and 4 is stored; after a break index 0 is paid and 1 is stored.
        EXPECT_EQ(stored->Coin, coins + LoginRewardItem::RewardCoins(c.streakAfter));
        EXPECT_EQ(BaseData::sharedBaseData()->getUserInfo()->ContinuousLogin, c.streakAfter + 1);
        EXPECT_FALSE(Start()->CheckLoginReward()) << "collected today";
    }
}

// ---- the back key --------------------------------------------------------------------

TEST_F(StartScreenTest, BackWhileLoadingAsksWhetherToLeaveAndReloadsTheProfile) {
    StepFrames(10);
    ASSERT_NE(Start(), nullptr);
    // Makes sure the key really arrives during loading, since that is the case under test.
    ASSERT_FALSE(Start()->isLoadingFinished());
    // Changed behind the profile's back: the back key reads it afresh.
    ASSERT_EQ(BaseDao::instance()->AddCoin(77), 0);
    log_.clear();
    PressBack();
    StepFrames(1);
    EXPECT_FLOAT_EQ(BaseData::sharedBaseData()->getUserInfo()->Coin, BaseDao::instance()->QueryUserInfo()->Coin);
    // Either outcome is accepted: the notice open over the map, or the log line saying that it is
    // not available.
    CCBaseDialog* notice = DialogFactory::GetInstance()->getDialog(DialogFactory::kExitGameNotice);
    if (notice) {
        EXPECT_EQ(notice->getShowParent(), map()) << "the exit notice opens over the level map";
    } else {
        EXPECT_TRUE(Logged("the exit notice is not available"));
    }
    EXPECT_NE(Start(), nullptr) << "the start screen stays under the question";
    EXPECT_FALSE(director()->isQuitRequested());
}

TEST_F(StartScreenTest, BackWithAnotherDialogOnTheMapIsLeftToThatDialog) {
    StepFrames(10);
    // A dialog that ignores the back key. An exit notice appearing now could then only come from
    // the start screen answering a key that was not meant for it.
    struct Plain : CCBaseDialog {
        static Plain* create() { return eng::CreateWithInit<Plain>(); }
        void keyBackClicked() override {}
    };
    Plain* other = Plain::create();
    other->ShowNoAnim(map());
    log_.clear();
    PressBack();
    StepFrames(1);
    EXPECT_FALSE(Logged("exit notice"));
    EXPECT_EQ(DialogFactory::GetInstance()->getDialog(DialogFactory::kExitGameNotice), nullptr);
    other->CancelNoAnim();
}

// ---- a map image that is not there --------------------------------------------------------

class BrokenMapAssets : public StartScreenTest {
protected:
    // The image is left out of the assets in both cases; the corrupt one puts a file of the same
    // name in its place that no image reader accepts. dir_ is a member so that the folder is still
    // there during the frames that follow this call.
    void UseAssets(bool corrupt) {
        std::map<std::string, std::string> replaced;
        if (corrupt) replaced["map/world_map3.png"] = "not a picture at all";
        dir_ = std::make_unique<testsupport::LinkedAssets>(std::vector<std::string>{"map/world_map3.png"}, replaced);
        eng::FileUtils::getInstance()->setSearchPaths({dir_->path()});
    }
    std::unique_ptr<testsupport::LinkedAssets> dir_;
};

TEST_F(BrokenMapAssets, AMissingOrBrokenMapImageEndsStartUpWithOneClearLine) {
    for (bool corrupt : {false, true}) {
        SCOPED_TRACE(corrupt ? "unreadable" : "missing");
        Relaunch();
        // The search path changes after the relaunch but before the frames are stepped, in time
        // for the map images, which load in the second step.
        UseAssets(corrupt);
        log_.clear();
        StepFrames(60);
        ASSERT_NE(Start(), nullptr);
        // One step is done and the second never completes, so the load step stays at 2 for all 60
        // frames.
        EXPECT_EQ(Start()->getLoadStep(), 2) << "nothing loads after the map images";
        EXPECT_TRUE(director()->isQuitRequested()) << "the game is asked to exit";
        const std::string& error = StartLayerDialog::GetStartupError();
        EXPECT_NE(error.find("map/world_map3.png"), std::string::npos) << error;
        EXPECT_NE(error.find(corrupt ? "unreadable" : "missing"), std::string::npos) << error;
        // Counts the log lines that equal the error word for word; each match adds 1.
        int lines = 0;
        for (const std::string& l : log_) lines += l == error;
        EXPECT_EQ(lines, 1);
        if (!corrupt) {
            int mentions = 0;
            // Looks for the file's name anywhere in a line, so a second report in other words,
            // from another part of the game, would be counted as well.
            for (const std::string& l : log_) mentions += l.find("world_map3") != std::string::npos;
            EXPECT_EQ(mentions, 1) << "a missing file is told once, by the start screen";
        }
        PressBack();
        StepFrames(5);  // nothing breaks while the application winds down
        dir_.reset();
        // The error is read through a static call and does not depend on a living screen. It is
        // reset here so that neither the next round nor a later test starts with this one.
        StartLayerDialog::ResetForTest();
    }
}

TEST_F(StartScreenTest, WithoutItsPicturesTheStartScreenStillLoadsAndGoesOnToTheMap) {
    // A launch on assets that lack the start screen's sheet.
    map()->removeFromParent();
    StepFrames(1);
    // The launch in SetUp may already have filled these caches. The frames, the model's record of
    // the sheet and the animation all have to go, or the new screen could draw from them and the
    // absence of the files would not show.
    eng::SpriteFrameCache::getInstance()->removeSpriteFramesFromFile("game/startLayer.plist");
    DataModel::sharedDataModel()->RemoveResource("game/startLayer.plist");
    eng::AnimationCache::getInstance()->removeAnimationByName("progress_th_effect");
    testsupport::LinkedAssets assets({"game/startLayer.plist", "game/startLayer.png"});
    eng::FileUtils::getInstance()->setSearchPaths({assets.path()});
    LevelLayer* launched = LevelLayer::create();
    ASSERT_NE(launched, nullptr);
    scene()->addChild(launched);
    // Start looks at the fixture's own map, which has been removed, so this test needs a lookup on
    // the map it launched itself.
    auto start = [launched] { return dynamic_cast<StartLayerDialog*>(launched->getChildByTag(CCBaseDialog::kDialogTag)); };
    StepFrames(1);
    ASSERT_NE(start(), nullptr);
    // Without the sheet there is no bar at all, so loading has to run its steps without a bar to
    // fill.
    EXPECT_EQ(start()->getLoadingBar(), nullptr);
    EXPECT_EQ(start()->getBarBackground(), nullptr);
    for (int i = 0; i < 200 && start(); ++i) StepFrames(1);
    EXPECT_EQ(start(), nullptr) << "with no button to press, the map comes up by itself";
    EXPECT_EQ(launched->getLogo(), nullptr);
    // A map image from the second step proves that the loading steps ran and that the screen did
    // not simply close.
    EXPECT_NE(eng::TextureCache::getInstance()->textureForKey("map/world_map6.png"), nullptr);
    EXPECT_GT(launched->getChildrenCount(), 0u) << "the map was built all the same";
}

// ---- screenshots -------------------------------------------------------------------------

class StartScreenShots : public StartScreenTest, public ::testing::WithParamInterface<const char*> {
protected:
    void SetUp() override {
        // Has to come before the base SetUp, which hands lang_ to the DataModel ahead of the
        // launch.
        lang_ = GetParam();
        StartScreenTest::SetUp();
    }
};

TEST_P(StartScreenShots, HalfwayThroughLoadingAndWithTheStartButton) {
    const std::string lang = GetParam();
    StepFrames(2);
    ASSERT_NE(Title(), nullptr);
    ASSERT_NE(Title()->getTitle(), nullptr);
    EXPECT_TRUE(Title()->getTitle()->isFrameDisplayed(
        eng::SpriteFrameCache::getInstance()->getSpriteFrameByName(StartLayerInfoLayer::TitleFrameFor(lang))))
        << "the title in the player's language";
    // Runs until five steps are done. The bar then stands near 40 and is on its way to 50.
    for (int i = 0; i < 200 && Start()->getLoadStep() <= 5; ++i) StepFrames(1);
    // Waits for the rest of that fill. The check for a running action ends the loop if the bar
    // comes to rest just short of 50, where waiting for the number alone might never end.
    while (Start()->getLoadingBar()->getNumberOfRunningActions() > 0 && Start()->getLoadingBar()->getPercentage() < 50)
        StepFrames(1);
    EXPECT_NEAR(Start()->getLoadingBar()->getPercentage(), 50.f, 10.f);
    EXPECT_TRUE(director()->saveScreenshot("/tmp/start_loading_" + lang + ".png"));
    LoadToTheEnd();
    StepFrames(30);
    const std::string normal = lang == "en" ? "startLayer_start1_en.png" : "startLayer_start1.png";
    // The button's normal image is a plain node, so it is cast to a sprite in order to ask which
    // frame it shows.
    auto* face = dynamic_cast<eng::Sprite*>(Start()->getStartButton()->getNormalImage());
    ASSERT_NE(face, nullptr);
    EXPECT_TRUE(face->isFrameDisplayed(eng::SpriteFrameCache::getInstance()->getSpriteFrameByName(normal)));
    // The language is part of the file name, so the two runs do not overwrite each other's
    // pictures.
    EXPECT_TRUE(director()->saveScreenshot("/tmp/start_button_" + lang + ".png"));
}

// Runs the screenshot test once for each language. The last argument turns the parameter into the
// test's name suffix, which has to be unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Languages, StartScreenShots, ::testing::Values("zh", "en"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return testsupport::CaseName(info.param); });

}  // namespace
