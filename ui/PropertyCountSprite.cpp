/*
 * A sprite with a number child centred on it; init must succeed before SetNum is called, since
 * SetNum uses the child without a test.
 */
#include "ui/PropertyCountSprite.h"

#include <cstdio>

#include "engine/SpriteFrame.h"
#include "gameplay/NumberSprite.h"

PropertyCountSprite* PropertyCountSprite::create() { return eng::CreateWithInit<PropertyCountSprite>(); }

bool PropertyCountSprite::init() {
    if (!eng::Sprite::init()) return false;
    if (eng::SpriteFrame* frame = eng::SpriteFrameCache::getInstance()->getSpriteFrameByName("9white_block.png"))
        setSpriteFrame(frame);
    number_ = NumberSprite::create("property_num_%d.png", 1);
    if (!number_) return false;
    number_->SetPoinsition(eng::Vec2(getContentSize().width / 2, getContentSize().height / 2));
    addChild(number_, 1);
    return true;
}

// The second character tells the length: 7 gives "7" and full scale, 12 gives "12" and 0.8.
// Sixteen bytes hold a 32-bit int with its sign.
void PropertyCountSprite::SetNum(int n) {
    char text[16];
    std::snprintf(text, sizeof text, "%d", n);
    // The scale first: the centred number measures its width with it.
    number_->SetScale(text[1] != '\0' ? kManyDigitsScale : 1.0f);
    number_->SetString(text);
}
