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

private:
    int seconds_ = kStartSeconds;
    eng::LabelBMFont* label_ = nullptr;
};
