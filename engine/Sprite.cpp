/*
 * Builds nodes that draw one region of a texture, and a batch node for sprites that share a
 * texture. The factories run an init method on a new object and hand it out autoreleased, or
 * return null when that fails. Sprite setup goes through setTexture and setTextureRect, and a
 * sprite frame then passes through setSpriteFrame as well. These setters turn region, trim offset
 * and untrimmed size into a content size and a quad, which draw uses as they stand. Each node
 * holds its own reference to its texture.
 */
#include "engine/Sprite.h"

#include <cassert>

#include "engine/Log.h"
#include "engine/Renderer.h"
#include "engine/SpriteFrame.h"
#include "engine/Texture2D.h"

namespace eng {
namespace {

// Runs init on a new sprite and autoreleases it only on success, so a caller must retain it to
// keep it. A failed sprite is not in an autorelease pool yet, so it is deleted directly, and its
// destructor drops any texture already taken.
template <class Init>
Sprite* MakeSprite(Init init) {
    auto* s = new Sprite();
    if (init(s)) {
        s->autorelease();
        return s;
    }
    delete s;
    return nullptr;
}

}  // namespace

// --- creation ----------------------------------------------------------------------

Sprite* Sprite::create() { return CreateWithInit<Sprite>(); }

Sprite* Sprite::create(const std::string& imagePath) {
    return MakeSprite([&](Sprite* s) { return s->initWithFile(imagePath); });
}

Sprite* Sprite::create(const std::string& imagePath, const Rect& rect) {
    return MakeSprite([&](Sprite* s) {
        Texture2D* t = TextureCache::getInstance()->addImage(imagePath);
        return t && s->initWithTexture(t, rect);
    });
}

Sprite* Sprite::createWithTexture(Texture2D* texture) {
    if (!texture) return nullptr;
    return createWithTexture(texture, Rect(0, 0, texture->getContentSize().width, texture->getContentSize().height));
}

Sprite* Sprite::createWithTexture(Texture2D* texture, const Rect& rect) {
    if (!texture) return nullptr;
    return MakeSprite([&](Sprite* s) { return s->initWithTexture(texture, rect); });
}

Sprite* Sprite::createWithSpriteFrame(SpriteFrame* frame) {
    if (!frame) return nullptr;
    return MakeSprite([&](Sprite* s) { return s->initWithSpriteFrame(frame); });
}

Sprite* Sprite::createWithSpriteFrameName(const std::string& frameName) {
    return MakeSprite([&](Sprite* s) { return s->initWithSpriteFrameName(frameName); });
}

Sprite::~Sprite() {
    if (texture_) texture_->release();
}

bool Sprite::init() { return initWithTexture(nullptr, Rect()); }

// A null texture is accepted, which is how init() makes a sprite that draws nothing. Flips, blend
// mode and anchor go back to their defaults on each call.
bool Sprite::initWithTexture(Texture2D* texture, const Rect& rect, bool rotated) {
    if (!Node::init()) return false;
    setAnchorPoint(Vec2(0.5f, 0.5f));
    flipX_ = flipY_ = false;
    blend_ = BlendMode::Alpha;
    frameOffset_ = Vec2();
    setTexture(texture);
    setTextureRect(rect, rotated, rect.size);
    return true;
}

bool Sprite::initWithFile(const std::string& imagePath) {
    Texture2D* t = TextureCache::getInstance()->addImage(imagePath);
    if (!t) return false;
    return initWithTexture(t, Rect(0, 0, t->getContentSize().width, t->getContentSize().height));
}

bool Sprite::initWithSpriteFrame(SpriteFrame* frame) {
    if (!frame) return false;
    // This sizes the sprite to the trimmed region; setSpriteFrame must follow, as it puts in the
    // trim offset and the untrimmed size.
    if (!initWithTexture(frame->getTexture(), frame->getRect(), frame->isRotated())) return false;
    setSpriteFrame(frame);
    return true;
}

bool Sprite::initWithSpriteFrameName(const std::string& frameName) {
    SpriteFrame* f = SpriteFrameCache::getInstance()->getSpriteFrameByName(frameName);
    return f && initWithSpriteFrame(f);
}

// --- frames and regions ------------------------------------------------------------

void Sprite::setSpriteFrame(SpriteFrame* frame) {
    if (!frame) return;
    if (frame->getTexture() != texture_) setTexture(frame->getTexture());
    frameOffset_ = frame->getOffset();
    const Rect& r = frame->getRect();
    rectRotated_ = frame->isRotated();
    textureRect_ = r;
    setContentSize(frame->getOriginalSize());
    // Trimmed frames sit inside the untrimmed size, shifted by the trim offset.
    const Size& cs = getContentSize();
    // The region is centred in the untrimmed box, then shifted. With an original size of 100x80, a
    // 60x40 region and an offset of (5, -3), the quad starts at (20 + 5, 20 - 3) = (25, 17).
    quadRect_ = Rect((cs.width - r.size.width) * 0.5f + frameOffset_.x,
                     (cs.height - r.size.height) * 0.5f + frameOffset_.y, r.size.width, r.size.height);
}

bool Sprite::setSpriteFrameByName(const std::string& frameName) {
    SpriteFrame* f = SpriteFrameCache::getInstance()->getSpriteFrameByName(frameName);
    if (!f) return false;
    setSpriteFrame(f);
    return true;
}

SpriteFrame* Sprite::getSpriteFrame() const {
    if (!texture_) return nullptr;
    return SpriteFrame::create(texture_, textureRect_, rectRotated_, frameOffset_, getContentSize());
}

bool Sprite::isFrameDisplayed(SpriteFrame* frame) const {
    // Values are compared, not frame pointers, because the sprite keeps no pointer to its frame
    // and getSpriteFrame makes a new object per call. The original size is left out.
    return frame && frame->getTexture() == texture_ && frame->getRect() == textureRect_ &&
           frame->isRotated() == rectRotated_ && frame->getOffset() == frameOffset_;
}

// Swaps the texture reference only. Region, quad and content size stay, so a texture with another
// layout also needs setTextureRect or setSpriteFrame.
void Sprite::setTexture(Texture2D* texture) {
    if (texture == texture_) return;
    if (texture) texture->retain();
    if (texture_) texture_->release();
    texture_ = texture;
}

// Centres the region without a trim offset: a 30x20 region in a 50x50 untrimmed size gets its quad
// at (10, 15). Unless both untrimmed sides are positive, the region's own size is used and the
// quad starts at (0, 0).
void Sprite::setTextureRect(const Rect& rect, bool rotated, const Size& untrimmedSize) {
    textureRect_ = rect;
    rectRotated_ = rotated;
    frameOffset_ = Vec2();
    Size cs = (untrimmedSize.width > 0 && untrimmedSize.height > 0) ? untrimmedSize : rect.size;
    setContentSize(cs);
    quadRect_ = Rect((cs.width - rect.size.width) * 0.5f, (cs.height - rect.size.height) * 0.5f, rect.size.width,
                     rect.size.height);
}

// --- drawing -----------------------------------------------------------------------

void Sprite::draw(Renderer* renderer, const AffineTransform& transform) {
    if (!renderer || !texture_ || textureRect_.size.width <= 0 || textureRect_.size.height <= 0) return;
    uint8_t opacity = getDisplayedOpacity();
    if (opacity == 0) return;
    const Color3B& c = getDisplayedColor();
    AffineTransform t = transform;
    // Flips mirror the whole untrimmed box, so a trimmed frame's offset mirrors too.
    const Size& cs = getContentSize();
    // The matrix maps x to width - x. In a box 100 wide, a quad covering 25 to 85 lands on 15 to
    // 75.
    if (flipX_) t = t.concat(AffineTransform{-1, 0, 0, 1, cs.width, 0});
    if (flipY_) t = t.concat(AffineTransform{1, 0, 0, -1, 0, cs.height});
    renderer->drawTexture(texture_, textureRect_, rectRotated_, quadRect_, t, Color4B(c.r, c.g, c.b, opacity),
                          blend_);
}

// --- SpriteBatchNode -----------------------------------------------------------------

SpriteBatchNode* SpriteBatchNode::create(const std::string& imagePath, unsigned int capacity) {
    Texture2D* t = TextureCache::getInstance()->addImage(imagePath);
    return t ? createWithTexture(t, capacity) : nullptr;
}

SpriteBatchNode* SpriteBatchNode::createWithTexture(Texture2D* texture, unsigned int capacity) {
    if (!texture) return nullptr;
    auto* b = new SpriteBatchNode();
    if (b->initWithTexture(texture, capacity)) {
        b->autorelease();
        return b;
    }
    delete b;
    return nullptr;
}

SpriteBatchNode::~SpriteBatchNode() {
    if (texture_) texture_->release();
}

bool SpriteBatchNode::initWithTexture(Texture2D* texture, unsigned int) {
    if (!texture || !Node::init()) return false;
    // Retaining first keeps the texture alive when the same one is passed again and this node
    // holds its last reference.
    texture->retain();
    if (texture_) texture_->release();
    texture_ = texture;
    return true;
}

void SpriteBatchNode::addChild(Node* child, int zOrder, int tag) {
    auto* sprite = dynamic_cast<Sprite*>(child);
    assert(sprite && "SpriteBatchNode takes sprites only");
    assert((!sprite || sprite->getTexture() == texture_) && "SpriteBatchNode child uses another texture");
    // In builds where NDEBUG removes the asserts, an unsuitable child is logged and still added.
    // The log reads the batch's path, so texture_ must be set by now.
    if (!sprite || sprite->getTexture() != texture_)
        Log("SpriteBatchNode: child is not a sprite of the batch's texture %s", texture_->getPath().c_str());
    Node::addChild(child, zOrder, tag);
}

}  // namespace eng
