#pragma once
// A nine-slice sprite: an image cut by its cap insets into corners (drawn at
// their own size), edges (stretched along one axis) and a middle (stretched
// both ways), so panels and buttons of any size keep crisp borders.
#include <string>

#include "engine/Node.h"

namespace eng {

class Texture2D;
class SpriteFrame;

class Scale9Sprite : public Node {
public:
    // `capInsets` is the stretchable middle, in pixels of the image (or frame),
    // measured from its top-left corner. A zero rectangle takes the middle third.
    static Scale9Sprite* create(const std::string& imagePath, const Rect& capInsets = Rect());
    // A region `rect` (pixels, top-left origin) of an image file.
    static Scale9Sprite* create(const std::string& imagePath, const Rect& rect, const Rect& capInsets);
    static Scale9Sprite* createWithSpriteFrame(SpriteFrame* frame, const Rect& capInsets = Rect());
    static Scale9Sprite* createWithSpriteFrameName(const std::string& frameName,
                                                   const Rect& capInsets = Rect());  // null if unknown
    ~Scale9Sprite() override;

    bool init() override;
    bool initWithSpriteFrame(SpriteFrame* frame, const Rect& capInsets);

    // The drawn size; the middle stretches, the corners keep their size (they
    // shrink proportionally when the size is smaller than the two caps together).
    void setPreferredSize(const Size& s) { setContentSize(s); }
    Size getPreferredSize() const { return getContentSize(); }
    void setContentSize(const Size& s) override;

    void setCapInsets(const Rect& insets);
    const Rect& getCapInsets() const { return capInsets_; }
    // The size of the image (or frame) before stretching.
    const Size& getOriginalSize() const { return originalSize_; }
    SpriteFrame* getSpriteFrame() const { return frame_; }

    void setBlendMode(BlendMode b) { blend_ = b; }
    BlendMode getBlendMode() const { return blend_; }

    void draw(Renderer* renderer, const AffineTransform& transform) override;

private:
    SpriteFrame* frame_ = nullptr;
    Rect capInsets_;
    Rect effectiveInsets_;  // capInsets_ resolved against the frame
    Size originalSize_;
    BlendMode blend_ = BlendMode::Alpha;
    void resolveInsets();
};

}  // namespace eng
