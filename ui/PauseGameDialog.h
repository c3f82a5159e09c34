#pragma once
// The pause dialog over a level: resume, replay, leave, the game help, and the
// music and sound switches, which take effect (and are stored) at once.
#include "engine/Types.h"
#include "ui/CCBaseDialog.h"

class MyMenuItemSprite;

class PauseGameDialog : public CCBaseDialog {
public:
    enum ButtonTag {
        kClose = 0, kReplay, kExit, kHelp, kMusicOn, kMusicOff, kSoundOn, kSoundOff, kButtonCount
    };
    static constexpr float kPanelHeight = 520;

    static PauseGameDialog* create();
    ~PauseGameDialog() override;
    bool init() override;
    void onEnter() override;
    void onExit() override;
    void InitFiled() override;

    void CreateUI();
    // Before each show: the switches pop in, each pair showing the setting.
    void UpdateMusicSwitch();
    void BtnClickCallback(eng::Ref* sender);
    // A point of the 640 x 520 panel centred on the screen.
    eng::Vec2 GetCCPoint(float x, float y) const;
    // The button of a tag, or null when its art was missing.
    MyMenuItemSprite* getButton(int tag) const;

private:
    MyMenuItemSprite* buttons_[kButtonCount] = {};  // children of the menu
};
