// The game around the levels, walked as a player walks it: from a fresh data
// directory, with no flag, through the start screen, the daily reward, the
// map, the start dialog, the pre-level notice, a level played to its end, the
// result, the card flip and on to the next level; a failed level and an empty
// lives stock; the daily reward across days. Every step is a tap through the
// real touch dispatcher on the node the player sees, and what is claimed is
// checked in the save.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "board/BaseDataBoard.h"
#include "bubbles/BaseBubble.h"
#include "data/BaseDao.h"
#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/Scale9Sprite.h"
#include "engine/TMXTiledMap.h"
#include "engine/Texture2D.h"
#include "gameplay/GameControl.h"
#include "gameplay/GameLayerDialog.h"
#include "gameplay/GameView.h"
#include "progress/BaseData.h"
#include "progress/GameClock.h"
#include "progress/HealthUtil.h"
#include "tests/play/LevelBot.h"
#include "tests/play/PlayFixture.h"
#include "ui/DialogFactory.h"
#include "ui/FlopRewardDialog.h"
#include "ui/GamePreNoticeDialog.h"
#include "ui/GameResultDialog.h"
#include "ui/LevelItem.h"
#include "ui/LevelLayer.h"
#include "ui/LoginRewardDialog.h"
#include "ui/MyMenuItemSprite.h"
#include "ui/StartGameDialog.h"

namespace play {
namespace {

constexpr unsigned long kMaxFramesPerTurn = 60 * 20;
constexpr long long kDayMillis = 24LL * 3600 * 1000;

// The first node under `root` (itself included) that is a T and on screen.
template <class T>
T* FindShown(eng::Node* root) {
    if (!root || !root->isVisible()) return nullptr;
    if (T* t = dynamic_cast<T*>(root)) return t;
    for (eng::Node* child : root->getChildren())
        if (T* t = FindShown<T>(child)) return t;
    return nullptr;
}

bool OnScreen(eng::Node* node) {
    for (eng::Node* n = node; n; n = n->getParent()) {
        if (!n->isVisible()) return false;
        if (dynamic_cast<eng::Scene*>(n)) return true;
    }
    return false;
}

class LoopScenarioTest : public PlayFixture {
protected:
    bool WithStartScreen() const override { return true; }

    // Where the middle of `node` is drawn and how big it is drawn.
    static eng::Rect Drawn(eng::Node* node) {
        const eng::Size& s = node->getContentSize();
        const eng::Vec2 a = node->convertToWorldSpace(eng::Vec2(0, 0));
        const eng::Vec2 b = node->convertToWorldSpace(eng::Vec2(s.width, s.height));
        return eng::Rect((a.x + b.x) / 2, (a.y + b.y) / 2, b.x - a.x, b.y - a.y);
    }

    // Taps the middle of `node` where it is drawn, once it has come to rest
    // (dialogs slide in: a player taps what stands still; a breathing button
    // keeps its place),
    // then lets `frames` pass.
    void TapNode(eng::Node* node, unsigned long frames = 2) {
        ASSERT_NE(node, nullptr);
        ASSERT_TRUE(OnScreen(node)) << "the player cannot see what the test taps";
        int still = 0;
        eng::Rect last = Drawn(node);
        for (int i = 0; i < 180 && still < 5; ++i) {
            StepFrames(1);
            const eng::Rect now = Drawn(node);
            still = now.origin.x == last.origin.x && now.origin.y == last.origin.y ? still + 1 : 0;
            last = now;
        }
        ASSERT_GE(still, 5) << "what the test taps never stops moving";
        const eng::Vec2 at = last.origin;
        Tap(at.x, at.y);
        StepFrames(frames);
    }

    // Runs frames until `done` holds, at most `limit`; false when it never did.
    bool RunUntil(const std::function<bool()>& done, unsigned long limit) {
        for (unsigned long i = 0; i < limit; ++i) {
            if (done()) return true;
            StepFrames(1);
        }
        return done();
    }

    template <class T>
    T* Dialog(DialogFactory::DialogKind kind) const {
        auto* d = static_cast<T*>(DialogFactory::GetInstance()->getDialog(kind));
        return d && d->getParent() && OnScreen(d) ? d : nullptr;
    }

    DBUserInfoPtr SavedProfile() const { return BaseDao::instance()->QueryUserInfo(); }

    // The day's reward, when it is offered on the map: collected, then closed.
    void CollectTheDaysReward(int expectCoins) {
        LoginRewardDialog* reward = nullptr;
        ASSERT_TRUE(RunUntil([&] { return (reward = FindShown<LoginRewardDialog>(map())) != nullptr; }, 120))
            << "the first start of the day offers the login reward";
        ASSERT_TRUE(RunUntil([&] { return reward->getReceiveButton() && OnScreen(reward->getReceiveButton()); }, 60));
        const float before = SavedProfile()->Coin;
        TapNode(reward->getReceiveButton(), 2);
        EXPECT_EQ(reward->getPaidCoins(), expectCoins);
        EXPECT_FLOAT_EQ(SavedProfile()->Coin, before + float(expectCoins)) << "the coins are in the save";
        ASSERT_TRUE(RunUntil([&] { return FindShown<LoginRewardDialog>(map()) == nullptr; }, 60 * 5))
            << "the reward dialog closes by itself after the box opens";
    }

    // From the map: level `level`'s button, the start dialog, its start button.
    StartGameDialog* OpenStartDialog(int level) {
        LevelItem* item = map()->getLevelItem(level);
        EXPECT_NE(item, nullptr);
        if (!item) return nullptr;
        TapNode(item, 30);
        StartGameDialog* start = Dialog<StartGameDialog>(DialogFactory::kStartGame);
        EXPECT_NE(start, nullptr) << "tapping level " << level << " opens its start dialog";
        if (start) {
            EXPECT_EQ(start->getLevel(), level);
        }
        return start;
    }

    // The start button, the heart's flight, the game screen and its pre-level
    // notice, skipped by a tap, until the first bubble is loaded.
    void StartTheLevel(StartGameDialog* start) {
        ASSERT_NE(start, nullptr);
        TapNode(start->getStartButton(), 2);
        ASSERT_TRUE(RunUntil([&] { return Screen() && OnScreen(Screen()); }, 120)) << "the game screen opens";
        GamePreNoticeDialog* notice = nullptr;
        ASSERT_TRUE(RunUntil([&] { return (notice = Dialog<GamePreNoticeDialog>(DialogFactory::kGamePreNotice)) &&
                                          notice->getBackground() && notice->getBackground()->isVisible(); },
                             180))
            << "the pre-level notice shows the goal";
        EXPECT_FALSE(notice->getTextLabel()->getString().empty()) << "the notice says what the goal is";
        TapNode(notice->getBackground(), 1);
        ASSERT_TRUE(RunUntil([&] { return Screen()->getLevelStarted() && Board()->getCurrentReadyBubble(); }, 240))
            << "ready, go, and the level starts";
    }



    // The bot plays the open level until the result dialog is up.
    GameResultDialog* PlayUntilTheResult() {
        int shots = 0;
        while (!GameView::sharedGameView()->IsLevelDecided()) {
            unsigned long waited = 0;
            while (!TurnOpen() && !GameView::sharedGameView()->IsLevelDecided() && waited++ < kMaxFramesPerTurn)
                StepFrames(1);
            if (GameView::sharedGameView()->IsLevelDecided()) break;
            if (waited >= kMaxFramesPerTurn) {
                ADD_FAILURE() << "the turn after shot " << shots << " never opened";
                return nullptr;
            }
            Aim aim;
            if (!ChooseAim(aim, NodesToAvoid())) {
                ADD_FAILURE() << "nothing to aim with at shot " << shots + 1;
                return nullptr;
            }
            Shoot(aim.from, aim.to);
            ++shots;
        }
        GameResultDialog* result = nullptr;
        EXPECT_TRUE(RunUntil([&] { return (result = Dialog<GameResultDialog>(DialogFactory::kGameResult)) != nullptr; },
                             60 * 15))
            << "the result dialog comes after the cat's verdict";
        return result;
    }
};

TEST_F(LoopScenarioTest, FromTheFirstStartThroughLevelOneToLevelTwosStartDialog) {
    PassStartScreen();
    CollectTheDaysReward(100);
    EXPECT_EQ(map()->getFrontierLevel(), 1);
    ASSERT_NE(map()->getLevelItem(1), nullptr);
    EXPECT_EQ(map()->getLevelItem(1)->getStatus(), 2) << "a new player's first level is the current one";
    ASSERT_NE(map()->getLevelItem(2), nullptr);
    EXPECT_EQ(map()->getLevelItem(2)->getStatus(), 0);

    StartGameDialog* start = OpenStartDialog(1);
    ASSERT_NE(start, nullptr);
    const int livesBefore = SavedProfile()->Health;
    ASSERT_EQ(livesBefore, 5);
    StartTheLevel(start);
    EXPECT_EQ(SavedProfile()->Health, livesBefore - 1) << "starting spends one life, in the save";
    EXPECT_FALSE(map()->getTiledMap()->isVisible()) << "the map hides under the level";

    const float coinsBefore = SavedProfile()->Coin;
    GameResultDialog* result = PlayUntilTheResult();
    ASSERT_NE(result, nullptr);
    ASSERT_TRUE(result->getPassed()) << "the bot passes level 1";
    EXPECT_GE(result->getStarsWon(), 1);
    EXPECT_EQ(SavedProfile()->Health, livesBefore) << "a pass gives the life back";
    const int coinTable[] = {0, 120, 320, 520};
    EXPECT_EQ(result->getCoinsWon(), coinTable[result->getStarsWon()]) << "a first pass pays by the stars";

    // The card flip after the wait; one card turned pays 20 to 49 coins.
    FlopRewardDialog* flop = nullptr;
    ASSERT_TRUE(RunUntil([&] { return (flop = Dialog<FlopRewardDialog>(DialogFactory::kFlopReward)) != nullptr; },
                         60 * 4))
        << "a pass with a star offers the card flip";
    StepFrames(30);
    TapNode(flop->getCardBack(2), 40);
    EXPECT_EQ(flop->getFloppedCard(), 2);
    EXPECT_GE(flop->getWonCoins(), 20);
    EXPECT_LE(flop->getWonCoins(), 49);
    ASSERT_TRUE(RunUntil([&] { return flop->getContinueButton() && OnScreen(flop->getContinueButton()); }, 60));
    TapNode(flop->getContinueButton(), 40);
    EXPECT_FLOAT_EQ(SavedProfile()->Coin, coinsBefore + float(result->getCoinsWon() + flop->getWonCoins()))
        << "both rewards are in the save";

    // Next: the game screen closes, the marker travels, level 2's start dialog opens.
    ASSERT_TRUE(RunUntil([&] { return result->getButtonsEnabled(); }, 120));
    TapNode(result->getButton(2), 2);
    StartGameDialog* next = nullptr;
    ASSERT_TRUE(RunUntil([&] { return (next = Dialog<StartGameDialog>(DialogFactory::kStartGame)) != nullptr; },
                         60 * 5))
        << "the next level's start dialog opens after the marker's travel";
    EXPECT_EQ(next->getLevel(), 2);
    EXPECT_FALSE(Screen() && Screen()->getParent()) << "the game screen is gone";
    EXPECT_TRUE(map()->getTiledMap()->isVisible());

    // The save and the map agree on what was done.
    UserLevelDictPtr levels = BaseDao::instance()->QueryLevelInfo();
    ASSERT_NE(levels, nullptr);
    auto row = levels->find(1);
    ASSERT_NE(row, levels->end()) << "level 1's pass is stored";
    EXPECT_EQ(row->second->Star, result->getStarsWon());
    EXPECT_EQ(SavedProfile()->Level, 2) << "the frontier moved on";
    EXPECT_EQ(map()->getFrontierLevel(), 2);
    EXPECT_EQ(map()->getLevelItem(1)->getStatus(), 1);
    EXPECT_EQ(map()->getLevelItem(1)->getShownStars(), result->getStarsWon());
    EXPECT_EQ(map()->getLevelItem(2)->getStatus(), 2);
    ASSERT_NE(map()->getMarker(), nullptr);
    const eng::Vec2 marker = map()->getMarker()->getPosition(), item2 = map()->getLevelItem(2)->getPosition();
    EXPECT_NEAR(marker.x, item2.x, 1);
    EXPECT_NEAR(marker.y, item2.y, 1);
}

TEST_F(LoopScenarioTest, AFailedLevelCostsItsLifeAndWithNoLivesLeftTheGameOffersMore) {
    PassStartScreen();
    CollectTheDaysReward(100);
    StartTheLevel(OpenStartDialog(1));
    ASSERT_EQ(SavedProfile()->Health, 4);

    // One shot left, and the top cannot be cleared with it.
    BaseData::sharedBaseData()->getLevelData()->setShootBubbleCount(1);
    GameResultDialog* result = PlayUntilTheResult();
    ASSERT_NE(result, nullptr);
    EXPECT_FALSE(result->getPassed());
    EXPECT_EQ(SavedProfile()->Health, 4) << "a failed level keeps the life it cost";
    ASSERT_NE(result->getFailureLabel(), nullptr);
    EXPECT_FALSE(result->getFailureLabel()->getString().empty()) << "the failure says why";
    EXPECT_GE(Played("music/unpassLevel.mp3"), 1);
    UserLevelDictPtr levels = BaseDao::instance()->QueryLevelInfo();
    ASSERT_NE(levels, nullptr);
    EXPECT_EQ(levels->count(1), 0u) << "a fail stores no result";

    // Replay: straight back to level 1's start dialog.
    ASSERT_TRUE(RunUntil([&] { return result->getButtonsEnabled(); }, 60));
    TapNode(result->getButton(1), 2);
    StartGameDialog* again = nullptr;
    ASSERT_TRUE(RunUntil([&] { return (again = Dialog<StartGameDialog>(DialogFactory::kStartGame)) != nullptr; }, 180))
        << "replay reopens the start dialog";
    EXPECT_EQ(again->getLevel(), 1);

    // No lives left: the start button offers to buy lives, and the map counts
    // down to the next one.
    ASSERT_EQ(BaseDao::instance()->UpdateUserHealthInfo(0), 0);
    BaseData::sharedBaseData()->LoadUserInfo();
    HealthUtil::instance()->UpdateHealth();
    TapNode(again->getStartButton(), 30);
    EXPECT_EQ(SavedProfile()->Health, 0) << "nothing is spent";
    EXPECT_FALSE(again->getIsStarting()) << "the start button works again after the offer";
    EXPECT_NE(Dialog<CCBaseDialog>(DialogFactory::kBuyProperty), nullptr) << "buying lives is offered";
    EXPECT_FALSE(Screen() && Screen()->getParent()) << "no level starts without a life";
    const HealthBarState& bar = HealthUtil::instance()->State();
    EXPECT_TRUE(bar.countdownVisible);
    EXPECT_EQ(bar.livesText, "x0");
    EXPECT_NE(bar.countdownText.find(':'), std::string::npos) << bar.countdownText;
}

// What only a level and the dialogs around it show (the game screen's
// background, the goal's font, the shot counter's digits) stays decoded from
// a level's result to the start dialog it leads to, waits undecoded while the
// player is on the map alone, and is back before the next start dialog's first
// frame, so its goal and then the level show whole.
TEST_F(LoopScenarioTest, TheLevelsPicturesWaitUndecodedOnTheMapAndComeBackWithTheStartDialog) {
    PassStartScreen();
    CollectTheDaysReward(100);
    StartTheLevel(OpenStartDialog(1));
    eng::TextureCache* cache = eng::TextureCache::getInstance();
    const char* const pictures[] = {"game/game_background.png", "fnt/notice.png", "fnt/game_number.png"};
    auto decoded = [cache](const char* path) {
        eng::Texture2D* t = cache->textureForKey(path);
        return t && t->hasPixels();
    };
    for (const char* p : pictures) ASSERT_TRUE(decoded(p)) << p << " is shown in the level";

    BaseData::sharedBaseData()->getLevelData()->setShootBubbleCount(1);
    GameResultDialog* result = PlayUntilTheResult();
    ASSERT_NE(result, nullptr);
    ASSERT_TRUE(RunUntil([&] { return result->getButtonsEnabled(); }, 60));
    TapNode(result->getButton(1), 2);  // replay
    StartGameDialog* again = nullptr;
    ASSERT_TRUE(RunUntil([&] { return (again = Dialog<StartGameDialog>(DialogFactory::kStartGame)) != nullptr; }, 180));
    StepFrames(120);
    for (const char* p : pictures) EXPECT_TRUE(decoded(p)) << p << " stays while a dialog is up on the map";

    TapNode(again->getCloseButton(), 30);
    ASSERT_FALSE(map()->IsHaveDialog()) << "the map is alone";
    for (const char* p : pictures) EXPECT_TRUE(decoded(p)) << p << ": not at once";
    StepFrames(60);
    for (const char* p : pictures) {
        EXPECT_NE(cache->textureForKey(p), nullptr) << p << " stays known to what shows it";
        EXPECT_FALSE(decoded(p)) << p << " waits undecoded on the map";
    }
    EXPECT_TRUE(map()->HasMapPictures());
    // A locked level's notice has none of them.
    TapNode(map()->getLevelItem(2), 2);
    CCBaseDialog* notice = DialogFactory::GetInstance()->getDialog(DialogFactory::kNotice);
    ASSERT_TRUE(notice && notice->getParent()) << "level 2 says what opens it";
    for (const char* p : pictures) EXPECT_FALSE(decoded(p)) << p << " is not decoded for a notice";
    notice->CancelNoAnim();
    StepFrames(2);

    LevelItem* item = map()->getLevelItem(1);
    ASSERT_NE(item, nullptr);
    TapNode(item, 1);  // the dialog's first frame
    CCBaseDialog* start = DialogFactory::GetInstance()->getDialog(DialogFactory::kStartGame);
    ASSERT_TRUE(start && start->getParent()) << "level 1's start dialog opens";
    for (const char* p : pictures) EXPECT_TRUE(decoded(p)) << p << " is back as the dialog opens";
    StartTheLevel(static_cast<StartGameDialog*>(start));
    for (const char* p : pictures) EXPECT_TRUE(decoded(p)) << p << " is shown in the level";
}

// The daily reward follows the calendar: once a day, the streak kept by the
// next day and lost after a missed one. Each start is a new launch on the same
// save with the game clock moved on.
TEST_F(LoopScenarioTest, TheDailyRewardFollowsTheCalendar) {
    PassStartScreen();
    CollectTheDaysReward(100);
    EXPECT_EQ(SavedProfile()->ContinuousLogin, 1);

    struct Start {
        long long after;  // since the first start
        bool offered;
        int coins;
        int streakAfter;
    };
    const Start starts[] = {
        {3600 * 1000LL, false, 0, 1},          // later the same day: nothing more
        {kDayMillis, true, 120, 2},            // the next day: the second day's reward
        {kDayMillis + 600000, false, 0, 2},    // again that day: nothing
        {3 * kDayMillis, true, 100, 1},        // a day missed: the streak starts over
    };
    for (const Start& s : starts) {
        SCOPED_TRACE(s.after);
        RelaunchKeepingSave(kClockMillis + s.after);
        PassStartScreen();
        if (s.offered) {
            CollectTheDaysReward(s.coins);
        } else {
            StepFrames(60);
            EXPECT_EQ(FindShown<LoginRewardDialog>(map()), nullptr) << "no second reward on the same day";
        }
        EXPECT_EQ(SavedProfile()->ContinuousLogin, s.streakAfter);
    }
}

}  // namespace
}  // namespace play
