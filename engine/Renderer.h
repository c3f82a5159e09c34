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
    // `height` is the output height used to flip y (the window or target height).
    explicit Renderer(SDL_Renderer* sdl);
    ~Renderer();
    SDL_Renderer* getSdlRenderer() const { return sdl_; }
    Size getOutputSize() const;

    void beginFrame(const Color4B& clear);
    void endFrame();  // nothing is presented: the backend does that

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

private:
    SDL_Renderer* sdl_;
    std::vector<Rect> clipStack_;
    std::vector<Texture2D*> targetStack_;
    int drawCalls_ = 0;
    void applyClip();
    float outputHeight() const;
};

}  // namespace eng
