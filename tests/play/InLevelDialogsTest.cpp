// The pause dialog, the leave / replay / quit question and the result dialog
// on the real game screen over the level map, pressed through the real touch
// dispatcher: what each button does to the save, the screen and the map's
// notifications, and screenshots of each in both languages.
#include <SDL.h>
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "app/AnalyticsLog.h"
#include "app/UmengUtil.h"
#include "board/BaseDataBoard.h"
#include "data/BaseDao.h"
#include "engine/Audio.h"
#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/Layer.h"
#include "engine/NotificationCenter.h"
#include "engine/Renderer.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrame.h"
#include "gameplay/GameLayerDialog.h"
#include "gameplay/GameView.h"
#include "gameplay/ResultStarSprite.h"
#include "gameplay/TimerSprite.h"
#include "media/DataModel.h"
#include "progress/BaseData.h"
#include "progress/GameClock.h"
#include "tests/play/PlayFixture.h"
#include "ui/DialogFactory.h"
#include "ui/ExitGameNoticeDialog.h"
#include "ui/InfoDialogParts.h"
#include "ui/GameResultDialog.h"
#include "ui/LevelLayer.h"
#include "ui/MyMenuItemSprite.h"
#include "ui/NotificationNames.h"
#include "ui/PauseGameDialog.h"

namespace play {
namespace {

// Drives the in-level dialogs on a launched game and checks each outcome in the database row, the
// profile's copy of it, the dialog tree and the map's notifications. A test first opens a level,
// which records the layer under the game screen, then arranges history, goal and score, and then
// ends the level or presses a button. Dialogs are fetched from the factory and pressed with taps
// at their place on screen, so a dialog has to finish sliding in before it is tapped.
// Notifications are tallied by name in a map that outlives a relaunch inside one test, so looped
// cases that count them clear it first.
class InLevelDialogsTest : public PlayFixture {
protected:
    // Observers are added after the base SetUp has launched the game. The counts are not cleared
    // here, so a test that calls Relaunch and then compares counts clears posted_ itself.
    void SetUp() override {
        PlayFixture::SetUp();
        // The name is captured by value because the loop variable is gone by the time a
        // notification arrives; a reference to it would dangle. Each lambda then counts under its
        // own name.
        for (const char* name : {notify::kEnterNextLevelGame, notify::kRePlayGame, notify::kUpdateLevelLayerItem})
            eng::NotificationCenter::getInstance()->addObserver(this, name, [this, name] { ++posted_[name]; });
    }
    // The observers hold this fixture's pointer, so they go before the base fixture is taken down.
    // The language goes back to "zh" last, which keeps a test that switched it from changing the
    // texts the next test sees. A language meant for the next launch therefore has to be set after
    // this call.
    void TearDown() override {
        for (const char* name : {notify::kEnterNextLevelGame, notify::kRePlayGame, notify::kUpdateLevelLayerItem})
            eng::NotificationCenter::getInstance()->removeObserver(this, name);
        PlayFixture::TearDown();
        DataModel::SetLanguage("zh");
    }

    // The level opened over the map, as the start button does it.
    void Open(int level) {
        OpenLevel(level);
        // The game screen's parent at this moment is the layer that gets the screen back when the
        // level is left. It is kept because Screen()->getParent() is null once the level has
        // closed. A parent that is not a BaseLayer gives null here and fails the next assertion.
        host_ = dynamic_cast<BaseLayer*>(Screen()->getParent());
        ASSERT_NE(host_, nullptr);
    }
    DialogFactory* Factory() const { return DialogFactory::GetInstance(); }
    BaseData* Profile() const { return BaseData::sharedBaseData(); }
    // The layer inside the game screen that the in-level dialogs are shown on and counted by. It
    // is not host_, which lies under the whole screen and has its own dialog count.
    BaseLayer* Level() const { return Screen()->getGameLayer(); }
    // The cast is checked by nothing but the kind asked for, so kind and class have to be kept in
    // step. The result can be null before the dialog was first shown, and a closed dialog can
    // still be returned; whether it is on screen is told by getParent(), not by the pointer.
    PauseGameDialog* Pause() const { return static_cast<PauseGameDialog*>(Factory()->getDialog(DialogFactory::kPause)); }
    ExitGameNoticeDialog* Question() const {
        return static_cast<ExitGameNoticeDialog*>(Factory()->getDialog(DialogFactory::kExitGameNotice));
    }
    GameResultDialog* Result() const {
        return static_cast<GameResultDialog*>(Factory()->getDialog(DialogFactory::kGameResult));
    }
    // Indexing the map creates a zero entry for a name that was not posted, so expecting 0 works
    // without a lookup first. That insertion is also why this method is not const.
    int Posted(const char* name) { return posted_[name]; }

    // Taps the middle of a node as the player would.
    void TapNode(eng::Node* node) {
        ASSERT_NE(node, nullptr);
        // A tap on a hidden button would land on whatever lies there and could pass for a press
        // that did nothing, so a hidden node fails here instead.
        ASSERT_TRUE(node->isVisible());
        const eng::Size& s = node->getContentSize();
        // The point is given in the node's own space, measured from its lower left corner, so half
        // the size is the middle wherever the anchor is: a 100 by 60 button is tapped at (50, 30)
        // of itself. It is converted at the moment of the tap, so a button still sliding is hit
        // where it is now.
        const eng::Vec2 p = node->convertToWorldSpace(eng::Vec2(s.width / 2, s.height / 2));
        Tap(p.x, p.y);
    }
    void TapPauseButton() {
        // The pause button is the child with tag 0 of the game screen's button menu. The frames
        // stepped afterwards let the dialog come to rest, so a caller can tap its buttons straight
        // away.
        TapNode(Screen()->getButtonMenu()->getChildByTag(0));
        StepFrames(60);  // slid in, buttons popped
    }

    // The level ends with the score of `stars` stars (0: below the first),
    // judged on stars alone, and the result dialog takes over.
    void EndLevel(int stars) {
        // Pass type 2 makes the score alone decide, so callers need not arrange the top row. Goal,
        // score and the end of play are all set before the result is asked for, because the result
        // is judged from them.
        Profile()->getLevelData()->setPassType(2);
        // The score is exactly the threshold: 2 gives GetStarScore(2), which is enough for two
        // stars and not for three. 0 gives no points and a failed level.
        Board()->setAllScore(stars > 0 ? Board()->GetStarScore(stars) : 0);
        Board()->setIsPlayingGame(false);
        Factory()->ShowGameResultDialog(Level());
        StepFrames(30);  // slid in, buttons popped; the card-flip reward is at least 1 s away
    }
    // Until the buttons answer: the stars, the wait, the card-flip reward's
    // second. The card-flip reward is put away so the result is on top again.
    void WaitForResultButtons() {
        // 240 frames are about four seconds, enough for three stars, the wait after them and the
        // card flip to come up. The flip is cancelled without its animation, so the result's
        // buttons can be tapped in the next statement.
        StepFrames(4 * 60);
        if (CCBaseDialog* flop = Factory()->getDialog(DialogFactory::kFlopReward)) flop->CancelNoAnim();
        ASSERT_TRUE(Result()->getButtonsEnabled());
    }
    // The player has reached `frontier`; `level` was passed `passes` times with `stars`.
    void SetHistory(int frontier, int level, int passes, int stars, int score) {
        // Writes the history straight to the database. With passes at 0 no row is stored for the
        // level, which is how a level that was never passed looks, whatever the frontier says.
        BaseDao* dao = BaseDao::instance();
        ASSERT_EQ(dao->UpdateUserLevelInfo(frontier), 0);
        if (passes > 0) {
            UserLevelInfo info;
            info.ID = level;
            info.Star = stars;
            info.Score = score;
            info.PassCount = passes;
            ASSERT_EQ(dao->InsertLevelInfo(info), 0);
        }
        // The profile keeps its own copy of the user row and the level rows. Both are read again
        // after the direct writes, or the result dialog would be judged against the history from
        // before them.
        Profile()->LoadUserInfo();
        Profile()->LoadUserLevelDatas();
    }
    // Queries the database on each call, while Profile()->getUserInfo() is the copy in memory.
    // Tests compare both, since a reward could reach one and not the other.
    DBUserInfoPtr Saved() const { return BaseDao::instance()->QueryUserInfo(); }

    // The brightness (0-255) of the screen's pixel at design point p.
    int Luma(const eng::Vec2& p) const {
        SDL_Surface* s = director()->getRenderer()->readPixels();
        // Without a surface the answer is -1, which lies outside the range of a real brightness.
        if (!s) return -1;
        // Design coordinates grow upwards and surface rows downwards, so the row is flipped: on a
        // surface 960 rows high, y 530 is row 429. Each pixel takes 4 bytes, so x 320 lies 1280
        // bytes into the row. The point must be inside the surface, and the surface must have one
        // pixel per design unit.
        const uint8_t* px = static_cast<const uint8_t*>(s->pixels) + (s->h - 1 - int(p.y)) * s->pitch + int(p.x) * 4;
        // Weights of 3, 6 and 1 over 10 add up to one, so a white pixel gives (765 + 1530 + 255) /
        // 10 = 255. The sum is taken before the surface is freed because px points into it.
        const int luma = (px[0] * 3 + px[1] * 6 + px[2]) / 10;
        SDL_FreeSurface(s);
        return luma;
    }

    // How often each observed notification was posted, by name. A name that was not posted has no
    // entry until Posted asks for it.
    std::map<std::string, int> posted_;
    BaseLayer* host_ = nullptr;  // what the game screen is shown on
};

// ---- the result dialog ----

TEST_F(InLevelDialogsTest, CoinsFollowTheFrontierAndReplayTables) {
    struct Case {
        const char* what;
        int frontier, passes, stars, coins;
        bool movesFrontier;
    } cases[] = {
        {"first pass at the frontier, 1 star", 1, 0, 1, 120, true},
        {"first pass at the frontier, 2 stars", 1, 0, 2, 320, true},
        {"first pass at the frontier, 3 stars", 1, 0, 3, 520, true},
        {"replay of an old level, 3 stars, passed once", 5, 1, 3, 220, false},
        {"replay of an old level, 2 stars, passed three times", 5, 3, 2, 120, false},
        {"replay after four passes", 5, 4, 3, 20, false},
        {"behind the frontier with no stored result", 5, 0, 3, 20, false},
    };
    // Each case starts from a new save, so coins and history do not add up across cases. In the
    // fourth, the frontier is 5 and level 1 has one stored pass: three stars then pay 220 instead
    // of the 520 of a first pass, and the current level stays 1.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Relaunch();
        Open(1);
        SetHistory(c.frontier, 1, c.passes, 1, 1);
        // The start dialog spent a life on this level.
        Profile()->ReduceAndSaveHealthData();
        // Read after the start's life is spent, so lives + 1 below is the stock the player had
        // before starting.
        const int lives = Saved()->Health;
        const float coins = Saved()->Coin;
        EndLevel(c.stars);
        GameResultDialog* result = Result();
        ASSERT_NE(result, nullptr);
        ASSERT_TRUE(result->getPassed());
        EXPECT_EQ(result->getCoinsWon(), c.coins);
        EXPECT_EQ(Saved()->Coin, coins + c.coins) << "the coins are stored";
        EXPECT_EQ(Profile()->getUserInfo()->Coin, coins + c.coins) << "and shown";
        EXPECT_EQ(Saved()->Health, lives + 1) << "the life comes back";
        ASSERT_NE(result->getReward(kRewardCoin), nullptr);
        EXPECT_EQ(result->getReward(kRewardCoin)->getCountLabel()->getString(), std::to_string(c.coins));
        EXPECT_EQ(result->getReward(kRewardLife)->getCountLabel()->getString(), "1");
        EXPECT_EQ(result->getHasNextLevel(), c.movesFrontier);
        EXPECT_EQ(Profile()->getCurrentLevel(), c.movesFrontier ? 2 : 1);
        EXPECT_EQ(result->getParent(), Level()) << "shown over the level";
    }
}

// A score of exactly the first star's is a pass under either kind of goal:
// the frontier's coins for one star, the life back, one star lit and the card
// flip after its second. One point less is no pass: no coins, no card flip.
TEST_F(InLevelDialogsTest, ExactlyOneStarIsAPassWithItsCoinsLifeAndCardFlip) {
    struct Case { int passType; float belowBy; bool passes; };
    for (const Case c : {Case{2, 0, true}, Case{1, 0, true}, Case{2, 1, false}, Case{1, 1, false}}) {
        SCOPED_TRACE("pass type " + std::to_string(c.passType) + ", " + std::to_string(int(c.belowBy)) +
                     " below the first star");
        Relaunch();
        Open(1);
        Profile()->ReduceAndSaveHealthData();  // the start dialog's life
        const int lives = Saved()->Health;
        const float coins = Saved()->Coin;
        Profile()->getLevelData()->setPassType(c.passType);
        // The top row emptied enough for the first kind of goal.
        Board()->setVacantPositionCount(11);
        // With 11 top spaces cleared the first kind of goal has its spaces, so under both pass
        // types the score is what decides. Taking belowBy off the first star's score gives the two
        // sides of the limit: exactly on it passes, one point under it fails.
        Board()->setAllScore(Board()->GetStarScore(1) - c.belowBy);
        Board()->setIsPlayingGame(false);
        Factory()->ShowGameResultDialog(Level());
        StepFrames(30);
        GameResultDialog* result = Result();
        ASSERT_NE(result, nullptr);
        EXPECT_EQ(result->getPassed(), c.passes);
        EXPECT_EQ(result->getStarsWon(), c.passes ? 1 : 0);
        EXPECT_EQ(Saved()->Coin, coins + (c.passes ? 120 : 0));
        EXPECT_EQ(Saved()->Health, lives + (c.passes ? 1 : 0));
        EXPECT_EQ(Profile()->GetUserLevleInfo(1) != nullptr, c.passes) << "a pass is stored";
        StepFrames(90);  // the first star's second and more
        CCBaseDialog* flop = Factory()->getDialog(DialogFactory::kFlopReward);
        // The card flip may not exist yet, or may exist without a parent; both count as not shown.
        // When it is up it is cancelled, so the next case does not begin with it on screen.
        EXPECT_EQ(flop && flop->getParent(), c.passes) << "the card flip";
        if (flop && flop->getParent()) flop->CancelNoAnim();
    }
}

// The life the start spent comes back whole when the level is won, also over
// the maximum of 5 (lives bought beyond it); only a stock that regeneration
// refilled during the level stays at the maximum.
TEST_F(InLevelDialogsTest, AWonLevelGivesItsLifeBackWholeWithoutTakingBoughtLivesAway) {
    struct Case {
        const char* what;
        int livesBefore;
        bool regenerates;  // ten minutes pass during the level
        int livesAfter;
    } cases[] = {
        {"nine bought lives", 9, false, 9},
        {"one over the maximum", 6, false, 6},
        {"a full stock", 5, false, 5},
        {"a full stock refilled during the level", 5, true, 5},
        {"three lives", 3, false, 3},
        {"three lives, one regenerated during the level", 3, true, 4},
    };
    // A stock of 5 at the end of a level can mean two things. Six lives become 5 at the start and
    // the win makes 6 again; five become 4, regeneration makes 5, and the win leaves 5. Three
    // lives with regeneration go 2, 3, 4. The last number alone is not enough to decide whether
    // the maximum applies.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Relaunch();
        ASSERT_EQ(BaseDao::instance()->UpdateUserHealthInfo(c.livesBefore), 0);
        Profile()->LoadUserInfo();
        Open(1);
        Profile()->ReduceAndSaveHealthData();  // what the start dialog's start button does
        ASSERT_EQ(Saved()->Health, c.livesBefore - 1);
        if (c.regenerates) {
            // The regeneration clock is started from now and the profile reloaded to see it. The
            // game clock then moves 601 seconds, one past ten minutes, so exactly one life falls
            // due when CalculateHealth runs.
            ASSERT_EQ(BaseDao::instance()->UpdateUserPreAddTimeInfo(BaseData::NowSeconds()), 0);
            Profile()->LoadUserInfo();
            GameClock::AdvanceForTest(601 * 1000);
            Profile()->CalculateHealth();  // the map's lives tick
        }
        EndLevel(2);
        ASSERT_TRUE(Result()->getPassed());
        EXPECT_EQ(Saved()->Health, c.livesAfter);
        EXPECT_EQ(Profile()->getUserInfo()->Health, c.livesAfter);
    }
}

TEST_F(InLevelDialogsTest, AResultAskedForTwiceIsRecordedAndPaidOnce) {
    Open(1);
    const float coins = Saved()->Coin;
    EndLevel(3);
    // The second request comes while the first result is open on the same finished level. Paying
    // again would show as 1040 coins, a second pass in the stored row or a second dialog counted
    // on the layer.
    Factory()->ShowGameResultDialog(Level());
    StepFrames(2);
    EXPECT_EQ(Saved()->Coin, coins + 520);
    EXPECT_EQ(Profile()->GetUserLevleInfo(1)->PassCount, 1);
    EXPECT_EQ(Level()->getDialogCount(), 1);
}

TEST_F(InLevelDialogsTest, ThePassedViewLightsItsStarsOneByOneAndShowsTheScore) {
    Open(1);
    EndLevel(2);
    GameResultDialog* result = Result();
    EXPECT_TRUE(result->getPassLayer()->isVisible());
    // The failed half may not have been built if no level was lost so far, so null is accepted as
    // well as hidden. The failed tests treat the passed half the same way.
    EXPECT_TRUE(result->getFailedLayer() == nullptr || !result->getFailedLayer()->isVisible());
    EXPECT_EQ(result->getScoreLabel()->getString(), std::to_string(int(Board()->GetStarScore(2))));
    EXPECT_EQ(result->getTitleLabel()->getString(), "l  1");
    StepFrames(120);
    EXPECT_EQ(Played("music/light_star1.mp3"), 1);
    EXPECT_EQ(Played("music/light_star2.mp3"), 1);
    EXPECT_EQ(Played("music/light_star3.mp3"), 0) << "only the stars won light up";
    StepFrames(100);  // the lit stars spin
    EXPECT_NE(result->getStar(0)->getRotation(), 0.0f);
    WaitForResultButtons();
    TapNode(result->getButton(GameResultDialog::kClose));

    // The next result starts from upright, unlit stars.
    Open(1);
    EndLevel(1);
    // The pointer from the first result is used again because the same dialog object is shown for
    // the second. Without a reset on showing, the spin and scale of the earlier lit stars would
    // still be there.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(result->getStar(i)->getRotation(), 0.0f) << "star " << i;
        EXPECT_EQ(result->getStar(i)->getScale(), 1.0f) << "star " << i;
    }
}

// The card flip waits until every star won has lit and settled, then dims the
// result under it well below its own light: nothing of the result reads as
// lit between the cards.
TEST_F(InLevelDialogsTest, TheCardFlipComesAfterTheStarsAndDimsTheResult) {
    const eng::Vec2 between(320, 530);  // between the four cards, over the result's panel
    for (int stars = 1; stars <= 3; ++stars) {
        SCOPED_TRACE(stars);
        Open(1);
        EndLevel(stars);
        GameResultDialog* result = Result();
        eng::SpriteFrame* lit = eng::SpriteFrameCache::getInstance()->getSpriteFrameByName("resultDialog_star.png");
        ASSERT_NE(lit, nullptr);
        // Gives the card flip while it has a parent, else null, so a flip left over from an
        // earlier round of the loop does not count as up.
        auto flopUp = [this] {
            CCBaseDialog* flop = Factory()->getDialog(DialogFactory::kFlopReward);
            return flop && flop->getParent() ? flop : nullptr;
        };
        // Counting starts at 30 because EndLevel has already stepped that many frames. The limit
        // of 600 ends the wait after about ten seconds if the cards do not come.
        int lastLit = -1, frame = 30, bright = Luma(between);
        for (; frame < 600; ++frame) {
            // Measured before the step, so when the loop breaks bright still holds the result's
            // light from the frame before the cards appeared, which the dimmed reading is compared
            // with.
            bright = Luma(between);
            StepFrames(1);
            if (flopUp()) break;
            // Notes the first frame in which the last star won shows the lit picture. The negative
            // start value keeps later frames from overwriting it.
            if (lastLit < 0 && result->getStar(stars - 1)->isFrameDisplayed(lit)) lastLit = frame;
        }
        ASSERT_NE(flopUp(), nullptr);
        ASSERT_GE(lastLit, 0) << "the last star won lit before the cards came";
        // Half a second is 30 frames; 29 leaves one frame of slack for where in a frame each
        // change is seen. A last star lit at frame 90 allows the cards from frame 119 on.
        EXPECT_GE(frame - lastLit, 29) << "and had half a second to settle";
        StepFrames(40);  // slid in
        // The point must fall below three tenths of its former brightness: from 200 it has to drop
        // under 60.
        EXPECT_LT(Luma(between), bright * 3 / 10) << "dimmed under the cards";
        flopUp()->CancelNoAnim();
        Factory()->CancelGameLayerDialog();
        StepFrames(2);
    }
}

TEST_F(InLevelDialogsTest, NextAtTheFrontierMovesOnAndAfterAReplayOnlyReturnsToTheMap) {
    for (bool frontier : {true, false}) {
        SCOPED_TRACE(frontier ? "frontier" : "replay");
        Relaunch();
        posted_.clear();
        Open(1);
        // Puts the frontier at 3 with level 1 already passed, so winning level 1 moves nothing on
        // and the next button has no new level to announce.
        if (!frontier) SetHistory(3, 1, 1, 3, 1);
        EndLevel(2);
        GameResultDialog* result = Result();
        // Pressed while the stars still light: nothing happens yet.
        TapNode(result->getButton(GameResultDialog::kNext));
        EXPECT_EQ(Screen()->getParent(), host_) << "the buttons wait for the reward";
        WaitForResultButtons();
        TapNode(result->getButton(GameResultDialog::kNext));
        EXPECT_EQ(Posted(notify::kEnterNextLevelGame), frontier ? 1 : 0);
        EXPECT_EQ(Posted(notify::kRePlayGame), 0);
        EXPECT_EQ(Posted(notify::kUpdateLevelLayerItem), 1) << "the map refreshes its buttons and stars";
        EXPECT_EQ(Screen()->getParent(), nullptr) << "the game screen is closed";
        EXPECT_EQ(result->getParent(), nullptr);
        EXPECT_EQ(host_->getDialogCount(), 0);
    }
}

TEST_F(InLevelDialogsTest, ASecondPressOnAResultButtonIsIgnored) {
    Open(1);
    EndLevel(0);
    GameResultDialog* result = Result();
    ASSERT_FALSE(result->getPassed());
    ASSERT_TRUE(result->getButtonsEnabled()) << "a failed result answers at once";
    MyMenuItemSprite* replay = result->getButton(GameResultDialog::kReplay);
    ASSERT_NE(replay, nullptr);
    // Two activations before the dialog is gone (a double tap's second touch
    // can land in the same frame).
    replay->activate();
    // The first activation has already left the level, so the dialog itself has to remember that
    // it was answered. Calling activate() directly gets past the touch handling, which could
    // otherwise hide a missing check.
    replay->activate();
    EXPECT_EQ(Posted(notify::kRePlayGame), 1);
    EXPECT_EQ(Posted(notify::kUpdateLevelLayerItem), 1);
}

TEST_F(InLevelDialogsTest, TheFailedViewGivesTheReasonAndReplayAsksForTheStartDialogAgain) {
    Open(1);
    const int lives = Saved()->Health;
    EndLevel(0);
    GameResultDialog* result = Result();
    EXPECT_FALSE(result->getPassed());
    EXPECT_FALSE(result->getPassLayer() && result->getPassLayer()->isVisible());
    EXPECT_TRUE(result->getFailedLayer()->isVisible());
    // Searching backwards from position 0 finds the text only at the very start, so this checks
    // that the label begins with the reason. A second line with the missing points follows it.
    EXPECT_EQ(result->getFailureLabel()->getString().rfind(
                  DataModel::sharedDataModel()->GetString("unpass_level_condition_2"), 0),
              0u);
    EXPECT_EQ(Played("music/unpassLevel.mp3"), 1);
    EXPECT_EQ(Saved()->Health, lives) << "a lost level gives no life back";
    EXPECT_EQ(Profile()->GetUserLevleInfo(1), nullptr) << "and stores no result";
    // The next button may be absent or merely hidden on a failed result; either satisfies this.
    EXPECT_EQ(result->getButton(GameResultDialog::kNext) && result->getButton(GameResultDialog::kNext)->isVisible(),
              false);
    TapNode(result->getButton(GameResultDialog::kReplay));
    EXPECT_EQ(Posted(notify::kRePlayGame), 1);
    EXPECT_EQ(Screen()->getParent(), nullptr);
}

// A failed level says how far it was from its goal: the top spaces still
// taken (perhaps scrolled out of sight under the top bar), or on a level
// judged by its score the points still missing for the first star.
TEST_F(InLevelDialogsTest, TheFailedViewSaysHowFarTheLevelWasFromItsGoal) {
    struct Case {
        int passType;
        int vacant;       // top spaces cleared
        float shortBy;    // points below the first star
        const char* reason;
        const char* detail;
        int missing;
    };
    // A negative shortBy puts the score above the first star, so the first two cases fail on
    // spaces alone: 4 cleared leaves 3 of 7, and 0 leaves all 7. The last case has its 7 spaces
    // but lacks one point, so even under pass type 1 the reason given is the score.
    for (const Case& c : {Case{1, 4, -10, "unpass_level_condition_1", "unpass_top_spaces_left", 3},
                          Case{1, 0, -10, "unpass_level_condition_1", "unpass_top_spaces_left", 7},
                          Case{2, 0, 250, "unpass_level_condition_2", "unpass_score_short", 250},
                          Case{1, 7, 1, "unpass_level_condition_2", "unpass_score_short", 1}}) {
        SCOPED_TRACE(c.detail + std::to_string(c.missing));
        Open(1);
        Profile()->getLevelData()->setPassType(c.passType);
        Board()->setVacantPositionCount(c.vacant);
        Board()->setAllScore(Board()->GetStarScore(1) - c.shortBy);
        Board()->setIsPlayingGame(false);
        Factory()->ShowGameResultDialog(Level());
        StepFrames(30);
        DataModel* model = DataModel::sharedDataModel();
        EXPECT_EQ(Result()->getFailureLabel()->getString(),
                  std::string(model->GetString(c.reason)) + "\n" +
                      infodialog::FillNumber(model->GetString(c.detail), c.missing));
        Factory()->CancelGameLayerDialog();
        StepFrames(2);
    }
}

TEST_F(InLevelDialogsTest, DecliningToRelieveACurseShowsTheFailedViewWhateverTheScore) {
    Open(1);
    Profile()->getLevelData()->setPassType(2);
    // Enough for three stars, so the ordinary result would pass this level. The failed view below
    // can come only from the separate entry for a declined curse, which does not go by the score.
    Board()->setAllScore(Board()->GetStarScore(3));
    // Set by hand so that its being cleared by the failed result can be seen.
    Board()->StartPropertyFlags[1] = true;
    Factory()->ShowFaildGameResultDialog(Level());
    StepFrames(60);
    GameResultDialog* result = Result();
    EXPECT_FALSE(result->getPassed());
    EXPECT_TRUE(result->getFailedLayer()->isVisible());
    EXPECT_TRUE(result->getButtonsEnabled());
    EXPECT_EQ(Played("music/unpassLevel.mp3"), 1);
    EXPECT_FALSE(Board()->StartPropertyFlags[1]);
    EXPECT_EQ(Profile()->GetUserLevleInfo(1), nullptr) << "nothing is stored";
    EXPECT_EQ(Profile()->getCurrentLevel(), 1);
}

TEST_F(InLevelDialogsTest, TheBackKeyOnTheResultLeavesTheLevelEvenBeforeTheButtonsAnswer) {
    Open(1);
    EndLevel(3);
    ASSERT_FALSE(Result()->getButtonsEnabled());
    PressBack();
    // The back key closes the result without waiting for a slide-out, so no settling frames are
    // stepped before these checks.
    EXPECT_EQ(Result()->getParent(), nullptr);
    EXPECT_EQ(Screen()->getParent(), nullptr);
    EXPECT_EQ(Posted(notify::kEnterNextLevelGame), 0);
    EXPECT_EQ(Posted(notify::kUpdateLevelLayerItem), 1);
    // The press that left the level is used up: the map under it does not
    // go on to ask whether to quit the game.
    EXPECT_TRUE(Question() == nullptr || Question()->getParent() == nullptr);
    EXPECT_EQ(map()->getDialogCount(), 0);
    // The next press is the map's.
    PressBack();
    ASSERT_NE(Question(), nullptr);
    EXPECT_EQ(Question()->getParent(), map());
    EXPECT_EQ(Question()->getKind(), ExitGameNoticeDialog::kQuitGame);
}

TEST_F(InLevelDialogsTest, TheFirstThreeStarResultOfALevelPaysOneDiamondOnce) {
    struct Case {
        const char* what;
        int storedStars, storedScore, passes, stars, diamonds;
    } cases[] = {
        {"first pass with three stars", 0, 0, 0, 3, 1},
        {"first pass with two stars", 0, 0, 0, 2, 0},
        {"three stars after a two-star pass", 2, 1, 1, 3, 1},
        {"three stars again", 3, 1, 1, 3, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Relaunch();
        Open(1);
        // A case with earlier passes is put behind the frontier at 3, and a first pass is put on
        // it at 1. In the third case the stored two stars and one pass are followed by three
        // stars: one diamond is paid and the row keeps the better of the two.
        SetHistory(c.passes > 0 ? 3 : 1, 1, c.passes, c.storedStars, c.storedScore);
        const float diamonds = Saved()->Diamond;
        EndLevel(c.stars);
        GameResultDialog* result = Result();
        EXPECT_EQ(result->getDiamondsWon(), c.diamonds);
        EXPECT_EQ(Saved()->Diamond, diamonds + c.diamonds) << "stored with the pass";
        EXPECT_EQ(Profile()->getUserInfo()->Diamond, diamonds + c.diamonds);
        GameResultRewardSprite* gem = result->getReward(kRewardDiamond);
        ASSERT_NE(gem, nullptr);
        EXPECT_EQ(gem->isVisible(), c.diamonds > 0) << "the diamond is shown only when paid";
        if (c.diamonds > 0) {
            EXPECT_EQ(gem->getCountLabel()->getString(), "1");
        }
        EXPECT_EQ(Profile()->GetUserLevleInfo(1)->Star, std::max(c.stars, c.storedStars));
    }
    // The same level passed twice with three stars in one run pays once.
    Relaunch();
    Open(1);
    // Taken before the first win, so the final check covers both wins together: one diamond from
    // the first, none from the second.
    const float before = Saved()->Diamond;
    EndLevel(3);
    WaitForResultButtons();
    TapNode(Result()->getButton(GameResultDialog::kClose));
    ASSERT_EQ(Screen()->getParent(), nullptr);
    Open(1);
    EndLevel(3);
    EXPECT_EQ(Result()->getDiamondsWon(), 0);
    EXPECT_EQ(Saved()->Diamond, before + 1);
}

// The first pass of a chapter's last level pays its diamonds with the pass
// itself, once; a first three-star result there pays its diamond on top.
TEST_F(InLevelDialogsTest, TheLastLevelOfAChapterPaysItsDiamondsOnItsFirstPassOnly) {
    struct Case {
        const char* what;
        int level, passes, stars, diamonds;
    } cases[] = {
        {"first pass of level 10", 10, 0, 1, 5},
        {"level 10 passed before", 10, 1, 2, 0},
        {"first pass of level 20 with three stars", 20, 0, 3, 6},
        {"first pass of level 9", 9, 0, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Relaunch();
        // The frontier is placed one past the level even for a first pass, so what marks the first
        // pass here is the missing stored row. Level 20 with three stars adds the chapter's 5 and
        // the star result's 1 to make 6.
        SetHistory(c.level + 1, c.level, c.passes, 1, 1);
        Open(c.level);
        const float diamonds = Saved()->Diamond;
        EndLevel(c.stars);
        EXPECT_EQ(Result()->getDiamondsWon(), c.diamonds);
        EXPECT_EQ(Saved()->Diamond, diamonds + c.diamonds) << "stored with the pass";
        EXPECT_EQ(Profile()->getUserInfo()->Diamond, diamonds + c.diamonds);
        ASSERT_NE(Profile()->GetUserLevleInfo(c.level), nullptr);
        EXPECT_EQ(Profile()->GetUserLevleInfo(c.level)->PassCount, c.passes + 1);
        if (c.diamonds > 0) {
            EXPECT_EQ(Result()->getReward(kRewardDiamond)->getCountLabel()->getString(), std::to_string(c.diamonds));
        }
    }
}

TEST_F(InLevelDialogsTest, EachEndOfALevelIsReportedOnce) {
    UmengUtil::ResetForTest();
    UmengUtil::GetInstance()->MobClickCppStart("key", "channel");
    Open(1);
    EndLevel(2);
    WaitForResultButtons();
    TapNode(Result()->getButton(GameResultDialog::kClose));
    Open(1);
    EndLevel(0);
    TapNode(Result()->getButton(GameResultDialog::kReplay));
    // Given up through the question: counted as lost.
    Open(1);
    Factory()->ShowExitGameNoticeDialog(Level(), ExitGameNoticeDialog::kLeaveLevel);
    StepFrames(60);
    TapNode(Question()->getButton(ExitGameNoticeDialog::kYes));
    // Events are flushed to the log before it is read, or the last ones might not be in the file
    // yet.
    UmengUtil::GetInstance()->Flush();
    const std::string log = testsupport::ReadFile(dataDir() + AnalyticsLog::kFileName);
    auto count = [&log](const std::string& what) {
        int n = 0;
        // Moving on by one character after each hit counts every occurrence. The tabs in the
        // search text close the level name, so Level1 does not also match Level10.
        for (size_t at = log.find(what); at != std::string::npos; at = log.find(what, at + 1)) ++n;
        return n;
    };
    EXPECT_EQ(count("\tfinishLevel\tLevel1\t"), 1) << log;
    // One comes from the level that ended without a star, the other from the level given up
    // through the question. Replaying after the failed result adds none.
    EXPECT_EQ(count("\tfailLevel\tLevel1\t"), 2) << log;
    UmengUtil::ResetForTest();
}

// ---- the pause dialog ----

TEST_F(InLevelDialogsTest, ThePauseButtonOpensThePauseDialogAndCloseGoesBackToPlay) {
    Open(1);
    TapPauseButton();
    PauseGameDialog* pause = Pause();
    ASSERT_NE(pause, nullptr);
    EXPECT_EQ(pause->getParent(), Level());
    for (int tag : {PauseGameDialog::kClose, PauseGameDialog::kReplay, PauseGameDialog::kExit, PauseGameDialog::kHelp})
        EXPECT_NE(pause->getButton(tag), nullptr) << "button " << tag;
    // Each switch is a pair of buttons with one visible at a time. The visible one names the
    // present state, and pressing it changes to the other: tapping kMusicOn turns the music off.
    EXPECT_TRUE(pause->getButton(PauseGameDialog::kMusicOn)->isVisible());
    EXPECT_FALSE(pause->getButton(PauseGameDialog::kMusicOff)->isVisible());
    TapNode(pause->getButton(PauseGameDialog::kClose));
    StepFrames(30);
    EXPECT_EQ(pause->getParent(), nullptr);
    EXPECT_EQ(Level()->getDialogCount(), 0);
    EXPECT_EQ(Screen()->getParent(), host_) << "play goes on";
    EXPECT_TRUE(Board()->getIsPlayingGame());
}

TEST_F(InLevelDialogsTest, TheBackKeyClosesOnlyThePauseDialogAndWithoutOneAsksToLeave) {
    Open(1);
    TapPauseButton();
    PressBack();
    StepFrames(30);
    EXPECT_EQ(Pause()->getParent(), nullptr);
    EXPECT_TRUE(Question() == nullptr || Question()->getParent() == nullptr) << "only the pause dialog closes";
    EXPECT_EQ(Screen()->getParent(), host_);
    PressBack();
    ASSERT_NE(Question(), nullptr);
    EXPECT_EQ(Question()->getParent(), Level());
    EXPECT_EQ(Question()->getKind(), ExitGameNoticeDialog::kLeaveLevel);
    StepFrames(60);
    PressBack();  // the question's own back key is its "no"
    StepFrames(30);
    EXPECT_EQ(Question()->getParent(), nullptr);
    EXPECT_EQ(Screen()->getParent(), host_);
    EXPECT_EQ(Level()->getDialogCount(), 0);
}

TEST_F(InLevelDialogsTest, MusicAndSoundSwitchesAreStoredAtOnceAndShownNextTime) {
    Open(1);
    TapPauseButton();
    PauseGameDialog* pause = Pause();
    TapNode(pause->getButton(PauseGameDialog::kMusicOn));
    EXPECT_EQ(BaseDao::instance()->QuerySetting()->Music, 0) << "stored";
    EXPECT_EQ(eng::AudioEngine::recorder()->musicState(), "paused") << "and silent at once";
    EXPECT_FALSE(pause->getButton(PauseGameDialog::kMusicOn)->isVisible());
    EXPECT_TRUE(pause->getButton(PauseGameDialog::kMusicOff)->isVisible());
    TapNode(pause->getButton(PauseGameDialog::kSoundOn));
    EXPECT_EQ(BaseDao::instance()->QuerySetting()->Sound, 0);
    // Counted after the sound was switched off, so the click of the switch itself does not matter
    // and the close button must add nothing.
    const int clicks = Played("music/button.mp3");
    TapNode(pause->getButton(PauseGameDialog::kClose));
    StepFrames(30);
    EXPECT_EQ(Played("music/button.mp3"), clicks) << "sound off silences the very next button";

    TapPauseButton();
    EXPECT_FALSE(pause->getButton(PauseGameDialog::kMusicOn)->isVisible());
    EXPECT_TRUE(pause->getButton(PauseGameDialog::kMusicOff)->isVisible()) << "the next pause shows music off";
    EXPECT_FALSE(pause->getButton(PauseGameDialog::kSoundOn)->isVisible());
    EXPECT_TRUE(pause->getButton(PauseGameDialog::kSoundOff)->isVisible());
    TapNode(pause->getButton(PauseGameDialog::kMusicOff));
    EXPECT_EQ(BaseDao::instance()->QuerySetting()->Music, 1);
    EXPECT_EQ(eng::AudioEngine::recorder()->musicState(), "playing");
}

TEST_F(InLevelDialogsTest, LeaveAndReplayAskFirstAndYesLeavesTheLevel) {
    struct Case {
        int button, kind;
        const char* text;
        int replays;
    } cases[] = {
        {PauseGameDialog::kExit, ExitGameNoticeDialog::kLeaveLevel, "exitDialog_info", 0},
        {PauseGameDialog::kReplay, ExitGameNoticeDialog::kReplayLevel, "replay_info", 1},
    };
    int tidied = 0;
    ExitGameNoticeDialog::SetLeaveLevelHook([&tidied] { ++tidied; });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Relaunch();
        posted_.clear();
        tidied = 0;
        Open(1);
        TapPauseButton();
        TapNode(Pause()->getButton(c.button));
        EXPECT_EQ(Pause()->getParent(), nullptr) << "the question replaces the pause dialog";
        ExitGameNoticeDialog* question = Question();
        ASSERT_NE(question, nullptr);
        EXPECT_EQ(question->getParent(), Level());
        EXPECT_EQ(question->getKind(), c.kind);
        EXPECT_EQ(question->getQuestionLabel()->getString(), DataModel::sharedDataModel()->GetString(c.text));
        EXPECT_EQ(Level()->getDialogCount(), 1);
        StepFrames(60);
        // "No" keeps playing.
        TapNode(question->getButton(ExitGameNoticeDialog::kNo));
        StepFrames(30);
        EXPECT_EQ(question->getParent(), nullptr);
        EXPECT_EQ(Screen()->getParent(), host_);
        EXPECT_EQ(Level()->getDialogCount(), 0);
        // Asked again, "yes" leaves.
        TapPauseButton();
        TapNode(Pause()->getButton(c.button));
        StepFrames(60);
        // The question pointer from the first round is still good because asking again brings up
        // the same dialog object.
        TapNode(question->getButton(ExitGameNoticeDialog::kYes));
        EXPECT_EQ(Screen()->getParent(), nullptr);
        EXPECT_EQ(Posted(notify::kRePlayGame), c.replays);
        EXPECT_EQ(Posted(notify::kUpdateLevelLayerItem), 1);
        EXPECT_EQ(host_->getDialogCount(), 0);
        EXPECT_EQ(eng::AudioEngine::recorder()->currentMusic(), "music/level.mp3");
        EXPECT_EQ(tidied, c.replays == 0 ? 1 : 0) << "a lesson hears of a level left, not of a replay";
    }
    ExitGameNoticeDialog::SetLeaveLevelHook({});
}

TEST_F(InLevelDialogsTest, TheLevelClockStandsStillWhileTheGameIsPaused) {
    Open(10);  // played against the clock
    TimerSprite* timer = GameView::sharedGameView()->getTimerSprite();
    ASSERT_NE(timer, nullptr);
    ASSERT_TRUE(timer->isRunning());
    // Read before the pause button is tapped, so the 60 frames of the dialog sliding in count as
    // paused time too.
    const int seconds = timer->getSeconds();
    TapPauseButton();
    StepFrames(5 * 60);
    EXPECT_EQ(timer->getSeconds(), seconds) << "paused";
    // Leave? then no: still paused while asking, running once answered.
    TapNode(Pause()->getButton(PauseGameDialog::kExit));
    StepFrames(3 * 60);
    EXPECT_EQ(timer->getSeconds(), seconds) << "the question holds the clock too";
    TapNode(Question()->getButton(ExitGameNoticeDialog::kNo));
    // Three and a half seconds leave room for the question to slide out before the clock starts,
    // and one second less on the timer is enough to pass.
    StepFrames(3 * 60 + 30);
    EXPECT_LT(timer->getSeconds(), seconds) << "running again";
}

// ---- leaving and quitting ----

TEST_F(InLevelDialogsTest, LeavingWithResultPauseAndQuestionOpenClosesAllThree) {
    Open(1);
    Factory()->ShowPauseGameDialog(Level());
    Factory()->ShowExitGameNoticeDialog(Level(), ExitGameNoticeDialog::kLeaveLevel);
    // Puts the result up under what follows. The order matters: shown before the result, the pause
    // dialog and the question would be closed by it and the count of 3 would not be reached.
    EndLevel(0);
    // The end of the level closes the pause dialog and the question itself in
    // play; here they are put back to leave with all three up.
    Factory()->ShowPauseGameDialog(Level());
    Factory()->ShowExitGameNoticeDialog(Level(), ExitGameNoticeDialog::kLeaveLevel);
    ASSERT_EQ(Level()->getDialogCount(), 3);
    Factory()->CancelGameLayerDialog();
    EXPECT_EQ(Pause()->getParent(), nullptr);
    EXPECT_EQ(Question()->getParent(), nullptr);
    EXPECT_EQ(Result()->getParent(), nullptr);
    EXPECT_EQ(Level()->getDialogCount(), 0);
    EXPECT_EQ(Screen()->getParent(), nullptr);
    EXPECT_EQ(host_->getDialogCount(), 0);
    // Three dialogs close but the level is left once, so the map is told to refresh once.
    EXPECT_EQ(Posted(notify::kUpdateLevelLayerItem), 1);
}

TEST_F(InLevelDialogsTest, TheQuitQuestionHasNoTextAndYesEndsTheGame) {
    Factory()->ShowExitGameNoticeDialog(map(), ExitGameNoticeDialog::kQuitGame);
    StepFrames(60);
    ExitGameNoticeDialog* question = Question();
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(question->getParent(), map());
    ASSERT_NE(question->getQuestionLabel(), nullptr);
    EXPECT_EQ(question->getQuestionLabel()->getString(), "");
    TapNode(question->getButton(ExitGameNoticeDialog::kNo));
    StepFrames(30);
    EXPECT_FALSE(director()->isQuitRequested());
    EXPECT_EQ(map()->getDialogCount(), 0);

    Factory()->ShowExitGameNoticeDialog(map(), ExitGameNoticeDialog::kQuitGame);
    StepFrames(60);
    TapNode(question->getButton(ExitGameNoticeDialog::kYes));
    EXPECT_TRUE(director()->isQuitRequested()) << "the main loop ends; the game leaves with status 0";
}

TEST_F(InLevelDialogsTest, AQuestionAskedAgainWhileOpenIsCountedOnce) {
    Open(1);
    Factory()->ShowExitGameNoticeDialog(Level(), ExitGameNoticeDialog::kLeaveLevel);
    Factory()->ShowExitGameNoticeDialog(Level(), ExitGameNoticeDialog::kReplayLevel);
    EXPECT_EQ(Level()->getDialogCount(), 1);
    EXPECT_EQ(Question()->getKind(), ExitGameNoticeDialog::kReplayLevel);
    // One cancel has to bring the count to 0. Had the second question been counted as another
    // dialog, 1 would remain and the layer would go on holding back touches with nothing on
    // screen.
    Factory()->CancelExitGameNoticeDialog();
    EXPECT_EQ(Level()->getDialogCount(), 0) << "the level takes touches again";
}

// ---- what the player sees ----

TEST_F(InLevelDialogsTest, Screenshots) {
    for (const char* lang : {"zh", "en"}) {
        // The string table of the language is read when the game launches.
        TearDown();
        // The language is set between the two calls: TearDown puts it back to "zh", and SetUp
        // launches the game that reads it. The calls stay paired, because the first TearDown
        // answers the framework's SetUp and the framework's TearDown answers the last SetUp here.
        DataModel::SetLanguage(lang);
        SetUp();
        const std::string tag = lang;
        Open(1);
        TapPauseButton();
        EXPECT_TRUE(director()->saveScreenshot("/tmp/inlevel_pause_" + tag + ".png"));
        TapNode(Pause()->getButton(PauseGameDialog::kExit));
        StepFrames(60);
        EXPECT_TRUE(director()->saveScreenshot("/tmp/inlevel_leave_" + tag + ".png"));
        Factory()->CancelExitGameNoticeDialog();
        Factory()->ShowExitGameNoticeDialog(Level(), ExitGameNoticeDialog::kReplayLevel);
        StepFrames(60);
        EXPECT_TRUE(director()->saveScreenshot("/tmp/inlevel_replay_" + tag + ".png"));
        Factory()->CancelExitGameNoticeDialog();
        EndLevel(3);
        StepFrames(80);  // the stars lit, just before the card-flip reward comes up
        EXPECT_TRUE(director()->saveScreenshot("/tmp/inlevel_passed_" + tag + ".png"));
        Factory()->CancelGameLayerDialog();
        Open(1);
        EndLevel(0);
        StepFrames(30);
        EXPECT_TRUE(director()->saveScreenshot("/tmp/inlevel_failed_" + tag + ".png"));
        // The level has to be left before the quit question, which belongs to the map and would
        // otherwise be covered by the game screen.
        Factory()->CancelGameLayerDialog();
        StepFrames(2);
        Factory()->ShowExitGameNoticeDialog(map(), ExitGameNoticeDialog::kQuitGame);
        StepFrames(60);
        EXPECT_TRUE(director()->saveScreenshot("/tmp/inlevel_quit_" + tag + ".png"));
    }
}

}  // namespace
}  // namespace play
