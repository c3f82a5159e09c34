#pragma once
// A node that owns a render-target texture: drawing between begin() and end()
// lands in the texture instead of the window, and the node draws the texture
// like a sprite (centred on its position, as a sprite is by default). The
// darkened tutorial overlay is one: fill with translucent black, then draw
// sprites with BlendMode::Erase to cut see-through holes.
#include "engine/Node.h"

namespace eng {

class Texture2D;

class RenderTexture : public Node {
public:
    // A transparent w x h pixel texture; null when the renderer has no target support.
    static RenderTexture* create(int w, int h);
    ~RenderTexture() override;
    bool initWithSize(int w, int h);

    // Redirects drawing into the texture (its own y-up space: (0,0) is the
    // texture's bottom-left). Calls nest with other targets; end() undoes begin().
    void begin();
    void beginWithClear(float r, float g, float b, float a);  // components 0..1
    void end();
    // Fills the whole texture with a colour (components 0..1); usable outside begin/end.
    void clear(float r, float g, float b, float a);
    // Draws `node` (and its children) into the texture where it would appear
    // in the window: with its parent's world transform. Call between begin/end.
    void visitNode(Node* node);

    Texture2D* getTexture() const { return texture_; }
    void setBlendMode(BlendMode b) { blend_ = b; }
    BlendMode getBlendMode() const { return blend_; }

    void draw(Renderer* renderer, const AffineTransform& transform) override;

private:
    Texture2D* texture_ = nullptr;
    BlendMode blend_ = BlendMode::Alpha;
    int depth_ = 0;  // begin() calls not yet ended
};

}  // namespace eng
