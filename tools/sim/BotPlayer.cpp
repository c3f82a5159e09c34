#include "tools/sim/BotPlayer.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "board/BaseDataBoard.h"
#include "board/Util.h"
#include "bubbles/BaseBubble.h"
#include "bubbles/BlastBubble.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Layer.h"
#include "engine/Log.h"
#include "engine/SpriteFrame.h"
#include "engine/Texture2D.h"
#include "engine/headless/HeadlessBackend.h"
#include "gameplay/Box2dUtil.h"
#include "gameplay/GameControl.h"
#include "gameplay/GameView.h"
#include "progress/BaseData.h"
#include "tools/sim/ShotPlanner.h"
#include "ui/BaseLayer.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;
// Unlimited levels end through the board or the timer; the bot stops here.
constexpr int kShotCap = 80;

BaseDataBoard* Board() { return BaseDataBoard::sharedBaseDataBoard(); }

}  // namespace

bool BotPlayer::Init(const std::string& assetDir, const std::string& saveDir, std::string& error) {
    eng::SetLogQuiet(true);
    auto backend = eng::HeadlessBackend::create(640, 960, "", error);
    if (!backend) return false;
    eng::Director* director = eng::Director::getInstance();
    director->setBackend(std::move(backend));
    eng::FileUtils::getInstance()->addSearchPath(assetDir);
    eng::FileUtils::getInstance()->setWritablePath(saveDir);
    eng::TextureCache::setImageUnscramble(true);
    Util::sharedUtil()->InitData();
    // The results already in the save, as the game reads them at start: a
    // pass then updates its level's row instead of adding a second one.
    BaseData::sharedBaseData()->LoadUserInfo();
    BaseData::sharedBaseData()->LoadUserLevelDatas();
    for (const char* sheet : {"game/bubble.plist", "game/game.plist", "game/game_up.plist", "game/game_down.plist"}) {
        if (!eng::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(sheet)) {
            error = std::string("cannot read ") + sheet + " under " + assetDir;
            return false;
        }
    }
    for (const char* anim : {"game/anim/bubble_animations.plist", "game/anim/cat_animations.plist",
                             "game/anim/container_animations.plist"})
        eng::AnimationCache::getInstance()->addAnimationsWithFile(anim);
    eng::Scene* scene = eng::Scene::create();
    director->runWithScene(scene);
    gameLayer_ = BaseLayer::create();
    page_ = eng::Layer::create();
    top_ = eng::Layer::create();
    effect_ = eng::Layer::create();
    scene->addChild(gameLayer_);
    // Nobody looks at the bot's frames: the rules run the same undrawn, much faster.
    gameLayer_->setVisible(false);
    gameLayer_->addChild(page_, 3);
    gameLayer_->addChild(top_, 4);
    gameLayer_->addChild(effect_, 5);
    return true;
}

void BotPlayer::StepFrame() {
    eng::Director::getInstance()->mainLoop(1);
    // What the game screen's physics callback does while bubbles fall.
    const bool moving = Box2dUtil::sharedBox2dUtil()->UpdateBox2d(kFrame);
    if (falling_ && !moving) Box2dUtil::sharedBox2dUtil()->DestroyBodyInBox2d();
    falling_ = moving;
}

void BotPlayer::WaitForTurn(int maxFrames) {
    for (int i = 0; i < maxFrames; ++i) {
        StepFrame();
        if (!Board()->getIsPlayingGame()) return;
        if (GameControl::sharedGameControl()->getIsCouldClick() && !falling_ && Board()->getCurrentReadyBubble()) return;
    }
}

void BotPlayer::Settle(int maxFrames) {
    for (int i = 0; i < maxFrames; ++i) {
        StepFrame();
        if (!falling_ && i > 10) return;
    }
}

bool BotPlayer::ChooseTarget(float& x, float& y) {
    BaseBubble* shot = Board()->getCurrentReadyBubble();
    if (!shot) return false;
    sim::PlannedShot plan;
    if (!sim::PlanShot(shot->getPosition(), shot->getbubbleColor(), plan)) return false;
    x = plan.target.x;
    y = plan.target.y;
    return true;
}

RunResult BotPlayer::PlayLevel(int level) {
    RunResult result;
    BaseData* profile = BaseData::sharedBaseData();
    profile->setCurrentLevel(level);
    GameView* view = GameView::sharedGameView();
    // The level reset keeps the last level's cannon bubble; forget it so the
    // wait below sees this level's own.
    Board()->setCurrentReadyBubble(nullptr);
    view->InitConfiguration(gameLayer_, page_, top_, effect_);
    LevelDataPtr data = Board()->BoardLevelData();
    if (!data || data->getBubbleAtArray().empty()) return result;
    result.played = true;
    falling_ = false;
    // The board scrolls into view, then the cannon is loaded (the pre-level notice's time).
    for (int i = 0; i < 180 && !Board()->getCurrentReadyBubble(); ++i) StepFrame();
    view->StartGame();
    GameControl* control = GameControl::sharedGameControl();
    result.ended = "shot cap";
    while (result.shotsFired < kShotCap) {
        if (!Board()->getIsPlayingGame()) {
            result.ended = "level decided";
            break;
        }
        if (Board()->getIsCurseing()) Board()->RelieveCurseBubble();
        if (data->getShootBubbleCount() == 0) {
            result.ended = "no shots left";
            break;
        }
        if (!Board()->getCurrentReadyBubble()) {
            result.ended = "no cannon bubble";
            break;
        }
        float x = 0, y = 0;
        if (!ChooseTarget(x, y)) {
            result.ended = "nowhere to aim";
            break;
        }
        control->setIsCouldClick(false);
        const eng::Vec2 screen = eng::Vec2(x, y) + page_->getPosition();
        view->EmissionBubble(screen, 90);
        ++result.shotsFired;
        WaitForTurn(600);
        bool exploded = false;
        for (eng::Ref* r : *Board()->getBlastBubbleArray()) exploded = exploded || static_cast<BlastBubble*>(r)->getCountdown() <= 0;
        if (exploded) {
            result.ended = "blast went off";
            break;
        }
    }
    Settle(600);
    result.shotsLeft = data->getShootBubbleCount();
    result.score = Board()->getAllScore();
    result.stars = Board()->GetStar();
    result.passed = Board()->IsPassLevel();
    // Written the way the level's end writes it: result, pass count and frontier in one commit.
    if (result.passed && savePasses_) Board()->SavePassLevelData();
    view->StopAutoShootSurplusBubble();
    return result;
}
