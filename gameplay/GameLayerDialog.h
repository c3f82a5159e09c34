#pragma once
// The screen a level is played on: builds the layers the play controller draws
// into, routes touches (props bar, tutorial, buttons, cat, aiming), steps the
// physics while bubbles fall and cleans up when the level is left.
#include "ui/CCBaseDialog.h"

namespace eng {
class LabelBMFont;
class Sprite;
}  // namespace eng
class GameView;

class GameLayerDialog : public CCBaseDialog {
public:
    static GameLayerDialog* create();
    ~GameLayerDialog() override;
    bool init() override;
    void onEnter() override;
    bool onTouchBegan(eng::Touch* touch) override;
    void onTouchMoved(eng::Touch* touch) override;
    void onTouchEnded(eng::Touch* touch) override;
    void keyBackClicked() override;
    // Left/Right turn the cannon (held: a steady sweep; fine: small steps),
    // Space or Enter fire, Tab swaps with the cat, P pauses.
    bool onKeyDown(eng::Key key, unsigned modifiers) override;
    void onKeyUp(eng::Key key) override;
    void onAimAxis(float value) override;
    static constexpr float kKeyStep = 2.0f, kFineKeyStep = 0.5f;          // degrees per press
    static constexpr float kKeySweep = 60.0f, kFineKeySweep = 12.0f;      // degrees per second held
    static constexpr float kStickSweep = 90.0f;                            // at full stick
    static constexpr float kSweepDelay = 0.18f;  // a tap is one step; holding longer sweeps
    void InitFiled() override;
    void CancelFinish() override;

    void CreateBackground();
    void CreateUI();
    void GameNotice();
    void InitGameProperty();
    void ButtonClickCallback(eng::Ref* sender);
    void CatClickCallback(eng::Ref* sender);
    // The cat's swap of the cannon and waiting bubbles; false when refused.
    bool SwapWithCat();
    // A touch on one of the screen's buttons (pause, the "?" help).
    bool ButtonUnder(eng::Touch* touch) const;
    void OpenBox2dUpdate();
    void TimeCallback(float dt);
    void ExitDialog();
    // Shows the level score on the top bar when it changed; runs every frame.
    void UpdateScoreReadout();

    bool getLevelStarted() const { return levelStarted_; }
    void setLevelStarted(bool v) { levelStarted_ = v; }
    BaseLayer* getGameLayer() const { return gameLayer_; }
    eng::Layer* getGamePageLayer() const { return gamePageLayer_; }
    eng::Layer* getTopLayer() const { return topLayer_; }
    eng::Layer* getEffectLayer() const { return effectLayer_; }
    eng::Menu* getButtonMenu() const { return buttonMenu_; }
    eng::Menu* getCatMenu() const { return catMenu_; }
    eng::LabelBMFont* getScoreLabel() const { return scoreLabel_; }
    bool isPhysicsScheduled() const;
    bool getTouchOnButton() const { return touchOnButton_; }
    bool getTouchOnCat() const { return touchOnCat_; }
    bool getTouchOnProps() const { return touchOnProps_; }
    bool getTouchAccepted() const { return touchAccepted_; }

private:
    GameView* gameView_ = nullptr;
    BaseLayer* gameLayer_ = nullptr;
    eng::Layer* gamePageLayer_ = nullptr;
    eng::Layer* topLayer_ = nullptr;
    eng::Layer* effectLayer_ = nullptr;
    eng::Sprite* background_ = nullptr;
    eng::LabelBMFont* scoreLabel_ = nullptr;  // a child of the top layer
    long shownScore_ = -1;
    eng::Menu* buttonMenu_ = nullptr;
    eng::Menu* catMenu_ = nullptr;
    bool touchOnButton_ = false;
    bool touchOnCat_ = false;
    bool levelStarted_ = false;
    bool touchOnProps_ = false;
    bool touchAccepted_ = false;
    int heldTurn_ = 0;        // -1 left, 1 right, 0 none
    bool heldFine_ = false;
    float heldTime_ = 0;
    float stick_ = 0;
    void KeySweep(float dt);
    void UpdateSweepSchedule();
};
