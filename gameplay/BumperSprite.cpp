#include "gameplay/BumperSprite.h"

#include <box2d/box2d.h>

#include <cstdio>

#include "board/Util.h"
#include "engine/Action.h"
#include "engine/SpriteFrame.h"
#include "gameplay/Box2dUtil.h"
#include "ui/MyScaleTo.h"

namespace {
constexpr float kSlotX[BumperSprite::kSlotCount] = {100, 210, 130, 510, 430, 540};
constexpr float kSlotY[BumperSprite::kSlotCount] = {360, 310, 210, 210, 310, 360};
const eng::Vec2 kOffScreen(-320, 480);
constexpr float kPixelsPerMetre = 32.0f;
constexpr float kBreathStep = 0.5f;
constexpr float kBreathFactor = 0.9f;
constexpr int kBreathTag = 1;
constexpr int kMoveTag = 2;

int ClampIndex(int index) { return index < 0 ? 0 : (index >= BumperSprite::kSlotCount ? BumperSprite::kSlotCount - 1 : index); }

b2Vec2 ToMetres(const eng::Vec2& p) {
    Util* u = Util::sharedUtil();
    return b2Vec2(p.x / (u->getScaleX() * kPixelsPerMetre), p.y / (u->getScaleY() * kPixelsPerMetre));
}
}  // namespace

eng::Vec2 BumperSprite::SlotPoint(int index) {
    int i = ClampIndex(index);
    return eng::Vec2(kSlotX[i], kSlotY[i]);
}

int BumperSprite::PointsForLevel(int level) {
    switch (level) {
        case 1: return 25;
        case 2: return 100;
        case 3: return 200;
        default: return 0;
    }
}

BumperSprite* BumperSprite::create(int index) {
    auto* b = new BumperSprite();
    if (b->initWithSpriteFrameName("bumper_default.png") && b->InitData(index)) {
        b->autorelease();
        return b;
    }
    delete b;
    return nullptr;
}

bool BumperSprite::InitData(int index) {
    index_ = ClampIndex(index);
    setPosition(Util::sharedUtil()->GetCCPoint(kOffScreen.x, kOffScreen.y));
    // The slot beside the cat overlaps it and the waiting bubble: that bumper
    // lets them show through, face and all.
    if (index_ == kSlotByTheCat) {
        setCascadeOpacityEnabled(true);
        setOpacity(kByTheCatOpacity);
    }
    setVisible(false);
    setTag(kTag);
    phase_ = Phase::Out;
    body_ = Box2dUtil::sharedBox2dUtil()->CreateBodyInBox2d(this, 1);
    return true;
}

void BumperSprite::MoveBodyAway() {
    if (body_) body_->SetTransform(ToMetres(Util::sharedUtil()->GetCCPoint(kOffScreen.x, kOffScreen.y)), 0);
}

void BumperSprite::RunMove(eng::Action* move) {
    stopActionByTag(kMoveTag);
    if (!move) return;
    move->setTag(kMoveTag);
    runAction(move);
}

void BumperSprite::CreateSprite() {
    if (faceSprite_) {
        faceSprite_->removeFromParentAndCleanup(true);
        faceSprite_ = nullptr;
    }
    char name[32];
    std::snprintf(name, sizeof name, "bumper%d.png", statues_);
    faceSprite_ = eng::Sprite::createWithSpriteFrameName(name);
    if (!faceSprite_) return;
    const eng::Size& size = getContentSize();
    faceSprite_->setPosition(eng::Vec2(size.width / 2, size.height / 2));
    addChild(faceSprite_);
}

void BumperSprite::ShowAnim() {
    float s = Util::sharedUtil()->getScale();
    // Only the breathing starts again: a move under way (coming in, whose end
    // brings the body, or going out) must run to its end.
    stopActionByTag(kBreathTag);
    auto* cycle = eng::Sequence::create(MyScaleTo::create(kBreathStep, s * kBreathFactor, kMyScaleX),
                                        MyScaleTo::create(kBreathStep, s * kBreathFactor, kMyScaleY),
                                        MyScaleTo::create(kBreathStep, s, kMyScaleY),
                                        MyScaleTo::create(kBreathStep, s, kMyScaleX));
    eng::Action* breath = eng::RepeatForever::create(cycle);
    breath->setTag(kBreathTag);
    runAction(breath);
}

void BumperSprite::EnterGamePage() {
    Util* u = Util::sharedUtil();
    eng::Vec2 slot = SlotPoint(index_);
    setVisible(true);
    CreateSprite();
    ShowAnim();
    setPosition(u->GetCCPoint(slot.x, 960));
    home_ = u->GetCCPoint(slot.x, slot.y);
    phase_ = Phase::Entering;
    MoveBodyAway();
    // The body follows only once the bumper has settled at home.
    RunMove(eng::Sequence::create(eng::MoveTo::create(0.3f, u->GetCCPoint(slot.x, slot.y - 40)),
                                  eng::MoveTo::create(0.2f, u->GetCCPoint(slot.x, slot.y + 20)),
                                  eng::MoveTo::create(0.1f, home_), eng::CallFunc::create([this] { Settle(); })));
}

void BumperSprite::Settle() {
    phase_ = Phase::In;
    CreateBody();
}

void BumperSprite::SettleNow() {
    switch (phase_) {
        case Phase::Out:
            return;
        case Phase::Leaving:
            HideUI();
            return;
        case Phase::Entering:
        case Phase::In:
            stopActionByTag(kMoveTag);
            setPosition(home_);
            CreateSprite();
            Settle();
            return;
    }
}

void BumperSprite::ExitGamePage() {
    Util* u = Util::sharedUtil();
    // Sent out while still coming in, the entry stops here: its last step
    // would put the body back at the slot of a bumper about to vanish.
    MoveBodyAway();
    statues_ = 1;
    if (phase_ == Phase::Out) return;
    phase_ = Phase::Leaving;
    eng::Vec2 slot = SlotPoint(index_);
    float cx = u->getCoordinateScaleX();
    // Both coordinates take the horizontal factor, as the rise always has.
    RunMove(eng::Sequence::create(eng::MoveTo::create(0.3f, eng::Vec2(slot.x * cx, (slot.y + 100) * cx)),
                                  eng::CallFunc::create([this] { HideUI(); })));
}

int BumperSprite::Hited() {
    if (faceSprite_) {
        faceSprite_->stopAllActions();
        faceSprite_->runAction(eng::Sequence::create(eng::ScaleTo::create(0.2f, 0.9f), eng::ScaleTo::create(0.2f, 1.0f)));
        char name[32];
        std::snprintf(name, sizeof name, "bumper_effect_%d", statues_);
        if (eng::Animation* anim = eng::AnimationCache::getInstance()->animationByName(name)) {
            anim->setRestoreOriginalFrame(false);
            faceSprite_->runAction(eng::Animate::create(anim));
        }
    }
    return PointsForLevel(statues_);
}

void BumperSprite::SetStatuesAndChangeSprite(int level) {
    statues_ = level;
    switch (phase_) {
        case Phase::Out:
            // Not on the field: the new level shows when it comes in.
            return;
        case Phase::Entering:
            // Still coming in: the new face now, and the entry goes on to its
            // end, where the body takes its place.
            CreateSprite();
            ShowAnim();
            return;
        case Phase::Leaving:
            // Raised while rising out: it turns back to its slot and its body
            // follows once it is home, as after an entry.
            phase_ = Phase::Entering;
            CreateSprite();
            ShowAnim();
            RunMove(eng::Sequence::create(eng::MoveTo::create(0.2f, home_), eng::CallFunc::create([this] { Settle(); })));
            return;
        case Phase::In:
            break;
    }
    ShowAnim();
    float cy = Util::sharedUtil()->getCoordinateScaleY();
    RunMove(eng::Sequence::create(eng::MoveTo::create(0.1f, eng::Vec2(home_.x, home_.y + 100 * cy)),
                                  eng::CallFunc::create([this] { MoveAndChange(); })));
}

void BumperSprite::SetStatuesAndChangeSpriteNoAnim(int level) {
    statues_ = level;
    CreateSprite();
}

void BumperSprite::MoveAndChange() {
    CreateSprite();
    RunMove(eng::MoveTo::create(0.2f, home_));
}

void BumperSprite::CreateBody() {
    if (!body_) return;
    body_->SetTransform(ToMetres(getPosition()), eng::DegreesToRadians(getRotation()));
}

void BumperSprite::HideUI() {
    stopAllActions();
    setVisible(false);
    // Hidden, it never collides.
    phase_ = Phase::Out;
    MoveBodyAway();
}
