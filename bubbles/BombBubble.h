#pragma once
// The bomb fired from the cannon (a prop): where it lands it removes the
// bubbles around it and explodes. It never enters the board.
#include "bubbles/BaseBubble.h"
#include "bubbles/BubbleFlight.h"

class BombBubble : public BaseBubble {
public:
    static BombBubble* create();
    void InitData();

    void BubbleEmission(const eng::Vec2& target, float speed) override;
    void HideUI() override;
    void update(float dt) override;

    void AdjustBubblePosition(const eng::Vec2& point);
    void HitedBubble();
    // The explosion, then the bomb removes itself.
    void ShowBombEffect();
    eng::Sprite* getBombSprite() const { return bombSprite; }
    eng::Sprite* getSparkSprite() const { return sparkSprite; }
    const BubbleFlight& getFlight() const { return flight; }

protected:
    BombBubble();

    BubbleFlight flight;
    eng::Sprite* bombSprite = nullptr;
    eng::Sprite* sparkSprite = nullptr;
};
