#pragma once
// The card-flip reward after a passed level with at least one star: four
// face-down cards; the first one the player taps turns over and pays 20 to
// 49 coins. Later taps turn nothing.
#include "ui/CCBaseDialog.h"

namespace eng {
class Sprite;
}
class MyMenuItemSprite;

class FlopRewardDialog : public CCBaseDialog {
public:
    static constexpr int kCards = 4;
    static constexpr int kLeastCoins = 20;
    static constexpr int kCoinSpread = 30;  // so at most 49
    static constexpr float kFlipHalfTime = 0.3f;

    static FlopRewardDialog* create();
    ~FlopRewardDialog() override;
    bool init() override;
    bool onTouchBegan(eng::Touch* touch) override;
    void InitFiled() override;
    void Show(BaseLayer* parent) override;
    void Cancel() override;

    bool isFlopped() const { return flopped_; }
    // The card turned since the last Show, or -1.
    int getFloppedCard() const { return floppedCard_; }
    int getWonCoins() const { return wonCoins_; }
    eng::Sprite* getCardBack(int i) const { return i >= 0 && i < kCards ? backs_[i] : nullptr; }
    eng::Sprite* getCardFront(int i) const { return i >= 0 && i < kCards ? fronts_[i] : nullptr; }
    eng::Sprite* getInfo() const { return info_; }
    MyMenuItemSprite* getContinueButton() const { return continue_; }

private:
    void CreateUI();
    void ShowFlop(int card);
    void ContinueClickCallback();
    void SetInfo(const char* frame);

    eng::Sprite* info_ = nullptr;  // children of the content layer
    eng::Sprite* backs_[kCards] = {};
    eng::Sprite* fronts_[kCards] = {};
    MyMenuItemSprite* continue_ = nullptr;  // child of the menu
    bool flopped_ = false;
    int floppedCard_ = -1;
    int wonCoins_ = 0;
};
