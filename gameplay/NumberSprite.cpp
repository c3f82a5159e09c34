/*
 * Lays out digit sprites from left to right as children, rebuilding them all for each new text.
 * The base position and scale are remembered because centred text is shifted by half its drawn
 * width.
 */
#include "gameplay/NumberSprite.h"

#include <cstdio>
#include <cstring>

NumberSprite* NumberSprite::create(const std::string& format, int align) {
    auto* n = new NumberSprite();
    if (n->InitData(format, align)) {
        n->autorelease();
        return n;
    }
    delete n;
    return nullptr;
}

bool NumberSprite::InitData(const std::string& format, int align) {
    if (!init()) return false;
    format_ = format;
    align_ = align;
    numberScale_ = 1;
    return true;
}

void NumberSprite::SetString(const char* text) {
    removeAllChildrenWithCleanup(true);
    totalWidth_ = 0;
    if (!text || !*text) return;
    length_ = int(std::strlen(text));
    for (const char* c = text; *c; ++c) {
        // Other characters take no room: "3,5" draws as 35.
        if (!((*c >= '0' && *c <= '9') || *c == 'x')) continue;
        char name[64];
        // The frame number is the character code minus '0': 'x' gives 72.
        std::snprintf(name, sizeof name, format_.c_str(), int(*c) - 48);
        eng::Sprite* digit = eng::Sprite::createWithSpriteFrameName(name);
        if (!digit) continue;
        digit->setAnchorPoint(eng::Vec2(0, 0.5f));
        digit->setPosition(eng::Vec2(totalWidth_, getContentSize().height / 2));
        addChild(digit);
        totalWidth_ += digit->getContentSize().width;
    }
    // totalWidth_ is unscaled, hence the factor: 80 wide at scale 0.5 with base x 100 gives 100 -
    // 20 = 80. SetPoinsition and SetScale do not redo this shift, so they come before SetString.
    if (align_ == 1) setPosition(eng::Vec2(basePosition_.x - totalWidth_ * 0.5f * numberScale_, basePosition_.y));
}

void NumberSprite::SetString(int value) {
    char text[16];
    std::snprintf(text, sizeof text, "%d", value);
    SetString(text);
}

void NumberSprite::SetPoinsition(const eng::Vec2& point) {
    basePosition_ = point;
    setPosition(point);
}

void NumberSprite::SetScale(float s) {
    numberScale_ = s;
    setScale(s);
}
