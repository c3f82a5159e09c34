#pragma once
// An animal caught on the board: a shot beside it frees it, and when it loses
// its hold it stays where it is instead of falling.
#include "bubbles/BaseBubble.h"

class AnimalBubble : public BaseBubble {
public:
    static AnimalBubble* create();
    void BubbleHited(int& count) override;
    void HideWasChoiecd(float delay) override;
    void BubbleFall() override;
    void ShowAnimalAnim();

protected:
    AnimalBubble();
};
