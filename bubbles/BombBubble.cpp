/*
 * Flies a bomb as a shot and plays its explosion. BubbleEmission launches the flight, update
 * advances it frame by frame, and a hit is passed to the board. ShowBombEffect then swaps the bomb
 * picture for the explosion, and the bubble is hidden when that ends.
 */
#include "bubbles/BombBubble.h"

#include "board/BaseDataBoard.h"
#include "board/Util.h"
#include "bubbles/BubbleAnim.h"
#include "engine/Action.h"
#include "media/AudioEffectManager.h"

BombBubble::BombBubble() { bubbleType = BubbleType::Bomb; }

BombBubble* BombBubble::create() {
    BombBubble* b = Created(new BombBubble(), "bubble_default.png");
    // The pictures are added only after the base sprite has initialised; a failed creation returns
    // null.
    if (b) b->InitData();
    return b;
}

void BombBubble::InitData() {
    bombSprite = AddCentredChild(this, "bubble_bomb.png");
    if (auto* spark = eng::Sprite::createWithSpriteFrameName("bubble_bomb_huohua.png")) {
        spark->setPosition(4, 48);
        addChild(spark);
        // Pulses between scale 1.0 and 1.2 every two seconds, without end, until ShowBombEffect
        // stops it.
        spark->runAction(eng::RepeatForever::create(
            eng::Sequence::create(eng::ScaleTo::create(1.0f, 1.2f), eng::ScaleTo::create(1.0f, 1.0f))));
        sparkSprite = spark;
    }
}

void BombBubble::BubbleEmission(const eng::Vec2& target, float spd) { flight.Launch(this, target, spd, false); }

void BombBubble::update(float) {
    flight.Frame(this, [this] { HitedBubble(); });
}

void BombBubble::AdjustBubblePosition(const eng::Vec2& point) { flight.Snap(this, point, false); }

void BombBubble::HitedBubble() { BaseDataBoard::sharedBaseDataBoard()->HitedBubble(); }

void BombBubble::HideUI() {
    // Never on the board: nothing to take out of the dictionary.
    eng::RefPtr<BaseBubble> keep(this);
    setVisible(false);
    if (getParent()) removeFromParentAndCleanup(true);
}

void BombBubble::ShowBombEffect() {
    AudioEffectManager::instance()->PlayAudioEffect(kSoundBombBubble);
    if (sparkSprite) {
        sparkSprite->stopAllActions();
        sparkSprite->setVisible(false);
    }
    // Without a picture there is no animation whose end could call HideUI, so both failure
    // branches hide the bubble at once.
    if (!bombSprite) {
        HideUI();
        return;
    }
    bombSprite->removeFromParentAndCleanup(true);
    // The field now holds the explosion, not the bomb picture.
    bombSprite = AddCentredChild(this, "boml_bubble_effec1.png");
    if (!bombSprite) {
        HideUI();
        return;
    }
    bombSprite->runAction(eng::Sequence::create(CachedAnimate("bubble_bomb_effect"),
                                                eng::CallFunc::create([this] { HideUI(); })));
}
