#pragma once
// The start screen over the level map: a loading bar that fills in ten steps
// while the sheets, map images, sounds and animations load and the map is
// built, then a pulsing start button. Pressing it settles music and sound from
// the host's switch, reveals the map and, once a day, offers the login reward.
#include <string>

#include "ui/CCBaseDialog.h"

namespace eng {
class Ref;
class Sprite;
}  // namespace eng
class CCMyProgressTimer;
class LevelLayer;
class MyMenuItemSprite;

class StartLayerDialog : public CCBaseDialog {
public:
    static constexpr int kLoadSteps = 10;

    static StartLayerDialog* create();
    bool init() override;
    void InitFiled() override;

    using CCBaseDialog::ShowNoAnim;
    // Attached at z-order 1000 without the dimming layer.
    void ShowNoAnim(BaseLayer* parent) override;
    void CreateUI();
    // Starts the loading the first time the screen enters the scene.
    void onEnter() override;
    // One loading step; steps 1 to 9 schedule the next one behind the bar's fill.
    void LoadResources();
    void LoadAmin();
    // The bar gives way to the start button and the title starts moving.
    void LoadResourcesFinish();
    // Polls the host's music switch until it reports 1, then starts the waiting tune.
    void update(float dt) override;
    void StartButtonCallback(eng::Ref* sender);
    // The host's switch decides both stored switches (see the .cpp).
    void SetMusicSwitch();
    // Opens today's login reward when it is due; true when it was opened.
    bool CheckLoginReward();
    // Closes the screen for good, freeing its images (the sheet stays when keepSheet).
    void ExitDialog(bool keepSheet);
    void keyBackClicked() override;

    // The work of one loading step (1 to 9) without the bar; false when the
    // step failed so badly that the game cannot start (the reason is logged
    // and kept in GetStartupError).
    static bool LoadStep(int step, LevelLayer* map);
    // The message that ended start-up, or "" while nothing failed.
    static const std::string& GetStartupError();
    // Without a start screen (a level opened straight from the command line or
    // a test): the map's ShowLoadUI loads everything at once and shows the map.
    static void SetSkipStartScreen(bool skip);
    static bool IsStartScreenSkipped();
    // Tests: forget the start-up error and the skip setting.
    static void ResetForTest();

    int getLoadStep() const { return step_; }
    bool isLoadingFinished() const { return finished_; }
    int getMusicSwitch() const { return musicSwitch_; }
    eng::Sprite* getBarBackground() const { return barBg_; }
    CCMyProgressTimer* getLoadingBar() const { return bar_; }
    MyMenuItemSprite* getStartButton() const { return startButton_; }

private:
    LevelLayer* Map() const;
    // Ends start-up: nothing more loads and the application is asked to exit.
    void StopLoadingForGood();

    eng::Sprite* barBg_ = nullptr;          // children of the content layer
    CCMyProgressTimer* bar_ = nullptr;
    MyMenuItemSprite* startButton_ = nullptr;
    AudioEffectManager* audio_ = nullptr;
    int step_ = 1;
    int musicSwitch_ = 1;
    bool loadingStarted_ = false;
    bool finished_ = false;
    bool pressed_ = false;
};
