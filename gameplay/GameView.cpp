// The level play controller. Sections: set-up of a level; turns (loading the
// cannon, firing, the next turn); forwarding to the cannon, the line and the
// cat; notices; the end of the level; bumpers; props; score.
#include "gameplay/GameView.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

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
#include "engine/ParticleSystem.h"
#include "engine/ProgressTimer.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrame.h"
#include "engine/Texture2D.h"
#include "gameplay/Box2dUtil.h"
#include "gameplay/BubbleScoreSprite.h"
#include "gameplay/BumperSprite.h"
#include "gameplay/CannonSprite.h"
#include "gameplay/ContainerCoverSprite.h"
#include "gameplay/ContainerSprite.h"
#include "gameplay/ElectricFanSprite.h"
#include "gameplay/GameControl.h"
#include "gameplay/GuardnetSprite.h"
#include "gameplay/LineSprite.h"
#include "gameplay/ShieldSprite.h"
#include "gameplay/StarSprite.h"
#include "gameplay/TimerSprite.h"
#include "media/AudioEffectManager.h"
#include "progress/BaseData.h"
#include "ui/BaseLayer.h"
#include "ui/CCShake.h"
#include "ui/DialogFactory.h"
#if __has_include("tutorial/TeachUtil.h")
#include "tutorial/TeachUtil.h"
#define BUBBLES_HAVE_TEACH 1
#endif

namespace {

GameView* g_gameView = nullptr;

constexpr int kReliefPropId = 3;
constexpr int kExtraShotsPropId = 102;
// Where the score label of a landing bubble floats, per container (above its rim).
constexpr float kContainerLabel[5][2] = {{69, 103}, {199, 92}, {320, 88}, {442, 92}, {575, 103}};

BaseDataBoard* Board() { return BaseDataBoard::sharedBaseDataBoard(); }
Util* U() { return Util::sharedUtil(); }

template <class T>
void Keep(T*& field, T* value) {
    if (value) value->retain();
    if (field) field->release();
    field = value;
}

eng::Sprite* FrameSprite(const char* frame) { return eng::Sprite::createWithSpriteFrameName(frame); }

// A cached animation run once on `sprite`, staying on its last frame, then `done`.
void RunAnimationThen(eng::Node* sprite, const char* name, std::function<void()> done) {
    eng::Animate* anim = CachedAnimate(name);
    if (!sprite) {
        if (done) done();
        return;
    }
    sprite->runAction(eng::Sequence::create(anim, done ? eng::CallFunc::create(std::move(done)) : nullptr));
}

}  // namespace

GameView* GameView::sharedGameView() {
    if (!g_gameView) g_gameView = new GameView();
    return g_gameView;
}

void GameView::ResetForTest() {
    if (g_gameView) g_gameView->release();
    g_gameView = nullptr;
}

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

eng::Vec2 GameView::StraightUpPoint() const { return {320.0f * U()->getCoordinateScaleX(), U()->GetBubbleCCPoint(2, 5).y}; }

void GameView::setGamePageLayer(eng::Layer* l) { Keep(GamePageLayer, l); }

// ==== set-up of a level ====

void GameView::InitConfiguration(BaseLayer* gameLayer, eng::Layer* gamePageLayer, eng::Layer* topLayer,
                                 eng::Layer* effectLayer) {
    if (!configured_) {
        Keep(GameLayer, gameLayer);
        Keep(GamePageLayer, gamePageLayer);
        Keep(TopLayer, topLayer);
        Keep(EffectLayer, effectLayer);
        configured_ = true;
    }
    ResetData();
}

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
        Keep(LevelLabel, eng::LabelBMFont::create("", "fnt/dialog_title_number.fnt"));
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
    board->setCurrentRow(largestRow);
    board->CheckBlastBubble();
    board->GetVacantPosition();
    UpdateBubbleShow(false);

    const int r = Util::getRandomNumber(BumperSprite::kSlotCount);
    const int r2 = (r + 1) % BumperSprite::kSlotCount;
    for (int i = 0; i < BumperSprite::kSlotCount; ++i) {
        if (Bumpers[i]) Bumpers[i]->removeFromParentAndCleanup(true);
        Keep(Bumpers[i], BumperSprite::create(i));
        BumperSprite* bumper = Bumpers[i];
        if (!bumper) continue;
        bumper->setScale(util->getScale());
        if (DownBatch) DownBatch->addChild(bumper);
        board->getBumperArray()->addObject(bumper);
        if (i == r || i == r2) {
            bumper->EnterGamePage();
            if (board->StartPropertyFlags[0]) bumper->SetStatuesAndChangeSpriteNoAnim(2);
        }
    }
}

void GameView::StartGame() {
    GameControl::sharedGameControl()->setIsCouldClick(true);
    BaseDataBoard* board = Board();
    LevelDataPtr level = board->BoardLevelData();
    if (level && level->getPassType() == 2) {
        if (!Timer) {
            Keep(Timer, TimerSprite::create());
            if (Timer) {
                Timer->setPosition(U()->GetCCPoint(320, 400));
                if (GameLayer) GameLayer->addChild(Timer, 10);
            }
        }
        if (Timer) Timer->StartTime();
    }
#ifdef BUBBLES_HAVE_TEACH
    TeachUtil::sharedTeachUtil()->setIsTeaching(false);
#endif
    if (level && level->getTeachId() > 0 && GameLayer)
        GameLayer->runAction(eng::CallFunc::create([this] { ShowTeach(); }));
    UmengUtil::GetInstance()->MobClickCppStartLevel(
        UmengUtil::LevelName(BaseData::sharedBaseData()->getCurrentLevel()).c_str());
}

// ==== turns ====

BaseBubble* GameView::MakeRandomShootBubble() {
    BubbleAttributePtr a = Board()->GetRandomBubble();
    if (!a) return nullptr;
    return BubbleFactory::sharedBubbleFactory()->GetShootBubble(a.get(), GamePageLayer, EffectLayer);
}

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
        if (PropertyInfoPtr extra = BaseData::sharedBaseData()->GetPropertyInfo(kExtraShotsPropId))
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
    if (ShotCounterLabel && shots > 0) {
        ShowShotCount(shots);
        ShotCounterLabel->stopAllActions();
        ShotCounterLabel->setScale(util->getScale() * 0.7f);
    }
    ShowCatJzAnim();
    DialogFactory::GetInstance()->SetGameLayerStart();
}

void GameView::ShowShootBubble() {
    BaseDataBoard* board = Board();
    LevelDataPtr level = board->BoardLevelData();
    const int shots = level ? level->getShootBubbleCount() : 0;
    if (board->getIsPlayingGame() && (shots > 0 || shots == BaseDataBoard::kUnlimitedShots)) {
        const eng::Vec2 layerPos = GamePageLayer ? GamePageLayer->getPosition() : eng::Vec2();
        board->GetShootBubble(U()->GetCCPoint(320, 200) - layerPos);
        ShowCatAnim();
    } else {
        board->setIsPlayingGame(false);
        GameControl::sharedGameControl()->setIsCouldClick(true);
    }
#ifdef BUBBLES_HAVE_TEACH
    if (level && level->getTeachId() == 1 && shots == 29) TeachUtil::sharedTeachUtil()->InitShowTeach1();
#endif
}

void GameView::ShowWaitBubble() {
    Util* util = U();
    BaseDataBoard* board = Board();
    LevelDataPtr level = board->BoardLevelData();
    const int shots = level ? level->getShootBubbleCount() : 0;
    BaseBubble* next = nullptr;
    bool real = false;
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
        next->setPosition(home + eng::Vec2(30 * util->getScaleX(), 30 * util->getScaleX()));
        next->runAction(eng::Sequence::create(eng::DelayTime::create(0.1f), eng::MoveTo::create(0.1f, home)));
    }
    board->setWaiteBubble(next);
    board->setIsExchangeBubble(real);
    GameControl::sharedGameControl()->setIsCouldClick(true);
}

void GameView::EmissionBubble(const eng::Vec2& point, float angle) {
    BaseDataBoard* board = Board();
    LevelDataPtr level = board->BoardLevelData();
    if (!level) return;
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
    const eng::Vec2 layerPos = GamePageLayer ? GamePageLayer->getPosition() : eng::Vec2();
    shot->BubbleEmission(point - layerPos, angle);
    CannonShoot();
    ShowCatJzAnim();
    LineTouchPoint = StraightUpPoint();
    LineAngale = 0;
}

void GameView::UpdateBubbleShow(bool afterShot) {
    Util* util = U();
    BaseDataBoard* board = Board();
    board->GetCurrentRowIndex();
    const int e = board->getCurrentRow() - 10;
    // The scroll step per row is its own constant, a little under the grid's row spacing.
    const float P = 50.17f * util->getScaleX();
    BaseBubble* waiting = board->getWaiteBubble();
    if (e > 0 && GamePageLayer) {
        if (!afterShot) {
            if (e > 5) GamePageLayer->setPosition(0, static_cast<float>(board->getCurrentRow() - 15) * P);
            GamePageLayer->runAction(eng::Sequence::create(eng::DelayTime::create(0.2f),
                                                           eng::MoveTo::create(0.4f, eng::Vec2(0, e * P)),
                                                           eng::CallFunc::create([this] { InitShootBubble(); })));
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

// ==== forwarding to the cannon, the line and the cat ====

void GameView::RotationCannon(float angle) {
    if (Cannon) Cannon->RotationCannon(angle);
}

void GameView::CannonShoot() {
    if (Cannon) Cannon->ShowCannonShoot();
}

void GameView::CannonCanntRotationNotice() {
    if (Cannon) Cannon->ShowCannotRotationNotice();
}

void GameView::CannonHideCanntRotationNotice() {
    if (Cannon) Cannon->HideCannotRotationNotice();
}

void GameView::ShowLineDot(const eng::Vec2& point, float angle, bool recolour) {
    if (!Line) return;
    const eng::Vec2 layerPos = GamePageLayer ? GamePageLayer->getPosition() : eng::Vec2();
    Line->ShowLineDot(layerPos, point, angle, recolour, LineBatch);
}

void GameView::HideLineDot() {
    if (Line) Line->HideLineDot();
}

void GameView::ShowCatJzAnim() {
    if (!CatSprite) return;
    CatSprite->stopAllActions();
    if (eng::Animate* idle = CachedAnimate("cat_anim_effect")) CatSprite->runAction(eng::RepeatForever::create(idle));
}

void GameView::ShowCatAnim() {
    if (CatMneuItem) CatMneuItem->setVisible(false);
    if (!CatSprite) return;
    CatSprite->stopAllActions();
    RunAnimationThen(CatSprite, "cat_effect", [this] { CatAnimFinish(); });
}

void GameView::CatAnimFinish() {
    if (CatMneuItem) CatMneuItem->setVisible(true);
    ShowCatJzAnim();
}

// ==== notices ====

void GameView::ShakeGameLayer() {
    if (GameLayer) GameLayer->runAction(CCFallOffShake::create(0.3f, U()->getScale() * 10.0f));
    AudioEffectManager::instance()->PlayAudioEffect(kSoundShakeLayer);
}

namespace {

eng::FiniteTimeAction* NoticeSequence(eng::Node* label, float scale) {
    (void)label;
    return eng::Sequence::create(eng::ScaleTo::create(0.3f, scale), eng::DelayTime::create(1.0f),
                                 eng::ScaleTo::create(0.3f, scale * 0.5f), eng::Hide::create());
}

}  // namespace

void GameView::ShowVacantNotice(const std::string& text) {
    const float s = U()->getScale();
    if (!VacantNoticeLabel) {
        Keep(VacantNoticeLabel, eng::LabelBMFont::create("", "fnt/vacant_world.fnt"));
        if (VacantNoticeLabel && GameLayer) GameLayer->addChild(VacantNoticeLabel, 10);
    }
    if (!VacantNoticeLabel) return;
    VacantNoticeLabel->setPosition(U()->GetCCPoint(320, 850));
    VacantNoticeLabel->setVisible(true);
    VacantNoticeLabel->setScale(s * 0.5f);
    VacantNoticeLabel->setString(text);
    VacantNoticeLabel->stopAllActions();
    VacantNoticeLabel->runAction(NoticeSequence(VacantNoticeLabel, s));
}

void GameView::HideVacantNotice() {
    if (VacantNoticeLabel) VacantNoticeLabel->setVisible(false);
}

void GameView::ShowBatterCountNotice(const std::string& text, const eng::Vec2& point) {
    Util* util = U();
    const float s = util->getScale();
    if (!BatterNoticeLabel) {
        Keep(BatterNoticeLabel, eng::LabelBMFont::create("", "fnt/vacant_world.fnt"));
        if (BatterNoticeLabel && GameLayer) GameLayer->addChild(BatterNoticeLabel, 10);
    }
    if (!BatterNoticeLabel) return;
    const eng::Vec2 layerPos = GamePageLayer ? GamePageLayer->getPosition() : eng::Vec2();
    BatterNoticeLabel->setAnchorPoint(eng::Vec2(0.5f, 1.0f));
    BatterNoticeLabel->setPosition(point + layerPos);
    BatterNoticeLabel->setVisible(true);
    BatterNoticeLabel->setScale(s * 0.5f);
    BatterNoticeLabel->setString(text);
    BatterNoticeLabel->stopAllActions();
    BatterNoticeLabel->runAction(NoticeSequence(BatterNoticeLabel, s));
    // Never over the vacant-position notice.
    if (VacantNoticeLabel && VacantNoticeLabel->isVisible() &&
        BatterNoticeLabel->getPositionY() > VacantNoticeLabel->getPositionY() - 60 * util->getScaleY()) {
        BatterNoticeLabel->setPosition(point.x + layerPos.x,
                                       VacantNoticeLabel->getPositionY() - 60 * util->getScaleY() + layerPos.y);
    } else if (BatterNoticeLabel->getPositionY() > 850 * util->getScaleY()) {
        BatterNoticeLabel->setPosition(util->GetCCPoint(320, 850));
    }
}

void GameView::HideBatterCountNotice() {
    if (BatterNoticeLabel) BatterNoticeLabel->setVisible(false);
}

void GameView::ShowVacantPositionSprite(int index) {
    if (index < 0 || index > 10 || !TopMarkers[index]) return;
    eng::Sprite* marker = TopMarkers[index];
    if (!marker->isVisible()) marker->runAction(eng::RepeatForever::create(eng::RotateBy::create(2.5f, 360.0f)));
    marker->setVisible(true);
}

void GameView::AddTimer() {
    if (Timer) Timer->AddTime();
}

void GameView::StopTimer() {
    LevelDataPtr level = Board()->BoardLevelData();
    if (Timer && level && level->getPassType() == 2) Timer->StopTime();
}

void GameView::ShowTeach() {
#ifdef BUBBLES_HAVE_TEACH
    LevelDataPtr level = Board()->BoardLevelData();
    if (level) TeachUtil::sharedTeachUtil()->InitData(level->getTeachId(), GameLayer);
#endif
}

void GameView::ShowBuyRelieveCurseNotice() {
    DialogFactory::GetInstance()->CancelExitGameNoticeDialog();
    DialogFactory::GetInstance()->CancelPauseGameDialog();
    if (!GameLayer) return;
    GameLayer->runAction(eng::Sequence::create(eng::DelayTime::create(0.5f),
                                               eng::CallFunc::create([this] { BuyRelieveCurseNoticeDialog(); })));
}

void GameView::BuyRelieveCurseNoticeDialog() {
    BaseData* profile = BaseData::sharedBaseData();
    profile->LoadGamePropertys();
    PropertyInfoPtr relief = profile->GetPropertyInfo(kReliefPropId);
    if (!relief) {
        eng::Log("the curse-relief item %d is not configured", kReliefPropId);
        return;
    }
    DialogFactory::GetInstance()->ShowBuyPropertyDialog(GameLayer, relief);
}

void GameView::UpdateBox2d() { DialogFactory::GetInstance()->UpdateBox2d(); }

// ==== the end of the level ====

void GameView::GameResultHandle() {
    LevelDataPtr level = Board()->BoardLevelData();
    const int shots = level ? level->getShootBubbleCount() : 0;
    if (shots > 0) {
        // Won early: the shots left fly as a bonus first, once.
        if (CanAutoShootSurplus) {
            CanAutoShootSurplus = false;
            AutoShootSurplusBubble();
        } else {
            ShowGameResultDialog();
        }
        return;
    }
    if (shots == BaseDataBoard::kUnlimitedShots || Board()->IsHaveEnoughVacantPosition()) {
        ShowGameResultDialog();
        return;
    }
    if (!GameLayer) {
        DialogFactory::GetInstance()->ShowGameResultDialog(GameLayer);
        return;
    }
    GameLayer->runAction(eng::Sequence::create(
        eng::DelayTime::create(0.5f),
        eng::CallFunc::create([this] { DialogFactory::GetInstance()->ShowGameResultDialog(GameLayer); })));
}

void GameView::ShowGameResultDialog() {
    DialogFactory::GetInstance()->CancelExitGameNoticeDialog();
    DialogFactory::GetInstance()->CancelPauseGameDialog();
    StopTimer();
    if (!CatSprite) {
        ShowGameResultDialog2();
        return;
    }
    CatSprite->stopAllActions();
    const bool passed = Board()->IsPassLevel();
    AudioEffectManager::instance()->PlayAudioEffect(passed ? kSoundSuccess : kSoundFailure);
    RunAnimationThen(CatSprite, passed ? "result_cat_success_effect" : "result_cat_lost_effect",
                     [this] { ShowGameResultDialog2(); });
}

void GameView::ShowGameResultDialog2() { DialogFactory::GetInstance()->ShowGameResultDialog(GameLayer); }

// ==== bumpers ====

namespace {

std::vector<BumperSprite*> BumpersWhere(bool (*keep)(BumperSprite*)) {
    std::vector<BumperSprite*> out;
    for (eng::Ref* r : *Board()->getBumperArray()) {
        auto* b = static_cast<BumperSprite*>(r);
        if (keep(b)) out.push_back(b);
    }
    return out;
}

BumperSprite* PickOne(const std::vector<BumperSprite*>& list) {
    if (list.empty()) return nullptr;
    if (list.size() == 1) return list[0];
    return list[static_cast<size_t>(Util::getRandomNumber(static_cast<int>(list.size())))];
}

}  // namespace

void GameView::AddBumperSprite() {
    if (BumperSprite* b = PickOne(BumpersWhere([](BumperSprite* x) { return !x->isVisible(); }))) {
        b->EnterGamePage();
        return;
    }
    if (BumperSprite* b = PickOne(BumpersWhere([](BumperSprite* x) { return x->getStatues() <= 1; }))) {
        b->SetStatuesAndChangeSprite(2);
        return;
    }
    if (BumperSprite* b = PickOne(BumpersWhere([](BumperSprite* x) { return x->getStatues() <= 2; })))
        b->SetStatuesAndChangeSprite(3);
}

void GameView::ReduceBumperSprite() {
    // A miss costs the best bumpers first.
    const int quota = Board()->StartPropertyFlags[2] ? 1 : 2;
    std::vector<BumperSprite*> levels[3];
    for (eng::Ref* r : *Board()->getBumperArray()) {
        auto* b = static_cast<BumperSprite*>(r);
        if (!b->isVisible()) continue;
        int s = b->getStatues();
        if (s >= 1 && s <= 3) levels[s - 1].push_back(b);
    }
    int removed = 0;
    for (int lv = 2; lv >= 1 && removed < quota; --lv) {
        for (size_t i = 0; i < levels[lv].size() && i < 2 && removed < quota; ++i) {
            levels[lv][i]->ExitGamePage();
            ++removed;
        }
    }
    std::vector<BumperSprite*>& l1 = levels[0];
    if (removed >= quota || l1.empty()) return;
    const int n = static_cast<int>(l1.size());
    const int k = n > 1 ? Util::getRandomNumber(n) : 0;
    l1[static_cast<size_t>(k)]->ExitGamePage();
    ++removed;
    if (removed < quota && n > 1) l1[static_cast<size_t>((k + 1) % n)]->ExitGamePage();
}

// ==== props ====

bool GameView::IsCanUseRainbowBubble(int kind) {
    BaseBubble* shot = Board()->getCurrentReadyBubble();
    const BubbleType t = shot ? shot->getbubbleType() : BubbleType::None;
    if (kind == 1) return t != BubbleType::Rainbow;
    if (kind == 2) return t != BubbleType::Bomb || shot->getPropertyMark() != 1;
    return t != BubbleType::Thunder;
}

namespace {

void ReplaceCannonBubble(GameView* view, int kind) {
    BaseDataBoard* board = Board();
    BubbleAttributePtr a = BubbleAttribute::create();
    a->setType(kind);
    BaseBubble* b = BubbleFactory::sharedBubbleFactory()->GetShootBubble(a.get(), view->getGamePageLayer(),
                                                                           view->getEffectLayer());
    if (b) {
        if (BaseBubble* old = board->getCurrentReadyBubble()) old->removeFromParentAndCleanup(true);
        const eng::Vec2 layerPos = view->getGamePageLayer() ? view->getGamePageLayer()->getPosition() : eng::Vec2();
        b->setScale(U()->getScaleX());
        b->setPosition(U()->GetCCPoint(320, 200) - layerPos);
        if (kind == static_cast<int>(BubbleType::Bomb)) b->setPropertyMark(1);
        if (view->getBubbleBatch()) view->getBubbleBatch()->addChild(b);
        board->setCurrentReadyBubble(b);
        view->ShowLineDot(view->getLineTouchPoint(), static_cast<float>(view->getLineAngale()), true);
    }
    view->ShowUsingPropertyBubbleEffect();
}

}  // namespace

void GameView::UseingRainbowBubble() { ReplaceCannonBubble(this, static_cast<int>(BubbleType::Rainbow)); }
void GameView::UseingBombBubbl() { ReplaceCannonBubble(this, static_cast<int>(BubbleType::Bomb)); }
void GameView::UseingThunderBubble() { ReplaceCannonBubble(this, static_cast<int>(BubbleType::Thunder)); }

void GameView::ShowUsingPropertyBubbleEffect() {
    if (GameLayer) {
        if (auto* sparkle = eng::ParticleSystemQuad::create("particle/flower_glow.plist")) {
            if (eng::Texture2D* star = eng::TextureCache::getInstance()->addImage("particle/falling_star.png"))
                sparkle->setTexture(star);
            sparkle->setDuration(0.5f);
            sparkle->setAutoRemoveOnFinish(true);
            sparkle->setScale(U()->getScale());
            sparkle->setPosition(U()->GetCCPoint(320, 200));
            GameLayer->addChild(sparkle, 5);
        }
    }
    GameControl::sharedGameControl()->setIsCouldClick(true);
}

bool GameView::IsCanUseContainerCover() {
    for (auto* c : ContainerCovers)
        if (c && c->isVisible()) return false;
    return true;
}

void GameView::UseingContainerCover() {
    const float xs[2] = {64, 580};
    for (int i = 0; i < 2; ++i) {
        if (!ContainerCovers[i]) {
            Keep(ContainerCovers[i], ContainerCoverSprite::create());
            if (!ContainerCovers[i]) continue;
            ContainerCovers[i]->setScaleX(U()->getScaleX());
            ContainerCovers[i]->setScaleY(U()->getScaleY());
            ContainerCovers[i]->setPosition(U()->GetCCPoint(xs[i], 95));
            ContainerCovers[i]->setTag(ContainerCoverSprite::kTag);
            if (DownBatch) DownBatch->addChild(ContainerCovers[i]);
        }
        ContainerCovers[i]->SetVisible(true);
    }
}

void GameView::UseingTelescope() {
    BaseDataBoard* board = Board();
    GameControl::sharedGameControl()->setIsCouldClick(false);
    if (board->getWaiteBubble()) board->getWaiteBubble()->setVisible(false);
    if (board->getCurrentReadyBubble()) board->getCurrentReadyBubble()->setVisible(false);
    board->setIsUsedTelescopeProperty(true);
    HideLineDot();
    if (GamePageLayer) {
        const eng::Vec2 p = GamePageLayer->getPosition();
        const float d = static_cast<float>(board->getCurrentRow()) * 0.1f;
        GamePageLayer->runAction(eng::Sequence::create(eng::MoveTo::create(d, eng::Vec2(0, 0)),
                                                       eng::DelayTime::create(0.5f), eng::MoveTo::create(d, p),
                                                       eng::CallFunc::create([this] { UseTelescopeFinish(); })));
    } else {
        UseTelescopeFinish();
    }
    if (Cannon) Cannon->setVisible(false);
}

void GameView::UseTelescopeFinish() {
    BaseDataBoard* board = Board();
    GameControl::sharedGameControl()->setIsCouldClick(true);
    if (board->getWaiteBubble()) board->getWaiteBubble()->setVisible(true);
    if (board->getCurrentReadyBubble()) board->getCurrentReadyBubble()->setVisible(true);
    board->setIsUsedTelescopeProperty(false);
    ShowLineDot(LineTouchPoint, static_cast<float>(LineAngale), false);
    if (Cannon) Cannon->setVisible(true);
}

void GameView::UseingElectricFan() {
    if (auto* fan = ElectricFanSprite::create()) {
        fan->setScale(U()->getScale());
        fan->setPosition(U()->GetCCPoint(320, 400));
        if (UpBatch) UpBatch->addChild(fan);
        fan->ShowAnim();
    }
    Board()->DoRemoveFog();
}

void GameView::UseingShield() {
    if (auto* shield = ShieldSprite::create(EffectLayer)) {
        shield->setScale(U()->getScale());
        shield->setPosition(U()->GetCCPoint(320, 400));
        if (UpBatch) UpBatch->addChild(shield);
    }
    Board()->OpenShield();
}

void GameView::UseingGuardnet() {
    Board()->setIsUsedGuardnetProperty(true);
    if (!Guardnet) {
        Keep(Guardnet, GuardnetSprite::create());
        if (Guardnet) {
            Guardnet->setScale(U()->getScaleX());
            Guardnet->setPosition(U()->GetCCPoint(320, 360));
            if (UpBatch) UpBatch->addChild(Guardnet);
        }
    }
    if (Guardnet) Guardnet->ShowAnim();
}

void GameView::UseingGuardnetFinish(float x) {
    if (Guardnet)
        Guardnet->HideAnim(x);
    else
        Board()->setIsUsedGuardnetProperty(false);
}

// ==== score ====

void GameView::UpdateScore(float points) {
    BaseDataBoard* board = Board();
    board->setAllScore(board->getAllScore() + points);
    UpdateScore();
}

void GameView::UpdateScore() {
    BaseDataBoard* board = Board();
    const int stars = board->GetStar();
    for (int i = 0; i < stars && i < 3; ++i)
        if (Stars[i]) Stars[i]->LightenStarf();
    const float third = board->GetStarScore(3);
    const float q = third > 0 ? 100.0f * board->getAllScore() / third : 100.0f;
    if (StarProgress) StarProgress->runAction(eng::ProgressFromTo::create(0.1f, StarProgressPercent, q));
    StarProgressPercent = q;
}

void GameView::UpdateScore(float x, float score, int sign) {
    Util* util = U();
    const int c = util->GetBubbleContainer(x);
    const float bonus = Containers[c] ? static_cast<float>(Containers[c]->ShowLight()) : 0.0f;
    const float points = (score + bonus) * static_cast<float>(sign);
    UpdateScore(points);
    char text[32];
    std::snprintf(text, sizeof text, "%.0f", points);
    if (auto* label = BubbleScoreSprite::create(text)) {
        label->setScale(util->getScale());
        label->setPosition(util->GetCCPoint(kContainerLabel[c][0], kContainerLabel[c][1]));
        if (GameLayer) {
            GameLayer->addChild(label, 6);
            label->ShowFallScore();
        }
    }
    AudioEffectManager::instance()->PlayAudioEffect(kSoundBubbleFall);
}

void GameView::AutoShootSurplusBubble() {
    Util* util = U();
    BaseDataBoard* board = Board();
    IsAutoShootBubble = true;
    board->setIsExchangeBubble(false);
    if (BaseBubble* old = board->getWaiteBubble()) old->setVisible(false);
    BaseBubble* placeholder = BaseBubble::create("bubble_no.png");
    if (placeholder) {
        const eng::Vec2 layerPos = GamePageLayer ? GamePageLayer->getPosition() : eng::Vec2();
        placeholder->setScale(util->getScaleX());
        placeholder->setPosition(util->GetCCPoint(190, 200) - layerPos);
        if (BubbleBatch) BubbleBatch->addChild(placeholder);
    }
    board->setWaiteBubble(placeholder);
    if (ShotCounterLabel) {
        ShotCounterLabel->stopAllActions();
        ShotCounterLabel->setScale(util->getScale() * 0.7f);
    }
    SurplusSoundCounter = 0;
    ShootSurplusBubble();
    if (GameLayer)
        GameLayer->runAction(
            eng::Sequence::create(eng::DelayTime::create(0.2f), eng::CallFunc::create([this] { UpdateBox2d(); })));
    else
        UpdateBox2d();
}

void GameView::ShootSurplusBubble() {
    if (!IsAutoShootBubble) return;
    Util* util = U();
    BubbleAttributePtr a = BubbleAttribute::create();
    a->setType(static_cast<int>(BubbleType::Normal));
    a->setColor(1 + Util::getRandomNumberNoSrand(8));
    BaseBubble* b = BubbleFactory::sharedBubbleFactory()->GetShootBubble(a.get(), GamePageLayer, EffectLayer);
    if (!b) return;
    b->setScale(util->getScaleX());
    b->setTag(BaseBubble::kFallingTag);
    b->setPosition(util->GetCCPoint(320, 200));
    if (GameLayer) GameLayer->addChild(b, 3);
    const int d = Util::getRandomNumberNoSrand(2) == 0 ? -1 : 1;
    const float angle = static_cast<float>(d * Util::getRandomNumberNoSrand(30));
    RotationCannon(angle);
    b->setShootSurplusPoint(d);
    const float tx = 320.0f + static_cast<float>(d) * 90.0f * std::tan(std::fabs(angle) * 3.14f / 180.0f);
    if (!GameLayer) {
        // Nowhere to fly from: released at once.
        StartShootSurplusBubble(b, b);
        return;
    }
    b->runAction(eng::Sequence::create(eng::DelayTime::create(0.1f), eng::MoveTo::create(0.1f, util->GetCCPoint(tx, 290)),
                                       eng::CallFuncN::create([this](eng::Node* n) {
                                           StartShootSurplusBubble(n, static_cast<BaseBubble*>(n));
                                       })));
}

void GameView::StartShootSurplusBubble(eng::Node* node, BaseBubble* bubble) {
    (void)node;
    if (!bubble) return;
    eng::RefPtr<BaseBubble> keep(bubble);
    if (EffectLayer) {
        if (bubble->getParent()) bubble->removeFromParentAndCleanup(false);
        EffectLayer->addChild(bubble, 10);
    }
    const int d = bubble->getShootSurplusPoint();
    const float ix = static_cast<float>(d * (25 + Util::getRandomNumberNoSrand(20)));
    const float iy = static_cast<float>(80 + Util::getRandomNumberNoSrand(10));
    Box2dUtil::sharedBox2dUtil()->CreateBodyInBox2d(bubble, ix, iy);
    if (SurplusSoundCounter == 0) {
        AudioEffectManager::instance()->PlayAudioEffect(kSoundShootBubble);
        SurplusSoundCounter = 4;
    }
    --SurplusSoundCounter;
    LevelDataPtr level = Board()->BoardLevelData();
    int shots = level ? std::max(level->getShootBubbleCount() - 1, 0) : 0;
    if (level) level->setShootBubbleCount(shots);
    ShowShotCount(shots);
    if (shots == 0)
        ShowCatJzAnim();
    else
        ShootSurplusBubble();
}

void GameView::StopAutoShootSurplusBubble() {
    IsAutoShootBubble = false;
    if (GameLayer) GameLayer->stopAllActions();
}
