// GameView: the score and the star bar, the end-of-level bonus shots, and
// how a level ends (the cat, then the result dialog).
#include "gameplay/GameView.h"


#include <algorithm>
#include <cmath>
#include <cstdio>

#include "board/BaseDataBoard.h"
#include "board/Util.h"
#include "bubbles/BaseBubble.h"
#include "bubbles/BubbleFactory.h"
#include "engine/Action.h"
#include "engine/Layer.h"
#include "engine/ProgressTimer.h"
#include "engine/Sprite.h"
#include "gameplay/Box2dUtil.h"
#include "gameplay/BumperSprite.h"
#include "gameplay/BubbleScoreSprite.h"
#include "gameplay/ContainerSprite.h"
#include "gameplay/GameControl.h"
#include "gameplay/LevelLifeCycle.h"
#include "gameplay/ReplaySession.h"
#include "gameplay/StarSprite.h"
#include "media/AudioEffectManager.h"
#include "ui/BaseLayer.h"
#include "ui/DialogFactory.h"
#include "gameplay/GameViewShared.h"

using namespace gameview;

namespace {

// The result dialog is already on screen (the failed result the curse-relief
// offer shows when it is declined): no second result over it.
bool ResultOnScreen() {
    CCBaseDialog* result = DialogFactory::GetInstance()->getDialog(DialogFactory::kGameResult);
    return result && result->getParent();
}

// Where the score label of a landing bubble floats, per container (above its rim).
constexpr float kContainerLabel[5][2] = {{69, 103}, {199, 92}, {320, 88}, {442, 92}, {575, 103}};

}  // namespace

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
    // The double tan: the float one differs between processors in the last bit.
    const float tx = 320.0f + static_cast<float>(d) * 90.0f *
                                  static_cast<float>(std::tan(double(std::fabs(angle) * 3.14f / 180.0f)));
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

// ==== the end of the level ====

void GameView::GameResultHandle() {
    // The first call decides the level; a later one only follows the bonus
    // shots. Once the cat's verdict or the wait for the result has begun,
    // every further end (a fall settling, the timer, a blast) is the same end.
    if (ResultRequested) return;
    DecideLevel();
    if (ResultOnScreen()) {
        ResultRequested = true;
        return;
    }
    BaseDataBoard* board = Board();
    LevelDataPtr level = board->BoardLevelData();
    const int shots = level ? level->getShootBubbleCount() : 0;
    // A blast that went off has lost the level: no bonus for the shots left.
    if (board->getIsBlastGoneOff()) {
        ShowGameResultDialog();
        return;
    }
    if (shots > 0) {
        // Won early (the top row cleared, or the level already passed): the
        // shots left fly as a bonus first, once; their points may still earn
        // the first star. Shots left on a board that is neither (nothing left
        // to load) earn no bonus.
        if (CanAutoShootSurplus && (board->IsHaveEnoughVacantPosition() || board->IsPassLevel())) {
            CanAutoShootSurplus = false;
            AutoShootSurplusBubble();
        } else {
            ShowGameResultDialog();
        }
        return;
    }
    if (shots == BaseDataBoard::kUnlimitedShots || board->IsHaveEnoughVacantPosition()) {
        ShowGameResultDialog();
        return;
    }
    // Out of shots with the top row not cleared: the result follows without the cat.
    ResultRequested = true;
    if (!GameLayer) {
        OpenResultDialog();
        return;
    }
    GameLayer->runAction(
        eng::Sequence::create(eng::DelayTime::create(0.5f), eng::CallFunc::create([this] { OpenResultDialog(); })));
}

void GameView::ShowGameResultDialog() {
    if (ResultRequested) return;
    ResultRequested = true;
    DecideLevel();
    if (ResultOnScreen()) return;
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

void GameView::ShowGameResultDialog2() { OpenResultDialog(); }

void GameView::OpenResultDialog() {
    // The result dialog records the level: asking twice would record it twice.
    if (ResultRequestCount > 0 || ResultOnScreen()) return;
    ++ResultRequestCount;
    LevelLifeCycle::shared()->ResultShown();
    DialogFactory::GetInstance()->ShowGameResultDialog(GameLayer);
    ReplaySession::shared()->OnLevelEnded();
}

void GameView::CurseReliefDeclined() {
    if (ResultRequested) return;
    ReplaySession::shared()->OnCurseDeclined();
    ResultRequested = true;
    DecideLevel();
    if (ResultRequestCount > 0) return;
    ++ResultRequestCount;
    LevelLifeCycle::shared()->ResultShown();
    DialogFactory::GetInstance()->ShowFaildGameResultDialog(GameLayer);
    ReplaySession::shared()->OnLevelEnded();
}

void GameView::BlastGoneOff() {
    Board()->setIsBlastGoneOff(true);
    DecideLevel();
}

void GameView::DecideLevel() {
    if (LevelDecided) return;
    LevelDecided = true;
    LevelLifeCycle::shared()->LevelDecided();
    BaseDataBoard* board = Board();
    board->setIsPlayingGame(false);
    board->setIsExchangeBubble(false);
    GameControl::sharedGameControl()->setIsCouldClick(false);
    // Time can no longer run out on a decided level.
    StopTimer();
    // The screen comes to rest for the verdict: the cannon points up with no
    // line and no warning, the bumpers finish their moves, and a bubble still
    // hopping into the cannon goes back to its slot (it will not be fired).
    HideLineDot();
    CannonHideCanntRotationNotice();
    RotationCannon(0);
    for (eng::Ref* r : *board->getBumperArray()) static_cast<BumperSprite*>(r)->SettleNow();
    Util* util = U();
    const eng::Vec2 layerPos = GamePageLayer ? GamePageLayer->getPosition() : eng::Vec2();
    BaseBubble* ready = board->getCurrentReadyBubble();
    bool empty = !ready || ready->getRow() >= 0;  // none, or the one fired last
    if (ready && ready == board->getWaiteBubble()) {
        ready->stopAllActions();
        ready->setPosition(util->GetCCPoint(190, 200) - layerPos);
        empty = true;
    }
    // An empty cannon shows that it is empty (a picture only: the board's
    // cannon bubble is left alone, a shot still flying lands as usual).
    if (empty && BubbleBatch) {
        if (eng::Sprite* none = FrameSprite("bubble_no.png")) {
            none->setScale(util->getScaleX());
            none->setPosition(util->GetCCPoint(320, 200) - layerPos);
            BubbleBatch->addChild(none);
        }
    }
}
