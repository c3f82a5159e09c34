/*
 * Sets up and tears down a playable game for tests, and gives them ways to open a level and to ask
 * what state play is in. Setup clears the state that outlives a test, fixes save directory, clock
 * and random seed, and only then builds the map. From there a test either taps through the start
 * screen or opens a level directly, then asks whether a turn is open and where not to aim. The log
 * lines gathered since setup serve both the tests' own searches and a font check at teardown.
 */
#include "tests/play/PlayFixture.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "app/UmengUtil.h"
#include "board/BaseDataBoard.h"
#include "engine/Audio.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/Texture2D.h"
#include "gameplay/Box2dUtil.h"
#include "engine/Menu.h"
#include "gameplay/GameControl.h"
#include "gameplay/GameLayerDialog.h"
#include "gameplay/GameView.h"
#include "gameplay/OpenLevel.h"
#include "media/DataModel.h"
#include "progress/BaseData.h"
#include "progress/GameClock.h"
#include "progress/Preferences.h"
#include "tests/support/BoardFixture.h"
#include "tutorial/TeachUtil.h"
#include "ui/DialogFactory.h"
#include "ui/LevelLayer.h"
#include "ui/MyMenuItemSprite.h"
#include "ui/StartLayerDialog.h"

namespace play {

void PlayFixture::SetUp() {
    HeadlessFixture::SetUp();
    eng::SetLogQuiet(true);
    // The sink holds this fixture's pointer, so teardown has to replace it before the fixture is
    // gone.
    eng::SetLogSink([this](const std::string& line) { log_.push_back(line); });
    testsupport::ResetGameSingletons();
    DataModel::ResetForTest();
    Preferences::ResetForTest();
    if (WithAnalytics()) {
        UmengUtil::ResetForTest();
        UmengUtil::GetInstance()->MobClickCppStart("key", "test");
    }
    eng::FileUtils* files = eng::FileUtils::getInstance();
    files->setSearchPaths({testsupport::AssetDir()});
    // A kept save reuses the directory of the previous launch; without one, or on the first
    // launch, a new directory is made.
    if (!keepSave_ || !dataDir_) dataDir_ = std::make_unique<testsupport::TempDir>();
    files->setWritablePath(dataDir_->path());
    eng::TextureCache::setImageUnscramble(true);
    // Clock and seed are set before the map is created, so whatever it reads from them while being
    // built is already fixed.
    GameClock::SetForTest(clockAtLaunch_);
    srand48(kSeed);
    StartLayerDialog::SetSkipStartScreen(!WithStartScreen());
    // What launching puts in the scene.
    map_ = LevelLayer::create();
    ASSERT_NE(map_, nullptr);
    scene()->addChild(map_);
}

void PlayFixture::TearDown() {
    // Every text the game put on screen must draw whole: a font that lacks a
    // character of a text shown in it says so in the log.
    for (const std::string& line : log_)
        if (line.find("no glyph for") != std::string::npos) {
            ADD_FAILURE() << line;
            break;
        }
    testsupport::ResetGameSingletons();
    DataModel::ResetForTest();
    Preferences::ResetForTest();
    HeadlessFixture::TearDown();
    GameClock::Reset();
    if (WithAnalytics()) UmengUtil::ResetForTest();
    // With keepSave_ set the directory outlives this teardown, which lets the next SetUp find the
    // same save.
    if (!keepSave_) dataDir_.reset();
    eng::TextureCache::setImageUnscramble(false);
    eng::SetLogSink({});
    eng::SetLogQuiet(false);
}

void PlayFixture::OpenLevel(int level) {
    std::string error;
    ASSERT_TRUE(OpenLevelDirectly(level, error)) << error;
    if (!WithLessons()) {
        LevelDataPtr data = BaseData::sharedBaseData()->getLevelData();
        ASSERT_NE(data, nullptr);
        // Has to come after the level's data is loaded and before the notice runs.
        data->setTeachId(0);
    }
    RunThroughPreLevelNotice();
    ASSERT_NE(Screen(), nullptr);
    ASSERT_TRUE(Screen()->getLevelStarted()) << "level " << level << " never started";
    ASSERT_NE(Board()->getCurrentReadyBubble(), nullptr);
    DismissLessons();
}

bool PlayFixture::LessonUp() const { return TeachUtil::sharedTeachUtil()->getIsTeaching(); }

void PlayFixture::PassStartScreen() {
    StartLayerDialog* start = nullptr;
    // Waits at most 600 frames, looking the dialog up afresh in each, until its button has grown
    // to its base scale.
    for (int i = 0; i < 600; ++i) {
        StepFrames(1);
        start = dynamic_cast<StartLayerDialog*>(map_->getChildByTag(CCBaseDialog::kDialogTag));
        if (start && start->getStartButton() && start->getStartButton()->getScale() >= start->getStartButton()->getBaseScale())
            break;
    }
    ASSERT_NE(start, nullptr) << "no start screen on the map";
    ASSERT_NE(start->getStartButton(), nullptr) << "the loading never finished";
    eng::Vec2 at = start->getStartButton()->getPosition();
    Tap(at.x, at.y);
    StepFrames(1);
}

// True only when a shot can be taken now: a dialog on the game layer closes the turn, while a
// missing game layer counts as having none.
bool PlayFixture::TurnOpen() const {
    GameView* view = GameView::sharedGameView();
    return GameControl::sharedGameControl()->getIsCouldClick() && Board()->getIsPlayingGame() &&
           Board()->getCurrentReadyBubble() && !view->getIsAutoShootBubble() && !view->IsLevelDecided() &&
           !(view->getGameLayer() && view->getGameLayer()->IsHaveDialog());
}

std::vector<eng::Rect> PlayFixture::NodesToAvoid() const {
    std::vector<eng::Rect> out;
    auto add = [&out](eng::Node* n) {
        if (!n) return;
        const eng::Size& s = n->getContentSize();
        eng::Vec2 a = n->convertToWorldSpace(eng::Vec2(0, 0)), b = n->convertToWorldSpace(eng::Vec2(s.width, s.height));
        // Taking the minimum and the absolute difference keeps the size positive for a mirrored
        // node. Each side gains 4: a node drawn from x 100 to 140 gives x 96 and width 48.
        out.emplace_back(std::min(a.x, b.x) - 4, std::min(a.y, b.y) - 4, std::fabs(b.x - a.x) + 8,
                         std::fabs(b.y - a.y) + 8);
    };
    add(GameView::sharedGameView()->getCatMneuItem());
    if (Screen())
        if (eng::Menu* buttons = Screen()->getButtonMenu())
            for (eng::Node* b : buttons->getChildren()) add(b);
    return out;
}

GameLayerDialog* PlayFixture::Screen() const { return DialogFactory::GetInstance()->getGameLayerDialog(); }
BaseDataBoard* PlayFixture::Board() const { return BaseDataBoard::sharedBaseDataBoard(); }

int PlayFixture::Played(const std::string& file) const {
    int n = 0;
    // The whole path must match, and each repeat of the effect counts.
    for (const std::string& e : eng::AudioEngine::recorder()->playedEffects()) n += e == file;
    return n;
}

bool PlayFixture::Logged(const std::string& text) const {
    for (const auto& l : log_)
        if (l.find(text) != std::string::npos) return true;
    return false;
}

int FallingBodyCount() {
    b2World* world = Box2dUtil::sharedBox2dUtil()->getWorld();
    if (!world) return 0;
    int n = 0;
    // Static and sleeping bodies are left out, so a body that has come to rest and fallen asleep
    // no longer counts.
    for (b2Body* b = world->GetBodyList(); b; b = b->GetNext()) n += b->GetType() == b2_dynamicBody && b->IsAwake();
    return n;
}

}  // namespace play
