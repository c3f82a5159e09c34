#pragma once
// The strip over the game screen before a level begins: it states the level's
// goal for three seconds (a tap cuts that short), then shows the ready and go
// signs, closes and starts the level.
#include "engine/Types.h"
#include "ui/CCBaseDialog.h"

namespace eng {
class LabelBMFont;
class Scale9Sprite;
class Sprite;
}  // namespace eng

class GamePreNoticeDialog : public CCBaseDialog {
public:
    static constexpr float kPanelWidth = 640;
    static constexpr float kPanelHeight = 149;
    static constexpr int kGoalSeconds = 3;

    static GamePreNoticeDialog* create();
    ~GamePreNoticeDialog() override;
    bool init() override;
    void InitFiled() override;
    bool onTouchBegan(eng::Touch* touch) override;
    // Off the screen (closed, or the level left under it) nothing of it runs on.
    void onExit() override;
    // The level has not begun: there is nothing to go back to.
    void keyBackClicked() override {}

    // Makes the notice ready to be shown again: the goal, not the signs.
    void CreateUI();
    void ShowInfo();
    void TimeCallback(float dt);
    void ShowAnimOfWord();
    void ShowRedyGo();
    void ShowGo();
    void HideUI();
    // A point of the 640 x 149 strip (origin at its lower-left corner) on the screen.
    eng::Vec2 GetCCPoint(float x, float y) const;
    // The goal of the level being played, as the notice states it.
    static std::string GoalText();

    eng::Scale9Sprite* getBackground() const { return background_; }
    eng::LabelBMFont* getTextLabel() const { return textLabel_; }
    eng::Sprite* getReadySprite() const { return readySprite_; }
    eng::Sprite* getGoSprite() const { return goSprite_; }
    bool getIsWordShown() const { return wordShown_; }
    float getSeconds() const { return seconds_; }

private:
    void StopAll();

    // All children of the content layer.
    eng::Scale9Sprite* background_ = nullptr;
    eng::LabelBMFont* textLabel_ = nullptr;
    eng::Sprite* readySprite_ = nullptr;
    eng::Sprite* goSprite_ = nullptr;
    bool wordShown_ = false;
    float seconds_ = 0;
};
