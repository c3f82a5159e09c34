/*
 * Draws one heart as two stacked pictures: the node itself shows the empty background and a
 * centred child shows the filled heart, which SetHeartStatuse shows or hides.
 */
#include "ui/HealthHeartSprite.h"

#include "engine/Log.h"
#include "engine/SpriteFrame.h"

HealthHeartSprite* HealthHeartSprite::create() { return eng::CreateWithInit<HealthHeartSprite>(); }

bool HealthHeartSprite::init() {
    eng::SpriteFrame* frame = eng::SpriteFrameCache::getInstance()->getSpriteFrameByName("health_heart_background.png");
    // Without the background frame the plain sprite init is used, so a missing picture costs the
    // look and not the node.
    if (frame ? !initWithSpriteFrame(frame) : !eng::Sprite::init()) return false;
    if (!frame) eng::Log("lives bar: frame health_heart_background.png is missing");
    heart_ = eng::Sprite::createWithSpriteFrameName("health_heart.png");
    if (heart_) {
        heart_->setPosition(getContentSize().width / 2, getContentSize().height / 2);
        heart_->setVisible(false);
        addChild(heart_);
    }
    return true;
}

void HealthHeartSprite::SetHeartStatuse(bool full) {
    if (heart_) heart_->setVisible(full);
}
