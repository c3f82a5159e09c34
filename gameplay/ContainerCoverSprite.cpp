#include "gameplay/ContainerCoverSprite.h"

#include "gameplay/Box2dUtil.h"
#include "media/AudioEffectManager.h"

ContainerCoverSprite* ContainerCoverSprite::create() {
    auto* c = new ContainerCoverSprite();
    if (c->initWithSpriteFrameName("container_cover.png")) {
        c->setTag(kTag);
        c->autorelease();
        return c;
    }
    delete c;
    return nullptr;
}

void ContainerCoverSprite::SetVisible(bool visible) {
    if (visible) {
        hitCount_ = 0;
        body_ = Box2dUtil::sharedBox2dUtil()->CreateBodyInBox2d(this, 2);
    }
    setVisible(visible);
}

void ContainerCoverSprite::SetCount(b2Body* body) {
    AudioEffectManager::instance()->PlayAudioEffect(kSoundHitIce);
    ++hitCount_;
    // Only the hit that reaches the limit breaks it; later contacts in the same
    // step must not count again.
    if (hitCount_ == kHitsToBreak) {
        setVisible(false);
        Box2dUtil::sharedBox2dUtil()->DestroyBodyInBox2d(body);
    }
}
