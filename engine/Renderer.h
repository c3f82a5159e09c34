#pragma once
// The one narrow drawing interface: textured quads with a transform, tint and
// opacity, solid rectangles and triangles, clip rectangles and render targets.
// It draws through an SDL_Renderer: the window backend's, or the software
// renderer over a surface in headless mode. Callers pass window coordinates
// with y up; the renderer flips to SDL's y-down.
#include <map>
#include <vector>

#include "engine/Types.h"

struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Surface;
struct SDL_Rect;
struct SDL_FRect;
struct SDL_Vertex;

namespace eng {

class Texture2D;
struct RenderRecording;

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
    // The size of what is drawn into now: the pushed render target, else the
    // frame target, else the window.
    Size getOutputSize() const;
    // A texture (SDL_TEXTUREACCESS_TARGET, not owned) that stands in for the
    // window: frames are drawn into it and the backend shows it scaled. Null
    // draws into the window itself.
    void setFrameTarget(SDL_Texture* target);
    SDL_Texture* getFrameTarget() const { return frameTarget_; }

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

    // Fingerprinting: between beginFingerprint and endFingerprint nothing is
    // drawn; every call is folded into a 64-bit hash of what would have been
    // drawn (textures by serial and content version, every coordinate and
    // colour). Two frames with the same fingerprint show the same pixels.
    void beginFingerprint(const Color4B& clear);
    unsigned long long endFingerprint();
    bool isFingerprinting() const { return fingerprinting_; }
    // After endFingerprint: the parts of the output (window rects, y up, at
    // most `maxRects`, apart from each other) that differ from the frame
    // fingerprinted before it; none when nothing did. False when the change
    // cannot be bounded (first frame, another size, render targets drawn in
    // the frame): then the whole output must be drawn.
    bool getChangedRects(std::vector<Rect>& changed, size_t maxRects = 16) const;
    // The driver lost what render targets held: stretched copies are made again.
    void forgetStretchedCopies();
    // A draw that paints every pixel of the output opaque (an opaque picture
    // or colour over the whole window, no clip, no render target before it)
    // hides whatever was drawn before it. The fingerprint leaves such hidden
    // draws out, so changes behind a full-screen cover cost nothing.
    // The number of draws the last fingerprint found hidden (0 when nothing
    // covered the output).
    size_t getHiddenDrawCount() const { return hiddenDraws_; }
    // The frame that follows a fingerprint of the same, unchanged scene leaves
    // out the draws it found hidden, in every pass until endFrame. Only for a
    // frame drawn right after its fingerprint: the draws are matched by order.
    void skipHiddenDraws() { skipBelow_ = hiddenDraws_; }

    // While set, every SDL drawing call is also appended to `recording` (not
    // owned), for benchmarks that replay a frame through SDL alone.
    void setRecording(RenderRecording* recording) { recording_ = recording; }
    // Like beginFrame, but only `area` (window rect, y up) is cleared and
    // drawn: everything else keeps what the output held. Only for outputs
    // that keep their pixels between frames (SDL's software renderer).
    void beginPartialFrame(const Color4B& clear, const Rect& area);

    // Subtrees: while fingerprinting, a node notes between beginSpan and
    // endSpan what its subtree drew. In a pass of a frame drawn in part (or of
    // the still layer) right after that fingerprint, skipSpan is true for a
    // subtree that would draw nothing there (all of it outside the part,
    // hidden, or held by the still layer): its draws are counted as done and
    // the node need not walk it.
    void beginSpan(DrawSpan& span) const;
    void endSpan(DrawSpan& span) const;
    bool skipSpan(const DrawSpan& span);

    // The still layer: when a translucent draw covers the whole output (a
    // lesson's darkness, a dialog's dimming) over the same draws for a few
    // frames, those draws and the cover are drawn once, whole, into a picture
    // of the output's size, and a frame drawn in part copies that picture
    // where it changed instead of drawing them all again; what changes under
    // the cover is mended into the picture where it changed. After
    // endFingerprint: whether a frame drawn in part must first make or mend
    // the picture. endStillLayer is false when the picture could not be made:
    // then the frame must be drawn whole.
    // The picture is made in passes (one, or a pass for each part that
    // changed under the cover): each pass begins with beginStillLayer and
    // walks the scene.
    bool wantsStillLayer() const { return wantedLayerCommands_ > 0; }
    size_t getStillLayerPasses() const { return layerPasses_.size(); }
    void beginStillLayer(const Color4B& clear, size_t pass);
    bool endStillLayer();
    bool hasStillLayer() const { return layerValid_; }
    // On by default; off, every pass draws everything itself (benchmarks
    // set the two side by side).
    void setStillLayerEnabled(bool on) {
        stillLayerEnabled_ = on;
        if (!on) dropStillLayer();
    }
    // How many draws the still layer stands in for this frame (0: none).
    size_t getStillLayerDraws() const { return coveredCommands_ > 0 ? layerDraws_ : 0; }
    // The pixel format of an output that is a surface the renderer cannot be
    // asked about (the headless surface); the still layer takes it.
    void setOutputFormat(unsigned int sdlPixelFormat) { outputFormat_ = sdlPixelFormat; }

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
    SDL_Texture* frameTarget_ = nullptr;
    Size frameTargetSize_;
    std::vector<Rect> clipStack_;  // window rects (y up) of the current output
    std::vector<std::vector<Rect>> savedClips_;  // clip stacks of the outputs under pushed targets
    std::vector<Texture2D*> targetStack_;
    int drawCalls_ = 0;
    bool fastPath_ = true;
    bool fingerprinting_ = false;
    // SDL's software renderer, which places plain copies on whole pixels: the
    // fingerprint names those by the pixels they land on.
    bool quantisedCopies_ = false;
    RenderRecording* recording_ = nullptr;
    bool inFrame_ = false;          // between beginFrame and endFrame
    bool partial_ = false;          // in a pass of beginPartialFrame
    Rect partialArea_;
    unsigned long long hash_ = 0;   // the fingerprint being folded
    int hashTargetDepth_ = 0;       // targets pushed while fingerprinting
    int hashClipDepth_ = 0;         // clips pushed while fingerprinting
    bool hashTargetSeen_ = false;   // a target was pushed in this fingerprint
    size_t drawIndex_ = 0;          // draws so far in this fingerprint or pass
    size_t hiddenDraws_ = 0;        // draws the last fingerprint found covered
    unsigned long long fingerprintSerial_ = 0;  // fingerprints taken
    unsigned long long covers_ = 0;             // covers noted, ever
    unsigned long long targetsPushed_ = 0;      // targets pushed while fingerprinting, ever
    size_t skipBelow_ = 0;          // draws this frame leaves out
    // Counts a draw; true when the frame leaves it out as hidden.
    bool countDraw();
    // While fingerprinting: a draw whose window corners are `corners` that
    // paints the whole output opaque starts the fingerprint afresh.
    void noteCover(const Vec2* corners, bool opaque);
    template <class T>
    void mix(const T& value);
    void mixBytes(const void* bytes, size_t n);
    void mixTexture(const Texture2D* texture);
    void recordTarget(int kind, SDL_Texture* texture, const SDL_Rect* rect);
    // A clear (no rectangles), a fill of `rect` or of `frect`, in `color`.
    void recordFill(int kind, const SDL_Rect* rect, const SDL_FRect* frect, const Color4B& color, int blend);
    void recordGeometry(SDL_Texture* texture, const SDL_Vertex* vertices, int count, const int* indices,
                        int indexCount, int blend);
    // One draw (or clip) of a fingerprinted frame: its own hash and the output
    // pixels it may touch.
    struct Command {
        unsigned long long hash = 0;
        float x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // window coordinates, y up
        // Drawn the same pixel for pixel when a clip cuts through it (a plain
        // copy at its own size, a solid rectangle). Stretched, turned or
        // triangle draws sample differently once clipped: a frame drawn in
        // part takes them in whole.
        bool exactUnderClip = false;
        bool turned = false;  // a picture SDL's software renderer turns
        int kind = 0;
        int clipDepth = 0;    // clips open after it
        size_t drawEnd = 0;   // draws counted up to and with it
    };
    std::vector<Command> commands_, previousCommands_;
    bool boundable_ = false, previousBoundable_ = false;
    Size fingerprintSize_, previousFingerprintSize_;
    unsigned long long commandHash_ = 0;  // the hash of the command being folded alone
    int commandKind_ = 0;
    void startCommand(int kind);
    void endCommand(const Vec2* corners, size_t count, bool exactUnderClip = false);
    // Stretched copies on the software renderer: a picture drawn larger or
    // smaller than it is stored is stretched once into a copy of its own, and
    // the copy is what goes on the output, at its own size. A clip cuts such a
    // copy the same pixel for pixel (a stretch it cuts samples differently), so
    // a frame drawn in part need not take a stretched panel in whole, and every
    // frame draws a stretch the same way. Copies unused for a while are dropped.
    struct StretchKey {
        unsigned long long serial = 0, version = 0;
        int sx = 0, sy = 0, sw = 0, sh = 0, w = 0, h = 0;
        bool operator<(const StretchKey& o) const;
    };
    struct Stretched {
        SDL_Texture* texture = nullptr;
        unsigned long usedAt = 0;
    };
    std::map<StretchKey, Stretched> stretched_;
    unsigned long stretchFrame_ = 0;
    long long stretchedPixels_ = 0;
    // Whether a stretch of that size goes through a copy.
    bool stretchesThroughCopy(int w, int h) const;
    // The copy for `key`, made now if need be; null when it cannot be made.
    SDL_Texture* stretchedCopy(const StretchKey& key, SDL_Texture* source);
    void trimStretched();
    // The still layer (see wantsStillLayer).
    SDL_Texture* layer_ = nullptr;
    int layerW_ = 0, layerH_ = 0;
    unsigned int outputFormat_ = 0;
    std::vector<Command> layerCommands_;  // the first commands it holds
    size_t layerDraws_ = 0;               // the draws those commands count
    bool stillLayerEnabled_ = true;
    bool layerValid_ = false;             // it holds layerCommands_
    bool layerUsable_ = false;            // this frame starts with layerCommands_
    bool usingLayer_ = false;             // in a pass that copied it
    bool buildingLayer_ = false;          // between beginStillLayer and endStillLayer
    size_t wantedLayerCommands_ = 0;      // commands to put into it now
    size_t coveredCommands_ = 0;          // the last fingerprint's first commands it stands for
    std::vector<Rect> layerPasses_;       // where it is drawn (again) now
    size_t stillRun_ = 0;                 // frames the same cover over as many draws held
    size_t stillCommands_ = 0;            // the commands up to that cover
    unsigned long layerFrames_ = 0;       // frames the current picture served
    unsigned long layerPatience_ = 3;     // frames a start must hold before it is made
    // Decides, after a fingerprint, whether the layer serves this frame or
    // should be made.
    void planStillLayer();
    void dropStillLayer();
    unsigned int currentOutputFormat() const;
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
