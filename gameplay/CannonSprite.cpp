/*
 * Turns a cannon made of two sprites, brings it back upright after a shot and blinks a warning
 * over it. The barrel lives in another batch and does not inherit this sprite's rotation, so both
 * parts are given the same turn. Without a barrel the upper part still turns alone.
 */
#include "gameplay/CannonSprite.h"

#include "board/Util.h"
#include "engine/Action.h"

CannonSprite* CannonSprite::create() {
    auto* c = new CannonSprite();
    if (c->initWithSpriteFrameName("cannon_up.png")) {
        c->autorelease();
        return c;
    }
    delete c;
    return nullptr;
}

void CannonSprite::InitShootCannon(eng::Node* batch) {
    // The barrel copies this sprite's position once, so the upper part must be placed before the
    // call. A second call changes nothing.
    if (shootCannon_ || !batch) return;
    shootCannon_ = eng::Sprite::createWithSpriteFrameName("cannon.png");
    if (!shootCannon_) return;
    shootCannon_->setPosition(getPosition());
    shootCannon_->setScale(Util::sharedUtil()->getScale());
    batch->addChild(shootCannon_);
}

void CannonSprite::RotationCannon(float angle) {
    setRotation(angle);
    if (shootCannon_) shootCannon_->setRotation(angle);
}

void CannonSprite::ShowCannonShoot() {
    // Dropping a return still pending restarts the 0.3 second wait. Both parts then take 0.2
    // seconds to reach 0 degrees.
    stopAllActions();
    runAction(eng::Sequence::create(eng::DelayTime::create(0.3f), eng::CallFunc::create([this] { HideShootCannon(); })));
}

void CannonSprite::HideShootCannon() {
    runAction(eng::RotateTo::create(0.2f, 0));
    if (shootCannon_) {
        shootCannon_->stopAllActions();
        shootCannon_->runAction(eng::RotateTo::create(0.2f, 0));
    }
}

void CannonSprite::ShowCannotRotationNotice() {
    if (!rotationNotice_) {
        rotationNotice_ = eng::Sprite::createWithSpriteFrameName("cannon_bs.png");
        if (!rotationNotice_) return;
        const eng::Size& size = getContentSize();
        rotationNotice_->setPosition(eng::Vec2(size.width / 2, size.height / 2));
        addChild(rotationNotice_);
    }
    // The sprite is reused, and a blink cut short may have left it half faded, so full opacity
    // comes back first.
    rotationNotice_->stopAllActions();
    rotationNotice_->setOpacity(255);
    rotationNotice_->setVisible(true);
    rotationNotice_->runAction(eng::RepeatForever::create(
        eng::Sequence::create(eng::FadeOut::create(0.2f), eng::FadeIn::create(0.2f))));
}

void CannonSprite::HideCannotRotationNotice() {
    if (!rotationNotice_) return;
    rotationNotice_->stopAllActions();
    rotationNotice_->setVisible(false);
}
