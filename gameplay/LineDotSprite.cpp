/*
 * Makes a dot whose own picture comes from the image table for a colour number; SetDotColor later
 * lays a child sprite over that picture instead of changing it.
 */
#include "gameplay/LineDotSprite.h"

#include "app/ImageTables.h"

namespace {
const char* DotFrame(int color) {
    const char* name = LineDotImageName(color);
    return (name && *name) ? name : nullptr;
}
}  // namespace

LineDotSprite* LineDotSprite::create(int color) {
    auto* d = new LineDotSprite();
    if (d->InitData(color)) {
        d->autorelease();
        return d;
    }
    delete d;
    return nullptr;
}

bool LineDotSprite::InitData(int color) {
    const char* frame = DotFrame(color);
    return frame && initWithSpriteFrameName(frame);
}

void LineDotSprite::SetDotColor(int color) {
    // The old overlay goes first, so a colour with no image leaves the dot's own picture showing
    // and getColorSprite null.
    if (colorSprite_) {
        colorSprite_->removeFromParentAndCleanup(true);
        colorSprite_ = nullptr;
    }
    const char* frame = DotFrame(color);
    if (!frame) return;
    colorSprite_ = eng::Sprite::createWithSpriteFrameName(frame);
    if (!colorSprite_) return;
    const eng::Size& size = getContentSize();
    colorSprite_->setPosition(eng::Vec2(size.width / 2, size.height / 2));
    addChild(colorSprite_);
}
