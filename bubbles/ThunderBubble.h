#pragma once
// The thunder bubble fired from the cannon (a prop): where it lands a strike
// runs up the diagonal towards the upper left. It never enters the board.
#include "bubbles/BaseBubble.h"
#include "bubbles/BubbleFlight.h"

class ThunderBubble : public BaseBubble {
public:
    static ThunderBubble* create();
    void InitData();

    void BubbleEmission(const eng::Vec2& target, float speed) override;
    void update(float dt) override;

    void AdjustBubblePosition(const eng::Vec2& point);
    void HitedBubble();
    const BubbleFlight& getFlight() const { return flight; }

protected:
    ThunderBubble() = default;

    BubbleFlight flight;
};
