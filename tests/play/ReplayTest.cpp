// A game played through the touch screen is recorded, and played back in a
// freshly launched game on another clock and another seed: the same board,
// score and stars, with the player's own touches ignored. A replay that does
// not fit this game is refused before it starts, and one that no longer plays
// as recorded says so.
#include <gtest/gtest.h>

#include <string>

#include "board/BaseDataBoard.h"
#include "data/ConfigDao.h"
#include "data/DatabaseDao.h"
#include "engine/Director.h"
#include "gameplay/GameControl.h"
#include "gameplay/GameLayerDialog.h"
#include "gameplay/GameView.h"
#include "gameplay/LevelReplay.h"
#include "gameplay/ReplaySession.h"
#include "tests/play/PlayFixture.h"
#include "ui/DialogFactory.h"

namespace play {
namespace {

constexpr int kLevel = 2;
// Where the finger lifts, shot by shot: left and right, off the walls too.
const float kAims[] = {120, 520, 300, 60, 400, 220, 580, 340, 160, 460};

class ReplayTest : public PlayFixture {
protected:
    void SetUp() override {
        PlayFixture::SetUp();
        FollowFrames();
    }
    // What the game's main loop does at the start of every frame.
    void FollowFrames() {
        director()->setFrameStartHandler([](unsigned long) { ReplaySession::shared()->OnFrameStart(); });
    }
    bool WaitForTurn(int frames = 900) {
        for (int i = 0; i < frames && !TurnOpen(); ++i) StepFrames(1);
        return TurnOpen();
    }
    // Level 2 played by finger: ten shots and a swap with the cat, then left
    // as the leave question's yes leaves it. The recording it made.
    replay::Replay RecordAGame() {
        ReplaySession::shared()->RecordInMemory();
        OpenLevel(kLevel);
        int fired = 0;
        for (float x : kAims) {
            if (!WaitForTurn()) break;
            if (fired == 3) {
                Tap(170, 230);  // the cat
                if (!WaitForTurn()) break;
            }
            Shoot({320, 500}, {x, 700});
            ++fired;
        }
        EXPECT_EQ(fired, 10) << "the level ended or stalled before the shots were fired";
        StepFrames(240);  // the last fall lands
        DialogFactory::GetInstance()->CancelGameLayerDialog();
        StepFrames(1);
        EXPECT_TRUE(ReplaySession::shared()->HasRecording());
        return ReplaySession::shared()->getRecording();
    }
    // A launch from nothing on another clock and seed, then the replay: its
    // status and the outcome line it reported.
    int Replay(const replay::Replay& r, std::string& line, std::string& error, bool touchTheScreen = false) {
        RelaunchKeepingSave(kClockMillis + 86'400'000LL * 40 + 12'345);
        srand48(kSeed + 99);
        FollowFrames();
        StepFrames(2);  // the map comes up
        int status = -1;
        ReplaySession::shared()->setReplayDoneHandler([&](int s, const std::string& l, const std::string& e) {
            status = s;
            line = l;
            error = e;
        });
        if (!ReplaySession::shared()->StartReplay(r, "game.txt", error)) return -2;
        for (int i = 0; i < 20000 && status < 0; ++i) {
            // A finger on the board, the cat and the pause button: none of it may count.
            if (touchTheScreen && i % 97 == 0) Shoot({320, 500}, {float(100 + (i % 400)), 700}, 4);
            if (touchTheScreen && i % 389 == 0) Tap(170, 230);
            if (touchTheScreen && i % 503 == 0) Tap(620, 950);
            StepFrames(1);
        }
        return status;
    }
};

TEST_F(ReplayTest, ARecordedGameReplaysToTheSameBoardAndScoreWhateverTheFingerDoes) {
    const replay::Replay r = RecordAGame();
    ASSERT_TRUE(r.hasOutcome);
    EXPECT_EQ(r.level, kLevel);
    EXPECT_EQ(r.levelHash, replay::LevelHash(kLevel));
    int shots = 0, swaps = 0;
    for (const replay::Event& e : r.events) {
        shots += e.kind == replay::Event::Kind::Shot;
        swaps += e.kind == replay::Event::Kind::Swap;
    }
    EXPECT_EQ(shots, 10);
    EXPECT_EQ(swaps, 1);
    ASSERT_EQ(r.events.back().kind, replay::Event::Kind::Leave);
    EXPECT_GT(r.outcome.score, 0) << "the game scored nothing: a weak game to compare";

    std::string line, error;
    ASSERT_EQ(Replay(r, line, error, true), 0) << error;
    EXPECT_EQ(ReplaySession::shared()->getReplayOutcome(), r.outcome)
        << "replayed: " << replay::OutcomeText(ReplaySession::shared()->getReplayOutcome())
        << "\nrecorded: " << replay::OutcomeText(r.outcome);
    EXPECT_EQ(line, "replay: level 2 " + replay::OutcomeText(r.outcome) + " (left)");
    // The finger went back to the player with the end of the replay.
    EXPECT_TRUE(director()->getTouchDispatcher()->isDispatchEvents());
}

TEST_F(ReplayTest, ATimedLevelPausedWhileRecordedReplaysWithItsPause) {
    // Level 10 runs on a 60 second clock; the pause holds it for five seconds.
    ReplaySession::shared()->RecordInMemory();
    OpenLevel(10);
    // Shots until the clock runs out: the last ones are fired in the five
    // seconds the pause gave, and a replay that does not hold its clock too
    // ends before them.
    for (int fired = 0; fired < 200 && WaitForTurn(); ++fired) {
        const float x = kAims[fired % 10];
        if (fired == 4) {
            DialogFactory::GetInstance()->ShowPauseGameDialog(Screen()->getGameLayer());  // the pause button's work
            StepFrames(300);
            DialogFactory::GetInstance()->CancelPauseGameDialog();
            StepFrames(1);
        }
        Shoot({320, 500}, {x, 700});
    }
    for (int i = 0; i < 6000 && !ReplaySession::shared()->HasRecording(); ++i) StepFrames(1);
    ASSERT_TRUE(ReplaySession::shared()->HasRecording()) << "the clock never ended the level";
    const replay::Replay r = ReplaySession::shared()->getRecording();
    int pauses = 0, resumes = 0;
    for (const replay::Event& e : r.events) {
        pauses += e.kind == replay::Event::Kind::Pause;
        resumes += e.kind == replay::Event::Kind::Resume;
    }
    EXPECT_EQ(pauses, 1);
    EXPECT_EQ(resumes, 1);
    EXPECT_NE(r.events.back().kind, replay::Event::Kind::Leave) << "the level was to end on its clock";
    ASSERT_GT(r.events.size(), 20u);
    EXPECT_GT(r.events.back().frame, 60 * 60) << "the last shot came after the first minute of play";

    std::string line, error;
    ASSERT_EQ(Replay(r, line, error), 0) << error;
    EXPECT_EQ(ReplaySession::shared()->getReplayOutcome(), r.outcome);
    EXPECT_EQ(line, "replay: level 10 " + replay::OutcomeText(r.outcome));
}

TEST_F(ReplayTest, AReplayThatNoLongerFitsItsGameSaysWhereItWentWrong) {
    const replay::Replay recorded = RecordAGame();
    ASSERT_GE(recorded.events.size(), 3u);
    struct Case {
        const char* name;
        void (*spoil)(replay::Replay&);
        const char* says;
    };
    const Case cases[] = {
        // The second shot moved to the frame after the first: that shot is still in the air.
        {"a shot while the last still flies",
         [](replay::Replay& r) { r.events[1].frame = r.events[0].frame + 1; }, "found no open turn"},
        {"another result recorded",
         [](replay::Replay& r) { r.outcome.score += 10; }, "the game no longer plays as recorded"},
        {"another seed", [](replay::Replay& r) { r.seed ^= 0x1234; }, "no longer plays as recorded"},
        // Nothing ends the level once the recorded shots are fired: the replay
        // gives up instead of waiting for ever.
        {"the leave cut off",
         [](replay::Replay& r) {
             r.events.pop_back();
             r.hasOutcome = false;
         },
         "had not ended 7200 frames after the last recorded event"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        replay::Replay r = recorded;
        c.spoil(r);
        std::string line, error;
        EXPECT_EQ(Replay(r, line, error), 1);
        EXPECT_EQ(error.rfind("game.txt: ", 0), 0u) << error;
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
        EXPECT_TRUE(director()->getTouchDispatcher()->isDispatchEvents());
    }
}

TEST_F(ReplayTest, TheBackKeyLeavesAReplayAtOnce) {
    const replay::Replay r = RecordAGame();
    RelaunchKeepingSave(kClockMillis);
    FollowFrames();
    StepFrames(2);
    int status = -1;
    std::string error;
    ReplaySession::shared()->setReplayDoneHandler([&](int s, const std::string&, const std::string& e) {
        status = s;
        error = e;
    });
    ASSERT_TRUE(ReplaySession::shared()->StartReplay(r, "game.txt", error)) << error;
    for (int i = 0; i < 1200 && ReplaySession::shared()->getFrame() < r.events[1].frame + 5; ++i) StepFrames(1);
    ASSERT_GT(ReplaySession::shared()->getFrame(), r.events[1].frame) << "play never got past the second shot";
    PressBack();
    StepFrames(2);
    EXPECT_EQ(status, 1);
    EXPECT_NE(error.find("left at frame"), std::string::npos) << error;
    ASSERT_NE(Screen(), nullptr);
    EXPECT_EQ(Screen()->getParent(), nullptr) << "the game screen is still up";
    EXPECT_FALSE(DialogFactory::GetInstance()->getDialog(DialogFactory::kExitGameNotice) &&
                 DialogFactory::GetInstance()->getDialog(DialogFactory::kExitGameNotice)->getParent())
        << "the leave question was asked";
}

TEST_F(ReplayTest, AReplayOfAnotherVersionOrOfAChangedLevelIsRefusedBeforeItStarts) {
    replay::Replay r;
    r.version = BUBBLES_VERSION_NAME;
    r.level = kLevel;
    r.levelHash = replay::LevelHash(kLevel);
    ASSERT_EQ(r.levelHash.size(), 64u);
    std::string error;
    EXPECT_TRUE(ReplaySession::shared()->Check(r, "game.txt", error)) << error;

    replay::Replay other = r;
    other.version = "0.0.1";
    EXPECT_FALSE(ReplaySession::shared()->StartReplay(other, "game.txt", error));
    EXPECT_NE(error.find("game.txt: recorded by version 0.0.1"), std::string::npos) << error;

    other = r;
    other.level = 999;
    EXPECT_FALSE(ReplaySession::shared()->StartReplay(other, "game.txt", error));
    EXPECT_NE(error.find("level 999 is not one of this game's levels"), std::string::npos) << error;

    // The level's goals change in the game's level data: the hash follows.
    ASSERT_EQ(ConfigDao::sharedConfigDao()->Dao().ExecSql(
                  data::SqlFormat("UPDATE LevelConfig SET ShootBubbleCount = ShootBubbleCount + 1 WHERE level=%d", kLevel)
                      .c_str()),
              SQLITE_OK);
    EXPECT_NE(replay::LevelHash(kLevel), r.levelHash);
    EXPECT_FALSE(ReplaySession::shared()->StartReplay(r, "game.txt", error));
    EXPECT_NE(error.find("level 2 has changed since this game was recorded"), std::string::npos) << error;
    // Nothing was opened, and the finger still works.
    EXPECT_FALSE(ReplaySession::shared()->IsReplaying());
    EXPECT_TRUE(Screen() == nullptr || Screen()->getParent() == nullptr);
    EXPECT_TRUE(director()->getTouchDispatcher()->isDispatchEvents());
}

TEST_F(ReplayTest, EveryAimInTheConeFiresTheShotItNames) {
    OpenLevel(kLevel);
    GameControl* control = GameControl::sharedGameControl();
    for (int md = -70000; md <= 70000; ++md) {
        const int back = control->AimMillidegrees(control->AimPoint(md));
        if (back != md) {
            ADD_FAILURE() << "aim " << replay::AimText(md) << " reads back as " << replay::AimText(back);
            break;
        }
    }
}

}  // namespace
}  // namespace play
