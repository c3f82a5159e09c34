#include "bubbles/StoneBubble.h"

StoneBubble::StoneBubble() { bubbleType = BubbleType::Stone; }

StoneBubble* StoneBubble::create() {
    auto* b = new StoneBubble();
    if (b->initWithSpriteFrameName("bubble_stone.png")) {
        b->autorelease();
        return b;
    }
    delete b;
    return nullptr;
}

void StoneBubble::BubbleFall() { FallFromPage(); }
