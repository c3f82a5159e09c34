#include "tools/sim/BotPlayer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "board/BaseDataBoard.h"
#include "board/Util.h"
#include "bubbles/BaseBubble.h"
#include "bubbles/BlastBubble.h"
#include "data/BaseDao.h"
#include "engine/Action.h"
#include "engine/Audio.h"
#include "engine/Label.h"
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
#include "gameplay/ReplaySession.h"
#include "progress/BaseData.h"
#include "progress/GameClock.h"
#include "tools/sim/BotRandom.h"
#include "tools/sim/CasualAim.h"
#include "tools/sim/ShotPlanner.h"
#include "ui/BaseLayer.h"
#include "ui/DialogFactory.h"

namespace {

// Unlimited levels end through the board or the timer; the bot stops here.
constexpr int kShotCap = 80;
// The game's ready-go sign runs for seconds after the set-up; by the first
// shot the bumpers have come in and settled. The bot waits as long as that takes.
constexpr int kSetUpFrames = 60;
// Frames a decided level may take to reach its result (bonus shots and the cat).
constexpr int kEndFrames = 60 * 60;

BaseDataBoard* Board() { return BaseDataBoard::sharedBaseDataBoard(); }

int BubblesOnBoard() { return static_cast<int>(Board()->getBubbleDictionary()->entries().size()); }

// The board point `reach` out from the cannon bubble along `angle`.
eng::Vec2 PointAlong(const eng::Vec2& start, float angle) {
    const float rad = angle * 3.1415926f / 180.0f;
    return start + eng::Vec2(std::sin(rad), std::cos(rad)) * (400.0f * Util::sharedUtil()->getScaleX());
}

}  // namespace

sim::GameOutcome OutcomeOf(const sim::GameTask& task, const RunResult& r) {
    sim::GameOutcome g;
    g.level = task.level;
    g.bot = task.bot;
    g.run = task.run;
    g.played = r.played;
    g.passed = r.passed;
    g.stars = r.stars;
    g.shotsFired = r.shotsFired;
    g.shotsLeft = r.shotsLeft;
    g.failure = static_cast<int32_t>(r.failure);
    g.score = r.score;
    return g;
}

const char* BotName(BotKind kind) {
    switch (kind) {
        case BotKind::Strong: return "strong";
        case BotKind::Casual: return "casual";
        case BotKind::Swapper: return "swapper";
        case BotKind::Beginner: return "beginner";
    }
    return "?";
}

bool BotByName(const std::string& name, BotKind& out) {
    for (int k = 0; k < kBotKinds; ++k)
        if (name == BotName(static_cast<BotKind>(k))) {
            out = static_cast<BotKind>(k);
            return true;
        }
    return false;
}

const char* FailureName(Failure failure) {
    switch (failure) {
        case Failure::None: return "passed";
        case Failure::TopRow: return "top_row";
        case Failure::Score: return "score";
        case Failure::BlastWentOff: return "blast";
        case Failure::Curse: return "curse";
        case Failure::Unpassable: return "no_pass_type";
        case Failure::ShotCap: return "shot_cap";
        case Failure::NowhereToAim: return "no_aim";
        case Failure::NoCannonBubble: return "no_bubble";
        case Failure::Count: break;
    }
    return "?";
}

BotPlayer::~BotPlayer() {
    if (!engineUp_) return;
    eng::Director::resetInstance();
    eng::AudioEngine::reset();
    // The result dialog's text labels opened fonts; they are closed here, not
    // lost with the cache at exit.
    eng::LabelTTF::purgeFontCache();
}

bool BotPlayer::Init(const std::string& assetDir, const std::string& saveDir, std::string& error) {
    eng::SetLogQuiet(true);
    auto backend = eng::HeadlessBackend::create(640, 960, "", error);
    if (!backend) return false;
    // Nobody looks at the bot's frames: they run through the scheduler and the
    // actions as the game's do, without the software draw.
    backend->setDrawing(false);
    eng::Director* director = eng::Director::getInstance();
    director->setBackend(std::move(backend));
    engineUp_ = true;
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
    // The fall is stepped as the game screen steps it: from the frame after the
    // rules ask, among the frame's timers, until it comes to rest, and the end
    // of a fall may end the level. A bot's game then runs frame for frame as
    // the game's does, so its replay plays back the same in the game.
    gameLayer_->schedule([this](float dt) { StepFall(dt); }, "BotPlayer.fall", 0);
    DialogFactory::GetInstance()->setFallStepper([this] { falling_ = true; });
    return true;
}

void BotPlayer::StepFall(float dt) {
    if (!falling_) return;
    Box2dUtil* physics = Box2dUtil::sharedBox2dUtil();
    if (physics->UpdateBox2d(dt)) return;
    falling_ = false;
    physics->DestroyBodyInBox2d();
    if (!Board()->getIsPlayingGame() && !Board()->getIsCurseing()) GameView::sharedGameView()->GameResultHandle();
}


namespace {
// The save in `dir` becomes the profile the games play on.
void OpenSaveIn(const std::string& dir) {
    eng::FileUtils::getInstance()->setWritablePath(dir);
    BaseDao::ResetForTest();
    BaseData::sharedBaseData()->LoadUserInfo();
    BaseData::sharedBaseData()->LoadUserLevelDatas();
}
}  // namespace

bool BotPlayer::UseSaveCopy(const std::string& dir, std::string& error) {
    const std::string from = BaseDao::instance()->Path();
    std::string to = dir;
    if (!to.empty() && to.back() != '/') to += '/';
    std::error_code ec;
    std::filesystem::create_directories(to, ec);
    if (std::filesystem::exists(from, ec)) {
        std::filesystem::copy_file(from, to + std::filesystem::path(from).filename().string(),
                                   std::filesystem::copy_options::overwrite_existing, ec);
    }
    if (ec) {
        error = "cannot copy the save to " + to + ": " + ec.message();
        return false;
    }
    // The next use opens the copy (and places its own configuration copy).
    OpenSaveIn(to);
    return true;
}

bool BotPlayer::UseNewSave(const std::string& dir, std::string& error) {
    std::string to = dir;
    if (!to.empty() && to.back() != '/') to += '/';
    std::error_code ec;
    std::filesystem::remove_all(to, ec);
    std::filesystem::create_directories(to, ec);
    if (ec) {
        error = "cannot make " + to + ": " + ec.message();
        return false;
    }
    OpenSaveIn(to);
    return true;
}

void BotPlayer::BeginGame(uint64_t gameSeed) {
    // Everything the game draws comes from the run seed and the clock (and
    // lrand48 between reseeds): all three are set from the game's own seed,
    // as the headless game sets them from --seed and --clock, so nothing of
    // the game played before reaches this one.
    const sim::GameSetup setup = sim::SetupFor(gameSeed);
    Util::SetRunSeed(setup.runSeed);
    srand48(setup.runSeed);
    clockStart_ = clockBase_ >= 0 ? clockBase_ : static_cast<int64_t>(setup.clockSeconds) * 1000;
    frames_ = 0;
    GameClock::SetForTest(clockStart_);
}

void BotPlayer::StepFrame() {
    // The clock moves on one frame's time per frame, as in the headless game.
    ++frames_;
    const double interval = eng::Director::getInstance()->getAnimationInterval();
    GameClock::SetForTest(clockStart_ + static_cast<int64_t>(std::llround(static_cast<double>(frames_) * interval * 1000.0)));
    eng::Director::getInstance()->mainLoop(1);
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

RunResult BotPlayer::PlayLevel(int level, BotKind kind, uint64_t gameSeed) {
    RunResult result;
    GameView* view = GameView::sharedGameView();
    // Whatever the last game left running (a timer, a notice's delay, the
    // result dialog's slide) ends here, as closing the game screen ends it.
    view->StopTimer();
    DialogFactory::GetInstance()->CancelGameResultDialog();
    eng::Director::getInstance()->getActionManager()->removeAllActions();
    BeginGame(gameSeed);
    BaseData* profile = BaseData::sharedBaseData();
    profile->setCurrentLevel(level);
    // The level reset keeps the last level's cannon bubble; forget it so the
    // wait below sees this level's own.
    Board()->setCurrentReadyBubble(nullptr);
    // What closing the game screen clears: a bonus bubble of the last game
    // still on its way to the fall would otherwise drop into this one.
    gameLayer_->stopAllActions();
    for (eng::Node* child : std::vector<eng::Node*>(gameLayer_->getChildren().begin(), gameLayer_->getChildren().end()))
        if (child->getTag() == BaseBubble::kFallingTag) child->removeFromParentAndCleanup(true);
    effect_->removeAllChildrenWithCleanup(true);
    falling_ = false;
    // Each level starts with the board layer unscrolled, as the game screen puts it.
    page_->setPosition(0, 0);
    view->InitConfiguration(gameLayer_, page_, top_, effect_);
    view->FinishOpeningGlide();
    LevelDataPtr data = Board()->BoardLevelData();
    if (!data || data->getBubbleAtArray().empty()) return result;
    result.played = true;
    // The board scrolls into view, then the cannon is loaded (the pre-level notice's time).
    int setUp = 0;
    for (; setUp < 180 && !Board()->getCurrentReadyBubble(); ++setUp) StepFrame();
    for (; setUp < kSetUpFrames; ++setUp) StepFrame();
    view->StartGame();
    GameControl* control = GameControl::sharedGameControl();
    // The bots draw from their own generators (seeded apart from the game's).
    sim::BotRandom tieBreak(gameSeed ^ 0x5DEECE66Dull);
    const bool person = kind != BotKind::Strong;
    sim::CasualAim casual(gameSeed ^ 0xC0FFEE1234ull,
                          kind == BotKind::Beginner ? sim::BeginnerStyle() : sim::CasualStyle());
    bool swappedFirst = false;
    Failure stopped = Failure::None;
    result.ended = "shot cap";
    while (true) {
        if (result.shotsFired >= kShotCap) {
            stopped = Failure::ShotCap;
            break;
        }
        if (!Board()->getIsPlayingGame()) {
            result.ended = "level decided";
            break;
        }
        if (Board()->getIsCurseing()) {
            // Relief is a prop bought with diamonds: the planner takes it (it
            // shows whether the board can be won), a casual player does not.
            // Either answer is recorded, so a replay gives it at the same frame.
            if (!person) {
                ReplaySession::shared()->OnCurseRelieved();
                Board()->RelieveCurseBubble();
            } else {
                view->CurseReliefDeclined();
                stopped = Failure::Curse;
                result.ended = "curse";
                break;
            }
        }
        if (data->getShootBubbleCount() == 0) {
            result.ended = "no shots left";
            break;
        }
        BaseBubble* shot = Board()->getCurrentReadyBubble();
        if (!shot) {
            result.ended = "no cannon bubble";
            stopped = Failure::NoCannonBubble;
            break;
        }
        const eng::Vec2 start = shot->getPosition();
        ShotRecord record;
        if (kind == BotKind::Strong) {
            sim::PlannedShot plan;
            if (!sim::PlanShot(start, shot->getbubbleColor(), tieBreak, plan)) {
                result.ended = "nowhere to aim";
                stopped = Failure::NowhereToAim;
                break;
            }
            record.intended = record.fired = plan.angle;
        } else {
            sim::CasualChoice choice;
            if (!casual.Choose(start, shot->getbubbleColor(), choice)) {
                result.ended = "nowhere to aim";
                stopped = Failure::NowhereToAim;
                break;
            }
            // The swapping player looks at the cat's bubble too, once a shot,
            // and swaps when that one is plainly better; the cat's swap takes
            // its own moment, and the next look is at the new cannon bubble.
            BaseBubble* waiting = Board()->getWaiteBubble();
            sim::CasualChoice other;
            if (kind == BotKind::Swapper && !swappedFirst && waiting && Board()->getIsExchangeBubble() &&
                casual.Choose(start, waiting->getbubbleColor(), other) && sim::PlainlyBetter(choice, other) &&
                Board()->ExchangeShootBubble()) {
                ReplaySession::shared()->OnSwap();
                control->setIsCouldClick(false);
                swappedFirst = true;
                ++result.swaps;
                WaitForTurn(600);
                continue;
            }
            record.intended = choice.angle;
            record.intendedBank = choice.bank;
            record.fired = casual.Misjudge(choice.angle);
        }
        int row = -1, col = -1;
        sim::TraceAngle(start, record.fired, row, col, record.firedBank);
        if (!person) record.intendedBank = record.firedBank;
        record.swappedFirst = swappedFirst;
        swappedFirst = false;
        const int before = BubblesOnBoard();
        control->setIsCouldClick(false);
        const eng::Vec2 screen = PointAlong(start, record.fired) + page_->getPosition();
        view->EmissionBubble(screen, 90);
        ++result.shotsFired;
        WaitForTurn(600);
        record.removed = std::max(0, before + 1 - BubblesOnBoard());
        if (person) casual.Saw(record.fired, record.firedBank, record.removed > 0);
        result.shots.push_back(record);
        bool exploded = false;
        for (eng::Ref* r : *Board()->getBlastBubbleArray()) exploded = exploded || static_cast<BlastBubble*>(r)->getCountdown() <= 0;
        if (exploded) {
            result.ended = "blast went off";
            stopped = Failure::BlastWentOff;
            break;
        }
    }
    Settle(600);
    // A decided level runs to its own end -- the shots left flying as a bonus,
    // the cat's verdict -- until it asks for the result dialog, which records
    // a pass in the save as the game does.
    if (view->IsLevelDecided() || data->getShootBubbleCount() == 0)
        for (int i = 0; i < kEndFrames && view->getResultRequestCount() == 0; ++i) StepFrame();
    result.shotsLeft = data->getShootBubbleCount();
    result.score = Board()->getAllScore();
    result.stars = Board()->GetStar();
    result.passed = Board()->IsPassLevel();
    if (!result.passed) {
        if (stopped != Failure::None) {
            result.failure = stopped;
        } else {
            switch (Board()->GetUnPassLevelType()) {
                case 1: result.failure = Failure::TopRow; break;
                case 2: result.failure = Failure::Score; break;
                case BaseDataBoard::kBlastReason: result.failure = Failure::BlastWentOff; break;
                default: result.failure = Failure::Unpassable; break;
            }
        }
    }
    view->StopAutoShootSurplusBubble();
    return result;
}
