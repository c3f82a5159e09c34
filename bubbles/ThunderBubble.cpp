/*
 * Gives the thunder shot an animated look and flies it without entering it in the board. Launch
 * and Snap are both told to skip the board entry, yet the landing cell is still set and the
 * arrival still goes to the board's HitedBubble.
 */
#include "bubbles/ThunderBubble.h"

#include "board/BaseDataBoard.h"
#include "board/Util.h"
#include "bubbles/BubbleAnim.h"
#include "engine/Action.h"

ThunderBubble* ThunderBubble::create() {
    ThunderBubble* b = Created(new ThunderBubble(), "bubble_default.png");
    if (b) b->InitData();
    return b;
}

void ThunderBubble::InitData() {
    bubbleType = BubbleType::Thunder;
    if (auto* look = AddCentredChild(this, "bubble_thunder.png")) {
        // Without the cached animation the child simply keeps its still frame.
        if (auto* anim = CachedAnimate("thunder_bubble_effect")) look->runAction(eng::RepeatForever::create(anim));
    }
}

void ThunderBubble::BubbleEmission(const eng::Vec2& target, float spd) { flight.Launch(this, target, spd, false); }

void ThunderBubble::update(float) {
    flight.Frame(this, [this] { HitedBubble(); });
}

void ThunderBubble::AdjustBubblePosition(const eng::Vec2& point) { flight.Snap(this, point, false); }

void ThunderBubble::HitedBubble() { BaseDataBoard::sharedBaseDataBoard()->HitedBubble(); }
