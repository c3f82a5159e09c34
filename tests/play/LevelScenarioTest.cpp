// Level 1 of the shipped configuration played from its first shot to its
// result through the real touch dispatcher: each shot is a press, a drag and
// a lift at design points that aim where the bot chose, and the frames run at
// the fixed headless step until the level is decided. The outcome must be the
// one the board shows, and a pass must be in the save.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <sstream>
#include <string>

#include "board/BaseDataBoard.h"
#include "bubbles/BaseBubble.h"
#include "data/BaseDao.h"
#include "engine/Director.h"
#include "engine/headless/HeadlessBackend.h"
#include "engine/Menu.h"
#include "gameplay/GameControl.h"
#include "gameplay/GameLayerDialog.h"
#include "gameplay/GameView.h"
#include "progress/BaseData.h"
#include "tests/play/LevelBot.h"
#include "tests/play/PlayFixture.h"

namespace play {
namespace {

constexpr unsigned long kMaxFramesPerTurn = 60 * 20;

// The moments a run can be watched at (screenshots).
struct Watch {
    // Fires the chosen shot in its own way (false: the run fires it as usual).
    std::function<bool(const Aim&)> shoot;
    std::function<void()> everyFrame;  // after each frame of a turn and of the ending
};

struct RunResult {
    int shots = 0;
    bool decided = false;
    bool passed = false;
    std::string transcript;  // one "angle>row,col" per shot, then the score
};

class LevelScenarioTest : public PlayFixture {
protected:
    bool Decided() const { return Played("music/success.mp3") + Played("music/failure.mp3") > 0; }



    // Plays the open level to its end; every step is checked as it goes.
    RunResult PlayToTheEnd(const Watch& watch = {}) {
        RunResult run;
        std::ostringstream transcript;
        const int startShots = BaseData::sharedBaseData()->getLevelData()->getShootBubbleCount();
        while (!Decided()) {
            unsigned long waited = 0;
            while (!TurnOpen() && !Decided() && waited < kMaxFramesPerTurn) {
                StepFrames(1);
                if (watch.everyFrame) watch.everyFrame();
                ++waited;
            }
            if (Decided()) break;
            if (waited >= kMaxFramesPerTurn) {
                ADD_FAILURE() << "the turn after shot " << run.shots << " never opened and the level never ended";
                return run;
            }
            Aim aim;
            if (!ChooseAim(aim, NodesToAvoid())) {
                ADD_FAILURE() << "nothing to aim with at shot " << run.shots + 1;
                return run;
            }
            const int before = BaseData::sharedBaseData()->getLevelData()->getShootBubbleCount();
            eng::RefPtr<BaseBubble> shot(Board()->getCurrentReadyBubble());
            if (!watch.shoot || !watch.shoot(aim)) Shoot(aim.from, aim.to);
            ++run.shots;
            const int after = BaseData::sharedBaseData()->getLevelData()->getShootBubbleCount();
            if (after != before - 1) {
                ADD_FAILURE() << "shot " << run.shots << " at " << aim.angle << " degrees was not fired ("
                              << before << " shots left before, " << after << " after)";
                return run;
            }
            EXPECT_FALSE(GameControl::sharedGameControl()->getIsCouldClick()) << "the turn locks while the shot flies";
            transcript << aim.angle << '>' << shot->getRow() << ',' << shot->getCol() << ' ';
            if (run.shots > startShots) {
                ADD_FAILURE() << "more shots fired than the level has";
                return run;
            }
        }
        // The cat's verdict, then the result.
        for (int i = 0; i < 240; ++i) {
            StepFrames(1);
            if (watch.everyFrame) watch.everyFrame();
        }
        run.decided = true;
        run.passed = Played("music/success.mp3") == 1;
        transcript << "score " << Board()->getAllScore();
        run.transcript = transcript.str();
        return run;
    }
};

TEST_F(LevelScenarioTest, LevelOnePlayedThroughTheTouchScreenIsDecidedAndRecorded) {
    OpenLevel(1);
    const RunResult run = PlayToTheEnd();
    ASSERT_TRUE(run.decided);
    EXPECT_EQ(Played("music/success.mp3") + Played("music/failure.mp3"), 1) << "exactly one verdict";
    EXPECT_FALSE(Board()->getIsPlayingGame());
    EXPECT_TRUE(Logged("the result dialog")) << "the result was asked for after the cat's animation";
    BaseDataBoard* board = Board();
    EXPECT_EQ(run.passed, board->IsPassLevel()) << "the verdict heard is the board's";

    UserLevelDictPtr saved = BaseDao::instance()->QueryLevelInfo();
    ASSERT_NE(saved, nullptr) << "the save can be read";
    auto row = saved->find(1);
    if (run.passed) {
        ASSERT_NE(row, saved->end()) << "a pass is stored";
        EXPECT_GE(row->second->Star, 1);
        EXPECT_EQ(row->second->Star, board->GetStar());
        EXPECT_EQ(row->second->Score, int(board->getAllScore()));
        EXPECT_EQ(BaseData::sharedBaseData()->getCurrentLevel(), 2) << "the next level opens";
    } else {
        EXPECT_EQ(row, saved->end()) << "a fail stores nothing";
        const int reason = board->GetUnPassLevelType();
        EXPECT_TRUE(reason == 1 || reason == 2) << "a fail has its reason (1 top row not cleared, 2 too few points)";
        EXPECT_EQ(BaseData::sharedBaseData()->getCurrentLevel(), 1);
    }
    // The bot plays a first level well enough: losing it means a rule or the aim broke.
    EXPECT_TRUE(run.passed) << "level 1 lost after " << run.shots << " shots, reason "
                            << board->GetUnPassLevelType() << ", score " << board->getAllScore() << ": "
                            << run.transcript;
    std::printf("level 1: %s after %d shots, %s\n", run.passed ? "passed" : "failed", run.shots,
                run.transcript.c_str());
}

}  // namespace
}  // namespace play

namespace play {
namespace {

TEST_F(LevelScenarioTest, TheSameSeedPlaysTheSameGame) {
    OpenLevel(1);
    const RunResult first = PlayToTheEnd();
    ASSERT_TRUE(first.decided);
    // A second launch from nothing: fresh singletons, a fresh save, the same seed and clock.
    Relaunch();
    OpenLevel(1);
    const RunResult second = PlayToTheEnd();
    ASSERT_TRUE(second.decided);
    EXPECT_EQ(first.transcript, second.transcript);
}

// The four moments a player sees most, written to /tmp/play_*.png: the level
// as it opens, a finger held with the aiming line drawn, bubbles dropping
// through the bumpers, and the cat's verdict.
TEST_F(LevelScenarioTest, Screenshots) {
    OpenLevel(1);
    StepFrames(30);
    EXPECT_TRUE(director()->saveScreenshot("/tmp/play_start.png"));

    bool aimed = false, fell = false, verdict = false;
    int fallFrames = 0, verdictFrames = 0;
    Watch watch;
    watch.shoot = [&](const Aim& aim) {
        if (aimed) return false;
        aimed = true;
        const unsigned long f = director()->getTotalFrames();
        backend()->queueEvent({f, eng::InputEvent::Kind::Down, aim.from, 0});
        backend()->queueEvent({f + 1, eng::InputEvent::Kind::Move, aim.to, 0});
        StepFrames(30);
        EXPECT_TRUE(GameControl::sharedGameControl()->getAimValid());
        EXPECT_TRUE(director()->saveScreenshot("/tmp/play_aim.png"));
        backend()->queueEvent({director()->getTotalFrames(), eng::InputEvent::Kind::Up, aim.to, 0});
        StepFrames(1);
        return true;
    };
    watch.everyFrame = [&] {
        if (!fell && FallingBodyCount() >= 4 && ++fallFrames == 40) {
            fell = true;
            EXPECT_TRUE(director()->saveScreenshot("/tmp/play_fall.png"));
        }
        if (!verdict && Decided() && ++verdictFrames == 45) {
            verdict = true;
            EXPECT_TRUE(director()->saveScreenshot("/tmp/play_result.png"));
        }
    };
    const RunResult run = PlayToTheEnd(watch);
    EXPECT_TRUE(run.decided);
    EXPECT_TRUE(aimed);
    EXPECT_TRUE(fell) << "no shot dropped bubbles";
    EXPECT_TRUE(verdict);
}

}  // namespace
}  // namespace play
