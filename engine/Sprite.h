#pragma once
// Sprites: a textured node showing one texture region or sprite frame, with
// flipping and blending; a batch node that groups sprites of one texture.
#include <string>

#include "engine/Node.h"

namespace eng {

class Texture2D;
class SpriteFrame;

class Sprite : public Node {
public:
    static Sprite* create();                                 // no texture (draws nothing)
    static Sprite* create(const std::string& imagePath);     // a whole image file
    static Sprite* create(const std::string& imagePath, const Rect& rect);
    static Sprite* createWithTexture(Texture2D* texture);
    static Sprite* createWithTexture(Texture2D* texture, const Rect& rect);
    static Sprite* createWithSpriteFrame(SpriteFrame* frame);
    static Sprite* createWithSpriteFrameName(const std::string& frameName);  // null if unknown
    ~Sprite() override;

    bool init() override;
    virtual bool initWithTexture(Texture2D* texture, const Rect& rect, bool rotated = false);
    bool initWithFile(const std::string& imagePath);
    bool initWithSpriteFrame(SpriteFrame* frame);
    bool initWithSpriteFrameName(const std::string& frameName);

    virtual void setSpriteFrame(SpriteFrame* frame);
    void setDisplayFrame(SpriteFrame* frame) { setSpriteFrame(frame); }
    bool setSpriteFrameByName(const std::string& frameName);  // false if unknown
    // A new frame object for what the sprite shows now (used to restore after an animation).
    SpriteFrame* getSpriteFrame() const;
    bool isFrameDisplayed(SpriteFrame* frame) const;

    void setTexture(Texture2D* texture);
    Texture2D* getTexture() const { return texture_; }
    void setTextureRect(const Rect& rect, bool rotated = false, const Size& untrimmedSize = Size());
    const Rect& getTextureRect() const { return textureRect_; }
    bool isTextureRectRotated() const { return rectRotated_; }

    void setFlipX(bool f) { flipX_ = f; }
    void setFlipY(bool f) { flipY_ = f; }
    bool isFlipX() const { return flipX_; }
    bool isFlipY() const { return flipY_; }
    void setBlendMode(BlendMode b) { blend_ = b; }
    BlendMode getBlendMode() const { return blend_; }

    void draw(Renderer* renderer, const AffineTransform& transform) override;

protected:
    Texture2D* texture_ = nullptr;
    Rect textureRect_;
    bool rectRotated_ = false;
    Vec2 frameOffset_;       // trimmed content offset inside the untrimmed size
    Rect quadRect_;          // where the texture region is drawn in content space
    bool flipX_ = false, flipY_ = false;
    BlendMode blend_ = BlendMode::Alpha;
};

// Groups sprites that share one texture; drawn like a plain node whose
// children are sprites (the software renderer gains nothing from merging).
class SpriteBatchNode : public Node {
public:
    static SpriteBatchNode* create(const std::string& imagePath, unsigned int capacity = 29);
    static SpriteBatchNode* createWithTexture(Texture2D* texture, unsigned int capacity = 29);
    ~SpriteBatchNode() override;
    bool initWithTexture(Texture2D* texture, unsigned int capacity);
    Texture2D* getTexture() const { return texture_; }
    void addChild(Node* child, int zOrder, int tag) override;  // asserts the child is a sprite of this texture
    using Node::addChild;

private:
    Texture2D* texture_ = nullptr;
};

}  // namespace eng
