#pragma once
// A progress bar that carries an animated thumb on its filling edge (the
// loading bar of the start screen), and the two actions that drive it.
#include "engine/ProgressTimer.h"

namespace eng { class Sprite; }

class CCMyProgressTimer : public eng::ProgressTimer {
public:
    static constexpr int kTypeRadial = 0;
    static constexpr int kTypeBar = 1;

    // The bar over `sprite`, with the thumb. Null when the sprite is null.
    static CCMyProgressTimer* create(eng::Sprite* sprite);
    bool initWithSprite(eng::Sprite* sprite) override;

    using eng::ProgressTimer::setType;
    // 0 radial, 1 bar; any other value is refused with a log line.
    void setType(int type);
    // The thumb riding the bar's edge, or null when its frame is missing.
    eng::Sprite* getThumb() const { return thumb_; }

protected:
    void updateBar() override;

private:
    void CreateThumb();
    eng::Sprite* thumb_ = nullptr;  // a child
};

// Runs a CCMyProgressTimer from its current percentage to a target; a bar
// already full starts again from 0.
class CCMyProgressTo : public eng::ActionInterval {
public:
    static CCMyProgressTo* create(float duration, float percentage);
    eng::Action* clone() const override;
    void startWithTarget(eng::Node* target) override;
    void update(float t) override;

private:
    float to_ = 0, from_ = 0;
};

class CCMyProgressFromTo : public eng::ActionInterval {
public:
    static CCMyProgressFromTo* create(float duration, float fromPercentage, float toPercentage);
    eng::Action* clone() const override;
    // Runs from the end value back to the start value.
    eng::Action* reverse() const override;
    void update(float t) override;

private:
    float from_ = 0, to_ = 0;
};
