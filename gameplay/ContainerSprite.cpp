/*
 * Shows a container that lights up and squashes when a bubble lands in it, and tells the caller
 * the points earned. The index given at creation picks the picture, the height of the glow and the
 * points. The glow is a separate sprite in a batch, made by InitEffect; without it a landing still
 * squashes and pays.
 */
#include "gameplay/ContainerSprite.h"

#include <cstdio>

#include "board/Util.h"
#include "engine/Action.h"
#include "engine/SpriteFrame.h"
#include "ui/MyScaleTo.h"

int ContainerSprite::PointsForIndex(int index) {
    switch (index) {
        case 1: return 100;
        case 2: return 500;
        case 3: return 1000;
        default: return 0;
    }
}

ContainerSprite::~ContainerSprite() {
    // Pairs with the retain in InitEffect, which keeps the pointer valid even if the batch goes
    // first.
    if (glowSprite_) glowSprite_->release();
}

ContainerSprite* ContainerSprite::create(int index) {
    auto* c = new ContainerSprite();
    if (c->InitData(index)) {
        c->autorelease();
        return c;
    }
    delete c;
    return nullptr;
}

bool ContainerSprite::InitData(int index) {
    index_ = index;
    char name[32];
    std::snprintf(name, sizeof name, "container_%d.png", index);
    return initWithSpriteFrameName(name);
}

void ContainerSprite::InitEffect(eng::Node* batch) {
    if (glowSprite_ || !batch) return;
    Util* u = Util::sharedUtil();
    glowSprite_ = eng::Sprite::createWithSpriteFrameName("container_glow_1.png");
    if (!glowSprite_) return;
    glowSprite_->retain();
    // Anchored at the middle of its bottom edge, the glow rises from the point set below.
    glowSprite_->setAnchorPoint(eng::Vec2(0.5f, 0));
    glowSprite_->setScaleX(u->getScaleX());
    glowSprite_->setScaleY(u->getScaleY());
    glowSprite_->setVisible(false);
    batch->addChild(glowSprite_);
    // The position is read once, so the container must be placed before this call. Index 2 puts
    // the foot of the glow 15 design units below the container's position, index 3 puts it 20
    // below.
    float y = 0;
    switch (index_) {
        case 1: y = getPositionY(); break;
        case 2: y = getPositionY() - 15 * u->getCoordinateScaleY(); break;
        case 3: y = getPositionY() - 20 * u->getCoordinateScaleY(); break;
        default: y = 0; break;
    }
    glowSprite_->setPosition(eng::Vec2(getPositionX(), y));
}

int ContainerSprite::ShowLight() {
    Util* u = Util::sharedUtil();
    // A bubble may land while the last squash is still running. Stopping it and setting the
    // resting scale again below keeps the squashes from adding up.
    stopAllActions();
    if (glowSprite_) {
        glowSprite_->stopAllActions();
        glowSprite_->setVisible(true);
        eng::Animation* anim = eng::AnimationCache::getInstance()->animationByName("container_glow_effect");
        if (anim) {
            // The last frame stays up until HideEffect runs, with no jump back to the first
            // picture.
            anim->setRestoreOriginalFrame(false);
            glowSprite_->runAction(
                eng::Sequence::create(eng::Animate::create(anim), eng::CallFunc::create([this] { HideEffect(); })));
        } else {
            HideEffect();
        }
    }
    float sx = u->getScaleX(), sy = u->getScaleY();
    setScaleX(sx);
    setScaleY(sy);
    // Two squashes at once, each on its own axis.
    runAction(eng::Spawn::create(
        eng::Sequence::create(MyScaleTo::create(0.1f, sx * 1.1f, sy, kMyScaleX), MyScaleTo::create(0.1f, sx, sy, kMyScaleX)),
        eng::Sequence::create(MyScaleTo::create(0.1f, sx, sy * 0.9f, kMyScaleY), MyScaleTo::create(0.1f, sx, sy, kMyScaleY))));
    return PointsForIndex(index_);
}

void ContainerSprite::HideEffect() {
    if (glowSprite_) glowSprite_->setVisible(false);
}
