// The play controller's turn: firing and the shot counter, the waiting
// bubble and the swap, the bonus at the end of a level won early, the
// bumpers' reward and penalty, and the board scrolling to its depth.
#include <gtest/gtest.h>

#include <algorithm>

#include <box2d/box2d.h>

#include <algorithm>
#include <set>

#include "board/BaseDataBoard.h"
#include "board/Util.h"
#include "bubbles/BaseBubble.h"
#include "engine/Audio.h"
#include "engine/FileUtils.h"
#include "engine/SpriteFrame.h"
#include "engine/Texture2D.h"
#include "progress/BaseData.h"
#include "ui/BaseLayer.h"
#include "engine/Layer.h"
#include "engine/Log.h"
#include "gameplay/Box2dUtil.h"
#include "gameplay/BumperSprite.h"
#include "gameplay/GameView.h"
#include "gameplay/GameControl.h"
#include "gameplay/TimerSprite.h"
#include "bubbles/NormalBubble.h"
#include "tests/support/BoardFixture.h"

namespace {

using testsupport::BoardFixture;

class PlayControllerTest : public BoardFixture {
protected:
    GameView* view() const { return GameView::sharedGameView(); }
    int Played(const std::string& file) const {
        int n = 0;
        for (const std::string& e : eng::AudioEngine::recorder()->playedEffects()) n += e == file;
        return n;
    }
    int DynamicBodies() const {
        int n = 0;
        for (b2Body* b = Box2dUtil::sharedBox2dUtil()->getWorld()->GetBodyList(); b; b = b->GetNext())
            n += b->GetType() == b2_dynamicBody;
        return n;
    }
};

TEST_F(PlayControllerTest, FiringCountsDownAndWarnsOnceAtFive) {
    SetLevel(6);
    Build({"1 2 3 4 5 6 7 8 1 2 3"});
    LoadCannon(1, 1);
    view()->EmissionBubble(eng::Vec2(320, 800), 90);
    EXPECT_EQ(level()->getShootBubbleCount(), 5);
    EXPECT_FALSE(board()->getIsExchangeBubble());
    EXPECT_EQ(Played("music/shoot_bubble.mp3"), 1);
    EXPECT_EQ(Played("music/last_bubble.mp3"), 1);
    LoadCannon(1, 2);
    view()->EmissionBubble(eng::Vec2(320, 800), 90);
    EXPECT_EQ(level()->getShootBubbleCount(), 4);
    EXPECT_EQ(Played("music/last_bubble.mp3"), 1);
    // The aim returns to straight up after each shot.
    EXPECT_EQ(view()->getLineAngale(), 0);
    EXPECT_EQ(view()->getLineTouchPoint(), view()->StraightUpPoint());
}

TEST_F(PlayControllerTest, NoShotsLeftFiresNothing) {
    SetLevel(0);
    Build({"1 2 3"});
    BaseBubble* shot = LoadCannon(1, 1);
    view()->EmissionBubble(eng::Vec2(320, 800), 90);
    EXPECT_EQ(Played("music/shoot_bubble.mp3"), 0);
    EXPECT_EQ(shot->getRow(), -1);
}

TEST_F(PlayControllerTest, WithNoColourLeftTheCannonStaysEmpty) {
    SetLevel(10);
    // Only stones, a curse and a blast: no colour for a shot.
    Build({"2,0 3,0 8,0"});
    eng::RefPtr<BaseBubble> stale(LoadCannon(1, 1));
    view()->InitShootBubble();
    EXPECT_EQ(board()->getCurrentReadyBubble(), nullptr);
    view()->EmissionBubble(eng::Vec2(320, 800), 90);
    EXPECT_EQ(level()->getShootBubbleCount(), 10) << "nothing to fire, nothing counted";
    EXPECT_EQ(stale->getRow(), -1) << "the old cannon bubble never flies again";
}

TEST_F(PlayControllerTest, UnlimitedShotsNeverCountDown) {
    SetLevel(BaseDataBoard::kUnlimitedShots);
    Build({"1 2 3 4 5 6 7 8 1 2 3"});
    LoadCannon(1, 1);
    view()->EmissionBubble(eng::Vec2(320, 800), 90);
    EXPECT_EQ(level()->getShootBubbleCount(), BaseDataBoard::kUnlimitedShots);
    view()->ShowWaitBubble();
    ASSERT_NE(board()->getWaiteBubble(), nullptr);
    EXPECT_EQ(board()->getWaiteBubble()->getbubbleType(), BubbleType::Normal);
    EXPECT_TRUE(board()->getIsExchangeBubble());
}

TEST_F(PlayControllerTest, TheLastShotHasNoSuccessorAndCannotBeSwapped) {
    SetLevel(1);
    Build({"1 2 3 4 5 6 7 8 1 2 3"});
    LoadCannon(1, 1);
    view()->ShowWaitBubble();
    ASSERT_NE(board()->getWaiteBubble(), nullptr);
    EXPECT_EQ(board()->getWaiteBubble()->getbubbleType(), BubbleType::None);
    EXPECT_FALSE(board()->getIsExchangeBubble());
    board()->setIsExchangeBubble(true);
    EXPECT_FALSE(board()->ExchangeShootBubble());
}

TEST_F(PlayControllerTest, SwapExchangesTheRolesAtOnce) {
    SetLevel(5);
    Build({"1 2 3 4 5 6 7 8 1 2 3"});
    BaseBubble* ready = LoadCannon(1, 1);
    view()->ShowWaitBubble();
    BaseBubble* waiting = board()->getWaiteBubble();
    ASSERT_NE(waiting, nullptr);
    ASSERT_TRUE(board()->getIsExchangeBubble());
    ASSERT_TRUE(board()->ExchangeShootBubble());
    EXPECT_EQ(board()->getCurrentReadyBubble(), waiting);
    EXPECT_EQ(board()->getWaiteBubble(), ready);
    EXPECT_FALSE(board()->getIsExchangeBubble());
    EXPECT_FALSE(board()->ExchangeShootBubble());
}

// The next shot takes its colour from a bubble that can match: plain ones,
// and the deduction (7) and venom (6) bubbles, which match like plain ones.
// The upper eleven rows come first; a colour hanging lower is only taken when
// the rows above give none, and a board with no colour at all gives no shot.
TEST_F(PlayControllerTest, TheNextShotTakesAColourABubbleOnTheBoardCanMatch) {
    std::vector<std::string> deep(12, " . . . . . . . . . .");
    deep[0] = "2,0 2,0 2,0";
    deep[1] = " 2,0 2,0";
    deep[11] = " 5";
    std::vector<std::string> deepUnderColour = deep;
    deepUnderColour[0] = "2,0 3 2,0";
    struct Case {
        const char* what;
        std::vector<std::string> rows;
        std::vector<int> colours;  // empty: no shot
    } cases[] = {
        {"plain among stones", {"2,0 4 2,0 6"}, {4, 6}},
        {"deduction and venom only", {"7,2 6,5 7,2 2,0"}, {2, 5}},
        {"stones, a curse and a blast", {"2,0 3,0 8,0"}, {}},
        {"only below the eleven rows", deep, {5}},
        {"the upper rows first", deepUnderColour, {3}},
    };
    for (const Case& c : cases) {
        Build(c.rows);
        EXPECT_EQ(board()->HasShotColour(), !c.colours.empty()) << c.what;
        for (int i = 0; i < 20; ++i) {
            BubbleAttributePtr a = board()->GetRandomBubble();
            if (c.colours.empty()) {
                EXPECT_EQ(a, nullptr) << c.what;
                break;
            }
            ASSERT_NE(a, nullptr) << c.what;
            EXPECT_NE(std::find(c.colours.begin(), c.colours.end(), a->getColor()), c.colours.end())
                << c.what << ": colour " << a->getColor();
            EXPECT_EQ(a->getType(), 1) << "the shot itself is a plain bubble";
            EXPECT_EQ(a->getRow(), -1);
        }
    }
}

// Which bubbles feed the next shot's colour while the upper rows hold one: rows
// 0 to 10 down to the board's depth, every column, ice, fog and time included.
// Each case keeps a colour on row 0, so the fall-back to lower rows stays out of it.
TEST_F(PlayControllerTest, TheNextShotsColourComesFromEveryColumnOfTheUpperElevenRows) {
    std::vector<std::string> deep(12, " . . . . . . . . . .");
    deep[0] = "2,0 3";
    deep[10] = ". . . . 4";
    deep[11] = " 5";
    struct Case {
        const char* what;
        std::vector<std::string> rows;
        std::set<int> colours;  // empty: no shot can be made
    } cases[] = {
        {"the eleventh row counts, the twelfth does not", deep, {3, 4}},
        {"the lowest row of a shallow board", {"3 2,0 2,0", " 6"}, {3, 6}},
        {"the last column of an even row", {"3 2,0 2,0 2,0 2,0 2,0 2,0 2,0 2,0 2,0 7"}, {3, 7}},
        {"the last column of an odd row", {"3 2,0", " 2,0 2,0 2,0 2,0 2,0 2,0 2,0 2,0 2,0 8"}, {3, 8}},
        {"ice, fog and time are plain bubbles", {"1,2,1 1,3,2 1,5,3 2,0"}, {2, 3, 5}},
        {"venom and deduction match like plain ones", {"6,3 7,5 2,0", " 8"}, {3, 5, 8}},
        {"stones, curses and blasts give nothing", {"2,0 3,0 8,0"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Build(c.rows);
        std::set<int> seen;
        for (int i = 0; i < 60; ++i) {
            BubbleAttributePtr a = board()->GetRandomBubble();
            if (!a) break;
            EXPECT_EQ(a->getType(), 1);
            EXPECT_EQ(a->getStatues(), 0) << "a shot never carries ice, fog or time";
            seen.insert(a->getColor());
        }
        EXPECT_EQ(seen, c.colours);
    }
    // Each bubble is one chance, not each colour: one 4 among nine 6s comes up
    // about one time in ten.
    Build({"4 6 6 6 6 6 6 6 6 6"});
    srand48(7);
    int fours = 0;
    for (int i = 0; i < 1000; ++i) fours += board()->GetRandomBubble()->getColor() == 4;
    EXPECT_GT(fours, 60);
    EXPECT_LT(fours, 140);
}

TEST_F(PlayControllerTest, WinningWithShotsLeftFiresThemAsABonusOnce) {
    SetLevel(4);
    Build({"1 2 3"});
    view()->GameResultHandle();
    EXPECT_FALSE(view()->getCanAutoShootSurplus());
    // Every shot left became a falling bubble.
    EXPECT_EQ(level()->getShootBubbleCount(), 0);
    EXPECT_EQ(DynamicBodies(), 4);
    EXPECT_EQ(Played("music/shoot_bubble.mp3"), 1);  // the 1st, then every 4th
    view()->GameResultHandle();
    EXPECT_EQ(DynamicBodies(), 4);
}

// With the last shot spent, the level is decided at once only when nothing
// is falling and no curse holds the turn; otherwise the end of the fall (or
// the curse's relief) decides it.
TEST_F(PlayControllerTest, TheLastShotEndsTheLevelOnlyOnceNothingFallsOrCurses) {
    struct Case {
        const char* what;
        std::vector<std::string> rows;
        int color, row, col;
        bool endsAtOnce;
    } cases[] = {
        {"bursts nothing", {"1 2 3 4 5 6 7 8 1 2 3"}, 5, 1, 0, true},
        {"bursts, nothing falls", {"2 2 1 1 2 2 2 2 2 2 2"}, 1, 1, 3, true},
        {"bursts, a bubble falls", {"2 2 1 1 2 2 2 2 2 2 2", " . . 4"}, 1, 1, 3, false},
        {"touches a curse", {"1 3,0 2 4 5 6 7 8 1 2 3"}, 5, 1, 1, false},
    };
    int results = 0;
    eng::SetLogSink([&results](const std::string& line) { results += line.find("the result dialog") != std::string::npos; });
    for (const Case& c : cases) {
        SetLevel(0);
        Build(c.rows);
        results = 0;
        Land(1, c.color, c.row, c.col);
        EXPECT_EQ(results, c.endsAtOnce ? 1 : 0) << c.what;
    }
    eng::SetLogSink({});
}

// A map cell in the time state makes a time bubble; bursting it gives the clock
// of a timed level five seconds, once per time bubble in the group.
TEST_F(PlayControllerTest, ATimeBubbleFromTheMapAddsTimeWhenItBursts) {
    struct Case {
        const char* what;
        std::vector<std::string> rows;
        int color, row, col;
        int secondsAfter;
    } cases[] = {
        {"one time bubble in the group", {"1 1,1,3 2 2 3 3 4 4 5 5 6"}, 1, 1, 0, 65},
        {"two in the group", {"1,1,3 1,1,3 2 2 3 3 4 4 5 5 6"}, 1, 1, 0, 70},
        {"a burst without one", {"1 1 2 2 3 3 4 4 5 5 1,6,3"}, 1, 1, 0, 60},
        {"a time bubble that stays", {"1 1,1,3 2 2 3 3 4 4 5 5 6"}, 4, 1, 4, 60},
    };
    // The clock's art: its frame and its digits.
    eng::FileUtils::getInstance()->setSearchPaths({testsupport::AssetDir()});
    auto* frames = eng::SpriteFrameCache::getInstance();
    frames->addSpriteFrame(frames->getSpriteFrameByName("bubble_default.png"), "timer_backgournd.png");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SetLevel(30, 0, 0, 0, 2);
        Build(c.rows);
        int timeBubbles = 0;
        for (const auto& e : board()->getBubbleDictionary()->entries()) {
            auto* n = dynamic_cast<NormalBubble*>(static_cast<BaseBubble*>(e.value));
            timeBubbles += n && n->getStatues() == BubbleStatues::Time;
        }
        EXPECT_EQ(timeBubbles, std::count(c.rows[0].begin(), c.rows[0].end(), ',') / 2);
        view()->StartGame();
        TimerSprite* timer = view()->getTimerSprite();
        ASSERT_NE(timer, nullptr);
        ASSERT_EQ(timer->getSeconds(), 60);
        Land(1, c.color, c.row, c.col);
        EXPECT_EQ(timer->getSeconds(), c.secondsAfter);
        GameView::ResetForTest();  // the next level starts its own clock
    }
}

class BumperRulesTest : public PlayControllerTest {
protected:
    void SetUp() override {
        PlayControllerTest::SetUp();
        Build({"1"});
        for (int i = 0; i < BumperSprite::kSlotCount; ++i) {
            BumperSprite* b = BumperSprite::create(i);
            ASSERT_NE(b, nullptr);
            effectLayer()->addChild(b);
            board()->getBumperArray()->addObject(b);
            bumpers.push_back(b);
        }
    }
    void Enter(int i, int level) {
        bumpers[i]->EnterGamePage();
        bumpers[i]->setStatues(level);
    }
    std::vector<BumperSprite*> bumpers;
};

TEST_F(BumperRulesTest, AMissCostsTheBestBumpersFirst) {
    Enter(0, 1);
    Enter(1, 2);
    Enter(2, 3);
    Enter(3, 2);
    view()->ReduceBumperSprite();
    EXPECT_EQ(bumpers[2]->getStatues(), 1);  // the level-3 one
    EXPECT_EQ(bumpers[1]->getStatues(), 1);  // then the first level-2 one
    EXPECT_EQ(bumpers[3]->getStatues(), 2);
}

TEST_F(BumperRulesTest, StartItem103LimitsTheLossToOne) {
    board()->StartPropertyFlags[2] = true;
    Enter(1, 2);
    Enter(3, 2);
    view()->ReduceBumperSprite();
    EXPECT_EQ(bumpers[1]->getStatues(), 1);
    EXPECT_EQ(bumpers[3]->getStatues(), 2);
}

TEST_F(BumperRulesTest, ABurstBringsInABumperOrRaisesOne) {
    for (int i = 0; i < 5; ++i) Enter(i, 3);
    view()->AddBumperSprite();
    EXPECT_TRUE(bumpers[5]->isVisible());  // the one still out comes in
    bumpers[5]->setStatues(2);
    view()->AddBumperSprite();
    EXPECT_EQ(bumpers[5]->getStatues(), 3);  // then the lowest level goes up
    view()->AddBumperSprite();               // all at 3: nothing changes
    for (BumperSprite* b : bumpers) EXPECT_EQ(b->getStatues(), 3);
}

TEST_F(PlayControllerTest, TheBoardScrollsSoItsLowestRowStaysInView) {
    view()->setGamePageLayer(pageLayer());
    std::vector<std::string> rows(13, " . . . . . . . . . .");
    rows[0] = "1 . . . . . . . . . .";
    for (int r = 1; r < 13; ++r) rows[r] = r % 2 ? " 2" : "3";
    Build(rows);
    board()->setIsPlayingGame(false);
    view()->UpdateBubbleShow(true);
    StepFrames(30);
    // 13 rows: three beyond the ten that fit, 50.17 pixels each.
    EXPECT_NEAR(pageLayer()->getPositionY(), 3 * 50.17f, 1e-3);
    // Back to the top once the board is shallow again.
    for (int r = 4; r < 13; ++r) board()->getBubbleDictionary()->removeObjectForKey(BaseBubble::Key(r, 0));
    view()->UpdateBubbleShow(true);
    StepFrames(30);
    EXPECT_NEAR(pageLayer()->getPositionY(), 0, 1e-3);
}

}  // namespace

namespace {

// A whole level set up from the game's own configuration and art, then one turn.
class LevelStartTest : public testsupport::BoardFixture {
protected:
    void SetUp() override {
        BoardFixture::SetUp();
        // Start again with the game's assets on the search path, so the save
        // gets the packaged configuration and the sprites their real frames.
        testsupport::ResetGameSingletons();
        eng::FileUtils::getInstance()->addSearchPath(testsupport::AssetDir());
        Util::sharedUtil()->InitData();
        eng::SpriteFrameCache::resetInstance();
        eng::TextureCache::setImageUnscramble(true);
        for (const char* sheet : {"game/bubble.plist", "game/game.plist", "game/game_up.plist", "game/game_down.plist"})
            ASSERT_TRUE(eng::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(sheet)) << sheet;
        for (const char* anim : {"game/anim/bubble_animations.plist", "game/anim/cat_animations.plist",
                                 "game/anim/container_animations.plist"})
            eng::AnimationCache::getInstance()->addAnimationsWithFile(anim);
        gameLayer_ = BaseLayer::create();
        scene()->addChild(gameLayer_);
        page_ = eng::Layer::create();
        top_ = eng::Layer::create();
        effect_ = eng::Layer::create();
        gameLayer_->addChild(page_, 3);
        gameLayer_->addChild(top_, 4);
        gameLayer_->addChild(effect_, 5);
    }
    // A configured level with a limited number of shots, preferably without a
    // lesson (the first lesson fixes the first shot, so it is never taken).
    int PickLevel() const {
        int withLesson = 0;
        for (int l = 1; l <= BaseData::kLastLevel; ++l) {
            LevelDataPtr d = BaseData::sharedBaseData()->GetLevelData(l);
            if (!d || d->getBubbleAtArray().empty() || d->getShootBubbleCount() <= 0 || d->getTeachId() == 1) continue;
            if (d->getTeachId() == 0) return l;
            if (!withLesson) withLesson = l;
        }
        if (!withLesson) ADD_FAILURE() << "no level with limited shots in the configuration";
        return withLesson ? withLesson : 1;
    }
    BaseLayer* gameLayer_ = nullptr;
    eng::Layer* page_ = nullptr;
    eng::Layer* top_ = nullptr;
    eng::Layer* effect_ = nullptr;
    void TearDown() override {
        eng::TextureCache::setImageUnscramble(false);
        BoardFixture::TearDown();
    }
};

TEST_F(LevelStartTest, ALevelIsBuiltScrolledIntoViewAndPlaysATurn) {
    // Whatever the level's content, its structure must come out right.
    BaseData::sharedBaseData()->setCurrentLevel(PickLevel());
    GameView* view = GameView::sharedGameView();
    view->InitConfiguration(gameLayer_, page_, top_, effect_);
    BaseDataBoard* b = BaseDataBoard::sharedBaseDataBoard();
    LevelDataPtr level = b->BoardLevelData();
    ASSERT_TRUE(level);
    ASSERT_FALSE(level->getBubbleAtArray().empty());
    const int shots = level->getShootBubbleCount();
    EXPECT_TRUE(b->getIsPlayingGame());
    int lowest = 0;
    for (const auto& e : b->getBubbleDictionary()->entries()) {
        auto* bubble = static_cast<BaseBubble*>(e.value);
        EXPECT_EQ(e.key, BaseBubble::Key(bubble->getRow(), bubble->getCol()));
        EXPECT_EQ(bubble->getPosition(), Util::sharedUtil()->GetBubbleCCPoint(bubble->getRow(), bubble->getCol()));
        lowest = std::max(lowest, bubble->getRow());
    }
    EXPECT_GT(b->getBubbleDictionary()->count(), 0u);
    EXPECT_EQ(b->getCurrentRow(), lowest + 1);
    int visibleBumpers = 0;
    for (eng::Ref* r : *b->getBumperArray()) visibleBumpers += static_cast<BumperSprite*>(r)->isVisible();
    EXPECT_EQ(visibleBumpers, 2);
    // The board scrolls so that at most ten rows hang in view, then the cannon is loaded.
    StepFrames(60);
    EXPECT_NEAR(page_->getPositionY(), std::max(0, b->getCurrentRow() - 10) * 50.17f, 1e-3);
    // Held here: the shot may burst, and the board lets go of what bursts.
    eng::RefPtr<BaseBubble> first = b->getCurrentReadyBubble();
    eng::RefPtr<BaseBubble> next = b->getWaiteBubble();
    ASSERT_TRUE(first);
    ASSERT_TRUE(next);
    EXPECT_EQ(first->getbubbleType(), BubbleType::Normal);

    view->StartGame();
    view->EmissionBubble(Util::sharedUtil()->GetCCPoint(320, 800), 90);
    EXPECT_EQ(level->getShootBubbleCount(), shots == BaseDataBoard::kUnlimitedShots ? shots : shots - 1);
    EXPECT_FALSE(b->getIsExchangeBubble());
    StepFrames(90);
    // The shot is resolved, the waiting bubble has hopped into the cannon and a new one waits.
    EXPECT_NE(first->getPosition(), Util::sharedUtil()->GetCCPoint(320, 200) - page_->getPosition());
    EXPECT_EQ(b->getCurrentReadyBubble(), next);
    ASSERT_NE(b->getWaiteBubble(), nullptr);
    EXPECT_NE(b->getWaiteBubble(), next);
    EXPECT_TRUE(b->getIsExchangeBubble());
    EXPECT_EQ(next->getPosition(), Util::sharedUtil()->GetCCPoint(320, 200) - page_->getPosition());
}

TEST_F(LevelStartTest, TheExtraShotsStartItemPaysOncePerLevel) {
    BaseData* profile = BaseData::sharedBaseData();
    profile->LoadGamePropertys();
    PropertyInfoPtr extra = profile->GetPropertyInfo(102);
    ASSERT_TRUE(extra);
    ASSERT_GT(extra->BuyCount, 0);
    const int number = PickLevel();
    profile->setCurrentLevel(number);
    LevelDataPtr plain = profile->GetLevelData(number);
    ASSERT_TRUE(plain);
    const int configured = plain->getShootBubbleCount();
    ASSERT_GT(configured, 0);
    BaseDataBoard::sharedBaseDataBoard()->StartPropertyFlags[1] = true;
    GameView::sharedGameView()->InitConfiguration(gameLayer_, page_, top_, effect_);
    StepFrames(60);
    LevelDataPtr level = BaseDataBoard::sharedBaseDataBoard()->BoardLevelData();
    EXPECT_EQ(level->getShootBubbleCount(), configured + extra->BuyCount);
    // Shots bought during the level reload the cannon: no second bonus.
    GameView::sharedGameView()->InitShootBubble();
    EXPECT_EQ(level->getShootBubbleCount(), configured + extra->BuyCount);
}

// Five more shots on a level without a shot limit must not become a limit of three.
TEST_F(LevelStartTest, TheExtraShotsStartItemLeavesAnUnlimitedLevelUnlimited) {
    BaseData* profile = BaseData::sharedBaseData();
    profile->LoadGamePropertys();
    constexpr int kUnlimitedLevel = 10;
    profile->setCurrentLevel(kUnlimitedLevel);
    LevelDataPtr data = profile->GetLevelData(kUnlimitedLevel);
    ASSERT_TRUE(data);
    ASSERT_EQ(data->getShootBubbleCount(), -2) << "level 10 is the first without a shot limit";
    BaseDataBoard::sharedBaseDataBoard()->StartPropertyFlags[1] = true;
    GameView::sharedGameView()->InitConfiguration(gameLayer_, page_, top_, effect_);
    StepFrames(60);
    EXPECT_EQ(BaseDataBoard::sharedBaseDataBoard()->BoardLevelData()->getShootBubbleCount(), -2);
}

}  // namespace
