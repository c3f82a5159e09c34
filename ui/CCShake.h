#pragma once
// Jitters a node around the position it had when the action started, and puts
// it back there when the action stops. CCShake's amplitude grows with time;
// CCFallOffShake's starts at full strength and dies away.
#include "engine/Action.h"

class CCShake : public eng::ActionInterval {
public:
    static CCShake* create(float duration, float strength);
    static CCShake* createWithStrength(float duration, float strengthX, float strengthY);
    bool initWithDuration(float duration, float strengthX, float strengthY);
    eng::Action* clone() const override;
    void startWithTarget(eng::Node* target) override;
    void update(float t) override;
    void stop() override;

protected:
    // Offset for amplitude factor `factor` (two fresh uniform draws).
    void ShakeBy(float factor);
    float strengthX_ = 0, strengthY_ = 0;
    float initialX_ = 0, initialY_ = 0;
};

class CCFallOffShake : public CCShake {
public:
    static CCFallOffShake* create(float duration, float strength);
    static CCFallOffShake* createWithStrength(float duration, float strengthX, float strengthY);
    eng::Action* clone() const override;
    void update(float t) override;
};
