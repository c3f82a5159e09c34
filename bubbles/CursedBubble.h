#pragma once
// A cursed bubble: a shot coming to rest beside it puts the whole board under
// a curse (unless the shield absorbs it).
#include "bubbles/BaseBubble.h"

class CursedBubble : public BaseBubble {
public:
    static CursedBubble* create();

    void BubbleHited(int& count) override;
    void BubbleFall() override;
    void ShowShield() override;
    void DispelShield() override;

    void StartCursed();
    void HideCurseSprite();
    eng::Sprite* getShieldSprite() const { return shieldSprite; }

protected:
    CursedBubble();

    eng::Sprite* shieldSprite = nullptr;
};
