#pragma once
// The countdown of timed levels: 60 s, time bubbles add 5 s, and below zero the
// level ends.
#include "engine/Sprite.h"

namespace eng { class LabelBMFont; }

class TimerSprite : public eng::Sprite {
public:
    static constexpr int kStartSeconds = 60;
    static constexpr int kAddSeconds = 5;
    static TimerSprite* create();
    bool InitData();
    void StartTime();
    void TimeCallback(float dt);
    void AddTime();
    void StopTime();
    int getSeconds() const { return seconds_; }
    eng::LabelBMFont* getLabel() const { return label_; }
    bool isRunning() const;
    // Board bubbles lie under the badge: its face all but vanishes and its
    // digits let them show through; with nothing under it, it is solid again.
    void SetOverBubbles(bool over);
    bool getOverBubbles() const { return overBubbles_; }
    static constexpr unsigned char kFaceOpacity = 120;
    static constexpr unsigned char kFaceOverBubblesOpacity = 40;
    static constexpr unsigned char kDigitsOverBubblesOpacity = 210;
    static constexpr float kDigitsScale = 1.3f;

private:
    bool overBubbles_ = false;
    int seconds_ = kStartSeconds;
    eng::LabelBMFont* label_ = nullptr;
};
