/*
 * Shows a looping net until a splash plays on it, then hides both. The splash's end runs HideUI,
 * which clears the board's flag that the net prop is in use. When the splash sprite or its
 * animation can't be had, HideAnim calls HideUI at once, so the flag is cleared on those paths
 * too.
 */
#include "gameplay/GuardnetSprite.h"

#include "engine/Action.h"
#include "engine/SpriteFrame.h"
#include "media/AudioEffectManager.h"
#include "board/BaseDataBoard.h"

GuardnetSprite* GuardnetSprite::create() {
    auto* g = new GuardnetSprite();
    if (g->initWithSpriteFrameName("guardnet.png")) {
        g->autorelease();
        return g;
    }
    delete g;
    return nullptr;
}

void GuardnetSprite::ShowAnim() {
    setVisible(true);
    if (eng::Animation* anim = eng::AnimationCache::getInstance()->animationByName("guardnet_effect")) {
        anim->setRestoreOriginalFrame(false);
        runAction(eng::RepeatForever::create(eng::Animate::create(anim)));
    }
}

void GuardnetSprite::HideAnim(float x) {
    AudioEffectManager::instance()->PlayAudioEffect(kSoundGuardnet);
    // The splash is made on the first catch and reused as a child of the net.
    if (!splashSprite_) {
        splashSprite_ = eng::Sprite::createWithSpriteFrameName("guardnet_venom1.png");
        if (splashSprite_) addChild(splashSprite_);
    }
    if (!splashSprite_) {
        HideUI();
        return;
    }
    splashSprite_->setPosition(eng::Vec2(x, getContentSize().height / 2));
    splashSprite_->setVisible(true);
    // Stops an earlier splash, whose callback would otherwise hide the net in the middle of this
    // one.
    splashSprite_->stopAllActions();
    eng::Animation* anim = eng::AnimationCache::getInstance()->animationByName("guardnet_venom_effect");
    if (anim) {
        anim->setRestoreOriginalFrame(false);
        splashSprite_->runAction(
            eng::Sequence::create(eng::Animate::create(anim), eng::CallFunc::create([this] { HideUI(); })));
    } else {
        HideUI();
    }
}

void GuardnetSprite::HideUI() {
    if (splashSprite_) splashSprite_->setVisible(false);
    stopAllActions();
    setVisible(false);
    BaseDataBoard::sharedBaseDataBoard()->setIsUsedGuardnetProperty(false);
}
