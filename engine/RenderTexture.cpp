/*
 * Wraps a render-target texture as a node: begin() and end() push and pop it on the renderer's
 * target stack, and draw() later shows it tinted like a sprite. The renderer comes from the
 * texture cache at each call and may be null, in which case nothing is drawn. depth_ ties the two
 * halves together by counting the begin() calls still open.
 */
#include "engine/RenderTexture.h"

#include <algorithm>

#include "engine/Log.h"
#include "engine/Renderer.h"
#include "engine/Texture2D.h"

namespace eng {
namespace {

Color4B ToColor(float r, float g, float b, float a) {
    auto c = [](float v) { return uint8_t(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
    return Color4B(c(r), c(g), c(b), c(a));
}

Renderer* CurrentRenderer() { return TextureCache::getInstance()->getRenderer(); }

}  // namespace

RenderTexture* RenderTexture::create(int w, int h) {
    auto* rt = new RenderTexture();
    if (rt->initWithSize(w, h)) {
        rt->autorelease();
        return rt;
    }
    delete rt;
    return nullptr;
}

RenderTexture::~RenderTexture() {
    Renderer* r = CurrentRenderer();
    if (depth_ > 0) Log("RenderTexture: destroyed between begin() and end()");
    // Pops one target for each begin() still open, while the texture is still held.
    for (; depth_ > 0 && r; --depth_) r->popTarget();
    if (texture_) texture_->release();
}

bool RenderTexture::initWithSize(int w, int h) {
    if (!Node::init()) return false;
    Texture2D* t = Texture2D::createRenderTarget(w, h);
    if (!t) return false;
    // Holds a reference of its own, which the destructor gives back.
    t->retain();
    texture_ = t;
    setContentSize(Size(float(w), float(h)));
    setAnchorPoint(Vec2(0.5f, 0.5f));
    return true;
}

void RenderTexture::begin() {
    Renderer* r = CurrentRenderer();
    if (!r) return;
    r->pushTarget(texture_);
    ++depth_;
}

void RenderTexture::beginWithClear(float r, float g, float b, float a) {
    begin();
    if (Renderer* renderer = CurrentRenderer()) renderer->clear(ToColor(r, g, b, a));
}

void RenderTexture::end() {
    Renderer* r = CurrentRenderer();
    if (depth_ == 0 || !r) {
        Log("RenderTexture: end() without begin()");
        return;
    }
    r->popTarget();
    --depth_;
}

void RenderTexture::clear(float r, float g, float b, float a) {
    Renderer* renderer = CurrentRenderer();
    if (!renderer) return;
    // Pushing here makes the call work outside begin(), and pushTarget() and popTarget() also set
    // the clips aside and bring them back.
    renderer->pushTarget(texture_);
    renderer->clear(ToColor(r, g, b, a));
    renderer->popTarget();
}

void RenderTexture::visitNode(Node* node) {
    Renderer* r = CurrentRenderer();
    if (!node || !r) return;
    if (depth_ == 0) Log("RenderTexture: visitNode outside begin()/end() draws into the window");
    Node* parent = node->getParent();
    node->visit(r, parent ? parent->nodeToWorldTransform() : AffineTransform::identity());
}

void RenderTexture::draw(Renderer* renderer, const AffineTransform& transform) {
    if (!renderer || !texture_) return;
    uint8_t opacity = getDisplayedOpacity();
    if (opacity == 0) return;
    const Color3B& c = getDisplayedColor();
    Size s = texture_->getContentSize();
    Rect all(0, 0, s.width, s.height);
    renderer->drawTexture(texture_, all, false, all, transform, Color4B(c.r, c.g, c.b, opacity), blend_);
}

}  // namespace eng
