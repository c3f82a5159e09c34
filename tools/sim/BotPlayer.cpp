#include "tools/sim/BotPlayer.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "board/BaseDataBoard.h"
#include "board/Util.h"
#include "bubbles/BaseBubble.h"
#include "bubbles/BlastBubble.h"
#include "bubbles/BubbleFlight.h"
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
#include "ui/BaseLayer.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;
// Unlimited levels end through the board or the timer; the bot stops here.
constexpr int kShotCap = 80;

BaseDataBoard* Board() { return BaseDataBoard::sharedBaseDataBoard(); }

// Bubbles of the shot's colour connected to the landing cell, the shot included.
int GroupSize(int row, int col, BubbleColor color) {
    Util* util = Util::sharedUtil();
    std::vector<BaseBubble*> seen;
    std::vector<std::pair<int, int>> todo{{row, col}};
    int count = 1;
    while (!todo.empty()) {
        auto [r, c] = todo.back();
        todo.pop_back();
        int rows[6], cols[6];
        int n = util->AroundCells(r, c, rows, cols);
        for (int i = 0; i < n; ++i) {
            BaseBubble* b = Board()->GetBubble(rows[i], cols[i]);
            if (!b) continue;
            const bool match = color == BubbleColor::Any || b->getbubbleColor() == color ||
                               b->getbubbleType() == BubbleType::Rainbow;
            if (!match || b->getbubbleType() == BubbleType::Stone) continue;
            bool known = false;
            for (BaseBubble* s : seen) known = known || s == b;
            if (known) continue;
            seen.push_back(b);
            ++count;
            todo.emplace_back(rows[i], cols[i]);
        }
    }
    return count;
}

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
    const eng::Vec2 start = shot->getPosition();
    const BubbleColor color = shot->getbubbleColor();
    float bestValue = -1e9f;
    std::vector<eng::Vec2> best;
    for (float a = -65; a <= 65; a += 2.5f) {
        const float rad = a * 3.1415926f / 180.0f;
        const eng::Vec2 target = start + eng::Vec2(std::sin(rad), std::cos(rad)) * 400.0f;
        int row = 0, col = 0;
        BubbleFlight::Trace(start, target, row, col);
        if (row < 0 || col < 0 || Board()->IsHaveBubble(row, col)) continue;
        const int group = GroupSize(row, col, color);
        // Bursts first, bigger ones better; otherwise keep the board shallow.
        const float value = group >= 3 ? 100.0f + 10.0f * group - row : static_cast<float>(group) - 0.5f * row;
        if (value > bestValue + 1e-3f) {
            bestValue = value;
            best.clear();
        }
        if (std::fabs(value - bestValue) <= 1e-3f) best.push_back(target);
    }
    if (best.empty()) return false;
    const eng::Vec2 pick = best[static_cast<size_t>(Util::getRandomNumberNoSrand(static_cast<int>(best.size())))];
    x = pick.x;
    y = pick.y;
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
    view->StopAutoShootSurplusBubble();
    return result;
}
