#include "bubbles/AnimalBubble.h"

AnimalBubble::AnimalBubble() { bubbleType = BubbleType::Animal; }

AnimalBubble* AnimalBubble::create() {
    auto* b = new AnimalBubble();
    if (b->initWithSpriteFrameName("bubble_stone.png")) {
        b->autorelease();
        return b;
    }
    delete b;
    return nullptr;
}

void AnimalBubble::BubbleHited(int& count) {
    (void)count;
    EffecHideUI(0.2f);
}

void AnimalBubble::HideWasChoiecd(float delay) {
    BaseBubble::HideWasChoiecd(delay);
    ShowAnimalAnim();
}

void AnimalBubble::BubbleFall() {
    // The animal gets no physics body: it stays where it was on the effect
    // layer until the game screen clears that layer.
    eng::RefPtr<BaseBubble> keep(this);
    MoveToEffectLayer();
    RemoveFromBoard();
    row = -1;
    col = -1;
    ShowAnimalAnim();
}

void AnimalBubble::ShowAnimalAnim() {}
