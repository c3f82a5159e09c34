#pragma once
// The plain coloured bubble, with its ice, fog and time variants. It joins a
// burst group of its colour and flies when fired.
#include "bubbles/BaseBubble.h"
#include "bubbles/BubbleFlight.h"

class NormalBubble : public BaseBubble {
public:
    static NormalBubble* create();

    // Colour 0 is refused (false); otherwise shows the colour's frame.
    virtual bool SetBubbleColor(BubbleColor color);
    void SetBubbleStatues(BubbleStatues statues);
    BubbleStatues getStatues() const { return statues; }
    void HideFog();
    void HideIce();
    eng::Sprite* getIceSprite() const { return iceSprite; }
    eng::Sprite* getFogSprite() const { return fogSprite; }

    void BubbleHited(int& count) override;
    void BubbleChoice(int& count, BubbleColor color) override;
    void BubbleEmission(const eng::Vec2& target, float speed) override;
    void HideUI() override;
    void HideWasChoiecd(float delay) override;
    void BubbleFall() override;
    void DoDeicing() override;
    void RemoveFog() override;
    void update(float dt) override;

    // Snaps the bubble to the cell under `point` and enters it in the board.
    void AdjustBubblePosition(const eng::Vec2& point);
    // End of the flight: hands over to the board rules.
    void HitedBubble();
    const BubbleFlight& getFlight() const { return flight; }

protected:
    NormalBubble();
    ~NormalBubble() override;

    BubbleStatues statues = BubbleStatues::None;
    BubbleFlight flight;
    eng::Sprite* iceSprite = nullptr;
    eng::Sprite* fogSprite = nullptr;  // on the page layer, retained
};
