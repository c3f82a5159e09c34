/*
 * Carries the coloured bubble through flight, group burst and fall. A fired one follows its
 * precomputed path and then hands over to the board; one chosen for a group is later burst, or
 * only loses its ice, in HideWasChoiecd. Ice is a child of the bubble, but fog is a separate
 * sprite on the page layer with its own reference, so hiding, bursting, falling and destruction
 * each have to take it away explicitly.
 */
#include "bubbles/NormalBubble.h"

#include <cmath>

#include "app/ImageTables.h"
#include "board/BaseDataBoard.h"
#include "board/Util.h"
#include "bubbles/BubbleAnim.h"
#include "bubbles/ColourBlindSymbol.h"
#include "engine/Action.h"
#include "gameplay/GameView.h"
#include "media/AudioEffectManager.h"

NormalBubble::NormalBubble() { bubbleType = BubbleType::Normal; }

NormalBubble::~NormalBubble() {
    // The fog is no child of this bubble and would stay on the page layer after it.
    if (fogSprite) {
        fogSprite->removeFromParentAndCleanup(true);
        fogSprite->release();
    }
}

NormalBubble* NormalBubble::create() { return Created(new NormalBubble(), nullptr); }

bool NormalBubble::SetBubbleColor(BubbleColor color) {
    if (color == BubbleColor::None) return false;
    bubbleColor = color;
    // The rainbow colour has no frame of its own; the bubble keeps what it shows.
    const char* frame = BubbleImageName(static_cast<int>(color));
    if (frame && *frame) setSpriteFrameByName(frame);
    // For the any colour, this removes a symbol left from an earlier colour.
    ColourBlindSymbol::Apply(this, color);
    return true;
}

void NormalBubble::SetBubbleStatues(BubbleStatues s) {
    statues = s;
    switch (s) {
        case BubbleStatues::Ice:
            iceSprite = AddCentredChild(this, "bubble_ice.png");
            break;
        case BubbleStatues::Fog: {
            auto* fog = eng::Sprite::createWithSpriteFrameName("bubble_densefog.png");
            if (!fog) break;
            // This reference belongs to fogSprite, apart from the page layer's own; HideFog or the
            // destructor gives it back.
            fog->retain();
            fogSprite = fog;
            // Position and scale are copied once, so both must be set on the bubble before this
            // call.
            fog->setPosition(getPosition());
            fog->setScale(getScale());
            if (pageLayer) pageLayer->addChild(fog, 6);
            float base = getScale();
            // Pulses relative to the bubble's own scale: a base of 0.5 swings between 0.5 and
            // 0.55.
            fog->runAction(eng::RepeatForever::create(eng::Sequence::create(
                eng::ScaleTo::create(2.0f, base * 1.1f), eng::ScaleTo::create(2.0f, base))));
            break;
        }
        case BubbleStatues::Time:
            AddCentredChild(this, "bubble_time_num_5.png");
            break;
        default:
            break;
    }
}

void NormalBubble::HideFog() {
    if (!fogSprite) return;
    fogSprite->setVisible(false);
    fogSprite->removeFromParentAndCleanup(true);
    fogSprite->release();
    // Clearing the pointer makes later calls return early, so the reference is released once
    // whether the fade, a burst, a fall or the destructor comes first.
    fogSprite = nullptr;
}

void NormalBubble::HideIce() {
    if (!iceSprite) return;
    iceSprite->stopAllActions();
    // The sprite is only hidden; it remains a child, and iceSprite stays set.
    iceSprite->setVisible(false);
}

void NormalBubble::BubbleHited(int& count) { StartGroupIfShotMatches(count); }

void NormalBubble::BubbleChoice(int& count, BubbleColor color) {
    // A bubble already selected does not join a second time.
    if (IsSelect || !AcceptsColour(color)) return;
    // A bubble reached by the rainbow colour spreads its own colour onward.
    JoinGroup(count, bubbleColor);
}

void NormalBubble::BubbleEmission(const eng::Vec2& target, float spd) { flight.Launch(this, target, spd, true); }

void NormalBubble::update(float) {
    flight.Frame(this, [this] { HitedBubble(); });
}

void NormalBubble::AdjustBubblePosition(const eng::Vec2& point) { flight.Snap(this, point, true); }

void NormalBubble::HitedBubble() { BaseDataBoard::sharedBaseDataBoard()->HitedBubble(); }

void NormalBubble::HideUI() {
    HideFog();
    BaseBubble::HideUI();
}

void NormalBubble::HideWasChoiecd(float delay) {
    if (!IsSelect) return;
    // Cleared before the ice check, so that an iced bubble can be chosen again; its statues are
    // None by then, and the second burst removes it.
    IsSelect = false;
    if (statues == BubbleStatues::Ice) {
        // The first burst only breaks the ice; the bubble stays on the board.
        DoDeicing();
        return;
    }
    HideFog();
    if (statues == BubbleStatues::Time) GameView::sharedGameView()->AddTimer();
    EffecHideUI(delay);
}

void NormalBubble::BubbleFall() {
    // Holds a reference for the whole method, so the later steps still have a live bubble whatever
    // the change of layer releases.
    eng::RefPtr<BaseBubble> keep(this);
    MoveToEffectLayer();
    HideFog();
    HideIce();
    BaseBubble::BubbleFall();
}

void NormalBubble::DoDeicing() {
    if (statues != BubbleStatues::Ice) return;
    AudioEffectManager::instance()->PlayAudioEffect(kSoundHitIceBubble);
    // The state changes before the animation plays, so a burst arriving meanwhile already treats
    // the bubble as free of ice.
    statues = BubbleStatues::None;
    if (iceSprite)
        iceSprite->runAction(eng::Sequence::create(CachedAnimate("bubble_ice_hide_effect"),
                                                   eng::CallFunc::create([this] { HideIce(); })));
}

void NormalBubble::RemoveFog() {
    if (statues != BubbleStatues::Fog) return;
    // The state is cleared at once, while the sprite takes 1.2 seconds to fade before HideFog
    // drops it.
    statues = BubbleStatues::None;
    if (fogSprite)
        fogSprite->runAction(
            eng::Sequence::create(eng::FadeOut::create(1.2f), eng::CallFunc::create([this] { HideFog(); })));
}
