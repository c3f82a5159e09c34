#pragma once
// The game's one notice: a short message on a panel with an OK and a close
// button, shown over whatever screen or dialog asked for it (not enough
// coins, a prop already at work, levels not open yet, a purchase's outcome).
#include <string>

#include "ui/CCBaseDialog.h"

namespace eng {
class LabelBMFont;
}
class MyMenuItemSprite;

class NoticeDialog : public CCBaseDialog {
public:
    static constexpr float kPanelHeight = 520;
    enum ButtonTag { kTagClose = 0, kTagOk = 1 };

    static NoticeDialog* create();
    ~NoticeDialog() override;
    bool init() override;
    void InitFiled() override;
    void Cancel() override;

    // A non-null text replaces the message; null keeps the last one. Either
    // way the buttons pop in again.
    void SetMessage(const char* text);

    eng::LabelBMFont* getMessageLabel() const { return message_; }
    MyMenuItemSprite* getOkButton() const { return ok_; }
    MyMenuItemSprite* getCloseButton() const { return close_; }

private:
    void CreateUI();
    void ButtonCallback(eng::Ref* sender);
    eng::Vec2 GetCCPoint(float x, float y) const;

    eng::LabelBMFont* message_ = nullptr;  // child of the content layer
    MyMenuItemSprite* ok_ = nullptr;       // children of the menu
    MyMenuItemSprite* close_ = nullptr;
};
