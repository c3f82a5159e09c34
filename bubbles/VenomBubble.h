#pragma once
// A venom bubble: burst in a group, it lets three drops fall down the screen
// that knock out every bumper they touch.
#include "bubbles/BaseBubble.h"

class VenomBubble : public BaseBubble {
public:
    static constexpr int kDropCount = 3;
    static VenomBubble* create();

    bool SetBubbleColor(BubbleColor color);
    BubbleType getbubbleType() const override { return BubbleType::None; }

    void BubbleHited(int& count) override;
    void BubbleChoice(int& count, BubbleColor color) override;
    void HideUI() override;
    void HideWasChoiecd(float delay) override;
    void BubbleFall() override;

    // Moves the drops one step (every 0.05 s).
    void Update();
    // Knocks out the bumpers a drop at screen point p touches; false when the
    // drop is done (below the screen, or caught by the net).
    bool EliminateBumper(const eng::Vec2& p);

    eng::Sprite* getDrop(int i) const { return drops[i]; }
    const eng::Vec2& getDropDirection(int i) const { return dropDirections[i]; }
    eng::Sprite* getColorSprite() const { return colorSprite; }
    eng::Sprite* getVenomSprite() const { return venomSprite; }

protected:
    VenomBubble();

    eng::Sprite* colorSprite = nullptr;
    eng::Sprite* venomSprite = nullptr;
    eng::Sprite* drops[kDropCount] = {nullptr, nullptr, nullptr};
    eng::Vec2 dropDirections[kDropCount];
    eng::Vec2 layerOrigin;
};
