/*
 * Takes one star from its unlit image through a timed lighting, with sound and a particle burst,
 * to an endless pulse and spin. The index picks both the wait and the sound. The whole run is
 * queued as actions on the sprite itself, so stopping its actions also cancels steps still to
 * come.
 */
#include "gameplay/ResultStarSprite.h"

#include "board/Util.h"
#include "engine/Action.h"
#include "engine/ParticleSystem.h"
#include "media/AudioEffectManager.h"

namespace {
// Callers pass the star's parent and position, so a burst doesn't turn or scale with the star; it
// removes itself when finished.
void AddParticle(eng::Node* parent, const char* file, const eng::Vec2& at) {
    if (!parent) return;
    eng::ParticleSystemQuad* p = eng::ParticleSystemQuad::create(file);
    if (!p) return;
    p->setAutoRemoveOnFinish(true);
    p->setPosition(at);
    parent->addChild(p);
}
}  // namespace

// Null when the background frame can't be set; the star is then deleted directly, as it was not
// yet autoreleased.
ResultStarSprite* ResultStarSprite::create(int index) {
    auto* s = new ResultStarSprite();
    if (s->InitData(index)) {
        s->autorelease();
        return s;
    }
    delete s;
    return nullptr;
}

bool ResultStarSprite::InitData(int index) {
    index_ = index;
    return initWithSpriteFrameName("resultDialog_star_bg.png");
}

void ResultStarSprite::ResetStar() { setSpriteFrameByName("resultDialog_star_bg.png"); }

void ResultStarSprite::PlayAudio() { AudioEffectManager::instance()->PlayLightStarEffect(index_); }

void ResultStarSprite::ShowLitFrame() {
    PlayAudio();
    setSpriteFrameByName("resultDialog_star.png");
    AddParticle(getParent(), "particle/win_star.plist", getPosition());
}

void ResultStarSprite::PulseStep() {
    // Each pulse has a 51 % chance of a sparkle.
    if (Util::sharedUtil()->getRandomNumberNoSrand(100) <= 50)
        AddParticle(getParent(), "particle/result_star.plist", getPosition());
}

void ResultStarSprite::LightenStar(std::function<void()> settled) {
    float s = Util::sharedUtil()->getScale();
    // Index 1 waits 0.5 s, index 2 waits 1.0 s: star 2 lights just as star 1 settles.
    float wait = 0.5f + 0.5f * float(index_ - 1);
    auto* pulse = eng::RepeatForever::create(eng::Sequence::create(
        eng::ScaleTo::create(0.5f, s * 1.2f), eng::ScaleTo::create(0.5f, s),
        eng::CallFunc::create([this] { PulseStep(); })));
    // The pulse starts only after both delays, so the captured reference keeps it alive until
    // then.
    eng::RefPtr<eng::Action> held(pulse);
    runAction(eng::Sequence::create(eng::DelayTime::create(wait), eng::CallFunc::create([this] { ShowLitFrame(); }),
                                    eng::DelayTime::create(0.5f), eng::CallFunc::create([this, held, settled] {
                                        runAction(held.get());
                                        runAction(eng::RepeatForever::create(eng::RotateBy::create(3.0f, 360)));
                                        if (settled) settled();
                                    })));
}

void ResultStarSprite::HideEffect() {
    if (effect_) {
        effect_->removeFromParentAndCleanup(true);
        effect_ = nullptr;
    }
}

// Stopped before settling, the star doesn't call `settled`; scale and rotation stay as they were.
void ResultStarSprite::HideSmallStar() { stopAllActions(); }
