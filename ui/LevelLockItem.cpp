/*
 * Builds a gate as a menu item whose normal image is the cloud, with the padlock as a child drawn
 * above it, and plays its opening. ShowUnlock reads the length of the burst animation and gives it
 * as a delay to separate sequences on the cloud, the lock and the item itself, so they stay in
 * step without calling each other.
 */
#include "ui/LevelLockItem.h"

#include "engine/Action.h"
#include "engine/Log.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrame.h"

LevelLockItem* LevelLockItem::create() { return eng::CreateWithInit<LevelLockItem>(); }

bool LevelLockItem::init() {
    eng::Sprite* cloud = eng::Sprite::createWithSpriteFrameName("level_lock_cloud.png");
    if (!cloud) eng::Log("gate: frame level_lock_cloud.png is missing");
    if (!initWithNormalSprite(cloud, nullptr, nullptr, nullptr)) return false;
    // With no cloud picture to take a size from, a fixed one stands in. It has to be set before
    // the padlock is centred on it.
    if (!cloud) setContentSize(eng::Size(180, 104));
    lock_ = eng::Sprite::createWithSpriteFrameName("level_lock.png");
    if (lock_) {
        lock_->setPosition(getContentSize().width / 2, getContentSize().height / 2);
        addChild(lock_, 1);
    }
    return true;
}

void LevelLockItem::ShowUnlock() {
    setEnabled(false);  // an opening gate takes no more taps
    // Stays 0 when the animation or the padlock is missing, so the fade then starts at once.
    float lockTime = 0;
    if (eng::Animation* anim = eng::AnimationCache::getInstance()->animationByName("unlock_effect")) {
        if (lock_) {
            // Keeps the last frame of the burst on show, otherwise the closed padlock would come
            // back before the fade.
            anim->setRestoreOriginalFrame(false);
            lock_->runAction(eng::Animate::create(anim));
            lockTime = anim->getDuration();
        }
    } else {
        eng::Log("gate: animation unlock_effect is not loaded");
        if (lock_) lock_->setVisible(false);
    }
    // The cloud and the lock fade together once the lock has burst.
    eng::Node* cloud = getNormalImage();
    if (cloud)
        cloud->runAction(eng::Sequence::create(eng::DelayTime::create(lockTime), eng::FadeOut::create(0.5f)));
    if (lock_)
        lock_->runAction(eng::Sequence::create(eng::DelayTime::create(lockTime), eng::FadeOut::create(0.5f)));
    // Hides the whole item as the fades end: a burst of 0.8 s hides it after 1.3 s.
    runAction(eng::Sequence::create(eng::DelayTime::create(lockTime + 0.5f), eng::Hide::create()));
}
