/*
 * Looks up cached animations and builds centred child sprites for the bubble kinds, answering a
 * missing resource with null instead of stopping.
 */
#include "bubbles/BubbleAnim.h"

#include "engine/Log.h"
#include "engine/SpriteFrame.h"

eng::Animate* CachedAnimate(const char* name) {
    eng::Animation* anim = eng::AnimationCache::getInstance()->animationByName(name);
    if (!anim) {
        eng::Log("animation missing: %s", name);
        return nullptr;
    }
    anim->setRestoreOriginalFrame(false);
    return eng::Animate::create(anim);
}

eng::Sprite* AddCentredChild(eng::Node* parent, const char* frame, int z) {
    auto* s = eng::Sprite::createWithSpriteFrameName(frame);
    // With a null parent the sprite is still returned, but unattached and without a position.
    if (!s || !parent) return s;
    const eng::Size& cs = parent->getContentSize();
    s->setPosition(cs.width / 2, cs.height / 2);
    parent->addChild(s, z);
    return s;
}
