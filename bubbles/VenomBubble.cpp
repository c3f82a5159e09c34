/*
 * Shows a coloured bubble under a venom overlay and, once it bursts, turns it into the source of
 * three falling drops. HideWasChoiecd takes the bubble off the board, hides its sprites and starts
 * a repeating timer. Each tick runs Update, which moves the drops and passes their screen
 * positions to EliminateBumper; the first false from there stops the timer and hides the bubble.
 */
#include "bubbles/VenomBubble.h"

#include "app/ImageTables.h"
#include "board/BaseDataBoard.h"
#include "board/Util.h"
#include "bubbles/BubbleAnim.h"
#include "engine/Action.h"
#include "gameplay/BumperSprite.h"
#include "gameplay/GameView.h"
#include "media/AudioEffectManager.h"

// The field holds Venom while getbubbleType() reports None, so the two are not interchangeable.
VenomBubble::VenomBubble() { bubbleType = BubbleType::Venom; }

VenomBubble* VenomBubble::create() { return Created(new VenomBubble(), "bubble_default.png"); }

bool VenomBubble::SetBubbleColor(BubbleColor color) {
    bubbleColor = color;
    colorSprite = AddCentredChild(this, BubbleImageName(static_cast<int>(color)));
    venomSprite = AddCentredChild(this, "bubble_venom.png");
    if (venomSprite) {
        if (auto* anim = CachedAnimate("venom_bubble_effect")) venomSprite->runAction(eng::RepeatForever::create(anim));
    }
    return true;
}

void VenomBubble::BubbleHited(int& count) { StartGroupIfShotMatches(count); }

void VenomBubble::BubbleChoice(int& count, BubbleColor color) {
    if (IsSelect || !AcceptsColour(color)) return;
    // The group goes on with this bubble's own colour, not the one passed in.
    JoinGroup(count, bubbleColor);
}

void VenomBubble::HideUI() {
    if (venomSprite) venomSprite->stopAllActions();
    BaseBubble::HideUI();
}

void VenomBubble::HideWasChoiecd(float delay) {
    (void)delay;
    // A burst group hands each bubble over once per member; the drops fall once.
    if (drops[0]) return;
    IsSelect = false;
    RemoveFromBoard();
    // Taken once, so the drops' screen positions ignore any later move of the layer.
    layerOrigin = pageLayer ? pageLayer->getPosition() : eng::Vec2();
    if (colorSprite) colorSprite->setVisible(false);
    if (venomSprite) {
        venomSprite->stopAllActions();
        venomSprite->setVisible(false);
    }
    const eng::Vec2 dirs[kDropCount] = {{-0.1f, -0.998f}, {0.0f, -0.998f}, {0.1f, -0.998f}};
    for (int i = 0; i < kDropCount; ++i) {
        drops[i] = AddCentredChild(this, "venom.png");
        if (drops[i]) drops[i]->setVisible(false);
        dropDirections[i] = dirs[i];
    }
    // The delay comes first: the drops stay hidden until the first Update, which moves them before
    // showing them.
    runAction(eng::RepeatForever::create(
        eng::Sequence::create(eng::DelayTime::create(0.05f), eng::CallFunc::create([this] { Update(); }))));
    AudioEffectManager::instance()->PlayAudioEffect(kSoundHitVenomBubble);
}

void VenomBubble::Update() {
    for (int i = 0; i < kDropCount; ++i) {
        eng::Sprite* drop = drops[i];
        if (!drop) continue;
        // At scale 1 the first drop moves 1 left and 9.98 down per tick, about 200 down per
        // second.
        drop->setPosition(drop->getPosition() + eng::Vec2(dropDirections[i].x * 10 * util->getScaleX(),
                                                          dropDirections[i].y * 10 * util->getScaleY()));
        drop->setVisible(true);
        eng::Vec2 screen = layerOrigin + getPosition() +
                           eng::Vec2(drop->getPositionX() * util->getScaleX(), drop->getPositionY() * util->getScaleY());
        if (!EliminateBumper(screen)) {
            stopAllActions();
            HideUI();
            return;
        }
    }
}

bool VenomBubble::EliminateBumper(const eng::Vec2& p) {
    if (p.y < 0) return false;
    BaseDataBoard* board = BaseDataBoard::sharedBaseDataBoard();
    // Tested before the bumpers, so a drop caught by the net knocks none out on that tick.
    if (board->getIsUsedGuardnetProperty() && p.y < 400 * util->getScaleY()) {
        GameView::sharedGameView()->UseingGuardnetFinish(p.x);
        return false;
    }
    if (eng::RefArray* bumpers = board->getBumperArray()) {
        for (eng::Ref* r : *bumpers) {
            auto* bumper = static_cast<BumperSprite*>(r);
            if (!bumper->isVisible()) continue;
            // A hit does not end the drop: it falls on and can knock out several bumpers.
            if (util->IsCollisionWithBubble(p, 20 * util->getScaleX(), bumper->getPosition(), 45 * util->getScaleX(), 2))
                bumper->ExitGamePage();
        }
    }
    return true;
}

void VenomBubble::BubbleFall() { FallFromPage(); }
