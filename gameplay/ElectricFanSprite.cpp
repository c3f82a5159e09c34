/*
 * Plays the fan's sound and animation as soon as the sprite is created, then takes the sprite off
 * the screen. Both ways through ShowAnim end in HideUI.
 */
#include "gameplay/ElectricFanSprite.h"

#include "engine/Action.h"
#include "engine/SpriteFrame.h"
#include "media/AudioEffectManager.h"

ElectricFanSprite* ElectricFanSprite::create() {
    auto* f = new ElectricFanSprite();
    if (f->initWithSpriteFrameName("electric_fan.png")) {
        f->autorelease();
        f->ShowAnim();
        return f;
    }
    delete f;
    return nullptr;
}

void ElectricFanSprite::ShowAnim() {
    AudioEffectManager::instance()->PlayAudioEffect(kSoundFanner);
    eng::Animation* anim = eng::AnimationCache::getInstance()->animationByName("electric_fan_effect");
    if (!anim) {
        // Without its animation the fan has nothing to show: leave at once.
        runAction(eng::CallFunc::create([this] { HideUI(); }));
        return;
    }
    anim->setRestoreOriginalFrame(false);
    runAction(eng::Sequence::create(eng::Animate::create(anim), eng::CallFunc::create([this] { HideUI(); })));
}

void ElectricFanSprite::HideUI() {
    // Removal comes last: the parent may hold the last reference, so no member may be touched
    // after it.
    stopAllActions();
    setVisible(false);
    removeFromParentAndCleanup(true);
}
