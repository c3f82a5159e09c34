#pragma once
// The one narrow drawing interface: textured quads with a transform, tint and
// opacity, solid rectangles and triangles, clip rectangles and render targets.
// It draws through an SDL_Renderer: the window backend's, or the software
// renderer over a surface in headless mode. Callers pass window coordinates
// with y up; the renderer flips to SDL's y-down.
#include <vector>

#include "engine/Types.h"

struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Surface;

namespace eng {

class Texture2D;

struct ColorVertex {
    Vec2 position;  // window coordinates, y up
    Color4B color;
    Vec2 texCoord;  // normalised 0..1, (0,0) top-left of the texture
};

class Renderer {
public:
    // Draws through `sdl` (not owned). Destroy this before the SDL_Renderer:
    // it frees the SDL textures of every live Texture2D made for it.
    explicit Renderer(SDL_Renderer* sdl);
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;
    SDL_Renderer* getSdlRenderer() const { return sdl_; }
    // The size of what is drawn into now: the pushed render target, else the window.
    Size getOutputSize() const;

    // Clears the window, resets clips and targets left over, zeroes the counters.
    void beginFrame(const Color4B& clear);
    void endFrame();  // nothing is presented: the backend does that
    // Fills the current output (the pushed target, else the window) with a
    // colour, ignoring clips.
    void clear(const Color4B& color);

    // Draws the texture region `src` (pixels, top-left origin; when `rotated`,
    // the region holds the image turned 90° clockwise and src.size is the
    // upright size) stretched over `dst` in content space, mapped to the
    // window by `transform`. Rotation/scale/flip transforms take the fast path.
    void drawTexture(Texture2D* texture, const Rect& src, bool rotated, const Rect& dst,
                     const AffineTransform& transform, const Color4B& tint, BlendMode blend);
    void drawSolidRect(const Rect& rect, const AffineTransform& transform, const Color4B& color,
                       BlendMode blend);
    // Arbitrary triangles (progress timers, nine-slice pieces, particles).
    void drawTriangles(Texture2D* texture, const std::vector<ColorVertex>& vertices,
                       const std::vector<int>& indices, BlendMode blend);

    // Clip rectangles in window coordinates (y up); nested clips intersect.
    void pushClip(const Rect& windowRect);
    void popClip();

    // Render targets: while pushed, drawing goes into the texture (its own y-up space).
    void pushTarget(Texture2D* target);
    void popTarget();

    // Reads the current output back (for screenshots): a new RGBA surface, or null.
    SDL_Surface* readPixels() const;

    // Counters of the last frame, for tests and benchmarks.
    int getDrawCallCount() const { return drawCalls_; }

    // Transforms that are rotation + scale (+ mirror) go through
    // SDL_RenderCopyEx; switching this off sends every quad through
    // SDL_RenderGeometry (tests compare the two).
    void setFastPathEnabled(bool on) { fastPath_ = on; }
    bool isFastPathEnabled() const { return fastPath_; }
    // Whether the SDL renderer blends BlendMode::Erase itself; when not (the
    // software renderer) erasing is done on read-back pixels.
    bool hasNativeErase() const { return nativeErase_ != 0; }

private:
    struct IntRect { int x = 0, y = 0, w = 0, h = 0; };
    SDL_Renderer* sdl_;
    std::vector<Rect> clipStack_;  // window rects (y up) of the current output
    std::vector<std::vector<Rect>> savedClips_;  // clip stacks of the outputs under pushed targets
    std::vector<Texture2D*> targetStack_;
    int drawCalls_ = 0;
    bool fastPath_ = true;
    bool clipEmpty_ = false;  // the clips intersect to nothing: draw nothing
    int nativeErase_ = 0;     // the SDL blend mode for Erase, 0 when unsupported
    SDL_Texture* eraseMask_ = nullptr;    // scratch target of the output size
    SDL_Texture* eraseUpload_ = nullptr;  // streaming texture for erased pixels
    int eraseMaskW_ = 0, eraseMaskH_ = 0, eraseUploadW_ = 0, eraseUploadH_ = 0;
    mutable float cachedHeight_ = -1;

    void applyClip();
    float outputHeight() const;
    int sdlBlend(BlendMode b) const;
    IntRect currentClipPixels() const;
    // Erase without a native blend mode: draws the shape into a scratch target,
    // reads both back, scales the output's alpha by (1 - shape alpha) and writes
    // the result over the bounding box `box` (SDL pixels).
    template <class DrawShape>
    void eraseOnCpu(IntRect box, DrawShape drawShape);
    void drawGeometry(Texture2D* texture, const void* vertices, int count, const int* indices,
                      int indexCount, BlendMode blend);
};

}  // namespace eng
