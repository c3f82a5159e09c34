/*
 * Plays the shield sound and a particle burst, then takes its own sprite away after 1.3 seconds.
 * Creation starts the whole run, so a caller has only to place the sprite.
 */
#include "gameplay/ShieldSprite.h"

#include "board/Util.h"
#include "engine/Action.h"
#include "engine/ParticleSystem.h"
#include "media/AudioEffectManager.h"

ShieldSprite* ShieldSprite::create(eng::Node* layer) {
    auto* s = new ShieldSprite();
    if (s->initWithSpriteFrameName("shield.png")) {
        s->autorelease();
        s->ShowAnim(layer);
        return s;
    }
    delete s;
    return nullptr;
}

void ShieldSprite::ShowAnim(eng::Node* layer) {
    AudioEffectManager::instance()->PlayAudioEffect(kSoundUsingShield);
    Util* u = Util::sharedUtil();
    // Without a layer only the burst is skipped; the timed removal below still runs. The burst is
    // the layer's child, not the shield's, so it can outlast the sprite.
    if (layer) {
        if (eng::ParticleSystemQuad* p = eng::ParticleSystemQuad::create("particle/shield.plist")) {
            p->setPosition(u->GetCCPoint(320, 400));
            p->setScale(u->getScale());
            p->setAutoRemoveOnFinish(true);
            layer->addChild(p, 10);
        }
    }
    runAction(eng::Sequence::create(eng::DelayTime::create(1.3f), eng::CallFunc::create([this] { HideUI(); })));
}

void ShieldSprite::HideUI() {
    stopAllActions();
    setVisible(false);
    // Comes last, because leaving the parent may drop the last reference to this sprite.
    removeFromParentAndCleanup(true);
}
