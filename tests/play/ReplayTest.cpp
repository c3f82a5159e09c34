// A game played through the touch screen is recorded, and played back in a
// freshly launched game on another clock and another seed: the same board,
// score and stars, with the player's own touches ignored. A replay that does
// not fit this game is refused before it starts, and one that no longer plays
// as recorded says so.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "board/BaseDataBoard.h"
#include "bubbles/BaseBubble.h"
#include "data/BaseDao.h"
#include "data/ConfigDao.h"
#include "data/DatabaseDao.h"
#include "engine/Director.h"
#include "gameplay/GameControl.h"
#include "gameplay/GameLayerDialog.h"
#include "gameplay/GameView.h"
#include "gameplay/LevelReplay.h"
#include "gameplay/OpenLevel.h"
#include "gameplay/ReplaySession.h"
#include "progress/BaseData.h"
#include "tests/play/PlayFixture.h"
#include "tutorial/TeachUtil.h"
#include "ui/BuyPropertyDialog.h"
#include "ui/DialogFactory.h"
#include "ui/GamePropertySprite.h"
#include "ui/MyMenuItemSprite.h"
#include "ui/PropertyItem.h"
#include "ui/PropertyUtil.h"

namespace play {
namespace {

constexpr int kLevel = 2;
constexpr int kBomb = 6, kDeicer = 10;
// A tap on the top bar: nothing in play answers it, a lesson screen goes.
const eng::Vec2 kTopBar(200, 930);

// Where the lessons of a level stand: a replay that skips a dismissal ends
// with a screen still up, or one screen short.
struct LessonState {
    bool up = false;
    int screensLeft = 0;
    bool operator==(const LessonState& o) const { return up == o.up && screensLeft == o.screensLeft; }
};
LessonState Lessons() {
    TeachUtil* teach = TeachUtil::sharedTeachUtil();
    return {teach->getIsTeaching(), teach->getScreensLeft()};
}
std::ostream& operator<<(std::ostream& out, const LessonState& l) {
    return out << (l.up ? "a lesson up, " : "no lesson up, ") << l.screensLeft << " screens left";
}
// The recording's n-th shot (0 the first); the lesson dismissed before it comes first.
replay::Event& NthShot(replay::Replay& r, int n) {
    for (replay::Event& e : r.events)
        if (e.kind == replay::Event::Kind::Shot && n-- == 0) return e;
    ADD_FAILURE() << "the recording has too few shots";
    return r.events.back();
}
// `e` among the recorded events, in frame order.
void Insert(replay::Replay& r, const replay::Event& e) {
    auto at = std::find_if(r.events.begin(), r.events.end(), [&](const replay::Event& x) { return x.frame > e.frame; });
    r.events.insert(at, e);
}
int Count(const replay::Replay& r, replay::Event::Kind kind, int prop = -1) {
    int n = 0;
    for (const replay::Event& e : r.events) n += e.kind == kind && (prop < 0 || e.prop == prop);
    return n;
}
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
            lessonsAtEnd_ = Lessons();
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
    // A finger on prop `id`'s button, the bar turned to its page first.
    void TapProp(int id) {
        GamePropertySprite* bar = PropertyUtil::instance()->getPropertySprite();
        ASSERT_NE(bar, nullptr);
        const auto& props = bar->getProps();
        for (size_t i = 0; i < props.size(); ++i)
            if (props[i]->ID == id) PropertyUtil::instance()->ShowPropertyIndex(int(i) / 4 + 1);
        PropertyItem* cell = bar->ItemFor(id);
        ASSERT_NE(cell, nullptr) << "no button for prop " << id;
        const eng::Vec2 p = cell->getFace()->convertToWorldSpace(eng::Vec2(0, 0));
        Tap(p.x, p.y);
        StepFrames(2);
    }
    // Closes the game screen as the leave question's yes does; the recording.
    replay::Replay LeaveRecorded() {
        StepFrames(240);  // the last fall lands
        lessonsRecorded_ = Lessons();
        DialogFactory::GetInstance()->CancelGameLayerDialog();
        StepFrames(1);
        EXPECT_TRUE(ReplaySession::shared()->HasRecording());
        return ReplaySession::shared()->getRecording();
    }
    void ExpectReplayedAsRecorded(const replay::Replay& r) {
        std::string line, error;
        ASSERT_EQ(Replay(r, line, error), 0) << error;
        EXPECT_EQ(ReplaySession::shared()->getReplayOutcome(), r.outcome)
            << "replayed: " << replay::OutcomeText(ReplaySession::shared()->getReplayOutcome())
            << "\nrecorded: " << replay::OutcomeText(r.outcome);
        EXPECT_EQ(lessonsAtEnd_, lessonsRecorded_);
    }
    LessonState lessonsRecorded_, lessonsAtEnd_;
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

TEST_F(ReplayTest, PropsUsedWhileRecordedAreUsedAgainAtTheirFramesOnASaveWithoutThem) {
    // Level 10 teaches nothing and offers the bomb and the de-icer.
    BaseDao::instance()->AddProperty(1, kBomb);
    BaseDao::instance()->AddProperty(1, kDeicer);
    BaseDao::instance()->AddDiamond(100);
    ReplaySession::shared()->RecordInMemory();
    OpenLevel(10);
    int fired = 0;
    for (float x : {120.0f, 520.0f, 300.0f, 60.0f, 400.0f, 220.0f, 580.0f}) {
        if (!WaitForTurn()) break;
        if (fired == 1) TapProp(kBomb);    // the one owned: the cannon takes a bomb
        if (fired == 2) TapProp(kDeicer);
        if (fired == 3) {
            // None left: the tap offers it, and bought it is used at once.
            TapProp(kBomb);
            StepFrames(30);
            auto* buy = static_cast<BuyPropertyDialog*>(DialogFactory::GetInstance()->getDialog(DialogFactory::kBuyProperty));
            ASSERT_TRUE(buy && buy->getParent()) << "no diamond offer for the bomb";
            const eng::Vec2 at = buy->getBuyButton()->convertToWorldSpaceAR(eng::Vec2());
            Tap(at.x, at.y);
            StepFrames(30);
            ASSERT_FALSE(buy->getParent()) << "the bomb was not bought";
            ASSERT_TRUE(WaitForTurn());
        }
        if (fired == 1 || fired == 3) {
            ASSERT_EQ(Board()->getCurrentReadyBubble()->getbubbleType(), BubbleType::Bomb) << "shot " << fired;
        }
        Shoot({320, 500}, {x, 700});
        ++fired;
    }
    ASSERT_EQ(fired, 7) << "the level ended or stalled before the shots were fired";
    const replay::Replay r = LeaveRecorded();
    // The tap that only opened the offer is not a use; the bought bomb is.
    EXPECT_EQ(Count(r, replay::Event::Kind::Prop, kBomb), 2);
    EXPECT_EQ(Count(r, replay::Event::Kind::Prop, kDeicer), 1);
    EXPECT_EQ(Count(r, replay::Event::Kind::Prop), 3);
    // What was bought is spent before the replay: its save must find the
    // units itself, or the taps would open the offer instead.
    while (BaseDao::instance()->GetPropertyCount(kBomb, 0) > 0) BaseDao::instance()->UsedProperty(kBomb);
    while (BaseDao::instance()->GetPropertyCount(kDeicer, 0) > 0) BaseDao::instance()->UsedProperty(kDeicer);
    ExpectReplayedAsRecorded(r);

    // The de-icer lasts the level: a second use is refused, and the replay says so.
    replay::Replay twice = r;
    long deiced = 0;
    for (const replay::Event& e : r.events)
        if (e.kind == replay::Event::Kind::Prop && e.prop == kDeicer) deiced = e.frame;
    Insert(twice, {replay::Event::Kind::Prop, deiced + 1, 0, kDeicer});
    std::string line, error;
    EXPECT_EQ(Replay(twice, line, error), 1);
    EXPECT_NE(error.find("prop 10 at frame " + std::to_string(deiced + 1) + " was refused"), std::string::npos) << error;
}

TEST_F(ReplayTest, LessonsDismissedWhileRecordedAreDismissedAgainAtTheirFrames) {
    enum class Dismiss { TopBar, Shot, Prop };
    struct Case {
        const char* name;
        int level;
        Dismiss by;
        int lessons;  // dismissals the game records
    };
    const Case cases[] = {
        // The tap that lifts the aiming lesson does not aim.
        {"level 1, the aiming lesson tapped away", 1, Dismiss::TopBar, 1},
        // The cat's lesson lets its touch go on: that touch is the first shot.
        {"level 2, the cat's lesson lifted by the first shot", 2, Dismiss::Shot, 1},
        // The ice, then the de-icer's screen, which uses the de-icer as it goes.
        {"level 3, both screens tapped away", 3, Dismiss::TopBar, 2},
        {"level 3, the de-icer's screen lifted by the de-icer", 3, Dismiss::Prop, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Relaunch();
        FollowFrames();
        ReplaySession::shared()->RecordInMemory();
        std::string error;
        ASSERT_TRUE(OpenLevelDirectly(c.level, error)) << error;
        RunThroughPreLevelNotice();
        StepFrames(3);
        ASSERT_TRUE(LessonUp()) << "no lesson on level " << c.level;
        int fired = 0;
        for (int i = 0; i < 4 && LessonUp(); ++i) {
            const bool propScreen = TeachUtil::sharedTeachUtil()->getLentProp() == kDeicer;
            if (c.by == Dismiss::Shot) {
                Drag(320, 500, 220, 700, 8);
                ++fired;
            } else if (c.by == Dismiss::Prop && propScreen) {
                TapProp(kDeicer);
            } else {
                Tap(kTopBar.x, kTopBar.y);
            }
            StepFrames(1);
        }
        ASSERT_FALSE(LessonUp()) << "a lesson screen would not go away";
        for (float x : {120.0f, 520.0f, 300.0f, 60.0f, 400.0f, 220.0f}) {
            if (!WaitForTurn()) break;
            Shoot({320, 500}, {x, 700});
            ++fired;
        }
        EXPECT_GE(fired, 6);
        const replay::Replay r = LeaveRecorded();
        EXPECT_GE(Count(r, replay::Event::Kind::Lesson), c.lessons);
        if (c.by == Dismiss::Shot) {
            ASSERT_GE(r.events.size(), 2u);
            EXPECT_EQ(r.events[0].kind, replay::Event::Kind::Lesson);
            EXPECT_EQ(r.events[1].kind, replay::Event::Kind::Shot);
            EXPECT_EQ(r.events[1].frame, r.events[0].frame) << "the dismissing touch fired the first shot";
        }
        if (c.level == 3) {
            // Used by the lesson itself, the de-icer is not an event of its
            // own; tapped, it is, and the lesson knows the tap was on it.
            EXPECT_EQ(Count(r, replay::Event::Kind::Prop, kDeicer), c.by == Dismiss::Prop ? 1 : 0);
            EXPECT_EQ(Count(r, replay::Event::Kind::Lesson, kDeicer), c.by == Dismiss::Prop ? 1 : 0);
        }
        ExpectReplayedAsRecorded(r);
    }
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
         [](replay::Replay& r) { NthShot(r, 1).frame = NthShot(r, 0).frame + 1; }, "found no open turn"},
        {"another result recorded",
         [](replay::Replay& r) { r.outcome.score += 10; }, "the game no longer plays as recorded"},
        {"another seed", [](replay::Replay& r) { r.seed ^= 0x1234; }, "no longer plays as recorded"},
        // Level 2 has no bomb in its bar; its lesson is gone by the second shot.
        {"a prop the bar does not offer",
         [](replay::Replay& r) { Insert(r, {replay::Event::Kind::Prop, NthShot(r, 0).frame + 1, 0, kBomb}); },
         "does not offer it on this level"},
        {"a lesson dismissed twice",
         [](replay::Replay& r) { Insert(r, {replay::Event::Kind::Lesson, NthShot(r, 1).frame + 1, 0, 0}); },
         "was not on screen"},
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
    replay::Replay r = RecordAGame();
    const long secondShot = NthShot(r, 1).frame;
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
    for (int i = 0; i < 1200 && ReplaySession::shared()->getFrame() < secondShot + 5; ++i) StepFrames(1);
    ASSERT_GT(ReplaySession::shared()->getFrame(), secondShot) << "play never got past the second shot";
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

// The last level the game ships replays like any other. One past it is
// refused, and so is a level one of whose board cells changed since the
// recording, before anything opens.
TEST_F(ReplayTest, TheLastLevelReplaysAndOnePastItOrAChangedCellIsRefused) {
    const int last = ConfiguredLevelCount();
    ASSERT_EQ(last, 120);
    ReplaySession::shared()->RecordInMemory();
    OpenLevel(last);
    for (float x : {120.0f, 520.0f}) {
        ASSERT_TRUE(WaitForTurn());
        Shoot({320, 500}, {x, 700});
    }
    const replay::Replay r = LeaveRecorded();
    ASSERT_EQ(r.level, last);
    ExpectReplayedAsRecorded(r);

    std::string error;
    replay::Replay past = r;
    past.level = last + 1;
    past.levelHash = replay::LevelHash(last + 1);
    EXPECT_FALSE(ReplaySession::shared()->StartReplay(past, "game.txt", error));
    EXPECT_NE(error.find("level 121 is not one of this game's levels (1 to 120)"), std::string::npos) << error;

    // One cell of the board: a red bubble in the top row becomes a blue one.
    ASSERT_EQ(ConfigDao::sharedConfigDao()->Dao().ExecSql(
                  data::SqlFormat("UPDATE LevelMap SET col_0 = '1,2' WHERE level=%d AND row_id=0", last).c_str()),
              SQLITE_OK);
    EXPECT_FALSE(ReplaySession::shared()->StartReplay(r, "game.txt", error));
    EXPECT_NE(error.find("level 120 has changed since this game was recorded"), std::string::npos) << error;
    EXPECT_FALSE(ReplaySession::shared()->IsReplaying());
    EXPECT_TRUE(Screen() == nullptr || Screen()->getParent() == nullptr);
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
