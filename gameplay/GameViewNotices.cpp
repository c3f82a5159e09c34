// GameView: forwarding to the cannon, the aiming line and the cat, and the
// short notices of a level (combo, vacant top cells, shake, curse relief offer).
#include "gameplay/GameView.h"

#include <algorithm>

#include "board/BaseDataBoard.h"
#include "board/Util.h"
#include "bubbles/BaseBubble.h"
#include "bubbles/BubbleAnim.h"
#include "engine/Action.h"
#include "engine/Containers.h"
#include "engine/Label.h"
#include "engine/Layer.h"
#include "engine/Menu.h"
#include "engine/Log.h"
#include "engine/Sprite.h"
#include "gameplay/CannonSprite.h"
#include "gameplay/LineSprite.h"
#include "gameplay/TimerSprite.h"
#include "media/AudioEffectManager.h"
#include "progress/BaseData.h"
#include "ui/BaseLayer.h"
#include "ui/CCShake.h"
#include "ui/DialogFactory.h"
#include "tutorial/TeachUtil.h"
#include "gameplay/GameViewShared.h"

using namespace gameview;

namespace {

// The same id serves the lookup and the log line in BuyRelieveCurseNoticeDialog, so both follow a
// change here.
constexpr int kReliefPropId = 3;

}  // namespace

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

// The page layer's position is read on each call because the layer moves, for example during the
// telescope look. Without a layer the offset is zero.
void GameView::ShowLineDot(const eng::Vec2& point, float angle, bool recolour) {
    if (!Line) return;
    const eng::Vec2 layerPos = GamePageLayer ? GamePageLayer->getPosition() : eng::Vec2();
    Line->ShowLineDot(layerPos, point, angle, recolour, LineBatch);
}

void GameView::HideLineDot() {
    if (Line) Line->HideLineDot();
}

// Puts the cat back into its endless idle loop. Whatever it was playing is stopped first, because
// two animations on one sprite would fight over its frame. If the idle animation cannot be had,
// the cat simply keeps its current picture.
void GameView::ShowCatJzAnim() {
    if (!CatSprite) return;
    CatSprite->stopAllActions();
    if (eng::Animate* idle = CachedAnimate("cat_anim_effect")) CatSprite->runAction(eng::RepeatForever::create(idle));
}

// The menu item stays hidden while the effect plays, so it cannot be pressed a second time.
// CatAnimFinish brings it back and restarts the idle loop.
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
    // Only the movement depends on the layer; the sound plays either way.
    if (GameLayer) GameLayer->runAction(CCFallOffShake::create(0.3f, U()->getScale() * 10.0f));
    AudioEffectManager::instance()->PlayAudioEffect(kSoundShakeLayer);
}

namespace {

// One notice lasts 1.6 seconds: 0.3 growing, 1.0 at full size, 0.3 shrinking. Callers set the
// label to half scale beforehand, so it swells from the size it later shrinks to. It ends hidden,
// not removed, which lets the same label serve the next notice.
eng::FiniteTimeAction* NoticeSequence(eng::Node* label, float scale) {
    (void)label;
    return eng::Sequence::create(eng::ScaleTo::create(0.3f, scale), eng::DelayTime::create(1.0f),
                                 eng::ScaleTo::create(0.3f, scale * 0.5f), eng::Hide::create());
}

}  // namespace

void GameView::ShowVacantNotice(const std::string& text) {
    const float s = U()->getScale();
    // The label is made at the first notice and reused afterwards; if creation fails, the next
    // call tries again.
    if (!VacantNoticeLabel) {
        Keep(VacantNoticeLabel, eng::LabelBMFont::create("", "fnt/vacant_world.fnt"));
        if (VacantNoticeLabel && GameLayer) GameLayer->addChild(VacantNoticeLabel, 10);
    }
    if (!VacantNoticeLabel) return;
    VacantNoticeLabel->setPosition(U()->GetCCPoint(320, 850));
    VacantNoticeLabel->setVisible(true);
    VacantNoticeLabel->setScale(s * 0.5f);
    VacantNoticeLabel->setString(text);
    // An earlier notice may still be running. Left alone, its final Hide would cut the new text
    // short: a second notice one second after the first would vanish after 0.6 seconds.
    VacantNoticeLabel->stopAllActions();
    VacantNoticeLabel->runAction(NoticeSequence(VacantNoticeLabel, s));
}

void GameView::HideVacantNotice() {
    if (VacantNoticeLabel) VacantNoticeLabel->setVisible(false);
}

// The point is given in page layer coordinates, while the label is a child of the game layer. The
// page layer's position is therefore added to place it on the screen.
void GameView::ShowBatterCountNotice(const std::string& text, const eng::Vec2& point) {
    Util* util = U();
    const float s = util->getScale();
    if (!BatterNoticeLabel) {
        Keep(BatterNoticeLabel, eng::LabelBMFont::create("", "fnt/vacant_world.fnt"));
        if (BatterNoticeLabel && GameLayer) GameLayer->addChild(BatterNoticeLabel, 10);
    }
    if (!BatterNoticeLabel) return;
    const eng::Vec2 layerPos = GamePageLayer ? GamePageLayer->getPosition() : eng::Vec2();
    // Anchored at its top centre, the text hangs below the point, so the height checks further
    // down compare the label's upper edge.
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
        // Reached when the vacant notice is not in the way. A combo high on the board would push
        // the text off the top, so it moves to the fixed spot at 850; its x is given up for the
        // centre as well.
        BatterNoticeLabel->setPosition(util->GetCCPoint(320, 850));
    }
}

void GameView::HideBatterCountNotice() {
    if (BatterNoticeLabel) BatterNoticeLabel->setVisible(false);
}

// Valid indexes are 0 to 10; others, and slots without a marker, are ignored.
void GameView::ShowVacantPositionSprite(int index) {
    if (index < 0 || index > 10 || !TopMarkers[index]) return;
    eng::Sprite* marker = TopMarkers[index];
    // The spin starts only on a hidden marker, so this test must come before setVisible. A
    // repeated call on a visible marker would otherwise add a second rotation on top of the first
    // and double its speed.
    if (!marker->isVisible()) marker->runAction(eng::RepeatForever::create(eng::RotateBy::create(2.5f, 360.0f)));
    marker->setVisible(true);
}

void GameView::AddTimer() {
    if (Timer) Timer->AddTime();
}

// Only levels of pass type 2 have their timer stopped. Ending a level can come through here twice,
// from DecideLevel and from ShowGameResultDialog.
void GameView::StopTimer() {
    LevelDataPtr level = Board()->BoardLevelData();
    if (Timer && level && level->getPassType() == 2) Timer->StopTime();
}

void GameView::ShadeTimerOverBoard() {
    if (!Timer || !Timer->getParent()) return;
    // The badge's drawn rectangle on the screen.
    const eng::Rect box = Timer->boundingBox();
    // The badge and the bubbles can have different parents, so both are compared in world
    // coordinates. The bounding box is in the parent's space, hence the parent does the
    // converting.
    const eng::Vec2 lo = Timer->getParent()->convertToWorldSpace(eng::Vec2(box.getMinX(), box.getMinY()));
    const eng::Vec2 hi = Timer->getParent()->convertToWorldSpace(eng::Vec2(box.getMaxX(), box.getMaxY()));
    // A bubble is under it when a quarter of its radius or more reaches in,
    // not when its rim only grazes the badge's corner.
    const float reach = 0.75f * 29.0f * U()->getScaleX();
    bool under = false;
    if (eng::IntDictionary* bubbles = Board()->getBubbleDictionary()) {
        for (const auto& e : bubbles->entries()) {
            auto* b = static_cast<BaseBubble*>(e.value);
            // A bubble without a parent has nothing to convert its position with, and a hidden one
            // covers nothing.
            if (!b->getParent() || !b->isVisible()) continue;
            const eng::Vec2 c = b->getParent()->convertToWorldSpace(b->getPosition());
            // The distance from the bubble's centre to the rectangle along one axis, zero when the
            // centre lies within its span. For a badge from x 100 to 160, a centre at 175 gives
            // max(-75, 0, 15) = 15.
            const float dx = std::max({lo.x - c.x, 0.0f, c.x - hi.x});
            const float dy = std::max({lo.y - c.y, 0.0f, c.y - hi.y});
            // Squares are compared to spare the root. At scale 1 the reach is 21.75, about 473
            // squared: offsets of 15 and 15 give 450 and count, 15 and 16 give 481 and do not.
            if (dx * dx + dy * dy < reach * reach) {
                under = true;
                break;
            }
        }
    }
    // Reported on every pass, false included, so the timer also learns when the last bubble has
    // moved away.
    Timer->SetOverBubbles(under);
}

void GameView::ShowTeach() {
    LevelDataPtr level = Board()->BoardLevelData();
    if (level) TeachUtil::sharedTeachUtil()->InitData(level->getTeachId(), GameLayer);
}

// Open exit and pause dialogs are cancelled before the offer is scheduled. The delay runs on the
// game layer, so without that layer no offer is made.
void GameView::ShowBuyRelieveCurseNotice() {
    DialogFactory::GetInstance()->CancelExitGameNoticeDialog();
    DialogFactory::GetInstance()->CancelPauseGameDialog();
    if (!GameLayer) return;
    GameLayer->runAction(eng::Sequence::create(eng::DelayTime::create(0.5f),
                                               eng::CallFunc::create([this] { BuyRelieveCurseNoticeDialog(); })));
}

void GameView::BuyRelieveCurseNoticeDialog() {
    // Lifted in the half second before the offer (the bot does so at once):
    // there is nothing left to offer.
    if (!Board()->getIsCurseing()) return;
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
