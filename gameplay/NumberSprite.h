#pragma once
// A number drawn from digit images named by a printf format ("%d" gets the
// character code minus '0', so 'x' maps to 72).
#include <string>

#include "engine/Sprite.h"

class NumberSprite : public eng::Sprite {
public:
    static NumberSprite* create(const std::string& format, int align);
    bool InitData(const std::string& format, int align);
    void SetString(const char* text);
    void SetString(const std::string& text) { SetString(text.c_str()); }
    void SetString(int value);
    void SetPoinsition(const eng::Vec2& point);
    void SetScale(float s);
    float getTotalWidth() const { return totalWidth_; }
    int getLength() const { return length_; }
    const eng::Vec2& getBasePosition() const { return basePosition_; }

private:
    std::string format_;
    int align_ = 0;
    eng::Vec2 basePosition_;
    float numberScale_ = 1;
    int length_ = 0;
    float totalWidth_ = 0;
};
