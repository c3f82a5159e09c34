#pragma once
// The yes/no question before leaving the level (kind 1), before replaying it
// (kind 2) or, from the level map, before quitting the game (kind 4).
#include <functional>

#include "engine/Types.h"
#include "ui/CCBaseDialog.h"

namespace eng {
class LabelBMFont;
class Sprite;
}  // namespace eng
class MyMenuItemSprite;

class ExitGameNoticeDialog : public CCBaseDialog {
public:
    enum Kind { kLeaveLevel = 1, kReplayLevel = 2, kQuitGame = 4 };
    enum ButtonTag { kClose = 0, kYes = 1, kNo = 2 };
    static constexpr float kPanelHeight = 535;

    static ExitGameNoticeDialog* create();
    ~ExitGameNoticeDialog() override;
    bool init() override;
    void onEnter() override;
    void onExit() override;
    void InitFiled() override;
    void Cancel() override;

    void CreateUI();
    // Sets the question for `kind` and starts the cat and the buttons.
    void ShowEyeAnim(int kind);
    void BtnClickCallback(eng::Ref* sender);
    eng::Vec2 GetCCPoint(float x, float y) const;

    int getKind() const { return kind_; }
    eng::Sprite* getQuestionPicture() const { return picture_; }
    eng::LabelBMFont* getQuestionLabel() const { return label_; }
    eng::Sprite* getCat() const { return cat_; }
    MyMenuItemSprite* getButton(int tag) const;

    // Runs after the level was left through "yes" to kind 1, so a running
    // lesson can tidy up and take back the prop it lent. Empty by default.
    static void SetLeaveLevelHook(std::function<void()> hook);

private:
    void StopAnims();
    void AddCat();

    eng::Sprite* picture_ = nullptr;     // children of the content layer
    eng::LabelBMFont* label_ = nullptr;
    int kind_ = kLeaveLevel;
    MyMenuItemSprite* close_ = nullptr;  // children of the menu
    MyMenuItemSprite* yes_ = nullptr;
    MyMenuItemSprite* no_ = nullptr;
    eng::Sprite* cat_ = nullptr;
};
