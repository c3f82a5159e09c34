/*
 * Lets the rainbow fly like a normal bubble and then act as a relay for colours on the board. It
 * is entered in the board at launch and reports its arrival through HitedBubble. When a later shot
 * hits it, it starts a group search in that shot's colour; when a search reaches it, it joins with
 * the colour offered.
 */
#include "bubbles/RainbowBubble.h"

#include <cmath>

#include "board/BaseDataBoard.h"
#include "board/Util.h"
#include "engine/Action.h"

RainbowBubble::RainbowBubble() {
    bubbleType = BubbleType::Rainbow;
    bubbleColor = BubbleColor::Any;
}

RainbowBubble* RainbowBubble::create() { return Created(new RainbowBubble(), "bubble_rainbow.png"); }

void RainbowBubble::BubbleHited(int& count) {
    // A rainbow already on the board takes the colour of the new shot.
    BaseBubble* shot = BaseDataBoard::sharedBaseDataBoard()->getCurrentReadyBubble();
    if (!shot) return;
    // bubbleColor itself stays Any, so the next shot can start a search in a different colour.
    BaseDataBoard::sharedBaseDataBoard()->ChoiceBubble(row, col, count, shot->getbubbleColor());
}

void RainbowBubble::BubbleChoice(int& count, BubbleColor color) {
    // It passes on the colour offered to it.
    if (!IsSelect) JoinGroup(count, color);
}

void RainbowBubble::BubbleEmission(const eng::Vec2& target, float spd) { flight.Launch(this, target, spd, true); }

void RainbowBubble::update(float) {
    flight.Frame(this, [this] { HitedBubble(); });
}

void RainbowBubble::AdjustBubblePosition(const eng::Vec2& point) { flight.Snap(this, point, true); }

void RainbowBubble::HitedBubble() { BaseDataBoard::sharedBaseDataBoard()->HitedBubble(); }

void RainbowBubble::HideWasChoiecd(float delay) {
    // Only a selected bubble bursts, and clearing the flag makes a repeated call do nothing.
    if (!IsSelect) return;
    IsSelect = false;
    EffecHideUI(delay);
}

void RainbowBubble::BubbleFall() { FallFromPage(); }
