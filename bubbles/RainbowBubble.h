#pragma once
// The joker fired from the cannon: it matches every colour, and once on the
// board it takes the colour of each new shot beside it.
#include "bubbles/BaseBubble.h"
#include "bubbles/BubbleFlight.h"

class RainbowBubble : public BaseBubble {
public:
    static RainbowBubble* create();

    void BubbleHited(int& count) override;
    void BubbleChoice(int& count, BubbleColor color) override;
    void BubbleEmission(const eng::Vec2& target, float speed) override;
    void HideWasChoiecd(float delay) override;
    void BubbleFall() override;
    void update(float dt) override;

    void AdjustBubblePosition(const eng::Vec2& point);
    void HitedBubble();
    const BubbleFlight& getFlight() const { return flight; }

protected:
    RainbowBubble();

    BubbleFlight flight;
};
