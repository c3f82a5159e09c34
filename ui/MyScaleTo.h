#pragma once
// A scale action on both axes or on one only; breathing buttons are made of it.
#include "engine/Action.h"

enum MyScaleToType {
    kMyScaleBoth = 0,
    kMyScaleX = 1,
    kMyScaleY = 2,
};

class MyScaleTo : public eng::ActionInterval {
public:
    static MyScaleTo* create(float duration, float scale, int type);
    static MyScaleTo* create(float duration, float scaleX, float scaleY, int type);
    bool initWithDuration(float duration, float scaleX, float scaleY, int type);
    eng::Action* clone() const override;
    void startWithTarget(eng::Node* target) override;
    void update(float t) override;
    int getType() const { return type_; }

private:
    float endScaleX_ = 1, endScaleY_ = 1;
    float startScaleX_ = 1, startScaleY_ = 1;
    float deltaX_ = 0, deltaY_ = 0;
    int type_ = kMyScaleBoth;
};
