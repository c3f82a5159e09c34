#include "bubbles/AnimalBubble.h"

AnimalBubble::AnimalBubble() { bubbleType = BubbleType::Animal; }

AnimalBubble* AnimalBubble::create() { return Created(new AnimalBubble(), "bubble_stone.png"); }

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
