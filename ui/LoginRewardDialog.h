#pragma once
// The reward for playing on consecutive days: seven day cards, the days of
// the streak already collected stamped, today's card tagged. Opened by the
// start screen once a day with the reward to collect (ShowReceive) and by the
// map's calendar button for viewing (Show).
#include "engine/Ref.h"
#include "engine/Sprite.h"
#include "ui/CCBaseDialog.h"

namespace eng {
class LabelBMFont;
class LayerColor;
class ParticleSystem;
}  // namespace eng
class MyMenuItemSprite;

// One day of the reward table on its card.
class LoginRewardItem : public eng::Sprite {
public:
    static constexpr int kDays = 7;
    // Coins of the streak index (0 the first day); every day from the seventh on pays the seventh's.
    static int RewardCoins(int streakIndex);
    // The streak index capped to the last card.
    static int DayOfStreak(int streakIndex);

    static LoginRewardItem* create(int dayIndex);
    bool InitItem(int dayIndex);
    // Stamps the card as collected (once).
    void UpdateUI();
    // Takes the stamp off again (today's card before its reward is collected).
    void ClearCollected();
    bool isCollected() const { return collected_ != nullptr; }
    int getDayIndex() const { return dayIndex_; }

private:
    int dayIndex_ = 0;
    eng::Sprite* collected_ = nullptr;  // child
};

class LoginRewardDialog : public CCBaseDialog {
public:
    static constexpr float kPanelHeight = 634;
    static constexpr float kCloseDelay = 2.0f;

    static LoginRewardDialog* create();
    ~LoginRewardDialog() override;
    bool init() override;
    void keyBackClicked() override;
    void InitFiled() override;
    // Viewing only: the OK button pops in.
    void Show(BaseLayer* parent) override;
    // Today's reward to collect: the collect button pops in and today's card is tagged.
    // streak and day: the reward due, from the start screen; -1 each: the
    // profile's streak and today.
    void ShowReceive(BaseLayer* parent, int streak = -1, int day = -1);
    void Cancel() override;

    int getStreakIndex() const { return streakIndex_; }
    LoginRewardItem* getItem(int day) const;
    eng::Sprite* getTodayMark() const { return todayMark_; }
    MyMenuItemSprite* getOkButton() const { return ok_; }
    MyMenuItemSprite* getReceiveButton() const { return receive_; }
    // The coins paid by this dialog (0 until collected).
    int getPaidCoins() const { return paid_; }
    int getPaidDiamonds() const { return diamondsPaid_; }
    eng::LabelBMFont* getRewardLabel() const { return rewardLabel_; }
    eng::Sprite* getBox() const { return box_; }

private:
    void CreateUI();
    void BtnReceiveClickCallback();
    void ShowOpenBoxEffect();
    void ExitDialog();
    eng::Vec2 GetCCPoint(float x, float y) const;

    MyMenuItemSprite* ok_ = nullptr;       // children of the menu
    MyMenuItemSprite* receive_ = nullptr;
    LoginRewardItem* items_[LoginRewardItem::kDays] = {};  // children of the content layer
    eng::Sprite* todayMark_ = nullptr;     // child of today's card
    int streakIndex_ = 0;
    int paid_ = 0;
    int rewardDay_ = 0;  // the day the reward on offer is for
    int diamondsPaid_ = 0;
    eng::LabelBMFont* rewardLabel_ = nullptr;
    eng::Sprite* box_ = nullptr;
    // Kept: the stars remove themselves from the dialog when they finish.
    eng::RefPtr<eng::ParticleSystem> stars_;
};
