// GameView: the bumpers brought in and knocked out by the turns, and the
// props used during a level.
#include "gameplay/GameView.h"


#include <vector>

#include "board/BaseDataBoard.h"
#include "board/Util.h"
#include "bubbles/BaseBubble.h"
#include "bubbles/BubbleFactory.h"
#include "engine/Action.h"
#include "engine/Layer.h"
#include "engine/ParticleSystem.h"
#include "engine/Sprite.h"
#include "engine/Texture2D.h"
#include "gameplay/BumperSprite.h"
#include "gameplay/CannonSprite.h"
#include "gameplay/ContainerCoverSprite.h"
#include "gameplay/ElectricFanSprite.h"
#include "gameplay/GameControl.h"
#include "gameplay/GuardnetSprite.h"
#include "gameplay/LevelLifeCycle.h"
#include "gameplay/ShieldSprite.h"
#include "ui/BaseLayer.h"
#include "gameplay/GameViewShared.h"

using namespace gameview;

// ==== bumpers ====

namespace {

// Collects the bumpers that pass the test, in array order. The pointers are borrowed from the
// board's array and meant for use at once. The test is a plain function pointer, so a lambda
// passed here cannot capture anything.
std::vector<BumperSprite*> BumpersWhere(bool (*keep)(BumperSprite*)) {
    std::vector<BumperSprite*> out;
    for (eng::Ref* r : *Board()->getBumperArray()) {
        auto* b = static_cast<BumperSprite*>(r);
        if (keep(b)) out.push_back(b);
    }
    return out;
}

// Returns null for an empty list, which the callers use as the sign to try their next choice. A
// single candidate is returned without drawing a random number, so changing that would shift the
// sequence of later draws.
BumperSprite* PickOne(const std::vector<BumperSprite*>& list) {
    if (list.empty()) return nullptr;
    if (list.size() == 1) return list[0];
    return list[static_cast<size_t>(Util::getRandomNumber(static_cast<int>(list.size())))];
}

}  // namespace

// One call makes one improvement, trying the steps in order: bring in a hidden bumper, else raise
// one from status 1 or lower to 2, else raise one from 2 to 3. With visible bumpers at 1, 2 and 3
// the first becomes 2; the next call picks at random between the two at 2. When all are visible at
// 3, nothing happens.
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

// Sends out up to the quota of visible bumpers, which is two, or one when start property flag 2 is
// set. With a quota of two, statuses 3, 2, 1, 1 lose the 3 and the 2, while 3, 1, 1 lose the 3 and
// one of the others at random.
void GameView::ReduceBumperSprite() {
    // A miss costs the best bumpers first.
    const int quota = Board()->StartPropertyFlags[2] ? 1 : 2;
    // Slot s - 1 holds the bumpers of status s, so slot 2 is the best. Any other status is left
    // out and cannot be removed.
    std::vector<BumperSprite*> levels[3];
    for (eng::Ref* r : *Board()->getBumperArray()) {
        auto* b = static_cast<BumperSprite*>(r);
        if (!b->isVisible()) continue;
        int s = b->getStatues();
        if (s >= 1 && s <= 3) levels[s - 1].push_back(b);
    }
    int removed = 0;
    // Slots 2 and 1 are emptied in array order without chance; slot 0 is handled separately below,
    // where the choice is random.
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
    // Stepping to the neighbour with wrap-around yields a different bumper whenever there are at
    // least two: with three bumpers and k = 2, the index is 0.
    if (removed < quota && n > 1) l1[static_cast<size_t>((k + 1) % n)]->ExitGamePage();
}

// ==== props ====

bool GameView::IsCanUseRainbowBubble(int kind) {
    // A prop is refused only while the same kind already sits in the cannon, since it would be
    // wasted. Kind 1 asks for the rainbow, 2 for the bomb, anything else for the thunder. An empty
    // cannon refuses none.
    BaseBubble* shot = Board()->getCurrentReadyBubble();
    const BubbleType t = shot ? shot->getbubbleType() : BubbleType::None;
    if (kind == 1) return t != BubbleType::Rainbow;
    // Only a bomb carrying mark 1, which ReplaceCannonBubble sets, blocks another; an unmarked
    // bomb can be replaced. The shot is dereferenced only when its type is Bomb, so it cannot be
    // null there.
    if (kind == 2) return t != BubbleType::Bomb || shot->getPropertyMark() != 1;
    return t != BubbleType::Thunder;
}

namespace {

void ReplaceCannonBubble(GameView* view, int kind) {
    // A decided level takes no more props into the cannon.
    if (view->IsLevelDecided()) return;
    BaseDataBoard* board = Board();
    BubbleAttributePtr a = BubbleAttribute::create();
    a->setType(kind);
    BaseBubble* b = BubbleFactory::sharedBubbleFactory()->GetShootBubble(a.get(), view->getGamePageLayer(),
                                                                           view->getEffectLayer());
    // The new bubble is created before the old one is removed, so a failed creation leaves the
    // cannon loaded as it was.
    if (b) {
        if (BaseBubble* old = board->getCurrentReadyBubble()) old->removeFromParentAndCleanup(true);
        const eng::Vec2 layerPos = view->getGamePageLayer() ? view->getGamePageLayer()->getPosition() : eng::Vec2();
        b->setScale(U()->getScaleX());
        // The cannon's place is fixed on the screen while the page layer scrolls, so the layer's
        // offset is taken out. With the layer at y -300 and scale 1, the bubble sits at y 500
        // inside it.
        b->setPosition(U()->GetCCPoint(320, 200) - layerPos);
        if (kind == static_cast<int>(BubbleType::Bomb)) b->setPropertyMark(1);
        if (view->getBubbleBatch()) view->getBubbleBatch()->addChild(b);
        board->setCurrentReadyBubble(b);
        // The aim stays where the player left it; only the line is recoloured to suit the new
        // bubble.
        view->ShowLineDot(view->getLineTouchPoint(), static_cast<float>(view->getLineAngale()), true);
    }
    // Runs even when no bubble was made, because this call also gives clicks back to the player.
    view->ShowUsingPropertyBubbleEffect();
}

}  // namespace

void GameView::UseingRainbowBubble() { ReplaceCannonBubble(this, static_cast<int>(BubbleType::Rainbow)); }
void GameView::UseingBombBubbl() { ReplaceCannonBubble(this, static_cast<int>(BubbleType::Bomb)); }
void GameView::UseingThunderBubble() { ReplaceCannonBubble(this, static_cast<int>(BubbleType::Thunder)); }

// Plays a half-second sparkle at the cannon that removes itself. A missing texture leaves the
// particle file's own look.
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
    // Outside the layer check on purpose of control flow: clicks return even without a sparkle,
    // but not once the level is decided.
    GameControl::sharedGameControl()->setIsCouldClick(!LevelDecided);
}

// One visible cover is enough to refuse; a slot not yet filled counts as free.
bool GameView::IsCanUseContainerCover() {
    for (auto* c : ContainerCovers)
        if (c && c->isVisible()) return false;
    return true;
}

void GameView::UseingContainerCover() {
    const float xs[2] = {64, 580};
    for (int i = 0; i < 2; ++i) {
        // Each cover is built once and then only shown again. If one cannot be created, the other
        // is still handled.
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

// Scrolls the page layer to its origin, waits, and scrolls back. Each way takes 0.1 seconds per
// current row, so 12 rows need 1.2 + 0.5 + 1.2 = 2.9 seconds. Clicks are off during the look, and
// UseTelescopeFinish undoes the changes.
void GameView::UseingTelescope() {
    BaseDataBoard* board = Board();
    LevelLifeCycle::shared()->LookStarted();
    GameControl::sharedGameControl()->setIsCouldClick(false);
    // Both bubbles are placed relative to the page layer and would ride along with it, so they are
    // hidden for the look.
    if (board->getWaiteBubble()) board->getWaiteBubble()->setVisible(false);
    if (board->getCurrentReadyBubble()) board->getCurrentReadyBubble()->setVisible(false);
    board->setIsUsedTelescopeProperty(true);
    HideLineDot();
    if (GamePageLayer) {
        // Taken before the move starts, as it is the place to return to.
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
    // The look over the board may end after the level was decided: no aim then.
    GameControl::sharedGameControl()->setIsCouldClick(!LevelDecided);
    if (board->getWaiteBubble()) board->getWaiteBubble()->setVisible(true);
    if (board->getCurrentReadyBubble()) board->getCurrentReadyBubble()->setVisible(true);
    board->setIsUsedTelescopeProperty(false);
    // The cannon bubble is the same as before the look, so the line needs no recolouring.
    if (!LevelDecided) ShowLineDot(LineTouchPoint, static_cast<float>(LineAngale), false);
    if (Cannon) Cannon->setVisible(true);
}

void GameView::UseingElectricFan() {
    if (auto* fan = ElectricFanSprite::create()) {
        fan->setScale(U()->getScale());
        fan->setPosition(U()->GetCCPoint(320, 400));
        if (UpBatch) UpBatch->addChild(fan);
        fan->ShowAnim();
    }
    // The fog goes even if the fan sprite could not be created; the picture is only decoration.
    Board()->DoRemoveFog();
}

void GameView::UseingShield() {
    if (auto* shield = ShieldSprite::create(EffectLayer)) {
        shield->setScale(U()->getScale());
        shield->setPosition(U()->GetCCPoint(320, 400));
        if (UpBatch) UpBatch->addChild(shield);
    }
    // As with the fan, the board's shield opens whether or not its sprite exists.
    Board()->OpenShield();
}

// The board's flag is set first and does not depend on the sprite. The net is created at the first
// use and kept, so later uses only replay its animation.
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

// With a net on hand, the ending is passed to its hide animation at x. Without one there is no
// animation to wait for, and the flag is cleared here directly.
void GameView::UseingGuardnetFinish(float x) {
    if (Guardnet)
        Guardnet->HideAnim(x);
    else
        Board()->setIsUsedGuardnetProperty(false);
}
