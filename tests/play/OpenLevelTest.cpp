// Opening a level straight from the launched game: which levels can be opened,
// what the profile and the screen look like afterwards, that nothing is spent,
// and that leaving brings the map back.
#include <gtest/gtest.h>

#include <string>

#include "board/BaseDataBoard.h"
#include "bubbles/BaseBubble.h"
#include "bubbles/ColourBlindSymbol.h"
#include "data/BaseDao.h"
#include "engine/Audio.h"
#include "engine/Director.h"
#include "engine/SpriteFrame.h"
#include "gameplay/GameLayerDialog.h"
#include "gameplay/GameView.h"
#include "gameplay/OpenLevel.h"
#include "progress/BaseData.h"
#include "progress/Preferences.h"
#include "tests/play/PlayFixture.h"
#include "ui/BaseLayer.h"
#include "ui/DialogFactory.h"
#include "ui/LevelLayer.h"

namespace play {
namespace {

// Adds a life count read from the save to the launched game of PlayFixture. Each case starts with
// the map already in the scene and no level open.
class OpenLevelTest : public PlayFixture {
protected:
    // Reads the stored profile, so a life spent in the save shows up here. An unreadable profile
    // gives -1, which keeps it apart from a player who has 0 lives.
    int Lives() const {
        DBUserInfoPtr info = BaseDao::instance()->QueryUserInfo();
        return info ? info->Health : -1;
    }
};

TEST_F(OpenLevelTest, LevelsOutsideTheConfigurationAreRefusedAndNothingChanges) {
    const int count = ConfiguredLevelCount();
    ASSERT_GT(count, 0) << "the packaged configuration has levels";
    // 0 and count + 1 sit just outside the range, -1 and 100000 well outside it. With 50 levels,
    // say, the message for 51 must contain both "51" and "1 to 50".
    for (int level : {0, -1, count + 1, 100000}) {
        std::string error;
        EXPECT_FALSE(OpenLevelDirectly(level, error)) << level;
        EXPECT_NE(error.find(std::to_string(level)), std::string::npos) << error;
        EXPECT_NE(error.find("1 to " + std::to_string(count)), std::string::npos) << error;
    }
    // A refusal has to come before any side effect: no game screen, no current level, the map
    // still shown and the level music not started.
    EXPECT_EQ(DialogFactory::GetInstance()->getGameLayerDialog(), nullptr) << "no screen was made";
    EXPECT_EQ(BaseData::sharedBaseData()->getCurrentLevel(), 0);
    EXPECT_TRUE(map()->isVisible());
    EXPECT_NE(eng::AudioEngine::recorder()->currentMusic(), "music/game.mp3");
}

TEST_F(OpenLevelTest, OpensTheChosenLevelOverTheMapAsTheStartButtonWould) {
    const int lives = Lives();
    ASSERT_GE(lives, 0);
    const int last = ConfiguredLevelCount();
    // The last level is opened while level 3's screen is still up, with no cancel between them.
    // The second pass therefore also shows that an open replaces the earlier screen instead of
    // stacking on it.
    for (int level : {3, last}) {
        OpenLevel(level);
        BaseData* profile = BaseData::sharedBaseData();
        EXPECT_EQ(profile->getCurrentLevel(), level);
        EXPECT_EQ(profile->getEnterLevel(), level);
        ASSERT_NE(profile->getLevelData(), nullptr);
        EXPECT_EQ(profile->getLevelData()->getLevel(), level) << "the board is the level's own";
        EXPECT_GT(Board()->getBubbleDictionary()->count(), 0u) << "its map was built";
        for (bool flag : profile->StartPropertyFlags) EXPECT_FALSE(flag) << "no start item";
        GameLayerDialog* screen = Screen();
        // The screen hangs in a host layer that is itself a child of the scene, beside the map.
        // That gives the two scene children counted at the end of the pass.
        auto* host = dynamic_cast<BaseLayer*>(screen->getParent());
        ASSERT_NE(host, nullptr);
        EXPECT_EQ(host->getParent(), scene());
        EXPECT_EQ(host->getDialogCount(), 1);
        EXPECT_FALSE(map()->isVisible()) << "the map hides under the game screen";
        EXPECT_EQ(eng::AudioEngine::recorder()->currentMusic(), "music/game.mp3");
        // Compared with the count taken before the loop, so the two opens together must cost
        // nothing.
        EXPECT_EQ(Lives(), lives) << "opening a level directly spends no life";
        EXPECT_EQ(scene()->getChildrenCount(), 2u) << "one map, one host, whatever was opened before";
    }
}

TEST_F(OpenLevelTest, OpeningLoadsTheArtTheScreenNeeds) {
    // Nothing was loaded before: the start screen's loading has not run.
    ASSERT_EQ(eng::SpriteFrameCache::getInstance()->getSpriteFrameByName("bubble_1.png"), nullptr);
    // The null check above has to run before this. The frame cache is shared, so frames that were
    // already in it would let the checks below pass without OpenLevel loading them.
    OpenLevel(1);
    for (const char* frame : {"bubble_1.png", "cannon.png", "cat.png", "gameTopBackground.png", "btn_pause_1.png"})
        EXPECT_NE(eng::SpriteFrameCache::getInstance()->getSpriteFrameByName(frame), nullptr) << frame;
    EXPECT_NE(eng::AnimationCache::getInstance()->animationByName("cat_anim_effect"), nullptr);
}

TEST_F(OpenLevelTest, LeavingTheLevelShowsTheMapAgainAndTheNextOpenWorks) {
    OpenLevel(2);
    DialogFactory::GetInstance()->CancelGameLayerDialog();
    // The factory still returns the screen after the cancel, so leaving is seen by the missing
    // parent and not by a null pointer.
    EXPECT_EQ(Screen()->getParent(), nullptr);
    EXPECT_TRUE(map()->isVisible());
    EXPECT_EQ(eng::AudioEngine::recorder()->currentMusic(), "music/level.mp3");
    OpenLevel(1);
    EXPECT_EQ(BaseData::sharedBaseData()->getCurrentLevel(), 1);
    EXPECT_FALSE(map()->isVisible());
}

TEST_F(OpenLevelTest, WithColourBlindSymbolsEveryPlainBubbleCarriesItsSymbol) {
    // Set before the level opens, so the whole board is built with the symbols on.
    ASSERT_TRUE(Preferences::sharedPreferences()->setColourBlind(true));
    OpenLevel(1);
    StepFrames(30);
    int plain = 0;
    // Null and special bubbles are passed over, so the loop can hand in any cell. The ASSERT
    // inside returns from the lambda only: a bubble without its symbol is reported and the
    // remaining ones are still checked.
    auto check = [&plain](BaseBubble* b, const char* where) {
        if (!b || b->getbubbleType() != BubbleType::Normal) return;
        ++plain;
        const int c = static_cast<int>(b->getbubbleColor());
        eng::Sprite* symbol = ColourBlindSymbol::Find(b);
        ASSERT_NE(symbol, nullptr) << where << " bubble of colour " << c;
        EXPECT_TRUE(symbol->isFrameDisplayed(
            eng::SpriteFrameCache::getInstance()->getSpriteFrameByName(ColourBlindSymbol::FrameName(c))))
            << where << " bubble of colour " << c;
    };
    // A key is row * 11 + column, so 0 to 219 covers 20 rows of 11. Key 80, used below as 7 * 11 +
    // 3, is row 7, column 3.
    for (int key = 0; key < 20 * 11; ++key) check(Board()->getBubbleDictionary()->get<BaseBubble>(key), "board");
    check(Board()->getCurrentReadyBubble(), "cannon");
    check(Board()->getWaiteBubble(), "waiting");
    // Keeps the test from passing on a board where nearly every cell was skipped.
    EXPECT_GT(plain, 40);
    EXPECT_TRUE(director()->saveScreenshot("/tmp/play_colour_blind.png"));
    // A bubble cut off from the board keeps its symbol on the way down.
    eng::RefPtr<BaseBubble> dropped(Board()->getBubbleDictionary()->get<BaseBubble>(7 * 11 + 3));
    ASSERT_NE(dropped.get(), nullptr);
    // The reference taken above keeps the bubble alive once the board lets go of it, so it can
    // still be examined after the fall begins.
    dropped->BubbleFall();
    StepFrames(10);
    EXPECT_EQ(dropped->getParent(), GameView::sharedGameView()->getEffectLayer()) << "it is falling";
    EXPECT_NE(ColourBlindSymbol::Find(dropped.get()), nullptr);
}

}  // namespace
}  // namespace play
