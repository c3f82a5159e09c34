// Progress timers: bar and radial geometry over a sprite's texture region.
#include "engine/ProgressTimer.h"

#include <algorithm>
#include <cmath>

#include "engine/Sprite.h"
#include "engine/Texture2D.h"

namespace eng {

namespace {

constexpr float kTwoPi = 6.283185307179586f;

float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }

}  // namespace

ProgressTimer* ProgressTimer::create(Sprite* sprite) {
    auto* p = new ProgressTimer();
    // Until autorelease() takes over, the object belongs to this function, which is why a failed
    // init deletes it directly.
    if (p->initWithSprite(sprite)) return static_cast<ProgressTimer*>(p->autorelease());
    delete p;
    return nullptr;
}

ProgressTimer::~ProgressTimer() {
    // Balances the retain taken in setSprite.
    if (sprite_) sprite_->release();
}

bool ProgressTimer::initWithSprite(Sprite* sprite) {
    if (!Node::init()) return false;
    percentage_ = 0;
    setAnchorPoint(Vec2(0.5f, 0.5f));
    type_ = Type::Radial;
    reverse_ = false;
    midpoint_ = Vec2(0.5f, 0.5f);
    barChangeRate_ = Vec2(1, 1);
    // Comes last because setSprite rebuilds the geometry, which reads the type, midpoint, rate and
    // percentage set above.
    setSprite(sprite);
    return true;
}

void ProgressTimer::setSprite(Sprite* sprite) {
    if (sprite == sprite_) return;
    // The new sprite is retained before the old one is released, so it survives even if the old
    // sprite held the last other reference to it.
    if (sprite) sprite->retain();
    if (sprite_) sprite_->release();
    sprite_ = sprite;
    // The size must be set before the rebuild, since vertexAt scales positions by contentSize_.
    setContentSize(sprite_ ? sprite_->getContentSize() : Size());
    updateProgress();
}

void ProgressTimer::setType(Type t) {
    if (t == type_) return;
    type_ = t;
    updateProgress();
}

void ProgressTimer::setPercentage(float percentage) {
    if (percentage == percentage_) return;
    // Keeps the alpha used by both shapes within 0 to 1.
    percentage_ = Clamp(percentage, 0, 100);
    updateProgress();
}

void ProgressTimer::setMidpoint(const Vec2& p) {
    // A midpoint inside the unit square guarantees that radial rays start within the area they are
    // cut against.
    midpoint_ = Vec2(Clamp(p.x, 0, 1), Clamp(p.y, 0, 1));
    updateProgress();
}

void ProgressTimer::setBarChangeRate(const Vec2& r) {
    barChangeRate_ = Vec2(Clamp(r.x, 0, 1), Clamp(r.y, 0, 1));
    updateProgress();
}

void ProgressTimer::setReverseProgress(bool reverse) {
    if (reverse == reverse_) return;
    reverse_ = reverse;
    updateProgress();
}

void ProgressTimer::setColor(const Color3B& c) {
    Node::setColor(c);
    // Passed on because draw() takes its colour from the sprite.
    if (sprite_) sprite_->setColor(c);
}

void ProgressTimer::setOpacity(uint8_t o) {
    Node::setOpacity(o);
    if (sprite_) sprite_->setOpacity(o);
}

// Maps a point of the unit square, with y pointing up, to a local position and a texture
// coordinate. Texture rows run downward, hence the 1 - uv.y. Without a usable texture size the
// square maps to the whole texture.
ProgressTimer::Vertex ProgressTimer::vertexAt(const Vec2& uv) const {
    Vertex v;
    v.position = Vec2(uv.x * contentSize_.width, uv.y * contentSize_.height);
    Texture2D* tex = sprite_ ? sprite_->getTexture() : nullptr;
    if (!tex || tex->getPixelsWide() <= 0 || tex->getPixelsHigh() <= 0) {
        v.texCoord = Vec2(uv.x, 1 - uv.y);
        return v;
    }
    const Rect& r = sprite_->getTextureRect();
    const float tw = float(tex->getPixelsWide()), th = float(tex->getPixelsHigh());
    // The rect keeps its upright size, so a rotated 20x10 region covers 10 across and 20 down in
    // the texture. With its origin at 0,0, uv (0,1) reads pixel (10,0) and uv (1,0) reads (0,20).
    if (sprite_->isTextureRectRotated()) {
        // Stored turned 90° clockwise: the upright left edge is the stored top.
        v.texCoord = Vec2((r.origin.x + uv.y * r.size.height) / tw, (r.origin.y + uv.x * r.size.width) / th);
    } else {
        v.texCoord = Vec2((r.origin.x + uv.x * r.size.width) / tw, (r.origin.y + (1 - uv.y) * r.size.height) / th);
    }
    return v;
}

void ProgressTimer::updateProgress() {
    // Clearing first means that a missing sprite or an empty shape leaves nothing for draw() to
    // submit.
    vertices_.clear();
    indices_.clear();
    barMin_ = barMax_ = Vec2();
    if (!sprite_) return;
    if (type_ == Type::Bar) updateBar();
    else if (type_ == Type::Radial) updateRadial();
}

void ProgressTimer::updateBar() {
    const float alpha = percentage_ / 100.0f;
    // Reversing mirrors the midpoint, so a bar that grew from the left grows from the right.
    const Vec2 mid = reverse_ ? Vec2(1 - midpoint_.x, 1 - midpoint_.y) : midpoint_;
    // Along an axis with change rate 0 the bar is always whole; with rate 1 it
    // is `alpha` long, centred on the midpoint and pushed back inside [0, 1].
    Vec2 half((1 - barChangeRate_.x + alpha * barChangeRate_.x) * 0.5f,
              (1 - barChangeRate_.y + alpha * barChangeRate_.y) * 0.5f);
    // At 25% with midpoint (0, 0.5) and rate (1, 0), half is (0.125, 0.5), so x runs from -0.125
    // to 0.125. The shift below turns that into 0 to 0.25, keeping the length, while y stays
    // whole.
    Vec2 lo = mid - half, hi = mid + half;
    if (lo.x < 0) { hi.x += -lo.x; lo.x = 0; }
    if (hi.x > 1) { lo.x -= hi.x - 1; hi.x = 1; }
    if (lo.y < 0) { hi.y += -lo.y; lo.y = 0; }
    if (hi.y > 1) { lo.y -= hi.y - 1; hi.y = 1; }
    // No side is longer than 1, so the shifts already fit the bar; this removes rounding residue.
    lo = Vec2(Clamp(lo.x, 0, 1), Clamp(lo.y, 0, 1));
    hi = Vec2(Clamp(hi.x, 0, 1), Clamp(hi.y, 0, 1));
    barMin_ = lo;
    barMax_ = hi;
    // The bounds are recorded even when the bar has no area, but no vertices are made.
    if (hi.x - lo.x <= 0 || hi.y - lo.y <= 0) return;
    vertices_ = {vertexAt(lo), vertexAt(Vec2(hi.x, lo.y)), vertexAt(hi), vertexAt(Vec2(lo.x, hi.y))};
    // Two triangles sharing the diagonal from vertex 0 to 2; they depend on the corners being
    // listed in order around the quad.
    indices_ = {0, 1, 2, 0, 2, 3};
}

// Builds a triangle fan from the midpoint along the square's edge. At 25% with a central midpoint
// the rim is (0.5,1), the corner (1,1) and (1,0.5), giving triangles 0-1-2 and 0-2-3.
void ProgressTimer::updateRadial() {
    const float alpha = percentage_ / 100.0f;
    if (alpha <= 0) return;
    const float sign = reverse_ ? -1.0f : 1.0f;
    const Vec2 m = midpoint_;
    const float sweep = alpha * kTwoPi;
    // Angles are measured from twelve o'clock, clockwise (anticlockwise when reversed).
    auto edgePoint = [&](float angle) {
        Vec2 d(sign * std::sin(angle), std::cos(angle));
        // Quarter turns land exactly on the axes (cos(pi/2) is not quite 0 in floats).
        if (std::fabs(d.x) < 1e-6f) d.x = 0;
        if (std::fabs(d.y) < 1e-6f) d.y = 0;
        // Finds the nearest side the ray meets. Sides parallel to the ray are skipped to avoid
        // dividing by almost zero. A midpoint on an edge and a ray pointing outward give t = 0,
        // the midpoint itself.
        float t = 1e9f;
        if (d.x > 1e-7f) t = std::min(t, (1 - m.x) / d.x);
        if (d.x < -1e-7f) t = std::min(t, -m.x / d.x);
        if (d.y > 1e-7f) t = std::min(t, (1 - m.y) / d.y);
        if (d.y < -1e-7f) t = std::min(t, -m.y / d.y);
        if (t > 1e8f) t = 0;
        return Vec2(Clamp(m.x + d.x * t, 0, 1), Clamp(m.y + d.y * t, 0, 1));
    };
    struct Corner { float angle; Vec2 p; };
    std::vector<Corner> corners;
    for (Vec2 c : {Vec2(0, 0), Vec2(1, 0), Vec2(1, 1), Vec2(0, 1)}) {
        Vec2 rel = c - m;
        // A corner that coincides with the midpoint has no direction and adds no area.
        if (rel.x == 0 && rel.y == 0) continue;
        // Swapping the usual atan2 arguments measures from twelve o'clock, and sign mirrors x just
        // as edgePoint does; the two must agree. With a central midpoint, (0,1) gives -pi/4,
        // shifted to 7pi/4.
        float a = std::atan2(sign * rel.x, rel.y);
        if (a < 0) a += kTwoPi;
        corners.push_back({a, c});
    }
    // The fan needs its rim in sweep order, which changes with the midpoint and direction.
    std::sort(corners.begin(), corners.end(), [](const Corner& a, const Corner& b) { return a.angle < b.angle; });
    std::vector<Vec2> rim{edgePoint(0)};
    // Corners exactly at the start or end angle are left out, as edgePoint supplies those points
    // itself.
    for (const Corner& c : corners)
        if (c.angle > 0 && c.angle < sweep) rim.push_back(c.p);
    // At 100% the snapping in edgePoint brings this back to the starting point, closing the fan.
    rim.push_back(edgePoint(std::min(sweep, kTwoPi)));
    vertices_.push_back(vertexAt(m));
    for (const Vec2& p : rim) vertices_.push_back(vertexAt(p));
    for (int i = 1; i + 1 < int(vertices_.size()); ++i) indices_.insert(indices_.end(), {0, i, i + 1});
}

void ProgressTimer::draw(Renderer* renderer, const AffineTransform& transform) {
    if (!sprite_ || vertices_.empty() || !sprite_->getTexture()) return;
    const Color3B& c = sprite_->getColor();
    const Color4B col(c.r, c.g, c.b, getDisplayedOpacity());
    std::vector<ColorVertex> out;
    out.reserve(vertices_.size());
    // Vertices are cached in local space and transformed per draw, so moving the node needs no
    // rebuild. Their order is kept, so indices_ still applies.
    for (const Vertex& v : vertices_) out.push_back({transform.apply(v.position), col, v.texCoord});
    renderer->drawTriangles(sprite_->getTexture(), out, indices_, sprite_->getBlendMode());
}

// --- actions -------------------------------------------------------------------

ProgressTo* ProgressTo::create(float duration, float percentage) {
    auto* a = new ProgressTo();
    a->initWithDuration(duration);
    a->to_ = percentage;
    return static_cast<ProgressTo*>(a->autorelease());
}

// The starting value is not copied, because startWithTarget reads it from the timer each time.
Action* ProgressTo::clone() const { return create(duration_, to_); }

void ProgressTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    auto* timer = dynamic_cast<ProgressTimer*>(target);
    // Any other kind of node is tolerated: the start is 0 and update() then does nothing.
    from_ = timer ? timer->getPercentage() : 0;
    // A full bar restarts from empty rather than standing still.
    if (from_ == 100) from_ = 0;
}

void ProgressTo::update(float t) {
    // Linear in t: from 20 to 80, t = 0.5 sets 50. The setter clamps results outside 0 to 100.
    if (auto* timer = dynamic_cast<ProgressTimer*>(target_)) timer->setPercentage(from_ + (to_ - from_) * t);
}

ProgressFromTo* ProgressFromTo::create(float duration, float fromPercentage, float toPercentage) {
    auto* a = new ProgressFromTo();
    a->initWithDuration(duration);
    a->from_ = fromPercentage;
    a->to_ = toPercentage;
    return static_cast<ProgressFromTo*>(a->autorelease());
}

Action* ProgressFromTo::clone() const { return create(duration_, from_, to_); }
// Swapping the ends is enough, since both are fixed at creation.
Action* ProgressFromTo::reverse() const { return create(duration_, to_, from_); }

void ProgressFromTo::update(float t) {
    if (auto* timer = dynamic_cast<ProgressTimer*>(target_)) timer->setPercentage(from_ + (to_ - from_) * t);
}

}  // namespace eng
