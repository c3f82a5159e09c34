/*
 * Draws one texture region as up to nine quads so that its borders keep their size while the
 * middle fills the content size. The factories end in initWithSpriteFrame(), which retains the
 * frame, records its size and turns the requested insets into effectiveInsets_. draw() cuts the
 * source by those insets and the destination by SplitAxis() on each call, so a new content size
 * needs no preparation, while new insets or a new frame must go through resolveInsets().
 */
#include "engine/Scale9Sprite.h"

#include <algorithm>

#include "engine/Log.h"
#include "engine/Renderer.h"
#include "engine/SpriteFrame.h"
#include "engine/Texture2D.h"

namespace eng {
namespace {

// The result of init decides ownership: on success the sprite is autoreleased, so a caller who
// wants to keep it must retain it; on failure it is deleted here and the caller gets null.
template <class Init>
Scale9Sprite* MakeScale9(Init init) {
    auto* s = new Scale9Sprite();
    if (init(s)) {
        s->autorelease();
        return s;
    }
    delete s;
    return nullptr;
}

// Splits `total` into start cap, middle and end cap. Caps keep their size while
// they fit; below that they share what there is in proportion.
void SplitAxis(float total, float cap0, float cap1, float out[3]) {
    float caps = cap0 + cap1;
    // With caps 20 and 30, a total of 100 gives 20, 50, 30. With caps 30 and 10, a total of 10
    // gives f = 0.25 and so 7.5, 0, 2.5.
    if (total >= caps) {
        out[0] = cap0;
        out[1] = total - caps;
        out[2] = cap1;
    } else {
        float f = caps > 0 ? total / caps : 0;
        out[0] = cap0 * f;
        out[1] = 0;
        out[2] = cap1 * f;
    }
}

}  // namespace

Scale9Sprite* Scale9Sprite::create(const std::string& imagePath, const Rect& capInsets) {
    Texture2D* t = TextureCache::getInstance()->addImage(imagePath);
    if (!t) return nullptr;
    return create(imagePath, Rect(0, 0, t->getContentSize().width, t->getContentSize().height), capInsets);
}

Scale9Sprite* Scale9Sprite::create(const std::string& imagePath, const Rect& rect, const Rect& capInsets) {
    Texture2D* t = TextureCache::getInstance()->addImage(imagePath);
    if (!t) return nullptr;
    return createWithSpriteFrame(SpriteFrame::create(t, rect), capInsets);
}

Scale9Sprite* Scale9Sprite::createWithSpriteFrame(SpriteFrame* frame, const Rect& capInsets) {
    if (!frame) return nullptr;
    return MakeScale9([&](Scale9Sprite* s) { return s->initWithSpriteFrame(frame, capInsets); });
}

Scale9Sprite* Scale9Sprite::createWithSpriteFrameName(const std::string& frameName, const Rect& capInsets) {
    SpriteFrame* f = SpriteFrameCache::getInstance()->getSpriteFrameByName(frameName);
    return f ? createWithSpriteFrame(f, capInsets) : nullptr;
}

Scale9Sprite::~Scale9Sprite() {
    if (frame_) frame_->release();
}

bool Scale9Sprite::init() {
    if (!Node::init()) return false;
    setAnchorPoint(Vec2(0.5f, 0.5f));
    return true;
}

bool Scale9Sprite::initWithSpriteFrame(SpriteFrame* frame, const Rect& capInsets) {
    if (!frame || !init()) return false;
    // Retained before the old frame is released, because both may be the same object and the
    // release could otherwise destroy it.
    frame->retain();
    if (frame_) frame_->release();
    frame_ = frame;
    originalSize_ = frame->getRect().size;
    capInsets_ = capInsets;
    resolveInsets();
    Node::setContentSize(originalSize_);
    return true;
}

void Scale9Sprite::setContentSize(const Size& s) {
    Node::setContentSize(Size(std::max(0.0f, s.width), std::max(0.0f, s.height)));
}

void Scale9Sprite::setCapInsets(const Rect& insets) {
    capInsets_ = insets;
    resolveInsets();
}

void Scale9Sprite::resolveInsets() {
    float w = originalSize_.width, h = originalSize_.height;
    Rect r = capInsets_;
    // An empty size in either direction replaces the whole rectangle, so a 30x60 image gets
    // {10,20,10,20}.
    if (r.size.width <= 0 || r.size.height <= 0) {
        r = Rect(w / 3, h / 3, w / 3, h / 3);
    } else if (r.getMinX() < 0 || r.getMinY() < 0 || r.getMaxX() > w || r.getMaxY() > h) {
        Log("Scale9Sprite: cap insets {%g,%g,%g,%g} lie outside the %gx%g image; clamped", double(r.origin.x),
            double(r.origin.y), double(r.size.width), double(r.size.height), double(w), double(h));
        float x0 = std::clamp(r.getMinX(), 0.0f, w), y0 = std::clamp(r.getMinY(), 0.0f, h);
        // The far edges are clamped from x0 and y0 upwards, so the size cannot turn negative: on
        // an image 100 wide, x 80 with width 50 becomes 80 to 100, width 20.
        float x1 = std::clamp(r.getMaxX(), x0, w), y1 = std::clamp(r.getMaxY(), y0, h);
        r = Rect(x0, y0, x1 - x0, y1 - y0);
    }
    // Kept apart from capInsets_, so getCapInsets() still returns what the caller asked for.
    effectiveInsets_ = r;
}

void Scale9Sprite::draw(Renderer* renderer, const AffineTransform& transform) {
    if (!renderer || !frame_ || !frame_->getTexture()) return;
    uint8_t opacity = getDisplayedOpacity();
    if (opacity == 0) return;
    const Color3B& c = getDisplayedColor();
    Color4B tint(c.r, c.g, c.b, opacity);
    const Rect& region = frame_->getRect();
    bool rotated = frame_->isRotated();
    const Rect& ins = effectiveInsets_;
    float W = originalSize_.width, H = originalSize_.height;

    // Source slices across (left, middle, right) and down the image (top, middle, bottom).
    const float srcX[3] = {0, ins.getMinX(), ins.getMaxX()};
    const float srcW[3] = {ins.getMinX(), ins.size.width, W - ins.getMaxX()};
    const float srcY[3] = {0, ins.getMinY(), ins.getMaxY()};
    const float srcH[3] = {ins.getMinY(), ins.size.height, H - ins.getMaxY()};
    const Size& cs = getContentSize();
    float dstW[3], dstH[3];
    SplitAxis(cs.width, srcW[0], srcW[2], dstW);
    SplitAxis(cs.height, srcH[0], srcH[2], dstH);
    // The vertical positions work from the bottom up: with a height of 100 and caps of 10 on top
    // and 20 below, dstH is {10, 70, 20} and dstY becomes {90, 20, 0}.
    const float dstX[3] = {0, dstW[0], dstW[0] + dstW[1]};
    // Content space is y up: the image's top row of slices is drawn highest.
    const float dstY[3] = {cs.height - dstH[0], dstH[2], 0};

    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            // Insets that touch an image edge leave an empty slice, and a size below the two caps
            // leaves no middle.
            if (srcW[col] <= 0 || srcH[row] <= 0 || dstW[col] <= 0 || dstH[row] <= 0) continue;
            Rect src;
            // The image's top edge lies at the right of the stored region, so x counts back from
            // H: with H = 30 and slices 10 high, the top row starts at 20 and the bottom row at 0.
            // Width and height stay those of the upright image.
            if (rotated) {
                // A sub-rectangle of an image stored turned clockwise.
                src = Rect(region.origin.x + H - srcY[row] - srcH[row], region.origin.y + srcX[col], srcW[col],
                           srcH[row]);
            } else {
                src = Rect(region.origin.x + srcX[col], region.origin.y + srcY[row], srcW[col], srcH[row]);
            }
            renderer->drawTexture(frame_->getTexture(), src, rotated, Rect(dstX[col], dstY[row], dstW[col], dstH[row]),
                                  transform, tint, blend_);
        }
    }
}

}  // namespace eng
