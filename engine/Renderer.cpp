#include "engine/Renderer.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/Log.h"
#include "engine/RenderRecording.h"
#include "engine/Texture2D.h"

namespace eng {
namespace {

// Quads are mapped from the texture region's own pixels (x right, y down) to
// SDL's output pixels (y down). These are the pieces of that mapping.

// Content space (y up) of the upright image → its pixels (y down), inverted:
// upright pixel (px, py) lands at content (dst.x + px*sx, dst.maxY - py*sy).
AffineTransform UprightToContent(const Rect& src, const Rect& dst) {
    // An empty source gives scale 0 instead of a division by zero. A 32 pixel wide source shown 64
    // wide gives sx = 2; sy is negated in the matrix because pixel rows run down from the top
    // edge.
    float sx = src.size.width != 0 ? dst.size.width / src.size.width : 0;
    float sy = src.size.height != 0 ? dst.size.height / src.size.height : 0;
    return {sx, 0, 0, -sy, dst.getMinX(), dst.getMaxY()};
}

// A region stored turned 90° clockwise: stored pixel (qx, qy) is upright
// pixel (qy, h - qx), h being the upright height.
AffineTransform StoredToUpright(float uprightHeight) { return {0, -1, 1, 0, 0, uprightHeight}; }

SDL_Color ToSdl(const Color4B& c) { return SDL_Color{c.r, c.g, c.b, c.a}; }

// True when `rect` mapped by `t` lies wholly outside `area` (both in window
// coordinates, y up), with the two pixels of slack filtering may reach: a
// frame drawn in part leaves such draws out instead of handing SDL work its
// clip would throw away.
bool OutsideArea(const AffineTransform& t, const Rect& rect, const Rect& area) {
    // All four corners are mapped, since under a rotation any of them can be the outermost.
    const Vec2 c[4] = {t.apply(Vec2(rect.getMinX(), rect.getMinY())), t.apply(Vec2(rect.getMaxX(), rect.getMinY())),
                       t.apply(Vec2(rect.getMaxX(), rect.getMaxY())), t.apply(Vec2(rect.getMinX(), rect.getMaxY()))};
    float x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
    for (const Vec2& p : c) {
        x0 = std::min(x0, p.x);
        x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y);
        y1 = std::max(y1, p.y);
    }
    // With an area starting at x = 100, a shape ending at 97 is outside (97 + 2 < 100), while one
    // ending at 98 is kept.
    return x1 + 2 < area.getMinX() || x0 - 2 > area.getMaxX() || y1 + 2 < area.getMinY() || y0 - 2 > area.getMaxY();
}

// How the fast path puts a texture region on the output: `m` maps the region
// as stored (pixels, y down) to the output's pixels (y down); when that is a
// rotation and scale, SDL is given the rectangle `d` turned by `degrees`.
struct CopyPlan {
    // Stored region pixels to output pixels; the general path maps its corners through this
    // directly, and the fields below are derived from it.
    AffineTransform m;
    // Negative when the image is mirrored, near zero when it is squashed flat. Both sides of `m`
    // run y down, so an ordinary image has a positive value.
    float det = 0;
    // The image's two axes are still at right angles, so a turned rectangle can stand for the map;
    // otherwise the draw has to go through triangles.
    bool noSkew = false;
    bool mirror = false;
    bool plain = false;  // upright and unmirrored: a plain SDL_RenderCopyF
    float degrees = 0;
    SDL_FRect d{};
    SDL_Rect s{};
};

CopyPlan PlanCopy(const Rect& src, bool rotated, const Rect& dst, const AffineTransform& transform,
                  float outputHeight) {
    CopyPlan p;
    // The region as stored in the texture.
    const float rw = rotated ? src.size.height : src.size.width;
    const float rh = rotated ? src.size.width : src.size.height;
    const AffineTransform flipY{1, 0, 0, -1, 0, outputHeight};
    p.m = flipY.concat(transform).concat(UprightToContent(src, dst));
    if (rotated) p.m = p.m.concat(StoredToUpright(src.size.height));
    const AffineTransform& m = p.m;
    p.det = m.a * m.d - m.b * m.c;
    const float len1 = std::sqrt(m.a * m.a + m.b * m.b), len2 = std::sqrt(m.c * m.c + m.d * m.d);
    p.noSkew = std::fabs(m.a * m.c + m.b * m.d) <= 1e-4f * len1 * len2;
    // m = translate · rotate(θ) · scale(±len1, len2): a mirrored map flips the
    // image horizontally before SDL rotates it about the centre.
    p.mirror = p.det < 0;
    const float angle = p.mirror ? std::atan2(-m.b, -m.a) : std::atan2(m.b, m.a);
    p.degrees = RadiansToDegrees(angle);
    const Vec2 centre = m.apply(Vec2(rw * 0.5f, rh * 0.5f));
    // A unit scale computed through a rotation comes out as 57.99999: SDL
    // truncates that to 57 and takes its (much slower) stretching blit.
    auto snap = [](float v) {
        const float r = std::round(v);
        return std::fabs(v - r) < 1e-3f ? r : v;
    };
    const float w = snap(len1 * rw), h = snap(len2 * rh);
    p.d = SDL_FRect{centre.x - w * 0.5f, centre.y - h * 0.5f, w, h};
    p.s = SDL_Rect{int(std::lround(src.origin.x)), int(std::lround(src.origin.y)), int(std::lround(rw)),
                   int(std::lround(rh))};
    const float rounded = std::round(p.degrees / 360.0f) * 360.0f;
    p.plain = !p.mirror && std::fabs(p.degrees - rounded) < 1e-3f;
    if (p.plain) {
        // Whole pixels, each edge rounded on its own: pictures laid side by
        // side (the nine pieces of a panel) share their edges at any scale.
        // Cutting the origin and the size to whole pixels separately, as a
        // software renderer does, leaves a line between them.
        const float x0 = std::round(p.d.x), y0 = std::round(p.d.y);
        const float x1 = std::round(p.d.x + p.d.w), y1 = std::round(p.d.y + p.d.h);
        p.d = SDL_FRect{x0, y0, x1 - x0, y1 - y0};
    }
    return p;
}

}  // namespace

// Probes what the SDL renderer can do, once. With a null renderer the members keep their defaults,
// and the methods that would call SDL test for it first.
Renderer::Renderer(SDL_Renderer* sdl) : sdl_(sdl) {
    if (!sdl_) return;
    SDL_RendererInfo info;
    // True for SDL's software renderer, whose copies land on whole pixels; drawTexture() uses this
    // to make fingerprints that ignore movement smaller than a pixel.
    quantisedCopies_ = SDL_GetRendererInfo(sdl_, &info) == 0 && info.name && std::strcmp(info.name, "software") == 0;
    // Erase scales the destination's alpha by (1 - source alpha) and leaves its
    // colour alone. Renderers that take custom blend modes do it in one pass.
    SDL_BlendMode erase = SDL_ComposeCustomBlendMode(
        SDL_BLENDFACTOR_ZERO, SDL_BLENDFACTOR_ONE, SDL_BLENDOPERATION_ADD, SDL_BLENDFACTOR_ZERO,
        SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA, SDL_BLENDOPERATION_ADD);
    // Support for a composed blend mode shows only when it is set, so a throwaway texture and the
    // draw state are both tried. Both must accept it, as erasing is done with textures and with
    // untextured shapes.
    if (SDL_Texture* probe = SDL_CreateTexture(sdl_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, 1, 1)) {
        if (SDL_SetTextureBlendMode(probe, erase) == 0 && SDL_SetRenderDrawBlendMode(sdl_, erase) == 0)
            nativeErase_ = int(erase);
        // The trial may have left the erase mode as the draw mode, so ordinary blending is put
        // back.
        SDL_SetRenderDrawBlendMode(sdl_, SDL_BLENDMODE_BLEND);
        SDL_DestroyTexture(probe);
    }
    // A refused trial leaves an error message in SDL that a later SDL_GetError() would report for
    // something else.
    SDL_ClearError();
}

Renderer::~Renderer() {
    if (!sdl_) return;
    forgetStretchedCopies();
    dropStillLayer();
    if (eraseMask_) SDL_DestroyTexture(eraseMask_);
    if (eraseUpload_) SDL_DestroyTexture(eraseUpload_);
    Texture2D::releaseTexturesOf(sdl_);
}

// Size of whatever is being drawn into: the target on top of the stack, else the frame target,
// else the window. A null entry on the stack stands for the frame's own output.
Size Renderer::getOutputSize() const {
    if (!targetStack_.empty() && targetStack_.back())
        return targetStack_.back()->getContentSize();
    if (frameTarget_) return frameTargetSize_;
    int w = 0, h = 0;
    if (sdl_) SDL_GetRendererOutputSize(sdl_, &w, &h);
    return Size(float(w), float(h));
}

// A null target means the window. While other targets are pushed, SDL is left alone; the new frame
// target takes effect when the last of them is popped.
void Renderer::setFrameTarget(SDL_Texture* target) {
    frameTarget_ = target;
    frameTargetSize_ = Size();
    if (target) {
        int w = 0, h = 0;
        SDL_QueryTexture(target, nullptr, nullptr, &w, &h);
        frameTargetSize_ = Size(float(w), float(h));
    }
    if (sdl_ && targetStack_.empty()) SDL_SetRenderTarget(sdl_, target);
    // -1 marks the height as unknown. Whatever changes the output has to reset it, or later draws
    // would be flipped about the wrong height.
    cachedHeight_ = -1;
}

// Kept between draws, because each one needs the height to turn y up into y down.
float Renderer::outputHeight() const {
    if (cachedHeight_ < 0) cachedHeight_ = getOutputSize().height;
    return cachedHeight_;
}

int Renderer::sdlBlend(BlendMode b) const {
    switch (b) {
        case BlendMode::Alpha: return SDL_BLENDMODE_BLEND;
        case BlendMode::Additive: return SDL_BLENDMODE_ADD;
        case BlendMode::None: return SDL_BLENDMODE_NONE;
        case BlendMode::Multiply: return SDL_BLENDMODE_MUL;
        // Zero in nativeErase_ means SDL refused the mode. The draw methods check for that first
        // and go through eraseOnCpu(), so the plain blending returned here isn't used to erase.
        case BlendMode::Erase: return nativeErase_ ? nativeErase_ : SDL_BLENDMODE_BLEND;
    }
    return SDL_BLENDMODE_BLEND;
}

void Renderer::beginFrame(const Color4B& clearColor) {
    drawCalls_ = 0;
    drawIndex_ = 0;
    if (!sdl_) return;
    inFrame_ = true;
    partial_ = false;
    // A whole frame draws everything itself.
    layerUsable_ = false;
    usingLayer_ = false;
    if (!targetStack_.empty()) {
        Log("Renderer: %zu render target(s) were not popped last frame", targetStack_.size());
        targetStack_.clear();
        savedClips_.clear();
        SDL_SetRenderTarget(sdl_, frameTarget_);
    }
    clipStack_.clear();
    cachedHeight_ = -1;
    applyClip();
    clear(clearColor);
}

void Renderer::endFrame() {
    inFrame_ = false;
    partial_ = false;
    skipBelow_ = 0;
    usingLayer_ = false;
    layerUsable_ = false;
    if (sdl_) SDL_RenderFlush(sdl_);
    ++stretchFrame_;
    trimStretched();
}

// --- stretched copies ----------------------------------------------------------------

namespace {
constexpr long long kMostStretchedPixels = 1 << 20;  // one copy at most: more than a whole 640 x 960 screen
constexpr long long kStretchBudget = 8LL << 20;      // every copy together (32 MB)
constexpr size_t kMostStretches = 2048;
constexpr unsigned long kStretchKeptFrames = 120;    // a copy unused this many drawn frames goes
}  // namespace

bool Renderer::StretchKey::operator<(const StretchKey& o) const {
    const long long a[8] = {(long long)serial, (long long)version, sx, sy, sw, sh, w, h};
    const long long b[8] = {(long long)o.serial, (long long)o.version, o.sx, o.sy, o.sw, o.sh, o.w, o.h};
    return std::lexicographical_compare(a, a + 8, b, b + 8);
}

bool Renderer::stretchesThroughCopy(int w, int h) const {
    return quantisedCopies_ && w > 0 && h > 0 && (long long)w * h <= kMostStretchedPixels;
}

SDL_Texture* Renderer::stretchedCopy(const StretchKey& key, SDL_Texture* source) {
    auto found = stretched_.find(key);
    if (found != stretched_.end()) {
        found->second.usedAt = stretchFrame_;
        return found->second.texture;
    }
    SDL_Texture* copy = SDL_CreateTexture(sdl_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_TARGET, key.w, key.h);
    if (!copy) return nullptr;
    // Stretched whole, with nothing blended or tinted: the copy holds the
    // very pixels an unclipped stretch would pick.
    SDL_Texture* was = SDL_GetRenderTarget(sdl_);
    SDL_Rect clip{};
    SDL_RenderGetClipRect(sdl_, &clip);
    const bool clipped = SDL_RenderIsClipEnabled(sdl_) == SDL_TRUE;
    Uint8 r = 255, g = 255, b = 255, a = 255;
    SDL_BlendMode mode = SDL_BLENDMODE_BLEND;
    SDL_GetTextureColorMod(source, &r, &g, &b);
    SDL_GetTextureAlphaMod(source, &a);
    SDL_GetTextureBlendMode(source, &mode);
    bool made = SDL_SetRenderTarget(sdl_, copy) == 0;
    if (made) {
        SDL_SetTextureBlendMode(copy, SDL_BLENDMODE_BLEND);
        SDL_SetRenderDrawColor(sdl_, 0, 0, 0, 0);
        SDL_RenderClear(sdl_);
        SDL_SetTextureColorMod(source, 255, 255, 255);
        SDL_SetTextureAlphaMod(source, 255);
        SDL_SetTextureBlendMode(source, SDL_BLENDMODE_NONE);
        const SDL_Rect s{key.sx, key.sy, key.sw, key.sh};
        made = SDL_RenderCopy(sdl_, source, &s, nullptr) == 0;
        SDL_SetTextureColorMod(source, r, g, b);
        SDL_SetTextureAlphaMod(source, a);
        SDL_SetTextureBlendMode(source, mode);
    }
    SDL_SetRenderTarget(sdl_, was);
    SDL_RenderSetClipRect(sdl_, clipped ? &clip : nullptr);
    if (!made) {
        SDL_DestroyTexture(copy);
        return nullptr;
    }
    stretched_[key] = Stretched{copy, stretchFrame_};
    stretchedPixels_ += (long long)key.w * key.h;
    return copy;
}

void Renderer::forgetStretchedCopies() {
    for (auto& entry : stretched_) SDL_DestroyTexture(entry.second.texture);
    stretched_.clear();
    stretchedPixels_ = 0;
    dropStillLayer();
}

void Renderer::trimStretched() {
    for (auto it = stretched_.begin(); it != stretched_.end();) {
        // Over the budget everything goes but what this frame drew.
        const bool over = stretchedPixels_ > kStretchBudget || stretched_.size() > kMostStretches;
        if (it->second.usedAt + kStretchKeptFrames < stretchFrame_ || (over && it->second.usedAt + 1 < stretchFrame_)) {
            stretchedPixels_ -= (long long)it->first.w * it->first.h;
            SDL_DestroyTexture(it->second.texture);
            it = stretched_.erase(it);
        } else {
            ++it;
        }
    }
}

void Renderer::clear(const Color4B& c) {
    if (fingerprinting_) {
        startCommand(1);
        mix(c);
        const Size out = getOutputSize();
        const Vec2 whole[2] = {Vec2(0, 0), Vec2(out.width, out.height)};
        endCommand(whole, 2, true);
        return;
    }
    if (!sdl_ || buildingLayer_) return;
    if (!inFrame_ && !targetStack_.empty() && targetStack_.back()) targetStack_.back()->touchContent();
    SDL_SetRenderDrawColor(sdl_, c.r, c.g, c.b, c.a);
    SDL_RenderClear(sdl_);
    recordFill(RenderCall::Clear, nullptr, nullptr, c, SDL_BLENDMODE_NONE);
}

// --- recording ---------------------------------------------------------------------

void Renderer::recordTarget(int kind, SDL_Texture* texture, const SDL_Rect* rect) {
    // Serves the calls that have no colour or vertices: Clip, NoClip and Target. The rectangle is
    // copied, while the texture is kept as a bare pointer.
    if (!recording_) return;
    RenderCall call;
    call.kind = RenderCall::Kind(kind);
    call.texture = texture;
    if (rect) call.rect = *rect;
    recording_->calls.push_back(std::move(call));
}

// Stores a Clear or a filled rectangle. FillRect uses `rect`, FillRectF uses `frect`, and Clear
// passes null for both.
void Renderer::recordFill(int kind, const SDL_Rect* rect, const SDL_FRect* frect, const Color4B& color,
                          int blend) {
    if (!recording_) return;
    RenderCall call;
    call.kind = RenderCall::Kind(kind);
    if (rect) call.rect = *rect;
    if (frect) call.dst = *frect;
    call.color = ToSdl(color);
    call.blend = SDL_BlendMode(blend);
    recording_->calls.push_back(std::move(call));
}

// Copies the vertices and indices, because callers pass arrays that live on their own stack. With
// null indices the list stays empty, which ReplayRenderCalls() turns back into null.
void Renderer::recordGeometry(SDL_Texture* texture, const SDL_Vertex* vertices, int count, const int* indices,
                              int indexCount, int blend) {
    if (!recording_) return;
    RenderCall call;
    call.kind = RenderCall::Geometry;
    call.texture = texture;
    call.vertices.assign(vertices, vertices + count);
    if (indices) call.indices.assign(indices, indices + indexCount);
    call.blend = SDL_BlendMode(blend);
    recording_->calls.push_back(std::move(call));
}

// --- fingerprints ------------------------------------------------------------------

void Renderer::mixBytes(const void* bytes, size_t n) {
    // FNV-1a: fast, and a frame's few thousand bytes spread well enough.
    const unsigned char* p = static_cast<const unsigned char*>(bytes);
    // Two hashes advance together: one for the whole frame, and one for the current command that
    // startCommand() begins afresh.
    for (size_t i = 0; i < n; ++i) {
        hash_ = (hash_ ^ p[i]) * 1099511628211ull;
        commandHash_ = (commandHash_ ^ p[i]) * 1099511628211ull;
    }
}

// Hashes the bytes of the value, so `T` must be plain data without padding that could vary. Values
// that compare equal but differ in their bits, such as 0.0 and -0.0, count as a change.
template <class T>
void Renderer::mix(const T& value) {
    mixBytes(&value, sizeof value);
}

// Mixes in the serial number and content version, so repainting a texture changes the hash of the
// draws that show it even if nothing moved. No texture counts as 0, 0.
void Renderer::mixTexture(const Texture2D* texture) {
    unsigned long long id[2] = {texture ? texture->getSerial() : 0, texture ? texture->getContentVersion() : 0};
    mix(id);
}

void Renderer::beginFingerprint(const Color4B& clearColor) {
    fingerprinting_ = true;
    ++fingerprintSerial_;
    hashTargetDepth_ = 0;
    hashClipDepth_ = 0;
    hashTargetSeen_ = false;
    drawIndex_ = 0;
    hiddenDraws_ = 0;
    cachedHeight_ = -1;
    hash_ = 14695981039346656037ull;
    previousCommands_.swap(commands_);
    commands_.clear();
    previousBoundable_ = boundable_;
    previousFingerprintSize_ = fingerprintSize_;
    boundable_ = true;
    fingerprintSize_ = getOutputSize();
    mix(clearColor);
    mix(fingerprintSize_);
    // The clear colour is a command of its own, covering the whole output.
    startCommand(0);
    mix(clearColor);
    const Vec2 whole[2] = {Vec2(0, 0), Vec2(fingerprintSize_.width, fingerprintSize_.height)};
    endCommand(whole, 2, true);
}

unsigned long long Renderer::endFingerprint() {
    fingerprinting_ = false;
    if (hashTargetDepth_ != 0) boundable_ = false;
    planStillLayer();
    return hash_;
}

void Renderer::beginSpan(DrawSpan& span) const {
    span.fingerprint = fingerprintSerial_;
    span.begin = drawIndex_;
    span.firstCommand = commands_.size();
    span.covers = covers_;
    span.targets = targetsPushed_;
}

void Renderer::endSpan(DrawSpan& span) const {
    span.end = drawIndex_;
    span.known = span.covers == covers_ && span.targets == targetsPushed_ && hashTargetDepth_ == 0;
    span.x0 = span.y0 = 1e30f;
    span.x1 = span.y1 = -1e30f;
    if (!span.known) return;
    for (size_t i = span.firstCommand; i < commands_.size(); ++i) {
        const Command& c = commands_[i];
        if (c.x1 < c.x0 || c.y1 < c.y0) continue;
        span.x0 = std::min(span.x0, c.x0);
        span.y0 = std::min(span.y0, c.y0);
        span.x1 = std::max(span.x1, c.x1);
        span.y1 = std::max(span.y1, c.y1);
    }
}

bool Renderer::skipSpan(const DrawSpan& span) {
    if (fingerprinting_ || !partial_ || !span.known || span.fingerprint != fingerprintSerial_ ||
        !targetStack_.empty() || drawIndex_ != span.begin)
        return false;
    bool skip = span.end <= skipBelow_;
    if (buildingLayer_) skip = skip || span.begin >= layerDraws_;
    else if (usingLayer_) skip = skip || span.end <= layerDraws_;
    // What it drew lies wholly outside the part (with the slack of OutsideArea);
    // a subtree that drew nothing visible has an empty box.
    const Rect& a = partialArea_;
    skip = skip || span.x1 < span.x0 || span.x1 + 2 < a.getMinX() || span.x0 - 2 > a.getMaxX() ||
           span.y1 + 2 < a.getMinY() || span.y0 - 2 > a.getMaxY();
    if (skip) drawIndex_ = span.end;
    return skip;
}

bool Renderer::countDraw() {
    const size_t index = drawIndex_++;
    if (fingerprinting_) return false;
    // Making the still layer: its own draws only.
    if (buildingLayer_) return index < skipBelow_ || index >= layerDraws_;
    return targetStack_.empty() && (index < skipBelow_ || (usingLayer_ && index < layerDraws_));
}

void Renderer::noteCover(const Vec2* corners, bool opaque) {
    // Inside a clip or a target the draw covers less than the window; after a
    // target was drawn into, what came before may still be shown through it.
    if (!opaque || hashTargetDepth_ > 0 || hashClipDepth_ > 0 || hashTargetSeen_) return;
    float x0 = corners[0].x, x1 = corners[0].x, y0 = corners[0].y, y1 = corners[0].y;
    for (int i = 1; i < 4; ++i) {
        x0 = std::min(x0, corners[i].x);
        x1 = std::max(x1, corners[i].x);
        y0 = std::min(y0, corners[i].y);
        y1 = std::max(y1, corners[i].y);
    }
    // SDL cuts a rectangle's float edges to whole pixels toward zero, which
    // never uncovers a pixel of one that reaches past every edge.
    if (x0 > 0 || y0 > 0 || x1 < fingerprintSize_.width || y1 < fingerprintSize_.height) return;
    // Everything before this draw is painted over: the frame is what is drawn
    // from here on, whatever lay under it.
    hiddenDraws_ = drawIndex_ - 1;
    ++covers_;
    commands_.clear();
    hash_ = 14695981039346656037ull;
    mix(fingerprintSize_);
    mix(hiddenDraws_ > 0);
}

void Renderer::startCommand(int kind) {
    commandHash_ = 14695981039346656037ull;
    commandKind_ = kind;
    mix(kind);
}

void Renderer::endCommand(const Vec2* corners, size_t count, bool exactUnderClip) {
    Command c;
    c.hash = commandHash_;
    c.exactUnderClip = exactUnderClip;
    c.kind = commandKind_;
    c.clipDepth = hashClipDepth_;
    c.drawEnd = drawIndex_;
    c.x0 = c.y0 = 1e30f;
    c.x1 = c.y1 = -1e30f;
    for (size_t i = 0; i < count; ++i) {
        c.x0 = std::min(c.x0, corners[i].x);
        c.y0 = std::min(c.y0, corners[i].y);
        c.x1 = std::max(c.x1, corners[i].x);
        c.y1 = std::max(c.y1, corners[i].y);
    }
    // Drawing inside a render target touches the target, not the output.
    if (hashTargetDepth_ > 0) boundable_ = false;
    commands_.push_back(c);
}

bool Renderer::getChangedRects(std::vector<Rect>& changed, size_t maxRects) const {
    changed.clear();
    if (!boundable_ || !previousBoundable_ || fingerprintSize_.width != previousFingerprintSize_.width ||
        fingerprintSize_.height != previousFingerprintSize_.height)
        return false;
    struct Box {
        float x0, y0, x1, y1;
        float drawn = -1;  // about the area that changed inside it; -1: all of it
        float area() const { return (x1 - x0) * (y1 - y0); }
        float changed() const { return drawn < 0 ? area() : drawn; }
        float overlap(const Box& o) const {
            return std::max(0.0f, std::min(x1, o.x1) - std::max(x0, o.x0)) *
                   std::max(0.0f, std::min(y1, o.y1) - std::max(y0, o.y0));
        }
        bool meets(const Box& o) const { return x0 <= o.x1 && o.x0 <= x1 && y0 <= o.y1 && o.y0 <= y1; }
        void take(const Box& o) {
            drawn = std::max(changed(), changed() + o.changed() - overlap(o));
            x0 = std::min(x0, o.x0);
            y0 = std::min(y0, o.y0);
            x1 = std::max(x1, o.x1);
            y1 = std::max(y1, o.y1);
        }
    };
    // Two boxes that meet are joined when the box round both is not much
    // larger than what changed in them: a thing that moved a little (its old
    // and new places). A chain of small changes along a slant (an aiming
    // line) stays apart, or the box round it would take in half the screen.
    auto worthJoining = [](const Box& a, const Box& b) {
        Box u = a;
        u.take(b);
        return u.area() <= 1.25f * u.changed();
    };
    // Filtering and rounding reach a pixel or two past a quad's corners.
    auto padded = [](const Command& c) {
        return Box{std::floor(c.x0) - 2, std::floor(c.y0) - 2, std::ceil(c.x1) + 2, std::ceil(c.y1) + 2};
    };
    std::vector<Box> boxes;
    auto add = [&](const Command& c) {
        if (c.x1 >= c.x0 && c.y1 >= c.y0) boxes.push_back(padded(c));
    };
    const std::vector<Command>& a = previousCommands_;
    const std::vector<Command>& b = commands_;
    if (a.size() == b.size()) {
        // Usually the same draws with a few changed: compare them one by one.
        for (size_t i = 0; i < a.size(); ++i)
            if (a[i].hash != b[i].hash || a[i].x0 != b[i].x0 || a[i].y0 != b[i].y0 || a[i].x1 != b[i].x1 ||
                a[i].y1 != b[i].y1) {
                add(a[i]);
                add(b[i]);
            }
    } else {
        // Draws came or went: all between the common start and the common end.
        size_t head = 0;
        while (head < a.size() && head < b.size() && a[head].hash == b[head].hash) ++head;
        size_t tail = 0;
        while (tail < a.size() - head && tail < b.size() - head &&
               a[a.size() - 1 - tail].hash == b[b.size() - 1 - tail].hash)
            ++tail;
        for (size_t i = head; i < a.size() - tail; ++i) add(a[i]);
        for (size_t i = head; i < b.size() - tail; ++i) add(b[i]);
    }
    if (boxes.empty()) return true;
    // Many scattered changes: one box round them all is as good.
    if (boxes.size() > 64) {
        Box all = boxes[0];
        for (const Box& box : boxes) all.take(box);
        boxes.assign(1, all);
    }
    // SDL's software renderer turns a picture anew for every part it is drawn
    // in, which costs far more than copying its pixels (a dot of 18 x 18 about
    // as much as copying 15 000 of them): two parts that overlap where a turned
    // picture lies are joined when the box round them wastes less than three
    // times that picture's box (bench_screen's lesson frame: 326 us without,
    // 263 to 271 us with; joining parts that only come near each other as well
    // takes in more than the turns cost: about 300 us).
    constexpr float turnWaste = 3;
    auto shareTurn = [&](const Box& p, const Box& q) {
        if (!quantisedCopies_ || p.overlap(q) <= 0) return false;
        Box u = p;
        u.take(q);
        const float waste = u.area() - p.area() - q.area() + p.overlap(q);
        for (size_t k = coveredCommands_; k < b.size(); ++k) {
            const Command& c = b[k];
            if (!c.turned) continue;
            const Box cb = padded(c);
            if (cb.meets(p) && cb.meets(q) && waste <= turnWaste * cb.area()) return true;
        }
        return false;
    };
    for (bool settled = false; !settled;) {
        settled = true;
        // A draw the clip would cut differently is taken in whole, and what
        // that uncovers may take in more.
        for (Box& box : boxes)
            for (bool grown = true; grown;) {
                grown = false;
                // The still layer holds its draws whole: a clip cuts its copy pixel for pixel.
                for (size_t i = coveredCommands_; i < b.size(); ++i) {
                    const Command& c = b[i];
                    if (c.exactUnderClip || c.x1 < c.x0) continue;
                    const Box cb = padded(c);
                    const bool meets = cb.x0 < box.x1 && cb.x1 > box.x0 && cb.y0 < box.y1 && cb.y1 > box.y0;
                    const bool inside = cb.x0 >= box.x0 && cb.y0 >= box.y0 && cb.x1 <= box.x1 && cb.y1 <= box.y1;
                    if (meets && !inside) {
                        box.take(cb);
                        grown = true;
                    }
                }
            }
        // Boxes that meet and are worth joining become one; past the limit
        // the pair that wastes least joins.
        for (size_t i = 0; i < boxes.size(); ++i)
            for (size_t j = i + 1; j < boxes.size(); ++j)
                if ((boxes[i].meets(boxes[j]) && worthJoining(boxes[i], boxes[j])) || shareTurn(boxes[i], boxes[j])) {
                    boxes[i].take(boxes[j]);
                    boxes.erase(boxes.begin() + long(j));
                    settled = false;
                    j = i;
                }
        while (boxes.size() > maxRects) {
            size_t bi = 0, bj = 1;
            float best = 1e30f;
            for (size_t i = 0; i < boxes.size(); ++i)
                for (size_t j = i + 1; j < boxes.size(); ++j) {
                    Box u = boxes[i];
                    u.take(boxes[j]);
                    const float waste = u.area() - boxes[i].area() - boxes[j].area();
                    if (waste < best) {
                        best = waste;
                        bi = i;
                        bj = j;
                    }
                }
            boxes[bi].take(boxes[bj]);
            boxes.erase(boxes.begin() + long(bj));
            settled = false;
        }
    }
    for (const Box& box : boxes) {
        const float x0 = std::max(0.0f, box.x0), y0 = std::max(0.0f, box.y0);
        const float x1 = std::min(fingerprintSize_.width, box.x1), y1 = std::min(fingerprintSize_.height, box.y1);
        if (x1 > x0 && y1 > y0) changed.push_back(Rect(x0, y0, x1 - x0, y1 - y0));
    }
    return true;
}

void Renderer::beginPartialFrame(const Color4B& clearColor, const Rect& area) {
    drawCalls_ = 0;
    drawIndex_ = 0;
    if (!sdl_) return;
    inFrame_ = true;
    partial_ = true;
    partialArea_ = area;
    if (!targetStack_.empty()) {
        targetStack_.clear();
        savedClips_.clear();
        SDL_SetRenderTarget(sdl_, frameTarget_);
    }
    clipStack_.clear();
    cachedHeight_ = -1;
    // Every clip of the frame is intersected with the changed area.
    clipStack_.push_back(area);
    applyClip();
    if (clipEmpty_) return;
    if (layerUsable_ && layer_) {
        // The still layer holds the clear colour and the frame's first draws.
        usingLayer_ = true;
        ++drawCalls_;
        SDL_SetTextureBlendMode(layer_, SDL_BLENDMODE_NONE);
        SDL_RenderCopy(sdl_, layer_, nullptr, nullptr);
        if (recording_) {
            RenderCall call;
            call.kind = RenderCall::Copy;
            call.texture = layer_;
            call.src = SDL_Rect{0, 0, layerW_, layerH_};
            call.dst = SDL_FRect{0, 0, float(layerW_), float(layerH_)};
            call.blend = SDL_BLENDMODE_NONE;
            recording_->calls.push_back(std::move(call));
        }
        return;
    }
    // SDL_RenderClear ignores the clip; fill the area instead.
    const IntRect r = currentClipPixels();
    SDL_Rect sr{r.x, r.y, r.w, r.h};
    SDL_SetRenderDrawBlendMode(sdl_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(sdl_, clearColor.r, clearColor.g, clearColor.b, clearColor.a);
    SDL_RenderFillRect(sdl_, &sr);
    recordFill(RenderCall::FillRect, &sr, nullptr, clearColor, SDL_BLENDMODE_NONE);
}

// --- clipping --------------------------------------------------------------------

void Renderer::pushClip(const Rect& r) {
    // This branch leaves clipStack_ alone: the fingerprint needs only the depth, which noteCover()
    // checks, and the rectangle in the hash.
    if (fingerprinting_) {
        // A clip that moves changes what every later draw shows inside both
        // the old and the new rectangle.
        ++hashClipDepth_;
        startCommand(2);
        mix(r);
        const Vec2 corners[2] = {r.origin, Vec2(r.getMaxX(), r.getMaxY())};
        endCommand(corners, 2, true);
        return;
    }
    Rect c = r;
    if (!clipStack_.empty()) {
        const Rect& top = clipStack_.back();
        float x0 = std::max(c.getMinX(), top.getMinX()), y0 = std::max(c.getMinY(), top.getMinY());
        float x1 = std::min(c.getMaxX(), top.getMaxX()), y1 = std::min(c.getMaxY(), top.getMaxY());
        // Clips that don't overlap give a size of 0 rather than a negative one, which applyClip()
        // then takes as "draw nothing".
        c = Rect(x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0));
    }
    clipStack_.push_back(c);
    applyClip();
}

void Renderer::popClip() {
    if (fingerprinting_) {
        if (hashClipDepth_ > 0) --hashClipDepth_;
        startCommand(3);
        // A pop paints nothing and so has no corners, but it is still hashed, as its place among
        // the draws decides what gets clipped.
        endCommand(nullptr, 0);
        return;
    }
    if (clipStack_.empty()) {
        Log("Renderer: popClip without pushClip");
        return;
    }
    clipStack_.pop_back();
    applyClip();
}

// The current clip in output pixels with y down, cut to the output. In a 600 high output, a clip
// from y 100 to 150 becomes rows 450 to 500. Without a clip it is the whole output.
Renderer::IntRect Renderer::currentClipPixels() const {
    Size out = getOutputSize();
    IntRect r{0, 0, int(out.width), int(out.height)};
    if (clipStack_.empty()) return r;
    const Rect& c = clipStack_.back();
    // Round edges (not origin and size) so adjoining clips share their border pixels.
    int x0 = int(std::lround(c.getMinX())), x1 = int(std::lround(c.getMaxX()));
    int y0 = int(std::lround(out.height - c.getMaxY())), y1 = int(std::lround(out.height - c.getMinY()));
    x0 = std::max(x0, 0);
    y0 = std::max(y0, 0);
    x1 = std::min(x1, r.w);
    y1 = std::min(y1, r.h);
    return IntRect{x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

// Hands the top clip to SDL. It has to run after each change of the clip stack or of the target,
// since the pixel rectangle depends on both.
void Renderer::applyClip() {
    if (!sdl_) return;
    clipEmpty_ = false;
    if (clipStack_.empty()) {
        SDL_RenderSetClipRect(sdl_, nullptr);
        recordTarget(RenderCall::NoClip, nullptr, nullptr);
        return;
    }
    IntRect r = currentClipPixels();
    // SDL takes an empty rectangle as "no clipping": we skip drawing instead.
    if (r.w <= 0 || r.h <= 0) {
        // SDL keeps its previous clip here, so the draw methods have to test clipEmpty_
        // themselves.
        clipEmpty_ = true;
        return;
    }
    SDL_Rect sr{r.x, r.y, r.w, r.h};
    SDL_RenderSetClipRect(sdl_, &sr);
    recordTarget(RenderCall::Clip, nullptr, &sr);
}

// --- render targets ------------------------------------------------------------------

void Renderer::pushTarget(Texture2D* target) {
    if (fingerprinting_) {
        // Only the size matters to what is drawn into it (the output height).
        startCommand(4);
        mixTexture(target);
        endCommand(nullptr, 0);
        ++hashTargetDepth_;
        ++targetsPushed_;
        hashTargetSeen_ = true;
        targetStack_.push_back(target);
        cachedHeight_ = -1;
        return;
    }
    if (!sdl_) return;
    if (buildingLayer_) {
        // Past the layer's draws: nothing is drawn into it.
        targetStack_.push_back(target);
        cachedHeight_ = -1;
        return;
    }
    // Drawn into outside a frame (a render texture painted by the game): the
    // next frame that shows it must be drawn again.
    if (target && !inFrame_) target->touchContent();
    if (target && (!target->isRenderTarget() || !target->getSdlTexture())) {
        Log("Renderer: %s is not a render target; drawing stays where it was",
            target->getPath().empty() ? "texture" : target->getPath().c_str());
        target = targetStack_.empty() ? nullptr : targetStack_.back();
    }
    targetStack_.push_back(target);
    savedClips_.push_back(std::move(clipStack_));
    clipStack_.clear();
    SDL_SetRenderTarget(sdl_, target ? target->getSdlTexture() : frameTarget_);
    recordTarget(RenderCall::Target, target ? target->getSdlTexture() : frameTarget_, nullptr);
    cachedHeight_ = -1;
    applyClip();
}

void Renderer::popTarget() {
    if (fingerprinting_) {
        startCommand(5);
        endCommand(nullptr, 0);
        if (hashTargetDepth_ > 0) {
            --hashTargetDepth_;
            targetStack_.pop_back();
            cachedHeight_ = -1;
        }
        return;
    }
    if (!sdl_) return;
    if (targetStack_.empty()) {
        Log("Renderer: popTarget without pushTarget");
        return;
    }
    if (buildingLayer_) {
        targetStack_.pop_back();
        cachedHeight_ = -1;
        return;
    }
    targetStack_.pop_back();
    clipStack_ = std::move(savedClips_.back());
    savedClips_.pop_back();
    Texture2D* t = targetStack_.empty() ? nullptr : targetStack_.back();
    SDL_SetRenderTarget(sdl_, t ? t->getSdlTexture() : frameTarget_);
    recordTarget(RenderCall::Target, t ? t->getSdlTexture() : frameTarget_, nullptr);
    cachedHeight_ = -1;
    applyClip();
}

// Copies the current output into a new surface that the caller must free with SDL_FreeSurface().
// Returns null if the output is empty, or if the surface or the reading fails.
SDL_Surface* Renderer::readPixels() const {
    if (!sdl_) return nullptr;
    Size out = getOutputSize();
    int w = int(out.width), h = int(out.height);
    if (w <= 0 || h <= 0) return nullptr;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    if (!s) return nullptr;
    SDL_Rect all{0, 0, w, h};
    if (SDL_RenderReadPixels(sdl_, &all, SDL_PIXELFORMAT_RGBA32, s->pixels, s->pitch) != 0) {
        Log("Renderer: cannot read pixels: %s", SDL_GetError());
        SDL_FreeSurface(s);
        return nullptr;
    }
    return s;
}

// --- erasing without a native blend mode --------------------------------------------

template <class DrawShape>
void Renderer::eraseOnCpu(IntRect box, DrawShape drawShape) {
    // `box` bounds the shape in output pixels, y down. Only its overlap with the clip is worked
    // on, since reading pixels back is slow, and nothing happens when there is none.
    IntRect clip = currentClipPixels();
    int x0 = std::max(box.x, clip.x), y0 = std::max(box.y, clip.y);
    int x1 = std::min(box.x + box.w, clip.x + clip.w), y1 = std::min(box.y + box.h, clip.y + clip.h);
    if (x1 <= x0 || y1 <= y0) return;
    SDL_Rect area{x0, y0, x1 - x0, y1 - y0};
    Size out = getOutputSize();
    int ow = int(out.width), oh = int(out.height);

    // As large as the output, so that the shape can be drawn into it at its usual coordinates. A
    // change of output size makes a new one.
    if (!eraseMask_ || eraseMaskW_ != ow || eraseMaskH_ != oh) {
        if (eraseMask_) SDL_DestroyTexture(eraseMask_);
        eraseMask_ = SDL_CreateTexture(sdl_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_TARGET, ow, oh);
        eraseMaskW_ = ow;
        eraseMaskH_ = oh;
    }
    // This one only grows, which saves making it anew for each shape: after 100 x 40 and then 60 x
    // 80 it is 100 x 80.
    if (!eraseUpload_ || eraseUploadW_ < area.w || eraseUploadH_ < area.h) {
        if (eraseUpload_) SDL_DestroyTexture(eraseUpload_);
        eraseUploadW_ = std::max(area.w, eraseUploadW_);
        eraseUploadH_ = std::max(area.h, eraseUploadH_);
        eraseUpload_ = SDL_CreateTexture(sdl_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STREAMING,
                                         eraseUploadW_, eraseUploadH_);
        // The result must replace what is on the output; blending it in would bring the erased
        // pixels back.
        if (eraseUpload_) SDL_SetTextureBlendMode(eraseUpload_, SDL_BLENDMODE_NONE);
    }
    if (!eraseMask_ || !eraseUpload_) {
        Log("Renderer: cannot erase: %s", SDL_GetError());
        return;
    }
    std::vector<uint32_t> mask(size_t(area.w) * area.h), pixels(size_t(area.w) * area.h);
    int pitch = area.w * 4;

    // 1. The shape's coverage, alone, over transparent pixels.
    SDL_Texture* previous = SDL_GetRenderTarget(sdl_);
    if (recording_) recording_->replayable = false;
    SDL_SetRenderTarget(sdl_, eraseMask_);
    // Keeps the shape from painting outside the area, because only the area is wiped and read, and
    // the mask texture is reused.
    SDL_RenderSetClipRect(sdl_, &area);
    SDL_SetRenderDrawBlendMode(sdl_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(sdl_, 0, 0, 0, 0);
    SDL_RenderFillRect(sdl_, &area);
    drawShape();
    SDL_RenderReadPixels(sdl_, &area, SDL_PIXELFORMAT_RGBA32, mask.data(), pitch);

    // 2. What is under it now, scaled by (1 - coverage) in alpha only.
    SDL_SetRenderTarget(sdl_, previous);
    // Puts the real clip back in place of the one set for the mask.
    applyClip();
    SDL_RenderReadPixels(sdl_, &area, SDL_PIXELFORMAT_RGBA32, pixels.data(), pitch);
    bool changed = false;
    for (size_t i = 0; i < pixels.size(); ++i) {
        // In this pixel format the bytes lie in memory as red, green, blue, alpha, so index 3 is
        // alpha, which is the shape's coverage.
        unsigned m = reinterpret_cast<const uint8_t*>(&mask[i])[3];
        if (m == 0) continue;
        uint8_t* p = reinterpret_cast<uint8_t*>(&pixels[i]);
        // Adding 127 rounds to nearest. Alpha 200 under coverage 128 gives (200 * 127 + 127) / 255
        // = 100, and full coverage gives 0.
        p[3] = uint8_t((p[3] * (255u - m) + 127u) / 255u);
        changed = true;
    }
    // The shape touched no pixel, so there is nothing to write back.
    if (!changed) return;

    // 3. Written back as is.
    SDL_Rect local{0, 0, area.w, area.h};
    SDL_UpdateTexture(eraseUpload_, &local, pixels.data(), pitch);
    // Source and destination are the same size, so the pixels go back unscaled.
    SDL_RenderCopy(sdl_, eraseUpload_, &local, &area);
}

// --- drawing ---------------------------------------------------------------------

void Renderer::drawTexture(Texture2D* texture, const Rect& src, bool rotated, const Rect& dst,
                           const AffineTransform& transform, const Color4B& tint, BlendMode blend) {
    if (countDraw()) return;
    if (fingerprinting_) {
        // What the real draw would leave out draws nothing on screen either.
        if (!texture || !texture->getSdlTexture() || src.size.width <= 0 || src.size.height <= 0 ||
            (tint.a == 0 && blend != BlendMode::None))
            return;
        const Vec2 corners[4] = {transform.apply(Vec2(dst.getMinX(), dst.getMinY())),
                                 transform.apply(Vec2(dst.getMaxX(), dst.getMinY())),
                                 transform.apply(Vec2(dst.getMaxX(), dst.getMaxY())),
                                 transform.apply(Vec2(dst.getMinX(), dst.getMaxY()))};
        // An opaque picture copied upright (the turned-region and triangle
        // paths may leave edge pixels uncovered).
        noteCover(corners, fastPath_ && !rotated && texture->isOpaque() && tint.a == 255 &&
                               (blend == BlendMode::Alpha || blend == BlendMode::None) && transform.b == 0 &&
                               transform.c == 0 && transform.a > 0 && transform.d > 0);
        if (quantisedCopies_ && fastPath_ && blend != BlendMode::Erase) {
            const CopyPlan plan = PlanCopy(src, rotated, dst, transform, outputHeight());
            if (std::fabs(plan.det) >= 1e-9f && plan.noSkew && plan.plain) {
                // SDL's software renderer cuts a copy's rectangle to whole
                // pixels toward zero: a picture drifting by fractions of a
                // pixel shows the same pixels until it crosses one.
                const int x = int(plan.d.x), y = int(plan.d.y), w = int(plan.d.w), h = int(plan.d.h);
                const bool ownSize = w == plan.s.w && h == plan.s.h;
                startCommand(9);
                mixTexture(texture);
                mix(plan.s);
                const int at[4] = {x, y, w, h};
                mix(at);
                mix(tint);
                mix(blend);
                const float out = outputHeight();
                const Vec2 box[2] = {Vec2(float(x), out - float(y + h)), Vec2(float(x + w), out - float(y))};
                endCommand(box, 2, ownSize || (blend != BlendMode::Erase && stretchesThroughCopy(w, h)));
                return;
            }
        }
        startCommand(6);
        mixTexture(texture);
        mix(src);
        mix(rotated);
        mix(dst);
        mix(transform);
        mix(tint);
        mix(blend);
        // A plain copy at the image's own size, upright: what the real draw
        // sends through SDL_RenderCopy without stretching.
        const AffineTransform t = transform;
        const bool upright = std::fabs(t.b) < 1e-6f && std::fabs(t.c) < 1e-6f && std::fabs(t.a - 1) < 1e-3f &&
                             std::fabs(t.d - 1) < 1e-3f;
        const bool ownSize = std::fabs(dst.size.width - src.size.width) < 1e-3f &&
                             std::fabs(dst.size.height - src.size.height) < 1e-3f;
        bool exact = fastPath_ && !rotated && upright && ownSize && blend != BlendMode::Erase;
        bool turned = false;
        if (!exact && quantisedCopies_ && fastPath_ && blend != BlendMode::Erase) {
            // SDL's software renderer turns (and stretches) the whole picture
            // into a scratch surface first and copies that at its own size,
            // which a clip cuts the same pixel for pixel.
            const CopyPlan plan = PlanCopy(src, rotated, dst, transform, outputHeight());
            exact = std::fabs(plan.det) >= 1e-9f && plan.noSkew && !plan.plain;
            turned = exact;
        }
        endCommand(corners, 4, exact);
        commands_.back().turned = turned;
        return;
    }
    if (!sdl_ || clipEmpty_ || !texture || !texture->getSdlTexture()) return;
    if (partial_ && targetStack_.empty() && OutsideArea(transform, dst, partialArea_)) return;
    if (src.size.width <= 0 || src.size.height <= 0 || (tint.a == 0 && blend != BlendMode::None)) return;
    SDL_Texture* tex = texture->getSdlTexture();

    // The region as stored in the texture.
    const float rw = rotated ? src.size.height : src.size.width;
    const float rh = rotated ? src.size.width : src.size.height;
    const CopyPlan plan = PlanCopy(src, rotated, dst, transform, outputHeight());
    const AffineTransform& m = plan.m;
    const float det = plan.det;
    if (std::fabs(det) < 1e-9f) return;  // squashed flat: nothing to see
    const bool noSkew = plan.noSkew;
    bool cpuErase = blend == BlendMode::Erase && !nativeErase_;
    ++drawCalls_;

    auto fast = [&](SDL_BlendMode mode, const Color4B& color) {
        const bool mirror = plan.mirror, plain = plan.plain;
        const float degrees = plan.degrees;
        const SDL_FRect d = plan.d;
        const SDL_Rect s = plan.s;
        SDL_Texture* from = tex;
        SDL_Rect at{};
        if (plain && quantisedCopies_ && blend != BlendMode::Erase) {
            // A stretch drawn from its copy, at the copy's own size (the
            // software renderer cuts the rectangle to whole pixels the same way).
            at = SDL_Rect{int(d.x), int(d.y), int(d.w), int(d.h)};
            const StretchKey key{texture->getSerial(), texture->getContentVersion(), s.x, s.y, s.w, s.h, at.w, at.h};
            if ((at.w != s.w || at.h != s.h) && stretchesThroughCopy(at.w, at.h))
                if (SDL_Texture* copy = stretchedCopy(key, tex)) from = copy;
        }
        SDL_SetTextureColorMod(from, color.r, color.g, color.b);
        SDL_SetTextureAlphaMod(from, color.a);
        SDL_SetTextureBlendMode(from, mode);
        if (from != tex) {
            SDL_RenderCopy(sdl_, from, nullptr, &at);
            if (recording_) {
                RenderCall call;
                call.kind = RenderCall::Copy;
                call.texture = from;
                call.src = SDL_Rect{0, 0, at.w, at.h};
                call.dst = SDL_FRect{float(at.x), float(at.y), float(at.w), float(at.h)};
                call.color = ToSdl(color);
                call.blend = mode;
                recording_->calls.push_back(std::move(call));
            }
            return;
        }
        if (plain)
            SDL_RenderCopyF(sdl_, tex, &s, &d);
        else
            SDL_RenderCopyExF(sdl_, tex, &s, &d, double(degrees), nullptr,
                              mirror ? SDL_FLIP_HORIZONTAL : SDL_FLIP_NONE);
        if (recording_) {
            RenderCall call;
            call.kind = plain ? RenderCall::Copy : RenderCall::CopyEx;
            call.texture = tex;
            call.src = s;
            call.dst = d;
            call.angle = double(degrees);
            call.flip = mirror ? SDL_FLIP_HORIZONTAL : SDL_FLIP_NONE;
            call.color = ToSdl(color);
            call.blend = mode;
            recording_->calls.push_back(std::move(call));
        }
    };
    auto general = [&](SDL_BlendMode mode, const Color4B& color) {
        float tw = float(texture->getPixelsWide()), th = float(texture->getPixelsHigh());
        const Vec2 corners[4] = {{0, 0}, {rw, 0}, {rw, rh}, {0, rh}};
        SDL_Vertex v[4];
        for (int i = 0; i < 4; ++i) {
            Vec2 p = m.apply(corners[i]);
            v[i].position = SDL_FPoint{p.x, p.y};
            v[i].color = ToSdl(color);
            v[i].tex_coord = SDL_FPoint{(src.origin.x + corners[i].x) / tw, (src.origin.y + corners[i].y) / th};
        }
        static const int indices[6] = {0, 1, 2, 0, 2, 3};
        // Geometry takes its tint from the vertices only.
        SDL_SetTextureColorMod(tex, 255, 255, 255);
        SDL_SetTextureAlphaMod(tex, 255);
        SDL_SetTextureBlendMode(tex, mode);
        SDL_RenderGeometry(sdl_, tex, v, 4, indices, 6);
        recordGeometry(tex, v, 4, indices, 6, mode);
    };
    auto drawWith = [&](SDL_BlendMode mode, const Color4B& color) {
        if (fastPath_ && noSkew) fast(mode, color);
        else general(mode, color);
    };

    if (cpuErase) {
        IntRect box = {};
        float minX = 1e30f, minY = 1e30f, maxX = -1e30f, maxY = -1e30f;
        for (Vec2 c : {Vec2(0, 0), Vec2(rw, 0), Vec2(rw, rh), Vec2(0, rh)}) {
            Vec2 p = m.apply(c);
            minX = std::min(minX, p.x);
            maxX = std::max(maxX, p.x);
            minY = std::min(minY, p.y);
            maxY = std::max(maxY, p.y);
        }
        box.x = int(std::floor(minX)) - 1;
        box.y = int(std::floor(minY)) - 1;
        box.w = int(std::ceil(maxX)) + 1 - box.x;
        box.h = int(std::ceil(maxY)) + 1 - box.y;
        eraseOnCpu(box, [&] { drawWith(SDL_BLENDMODE_BLEND, tint); });
        SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
        return;
    }
    // A fully opaque image at full opacity gives the same pixels without
    // blending, and blending is most of what a large quad costs.
    // Only upright, unmirrored copies: a turned copy leaves corners outside the
    // image that blending keeps transparent.
    if (blend == BlendMode::Alpha && tint.a == 255 && texture->isOpaque() && std::fabs(m.b) < 1e-6f &&
        std::fabs(m.c) < 1e-6f && m.a > 0 && m.d > 0)
        blend = BlendMode::None;
    drawWith(SDL_BlendMode(sdlBlend(blend)), tint);
}

void Renderer::drawSolidRect(const Rect& rect, const AffineTransform& transform, const Color4B& color,
                             BlendMode blend) {
    if (countDraw()) return;
    if (fingerprinting_) {
        if (rect.size.width <= 0 || rect.size.height <= 0) return;
        const Vec2 corners[4] = {transform.apply(Vec2(rect.getMinX(), rect.getMinY())),
                                 transform.apply(Vec2(rect.getMaxX(), rect.getMinY())),
                                 transform.apply(Vec2(rect.getMaxX(), rect.getMaxY())),
                                 transform.apply(Vec2(rect.getMinX(), rect.getMaxY()))};
        // Unlike a picture, a single colour looks the same mirrored, so the sign of the scale
        // doesn't matter here.
        noteCover(corners, color.a == 255 && (blend == BlendMode::Alpha || blend == BlendMode::None) &&
                               transform.b == 0 && transform.c == 0);
        startCommand(7);
        mix(rect);
        mix(transform);
        mix(color);
        mix(blend);
        endCommand(corners, 4, transform.b == 0 && transform.c == 0 && blend != BlendMode::Erase);
        return;
    }
    if (!sdl_ || clipEmpty_ || rect.size.width <= 0 || rect.size.height <= 0) return;
    if (partial_ && targetStack_.empty() && OutsideArea(transform, rect, partialArea_)) return;
    float h = outputHeight();
    Vec2 corners[4] = {transform.apply(Vec2(rect.getMinX(), rect.getMinY())),
                       transform.apply(Vec2(rect.getMaxX(), rect.getMinY())),
                       transform.apply(Vec2(rect.getMaxX(), rect.getMaxY())),
                       transform.apply(Vec2(rect.getMinX(), rect.getMaxY()))};
    // Flips to y down after the transform, so the two branches below and the erase box all work in
    // output pixels.
    for (Vec2& c : corners) c.y = h - c.y;
    ++drawCalls_;
    bool axisAligned = transform.b == 0 && transform.c == 0;
    auto drawWith = [&](SDL_BlendMode mode) {
        if (axisAligned) {
            // Corners 0 and 2 are opposite each other; taking the smaller and larger values keeps
            // the size positive after the flip or a negative scale.
            float x0 = std::min(corners[0].x, corners[2].x), x1 = std::max(corners[0].x, corners[2].x);
            float y0 = std::min(corners[0].y, corners[2].y), y1 = std::max(corners[0].y, corners[2].y);
            SDL_FRect r{x0, y0, x1 - x0, y1 - y0};
            SDL_SetRenderDrawBlendMode(sdl_, mode);
            SDL_SetRenderDrawColor(sdl_, color.r, color.g, color.b, color.a);
            SDL_RenderFillRectF(sdl_, &r);
            recordFill(RenderCall::FillRectF, nullptr, &r, color, mode);
        } else {
            SDL_Vertex v[4];
            for (int i = 0; i < 4; ++i) v[i] = SDL_Vertex{SDL_FPoint{corners[i].x, corners[i].y}, ToSdl(color), {0, 0}};
            static const int indices[6] = {0, 1, 2, 0, 2, 3};
            // Untextured geometry blends with the draw blend mode.
            SDL_SetRenderDrawBlendMode(sdl_, mode);
            SDL_RenderGeometry(sdl_, nullptr, v, 4, indices, 6);
            recordGeometry(nullptr, v, 4, indices, 6, mode);
        }
    };
    if (blend == BlendMode::Erase && !nativeErase_) {
        float minX = 1e30f, minY = 1e30f, maxX = -1e30f, maxY = -1e30f;
        for (const Vec2& c : corners) {
            minX = std::min(minX, c.x);
            maxX = std::max(maxX, c.x);
            minY = std::min(minY, c.y);
            maxY = std::max(maxY, c.y);
        }
        IntRect box{int(std::floor(minX)) - 1, int(std::floor(minY)) - 1, 0, 0};
        box.w = int(std::ceil(maxX)) + 1 - box.x;
        box.h = int(std::ceil(maxY)) + 1 - box.y;
        // The colour's alpha sets how much is erased: at 128, about half of the alpha below
        // remains.
        eraseOnCpu(box, [&] { drawWith(SDL_BLENDMODE_BLEND); });
        return;
    }
    drawWith(SDL_BlendMode(sdlBlend(blend)));
}

// Vertices arrive already in window coordinates, as there is no transform to apply, and their
// texture coordinates go to SDL unchanged.
void Renderer::drawTriangles(Texture2D* texture, const std::vector<ColorVertex>& vertices,
                             const std::vector<int>& indices, BlendMode blend) {
    if (countDraw()) return;
    if (fingerprinting_) {
        if (vertices.empty() || (texture && !texture->getSdlTexture())) return;
        startCommand(8);
        mixTexture(texture);
        // The full vertex and index data is hashed, so moving or recolouring one vertex changes
        // the command.
        if (!vertices.empty()) mixBytes(vertices.data(), vertices.size() * sizeof(ColorVertex));
        if (!indices.empty()) mixBytes(indices.data(), indices.size() * sizeof(int));
        mix(blend);
        std::vector<Vec2> corners;
        corners.reserve(vertices.size());
        for (const ColorVertex& v : vertices) corners.push_back(v.position);
        endCommand(corners.data(), corners.size());
        return;
    }
    if (!sdl_ || clipEmpty_ || vertices.empty()) return;
    if (texture && !texture->getSdlTexture()) return;
    // Without indices each three vertices make a triangle, so 6 are fine and 7 are refused. With
    // indices, only their number has to divide by three.
    if (indices.empty() ? vertices.size() % 3 != 0 : indices.size() % 3 != 0) {
        Log("Renderer: drawTriangles needs whole triangles (%zu vertices, %zu indices)", vertices.size(),
            indices.size());
        return;
    }
    // One index out of range drops the whole draw rather than a single triangle.
    for (int i : indices) {
        if (i < 0 || size_t(i) >= vertices.size()) {
            Log("Renderer: drawTriangles index %d out of range (%zu vertices)", i, vertices.size());
            return;
        }
    }
    float h = outputHeight();
    std::vector<SDL_Vertex> v(vertices.size());
    float minX = 1e30f, minY = 1e30f, maxX = -1e30f, maxY = -1e30f;
    for (size_t i = 0; i < vertices.size(); ++i) {
        const ColorVertex& c = vertices[i];
        v[i].position = SDL_FPoint{c.position.x, h - c.position.y};
        v[i].color = ToSdl(c.color);
        v[i].tex_coord = SDL_FPoint{c.texCoord.x, c.texCoord.y};
        // The bounds are needed only for the erase box, and are taken after the flip because that
        // box is in output pixels.
        minX = std::min(minX, v[i].position.x);
        maxX = std::max(maxX, v[i].position.x);
        minY = std::min(minY, v[i].position.y);
        maxY = std::max(maxY, v[i].position.y);
    }
    ++drawCalls_;
    const int* idx = indices.empty() ? nullptr : indices.data();
    int idxCount = int(indices.size());
    if (blend == BlendMode::Erase && !nativeErase_) {
        IntRect box{int(std::floor(minX)) - 1, int(std::floor(minY)) - 1, 0, 0};
        box.w = int(std::ceil(maxX)) + 1 - box.x;
        box.h = int(std::ceil(maxY)) + 1 - box.y;
        // Passes Alpha instead of Erase, so the mask receives the triangles' coverage.
        eraseOnCpu(box, [&] { drawGeometry(texture, v.data(), int(v.size()), idx, idxCount, BlendMode::Alpha); });
        return;
    }
    drawGeometry(texture, v.data(), int(v.size()), idx, idxCount, blend);
}

// `vertices` must point to `count` SDL_Vertex values in output pixels; the casts below rely on it.
// Null `indices` means the vertices are used in order.
void Renderer::drawGeometry(Texture2D* texture, const void* vertices, int count, const int* indices,
                            int indexCount, BlendMode blend) {
    auto mode = SDL_BlendMode(sdlBlend(blend));
    SDL_Texture* tex = texture ? texture->getSdlTexture() : nullptr;
    if (tex) {
        SDL_SetTextureColorMod(tex, 255, 255, 255);
        SDL_SetTextureAlphaMod(tex, 255);
        SDL_SetTextureBlendMode(tex, mode);
    } else {
        SDL_SetRenderDrawBlendMode(sdl_, mode);
    }
    SDL_RenderGeometry(sdl_, tex, static_cast<const SDL_Vertex*>(vertices), count, indices, indexCount);
    recordGeometry(tex, static_cast<const SDL_Vertex*>(vertices), count, indices, indexCount, mode);
    // Keeps the custom erase mode from staying set on a texture that other code may draw.
    if (tex && blend == BlendMode::Erase) SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
}

}  // namespace eng

// --- the still layer ---------------------------------------------------------------

namespace eng {
namespace {
// Frames a layer must serve before the next one is made after a short
// wait; one dropped sooner makes the next wait twice as long, up to the most.
constexpr unsigned long kLayerServedFrames = 30;
constexpr unsigned long kLayerFirstPatience = 3;
constexpr unsigned long kLayerMostPatience = 240;
// Worth a picture of its own: the draws under the translucent cover and the
// cover must paint at least this many windows of pixels (a board and a
// darkness over it), a draw counting a little extra for what SDL spends on each.
constexpr double kLayerWindows = 1.5;
constexpr double kDrawPixels = 500;
// Mended in at most this many parts, together under this share of the
// window; past that it is drawn anew, whole.
constexpr size_t kMostLayerMends = 8;
constexpr double kMostMendShare = 0.4;
}  // namespace

unsigned int Renderer::currentOutputFormat() const {
    if (frameTarget_) {
        Uint32 format = 0;
        return SDL_QueryTexture(frameTarget_, &format, nullptr, nullptr, nullptr) == 0 ? format : 0;
    }
    if (outputFormat_) return outputFormat_;
    // The software renderer draws into the window's own surface.
    if (quantisedCopies_)
        if (SDL_Window* window = SDL_RenderGetWindow(sdl_))
            if (SDL_Surface* surface = SDL_GetWindowSurface(window)) return surface->format->format;
    return 0;
}

void Renderer::dropStillLayer() {
    // Its pixels are one block above the allocator's mapping threshold (set
    // with the texture cache), so they go back to the system as it is freed.
    if (layer_) SDL_DestroyTexture(layer_);
    layer_ = nullptr;
    layerW_ = layerH_ = 0;
    layerValid_ = layerUsable_ = usingLayer_ = false;
    layerCommands_.clear();
    layerDraws_ = 0;
    coveredCommands_ = 0;
    layerPasses_.clear();
}

void Renderer::planStillLayer() {
    layerUsable_ = false;
    wantedLayerCommands_ = 0;
    coveredCommands_ = 0;
    layerPasses_.clear();
    auto same = [](const Command& a, const Command& b) {
        return a.hash == b.hash && a.drawEnd == b.drawEnd && a.x0 == b.x0 && a.y0 == b.y0 && a.x1 == b.x1 &&
               a.y1 == b.y1;
    };
    const float W = fingerprintSize_.width, H = fingerprintSize_.height;
    const bool comparable = sdl_ && stillLayerEnabled_ && boundable_ && previousBoundable_ && W == previousFingerprintSize_.width &&
                            H == previousFingerprintSize_.height;
    if (!comparable) {
        if (layerValid_) dropStillLayer();
        stillRun_ = 0;
        return;
    }
    // The layer ends with a translucent draw over the whole output (a
    // darkness under a lesson or a dialog): the last one of the frame that
    // comes after another draw, outside every clip and before any target.
    size_t end = 0;
    double cost = 0, costAtEnd = 0;
    for (size_t i = 0; i < commands_.size(); ++i) {
        const Command& c = commands_[i];
        if (c.kind == 4) break;
        if (c.kind < 6 || c.x1 <= c.x0 || c.y1 <= c.y0) continue;
        const double w = std::min(c.x1, W) - std::max(c.x0, 0.0f), h = std::min(c.y1, H) - std::max(c.y0, 0.0f);
        cost += std::max(0.0, w) * std::max(0.0, h) + kDrawPixels;
        if (i > 0 && c.clipDepth == 0 && c.x0 <= 0 && c.y0 <= 0 && c.x1 >= W && c.y1 >= H) {
            end = i + 1;
            costAtEnd = cost;
        }
    }
    if (end == 0 || costAtEnd < kLayerWindows * double(W) * double(H)) end = 0;
    if (layerValid_) {
        const size_t n = layerCommands_.size();
        if (end == n && layerW_ == int(W) && layerH_ == int(H) && same(layerCommands_[n - 1], commands_[n - 1])) {
            // The same cover over the same number of draws: what changed
            // under it is mended in its own parts, each taking in whole the
            // draws a clip would cut differently.
            std::vector<Rect> mends;
            auto add = [&](const Command& c) {
                if (c.x1 < c.x0 || c.y1 < c.y0) return;
                mends.push_back(Rect(std::floor(c.x0) - 2, std::floor(c.y0) - 2, std::ceil(c.x1) - std::floor(c.x0) + 4,
                                     std::ceil(c.y1) - std::floor(c.y0) + 4));
            };
            for (size_t i = 0; i + 1 < n; ++i)
                if (!same(layerCommands_[i], commands_[i])) {
                    add(layerCommands_[i]);
                    add(commands_[i]);
                }
            auto meets = [](const Rect& a, const Rect& b) {
                return a.getMinX() <= b.getMaxX() && b.getMinX() <= a.getMaxX() && a.getMinY() <= b.getMaxY() &&
                       b.getMinY() <= a.getMaxY();
            };
            auto join = [](const Rect& a, const Rect& b) {
                const float x0 = std::min(a.getMinX(), b.getMinX()), y0 = std::min(a.getMinY(), b.getMinY());
                return Rect(x0, y0, std::max(a.getMaxX(), b.getMaxX()) - x0, std::max(a.getMaxY(), b.getMaxY()) - y0);
            };
            for (bool settled = mends.empty(); !settled;) {
                settled = true;
                for (Rect& m : mends)
                    for (size_t i = 0; i + 1 < n; ++i) {
                        const Command& c = commands_[i];
                        if (c.exactUnderClip || c.x1 < c.x0) continue;
                        const Rect cb(std::floor(c.x0) - 2, std::floor(c.y0) - 2, std::ceil(c.x1) - std::floor(c.x0) + 4,
                                      std::ceil(c.y1) - std::floor(c.y0) + 4);
                        const bool cuts = cb.getMinX() < m.getMaxX() && cb.getMaxX() > m.getMinX() &&
                                          cb.getMinY() < m.getMaxY() && cb.getMaxY() > m.getMinY();
                        const bool inside = cb.getMinX() >= m.getMinX() && cb.getMinY() >= m.getMinY() &&
                                            cb.getMaxX() <= m.getMaxX() && cb.getMaxY() <= m.getMaxY();
                        if (cuts && !inside) {
                            m = join(m, cb);
                            settled = false;
                        }
                    }
                for (size_t i = 0; i < mends.size(); ++i)
                    for (size_t j = i + 1; j < mends.size(); ++j)
                        if (meets(mends[i], mends[j])) {
                            mends[i] = join(mends[i], mends[j]);
                            mends.erase(mends.begin() + long(j));
                            settled = false;
                            j = i;
                        }
            }
            double area = 0;
            for (const Rect& m : mends) area += double(m.size.width) * m.size.height;
            layerUsable_ = true;
            coveredCommands_ = n;
            ++layerFrames_;
            layerCommands_.assign(commands_.begin(), commands_.begin() + long(n));
            if (mends.empty()) return;
            wantedLayerCommands_ = n;
            if (mends.size() <= kMostLayerMends && area <= kMostMendShare * double(W) * double(H))
                layerPasses_ = mends;
            else
                layerPasses_.assign(1, Rect(0, 0, W, H));
            return;
        }
        // Another cover, or draws came or went under it. A picture that
        // served only a few frames was not worth making: the next waits longer.
        layerPatience_ = layerFrames_ < kLayerServedFrames ? std::min(layerPatience_ * 2, kLayerMostPatience)
                                                           : kLayerFirstPatience;
        dropStillLayer();
        stillRun_ = 0;
    }
    // A new layer once the same cover over the same number of draws has held
    // for a few frames.
    const bool held = end > 0 && stillCommands_ == end && end <= previousCommands_.size() &&
                      same(previousCommands_[end - 1], commands_[end - 1]);
    stillRun_ = held ? stillRun_ + 1 : (end > 0 ? 1 : 0);
    stillCommands_ = end;
    if (end == 0 || stillRun_ < layerPatience_ || currentOutputFormat() == 0) return;
    wantedLayerCommands_ = end;
    coveredCommands_ = end;
    layerPasses_.assign(1, Rect(0, 0, W, H));
}

void Renderer::beginStillLayer(const Color4B& clearColor, size_t pass) {
    buildingLayer_ = false;
    if (!sdl_ || wantedLayerCommands_ == 0 || wantedLayerCommands_ > commands_.size() || pass >= layerPasses_.size())
        return;
    const int w = int(fingerprintSize_.width), h = int(fingerprintSize_.height);
    const bool whole = !layerValid_ || !layer_;
    if (whole && (!layer_ || layerW_ != w || layerH_ != h)) {
        if (layer_) SDL_DestroyTexture(layer_);
        // The output's own format, so the draws blend into it as they would
        // into the output and the copy is a plain one.
        layer_ = SDL_CreateTexture(sdl_, currentOutputFormat(), SDL_TEXTUREACCESS_TARGET, w, h);
        layerW_ = layer_ ? w : 0;
        layerH_ = layer_ ? h : 0;
        if (!layer_) return;
    }
    if (SDL_SetRenderTarget(sdl_, layer_) != 0) return;
    if (recording_) recording_->replayable = false;
    buildingLayer_ = true;
    inFrame_ = true;
    drawIndex_ = 0;
    layerDraws_ = commands_[wantedLayerCommands_ - 1].drawEnd;
    targetStack_.clear();
    savedClips_.clear();
    clipStack_.clear();
    cachedHeight_ = -1;
    const Rect& area = layerPasses_[pass];
    partial_ = true;
    partialArea_ = area;
    clipStack_.push_back(area);
    applyClip();
    if (clipEmpty_) return;
    const IntRect r = currentClipPixels();
    SDL_Rect sr{r.x, r.y, r.w, r.h};
    SDL_SetRenderDrawBlendMode(sdl_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(sdl_, clearColor.r, clearColor.g, clearColor.b, clearColor.a);
    SDL_RenderFillRect(sdl_, &sr);
}

bool Renderer::endStillLayer() {
    const bool made = buildingLayer_;
    buildingLayer_ = false;
    inFrame_ = false;
    partial_ = false;
    targetStack_.clear();
    savedClips_.clear();
    clipStack_.clear();
    cachedHeight_ = -1;
    drawIndex_ = 0;
    if (sdl_) {
        SDL_SetRenderTarget(sdl_, frameTarget_);
        applyClip();
    }
    if (made) {
        if (!layerValid_) layerFrames_ = 0;
        layerCommands_.assign(commands_.begin(), commands_.begin() + long(wantedLayerCommands_));
        layerValid_ = true;
        layerUsable_ = true;
    } else {
        Log("Renderer: cannot make the still layer: %s", SDL_GetError());
        dropStillLayer();
    }
    stillRun_ = 0;
    wantedLayerCommands_ = 0;
    layerPasses_.clear();
    return made;
}

}  // namespace eng
