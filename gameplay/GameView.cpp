// The level play controller: the singleton, the set-up of a level and its
// turns (loading the cannon, firing, the next turn, scrolling the board). The
// rest of GameView lives beside it: GameViewNotices.cpp (the cannon, line and
// cat, and the level's notices), GameViewProps.cpp (bumpers and props),
// GameViewEnd.cpp (score, the bonus shots and the end of the level).
#include "gameplay/GameView.h"


#include <algorithm>
#include <cstdio>

#include "app/UmengUtil.h"
#include "board/BaseDataBoard.h"
#include "board/Util.h"
#include "bubbles/BaseBubble.h"
#include "bubbles/BubbleAnim.h"
#include "bubbles/BubbleFactory.h"
#include "engine/Action.h"
#include "engine/Label.h"
#include "engine/Layer.h"
#include "engine/Log.h"
#include "engine/Menu.h"
#include "engine/ProgressTimer.h"
#include "engine/Sprite.h"
#include "gameplay/BumperSprite.h"
#include "gameplay/CannonSprite.h"
#include "gameplay/ContainerCoverSprite.h"
#include "gameplay/ContainerSprite.h"
#include "gameplay/GameControl.h"
#include "gameplay/GuardnetSprite.h"
#include "gameplay/LevelLifeCycle.h"
#include "gameplay/LineSprite.h"
#include "gameplay/ReplaySession.h"
#include "gameplay/StarSprite.h"
#include "gameplay/TimerSprite.h"
#include "media/AudioEffectManager.h"
#include "media/DataModel.h"
#include "progress/BaseData.h"
#include "ui/BaseLayer.h"
#include "ui/DialogFactory.h"
#include "tutorial/TeachUtil.h"
#include "gameplay/GameViewShared.h"

using namespace gameview;

namespace {

// The one instance: the first sharedGameView call makes it and it lives until ResetForTest lets it
// go. Null means that the next call builds a new one.
GameView* g_gameView = nullptr;

constexpr int kExtraShotsPropId = 102;
constexpr float kTimerScale = 0.5f;
// The scroll step per row is its own constant, a little under the grid's row spacing.
constexpr float kRowScrollStep = 50.17f;
// The opening of a board taller than the view: the rest on its top row, then
// a glide that takes longer the more rows it covers (the eye follows a few
// rows a second), up to a bound on the wait before the first shot.
constexpr float kOpeningRestOnTop = 0.6f;
constexpr float kOpeningGlideBase = 0.35f;
constexpr float kOpeningGlidePerRow = 0.1f;
constexpr float kOpeningGlideMax = 1.6f;
constexpr int kOpeningGlideTag = 0x6F70;

}  // namespace

// Calls done once the animation has played. With a null sprite there is nothing to animate, so
// done runs at once, inside this call: a chain of steps goes on, but the caller must be ready for
// the callback before this returns.
void gameview::RunAnimationThen(eng::Node* sprite, const char* name, std::function<void()> done) {
    eng::Animate* anim = CachedAnimate(name);
    if (!sprite) {
        if (done) done();
        return;
    }
    sprite->runAction(eng::Sequence::create(anim, done ? eng::CallFunc::create(std::move(done)) : nullptr));
}

GameView* GameView::sharedGameView() {
    if (!g_gameView) g_gameView = new GameView();
    return g_gameView;
}

// Gives up the singleton's own reference, and the next sharedGameView call starts with an
// unconfigured object. A pointer taken from an earlier call must not be used after this.
void GameView::ResetForTest() {
    if (g_gameView) g_gameView->release();
    g_gameView = nullptr;
}

// The node members are counted references, so each one that is set has to be released here. drop
// takes the pointer by reference to clear it too, and it accepts members that were never made,
// such as the timer when no timed level was played.
GameView::~GameView() {
    auto drop = [](auto*& p) {
        if (p) p->release();
        p = nullptr;
    };
    drop(GameLayer);
    drop(GamePageLayer);
    drop(TopLayer);
    drop(EffectLayer);
    drop(UpBatch);
    drop(DownBatch);
    drop(BubbleBatch);
    drop(LineBatch);
    drop(CatMneuItem);
    drop(CatSprite);
    drop(Cannon);
    drop(CannonBase);
    drop(Line);
    for (auto*& c : Containers) drop(c);
    for (auto*& c : ContainerCovers) drop(c);
    for (auto*& b : Bumpers) drop(b);
    drop(Guardnet);
    for (auto*& m : TopMarkers) drop(m);
    drop(ShotCounterLabel);
    drop(LevelLabel);
    drop(Timer);
    drop(VacantNoticeLabel);
    drop(BatterNoticeLabel);
    drop(StarProgress);
    drop(StarProgressBackground);
    for (auto*& s : Stars) drop(s);
    for (auto*& d : StarDividers) drop(d);
}

// The resting aim: the same x of 320 the cannon stands at, at the height of row 2. It belongs with
// LineAngale 0, so the two are set together.
eng::Vec2 GameView::StraightUpPoint() const { return {320.0f * U()->getCoordinateScaleX(), U()->GetBubbleCCPoint(2, 5).y}; }

void GameView::setGamePageLayer(eng::Layer* l) { Keep(GamePageLayer, l); }

// ==== set-up of a level ====

void GameView::InitConfiguration(BaseLayer* gameLayer, eng::Layer* gamePageLayer, eng::Layer* topLayer,
                                 eng::Layer* effectLayer) {
    // The layers are taken while configured_ is false; a later call ignores its arguments and only
    // starts the level afresh. The board layer alone can be replaced by its own setter.
    if (!configured_) {
        Keep(GameLayer, gameLayer);
        Keep(GamePageLayer, gamePageLayer);
        Keep(TopLayer, topLayer);
        Keep(EffectLayer, effectLayer);
        configured_ = true;
    }
    ResetData();
}

// Lets go of nodes that sit in the board layer, then builds the level. What hangs in the game
// layer or the top layer, such as the cannon, the containers and the star bar, is kept, and
// InitData finds it by its null checks.
void GameView::ResetData() {
    // The board layer loses all its children at each level start; these are made anew.
    Keep(BubbleBatch, static_cast<eng::SpriteBatchNode*>(nullptr));
    Keep(LineBatch, static_cast<eng::SpriteBatchNode*>(nullptr));
    Keep(Line, static_cast<LineSprite*>(nullptr));
    for (auto*& m : TopMarkers) Keep(m, static_cast<eng::Sprite*>(nullptr));
    InitData();
}

void GameView::InitData() {
    Util* util = U();
    BaseDataBoard* board = Board();
    BaseData* profile = BaseData::sharedBaseData();
    board->ResetData();
    profile->GetLevelData(profile->getCurrentLevel());
    // Before the level's first random draw (the colours, the bumpers).
    ReplaySession::shared()->OnLevelSetUp();

    if (GamePageLayer) GamePageLayer->removeAllChildrenWithCleanup(true);
    Keep(BubbleBatch, eng::SpriteBatchNode::create("game/bubble.png", 29));
    if (GamePageLayer && BubbleBatch) GamePageLayer->addChild(BubbleBatch, 3);

    if (!UpBatch) {
        Keep(UpBatch, eng::SpriteBatchNode::create("game/game_up.png", 29));
        if (GameLayer && UpBatch) GameLayer->addChild(UpBatch, 4);
    }
    if (!DownBatch) {
        Keep(DownBatch, eng::SpriteBatchNode::create("game/game_down.png", 29));
        if (GameLayer && DownBatch) GameLayer->addChild(DownBatch, 2);
    }
    if (!CatMneuItem) {
        Keep(CatMneuItem, eng::MenuItemSprite::create(FrameSprite("cat_default.png"), FrameSprite("cat_default.png")));
        if (CatMneuItem) CatMneuItem->setPosition(util->GetCCPoint(170, 230));
    }
    if (!CatSprite) {
        Keep(CatSprite, FrameSprite("cat.png"));
        if (CatSprite) {
            CatSprite->setScale(util->getScale());
            CatSprite->setPosition(util->GetCCPoint(170, 230));
            if (GameLayer) GameLayer->addChild(CatSprite, 1);
        }
    }
    if (!CannonBase) {
        Keep(CannonBase, FrameSprite("cannon2.png"));
        if (CannonBase) {
            CannonBase->setScale(util->getScale());
            CannonBase->setAnchorPoint(eng::Vec2(0.5f, 1.0f));
            CannonBase->setPosition(util->GetCCPoint(320, 185));
            if (DownBatch) DownBatch->addChild(CannonBase);
        }
    }
    if (!Cannon) {
        Keep(Cannon, CannonSprite::create());
        if (Cannon) {
            Cannon->setScale(util->getScale());
            Cannon->setPosition(util->GetCCPoint(320, 200));
            Cannon->InitShootCannon(DownBatch);
            if (UpBatch) UpBatch->addChild(Cannon);
        }
    }
    if (!Containers[0]) {
        const int order[5] = {4, 0, 3, 1, 2};
        const int kinds[5] = {1, 2, 3, 2, 1};
        const float xs[5] = {69, 199, 320, 442, 575};
        const float ys[5] = {27, 29, 28, 29, 27};
        for (int i : order) {
            ContainerSprite* c = ContainerSprite::create(kinds[i]);
            Keep(Containers[i], c);
            if (!c) continue;
            c->setScaleX(util->getScaleX());
            c->setScaleY(util->getScaleY());
            c->setAnchorPoint(eng::Vec2(0.5f, 0.0f));
            c->setPosition(util->GetCCPoint(xs[i], ys[i]));
            c->InitEffect(UpBatch);
            if (DownBatch) DownBatch->addChild(c);
        }
    }
    for (auto* cover : ContainerCovers)
        if (cover) cover->setVisible(false);
    if (Guardnet) Guardnet->setVisible(false);

    board->setIsPlayingGame(true);

    Keep(LineBatch, eng::SpriteBatchNode::create("game/bubble.png", 29));
    if (GamePageLayer && LineBatch) GamePageLayer->addChild(LineBatch, 2);
    Keep(Line, LineSprite::create());
    if (LineBatch && Line) LineBatch->addChild(Line);

    LineTouchPoint = StraightUpPoint();
    LineAngale = 0;
    CanAutoShootSurplus = true;
    startShotsGranted_ = false;
    ResetLevelEnd();

    for (int i = 0; i <= 10; ++i) {
        eng::Sprite* marker = FrameSprite("small_star.png");
        Keep(TopMarkers[i], marker);
        if (!marker) continue;
        marker->setScale(util->getScale());
        marker->setPosition(util->GetBubbleCCPoint(0, i));
        marker->setVisible(false);
        if (BubbleBatch) BubbleBatch->addChild(marker);
    }

    InitBubble();

    if (!StarProgress) {
        Keep(StarProgressBackground, FrameSprite("starProgressBackground.png"));
        if (StarProgressBackground) {
            StarProgressBackground->setScale(util->getScale());
            StarProgressBackground->setPosition(util->GetCCPoint(120, 940));
            if (TopLayer) TopLayer->addChild(StarProgressBackground, 3);
        }
        if (eng::Sprite* bar = FrameSprite("starProgress.png")) {
            Keep(StarProgress, eng::ProgressTimer::create(bar));
            if (StarProgress) {
                StarProgress->setType(eng::ProgressTimer::Type::Bar);
                StarProgress->setMidpoint(eng::Vec2(0, 0));
                StarProgress->setBarChangeRate(eng::Vec2(1, 0));
                StarProgress->setScale(util->getScale());
                StarProgress->setPosition(util->GetCCPoint(120, 940));
                if (TopLayer) TopLayer->addChild(StarProgress, 3);
            }
        }
        for (int i = 0; i < 3; ++i) {
            Keep(Stars[i], StarSprite::create(i + 1));
            if (Stars[i]) {
                Stars[i]->setAnchorPoint(eng::Vec2(0.5f, 1.0f));
                if (StarProgress) StarProgress->addChild(Stars[i]);
            }
            Keep(StarDividers[i], FrameSprite("game_star_fen.png"));
            if (StarDividers[i] && StarProgress) StarProgress->addChild(StarDividers[i]);
        }
    }
    if (!LevelLabel) {
        Keep(LevelLabel, eng::LabelBMFont::create("", DataModel::LocalFile("fnt/dialog_title_number.fnt")));
        if (LevelLabel) {
            LevelLabel->setPosition(util->GetCCPoint(320, 930));
            LevelLabel->setScale(util->getScale() * 0.7f);
            if (TopLayer) TopLayer->addChild(LevelLabel, 3);
        }
    }
    // Every level: the stars are reset and placed along the bar by their thresholds.
    const float third = board->GetStarScore(3);
    const float barHeight = StarProgress ? StarProgress->getContentSize().height : 0.0f;
    for (int i = 0; i < 3; ++i) {
        // A level without thresholds puts every star at the end of the bar.
        const float x = third > 0 ? 220.0f * board->GetStarScore(i + 1) / third : 220.0f;
        if (Stars[i]) {
            Stars[i]->ResetData();
            Stars[i]->setPosition(x, -20.0f);
        }
        if (StarDividers[i]) StarDividers[i]->setPosition(x, barHeight * 0.5f);
    }
    if (StarProgress) {
        StarProgress->stopAllActions();
        StarProgress->runAction(eng::ProgressFromTo::create(0.1f, 0, 0));
    }
    StarProgressPercent = 0;
    if (LevelLabel) {
        char text[32];
        std::snprintf(text, sizeof text, "l  %d", profile->getCurrentLevel());
        LevelLabel->setString(text);
    }
}

// LevelDecided is the gate of the turn code: while it is set, ShowShootBubble, ShowWaitBubble and
// EmissionBubble return without doing anything. It has to be cleared before a level's first shot.
void GameView::ResetLevelEnd() {
    LevelDecided = false;
    ResultRequested = false;
    ResultRequestCount = 0;
    ShotsFired = 0;
}

// Turns the level's cells into bubbles, files each one in the board's dictionary under its row and
// column, then lets the board work out its state and starts the first loading. A level without
// cells gives an empty board with largest row 0.
void GameView::InitBubble() {
    Util* util = U();
    BaseDataBoard* board = Board();
    LevelDataPtr level = board->BoardLevelData();
    int largestRow = 0;
    if (level && !level->getBubbleAtArray().empty()) {
        BubbleFactory* factory = BubbleFactory::sharedBubbleFactory();
        factory->SetColorFactor();
        for (const BubbleAttributePtr& a : level->getBubbleAtArray()) {
            BaseBubble* b = factory->GetBubble(a.get(), GamePageLayer, EffectLayer);
            if (!b) continue;
            b->setPosition(util->GetBubbleCCPoint(b->getRow(), b->getCol()));
            b->setScale(util->getScaleX());
            if (BubbleBatch) BubbleBatch->addChild(b);
            board->getBubbleDictionary()->setObject(b, BaseBubble::Key(b->getRow(), b->getCol()));
            largestRow = std::max(largestRow, b->getRow());
        }
    }
    // These calls read the board as a whole, so they wait until the loop has entered every bubble.
    // UpdateBubbleShow comes last because it loads the cannon, at once or after the opening
    // scroll.
    board->setCurrentRow(largestRow);
    board->CheckBlastBubble();
    board->GetVacantPosition();
    UpdateBubbleShow(false);

    // Picks two neighbouring slots, with the last one wrapping round to slot 0. On a board that
    // fits the screen the cannon's random bubbles are already drawn by now; on a taller one they
    // are drawn after the scroll, so the order of the random draws depends on the level.
    const int r = Util::getRandomNumber(BumperSprite::kSlotCount);
    const int r2 = (r + 1) % BumperSprite::kSlotCount;
    for (int i = 0; i < BumperSprite::kSlotCount; ++i) {
        // The lower batch outlives the level, so the old bumper has to be taken out of it or it
        // would stay beside the new one.
        if (Bumpers[i]) Bumpers[i]->removeFromParentAndCleanup(true);
        Keep(Bumpers[i], BumperSprite::create(i));
        BumperSprite* bumper = Bumpers[i];
        if (!bumper) continue;
        bumper->setScale(util->getScale());
        if (DownBatch) DownBatch->addChild(bumper);
        // Every bumper is registered with the board, but only the two picked slots enter the page.
        // The first start item puts just those two into status 2.
        board->getBumperArray()->addObject(bumper);
        if (i == r || i == r2) {
            bumper->EnterGamePage();
            if (board->StartPropertyFlags[0]) bumper->SetStatuesAndChangeSpriteNoAnim(2);
        }
    }
}

void GameView::StartGame() {
    LevelLifeCycle::shared()->PlayBegan();
    GameControl::sharedGameControl()->setIsCouldClick(true);
    ReplaySession::shared()->OnPlayStarted();
    BaseDataBoard* board = Board();
    LevelDataPtr level = board->BoardLevelData();
    if (level && level->getPassType() == 2) {
        if (!Timer) {
            Keep(Timer, TimerSprite::create());
            if (Timer) {
                Timer->setPosition(U()->GetCCPoint(320, 400));
                // Its place is where the lowest rows and the aiming line
                // pass: small enough to sit in the gap between the two centre
                // cells of row 9 and above row 10's centre cell, with a
                // see-through face that fades further, digits and all, while
                // bubbles lie under it.
                Timer->setScale(U()->getScale() * kTimerScale);
                if (GameLayer) GameLayer->addChild(Timer, 10);
            }
        }
        if (Timer) Timer->StartTime();
        ShadeTimerOverBoard();
    }
    // Nothing of an earlier level's lesson carries over into this one.
    TeachUtil::sharedTeachUtil()->ResetUI();
    if (level && level->getTeachId() > 0 && GameLayer)
        GameLayer->runAction(eng::CallFunc::create([this] { ShowTeach(); }));
    UmengUtil::GetInstance()->MobClickCppStartLevel(
        UmengUtil::LevelName(BaseData::sharedBaseData()->getCurrentLevel()).c_str());
}

// ==== turns ====

BaseBubble* GameView::MakeRandomShootBubble() {
    // Null when the board offers no bubble to copy. Callers must handle that: InitShootBubble then
    // leaves the cannon empty.
    BubbleAttributePtr a = Board()->GetRandomBubble();
    if (!a) return nullptr;
    return BubbleFactory::sharedBubbleFactory()->GetShootBubble(a.get(), GamePageLayer, EffectLayer);
}

// Does nothing until InitShootBubble has made the label. The unlimited marker is no number to
// show, so callers keep it out.
void GameView::ShowShotCount(int count) {
    if (!ShotCounterLabel) return;
    char text[16];
    std::snprintf(text, sizeof text, "%d", count);
    ShotCounterLabel->setString(text);
}

void GameView::InitShootBubble() {
    Util* util = U();
    BaseDataBoard* board = Board();
    LevelDataPtr level = board->BoardLevelData();
    const eng::Vec2 layerPos = GamePageLayer ? GamePageLayer->getPosition() : eng::Vec2();

    BaseBubble* shot = nullptr;
    // The first shot of the first lesson is always the same: the map's 41st cell.
    if (level && level->getTeachId() == 1 && level->getBubbleAtArray().size() > 40)
        shot = BubbleFactory::sharedBubbleFactory()->GetBubble(level->getBubbleAtArray()[40].get(), GamePageLayer,
                                                               EffectLayer);
    else
        shot = MakeRandomShootBubble();
    if (shot) {
        shot->setScale(util->getScaleX());
        shot->setPosition(util->GetCCPoint(320, 200) - layerPos);
        if (BubbleBatch) BubbleBatch->addChild(shot);
        board->setCurrentReadyBubble(shot);
        ShowLineDot(LineTouchPoint, static_cast<float>(LineAngale), true);
        RotationCannon(static_cast<float>(LineAngale));
    } else {
        // No plain bubble left to take a colour from: an empty cannon, never the
        // bubble fired last (by now on the board, or gone with the last level).
        board->setCurrentReadyBubble(nullptr);
    }

    if (BaseBubble* old = board->getWaiteBubble()) old->removeFromParentAndCleanup(true);
    BaseBubble* waiting = MakeRandomShootBubble();
    if (waiting) {
        waiting->setScale(util->getScaleX());
        waiting->setPosition(util->GetCCPoint(190, 200) - layerPos);
        if (BubbleBatch) BubbleBatch->addChild(waiting);
    }
    board->setWaiteBubble(waiting);

    // Loading the cannon again when shots are bought mid-level must not pay the start item twice.
    if (level && board->StartPropertyFlags[1] && !startShotsGranted_) {
        startShotsGranted_ = true;
        // A level without a shot limit (-2) keeps none: more shots would make it three.
        PropertyInfoPtr extra = BaseData::sharedBaseData()->GetPropertyInfo(kExtraShotsPropId);
        if (extra && level->getShootBubbleCount() >= 0)
            level->setShootBubbleCount(level->getShootBubbleCount() + extra->BuyCount);
    }

    if (!ShotCounterLabel) {
        Keep(ShotCounterLabel, eng::LabelBMFont::create("0", "fnt/game_number.fnt"));
        if (ShotCounterLabel) {
            ShotCounterLabel->setScale(util->getScale() * 0.7f);
            ShotCounterLabel->setPosition(util->GetCCPoint(320, 150));
            if (GameLayer) GameLayer->addChild(ShotCounterLabel, 2);
        }
    }
    const int shots = level ? level->getShootBubbleCount() : 0;
    if (ShotCounterLabel) {
        // A level without a shot limit has no count to show (and must not keep
        // the last level's).
        ShotCounterLabel->setVisible(shots != BaseDataBoard::kUnlimitedShots);
        ShotCounterLabel->stopAllActions();
        ShotCounterLabel->setScale(util->getScale() * 0.7f);
        if (shots >= 0) ShowShotCount(shots);
    }
    ShowCatJzAnim();
    DialogFactory::GetInstance()->SetGameLayerStart();
}

void GameView::ShowShootBubble() {
    BaseDataBoard* board = Board();
    // A decided level loads nothing: the turn that was under way just stops.
    if (LevelDecided) return;
    LevelDataPtr level = board->BoardLevelData();
    const int shots = level ? level->getShootBubbleCount() : 0;
    if (board->getIsPlayingGame() && (shots > 0 || shots == BaseDataBoard::kUnlimitedShots)) {
        ShadeTimerOverBoard();
        const eng::Vec2 layerPos = GamePageLayer ? GamePageLayer->getPosition() : eng::Vec2();
        board->GetShootBubble(U()->GetCCPoint(320, 200) - layerPos);
        ShowCatAnim();
    } else {
        board->setIsPlayingGame(false);
        GameControl::sharedGameControl()->setIsCouldClick(true);
    }
    if (level && level->getTeachId() == 1 && shots == 29) TeachUtil::sharedTeachUtil()->InitShowTeach1();
}

void GameView::ShowWaitBubble() {
    Util* util = U();
    BaseDataBoard* board = Board();
    // The hop into the cannon may end after the level was decided: no new
    // waiting bubble, and the aim stays off.
    if (LevelDecided) return;
    LevelDataPtr level = board->BoardLevelData();
    const int shots = level ? level->getShootBubbleCount() : 0;
    BaseBubble* next = nullptr;
    bool real = false;
    // The count still includes the bubble now in the cannon, as a shot is taken off only when
    // fired. With 2 left one more bubble waits behind it; with 1 left the place gets a mere
    // picture.
    if (shots > 1 || shots == BaseDataBoard::kUnlimitedShots) {
        next = MakeRandomShootBubble();
        real = next != nullptr;
    } else {
        // The last shot has no successor.
        next = BaseBubble::create("bubble_no.png");
    }
    if (next) {
        const eng::Vec2 layerPos = GamePageLayer ? GamePageLayer->getPosition() : eng::Vec2();
        const eng::Vec2 home = util->GetCCPoint(190, 200) - layerPos;
        next->setScale(util->getScaleX());
        if (BubbleBatch) BubbleBatch->addChild(next);
        // Appears 30 units up and to the right of its place, rests for 0.1 seconds and then slides
        // in.
        next->setPosition(home + eng::Vec2(30 * util->getScaleX(), 30 * util->getScaleX()));
        next->runAction(eng::Sequence::create(eng::DelayTime::create(0.1f), eng::MoveTo::create(0.1f, home)));
    }
    board->setWaiteBubble(next);
    // The cat may swap only with a real bubble. The picture after the last shot, or a failed draw,
    // must never reach the cannon.
    board->setIsExchangeBubble(real);
    GameControl::sharedGameControl()->setIsCouldClick(true);
    // Nothing on the board can give the cannon a colour: no shot can ever be
    // loaded, so the level ends here instead of waiting for a shot that never comes.
    if (!board->getCurrentReadyBubble() && board->getIsPlayingGame() && !board->getIsCurseing() &&
        !board->HasShotColour()) {
        eng::Log("level %d: nothing left on the board to shoot at, the level ends",
                 BaseData::sharedBaseData()->getCurrentLevel());
        GameResultHandle();
    }
}

void GameView::EmissionBubble(const eng::Vec2& point, float angle) {
    BaseDataBoard* board = Board();
    LevelDataPtr level = board->BoardLevelData();
    if (!level || LevelDecided) return;
    int shots = level->getShootBubbleCount();
    if (shots < 1 && shots != BaseDataBoard::kUnlimitedShots) return;
    BaseBubble* shot = board->getCurrentReadyBubble();
    if (!shot) return;  // nothing left on the board to take a colour from
    AudioEffectManager::instance()->PlayAudioEffect(kSoundShootBubble);
    if (shots != BaseDataBoard::kUnlimitedShots) {
        shots = std::max(shots - 1, 0);
        level->setShootBubbleCount(shots);
        ShowShotCount(shots);
        if (shots == 5) {
            AudioEffectManager::instance()->PlayAudioEffect(kSoundLastBubble);
            if (ShotCounterLabel) {
                const float s = U()->getScale();
                ShotCounterLabel->runAction(eng::RepeatForever::create(
                    eng::Sequence::create(eng::ScaleTo::create(0.3f, s * 0.8f), eng::ScaleTo::create(0.3f, s * 0.6f))));
            }
        }
    }
    board->setIsExchangeBubble(false);
    ++ShotsFired;
    LevelLifeCycle::shared()->ShotFired();
    const eng::Vec2 layerPos = GamePageLayer ? GamePageLayer->getPosition() : eng::Vec2();
    // The shot flies along its aim rounded to a thousandth of a degree (far
    // below what a finger can tell): that is what a replay records and fires.
    GameControl* control = GameControl::sharedGameControl();
    const int aim = control->AimMillidegrees(point);
    ReplaySession::shared()->OnShot(aim);
    shot->BubbleEmission(control->AimPoint(aim) - layerPos, angle);
    CannonShoot();
    ShowCatJzAnim();
    LineTouchPoint = StraightUpPoint();
    LineAngale = 0;
}

void GameView::FinishOpeningGlide() {
    if (!GamePageLayer || !GamePageLayer->getActionByTag(kOpeningGlideTag)) return;
    GamePageLayer->stopActionByTag(kOpeningGlideTag);
    const int e = Board()->getCurrentRow() - 10;
    GamePageLayer->setPosition(0, static_cast<float>(std::max(e, 0)) * kRowScrollStep * U()->getScaleX());
    InitShootBubble();
}

void GameView::UpdateBubbleShow(bool afterShot) {
    Util* util = U();
    BaseDataBoard* board = Board();
    board->GetCurrentRowIndex();
    const int e = board->getCurrentRow() - 10;
    const float P = kRowScrollStep * util->getScaleX();
    BaseBubble* waiting = board->getWaiteBubble();
    if (e > 0 && GamePageLayer) {
        if (!afterShot) {
            // A board taller than the view opens on its top row, which the
            // goal is about, rests there to be seen and then glides down to
            // where play starts; the notice waits until it is there.
            GamePageLayer->setPosition(0, 0);
            const float glide = std::min(kOpeningGlideMax, kOpeningGlideBase + kOpeningGlidePerRow * e);
            eng::Action* opening = GamePageLayer->runAction(eng::Sequence::create(
                eng::DelayTime::create(kOpeningRestOnTop),
                eng::EaseInOut::create(eng::MoveTo::create(glide, eng::Vec2(0, e * P)), 2.0f),
                eng::CallFunc::create([this] { InitShootBubble(); })));
            if (opening) opening->setTag(kOpeningGlideTag);
        } else {
            if (waiting) waiting->runAction(eng::MoveTo::create(0.3f, util->GetCCPoint(190, 200) - eng::Vec2(0, e * P)));
            GamePageLayer->runAction(eng::Sequence::create(eng::MoveTo::create(0.3f, eng::Vec2(0, e * P)),
                                                           eng::CallFunc::create([this] { ShowShootBubble(); })));
        }
        return;
    }
    if (!afterShot) {
        InitShootBubble();
        return;
    }
    if (GamePageLayer && GamePageLayer->getPositionY() > 0) {
        if (waiting) waiting->runAction(eng::MoveTo::create(0.3f, util->GetCCPoint(190, 200)));
        GamePageLayer->runAction(eng::Sequence::create(eng::MoveTo::create(0.3f, eng::Vec2(0, 0)),
                                                       eng::CallFunc::create([this] { ShowShootBubble(); })));
        return;
    }
    ShowShootBubble();
}
