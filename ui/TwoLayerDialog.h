#pragma once
// The framed panel of the start-of-level and result dialogs: a nine-slice
// background, a title plate with two suns and the level number. A second
// layer (the leaderboard under the panel, pulled up by a swipe) is offered
// only while the social service can be used.
#include "engine/Types.h"
#include "ui/CCBaseDialog.h"

namespace eng { class LabelBMFont; }

class TwoLayerDialog : public CCBaseDialog {
public:
    static constexpr float kPanelWidth = 640;
    static constexpr float kPanelHeight = 634;
    static constexpr float kSwipeLimit = 20;

    ~TwoLayerDialog() override;
    bool init() override;
    void InitFiled() override;
    bool onTouchBegan(eng::Touch* touch) override;
    void onTouchMoved(eng::Touch* touch) override;
    void onTouchEnded(eng::Touch* touch) override;

    void CreateUI();
    // A point of the 640 x 634 panel (origin at its lower-left corner) on the
    // screen, with the panel centred on the screen.
    eng::Vec2 GetCCPoint(float x, float y) const;
    // Creates and reloads the leaderboard layer when the social service is usable.
    void ShowLearderboard();

    eng::LabelBMFont* getTitleLabel() const { return titleLabel_; }
    eng::Node* getLeaderboardLayer() const { return leaderboardLayer_; }
    bool isLeaderboardShown() const { return leaderboardShown_; }
    int getLeaderboardLevel() const { return leaderboardLevel_; }
    void setLeaderboardLevel(int level) { leaderboardLevel_ = level; }

private:
    void RegisterObservers();
    eng::LabelBMFont* titleLabel_ = nullptr;  // a child of the content layer
    eng::Node* leaderboardLayer_ = nullptr;   // a child of the content layer
    bool leaderboardShown_ = false;
    bool touchOnLeaderboard_ = false;
    eng::Vec2 touchStart_;
    int leaderboardLevel_ = 0;
    bool observing_ = false;
};
