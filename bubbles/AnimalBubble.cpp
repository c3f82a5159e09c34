#include "bubbles/AnimalBubble.h"

#include "bubbles/BubbleAnim.h"

AnimalBubble::AnimalBubble() { bubbleType = BubbleType::Animal; }

AnimalBubble* AnimalBubble::create() {
    AnimalBubble* b = Created(new AnimalBubble(), "bubble_stone.png");
    // The stone's frame with the animal's face over it: told apart from a stone at a glance.
    if (b) AddCentredChild(b, "bubble_animal.png");
    return b;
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
