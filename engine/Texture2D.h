#pragma once
// A GPU (or software) texture made from a decoded image, and the texture cache.
// Images are read through the loaders in ImageLoader.h, which unscramble the
// first 100 bytes of every image file while the cache's switch is on.
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/Ref.h"
#include "engine/Types.h"

struct SDL_Texture;
struct SDL_Surface;
struct SDL_Renderer;

namespace eng {

class Renderer;

class Texture2D : public Ref {
public:
    // Takes the pixels of `surface` (not its ownership). Null when the renderer refuses.
    static Texture2D* createWithSurface(SDL_Surface* surface);
    // An empty render-target texture of w x h pixels, transparent.
    static Texture2D* createRenderTarget(int w, int h);
    ~Texture2D() override;
    // Frees the SDL textures of every live Texture2D made for `sdl` (the
    // renderer is going away); those objects then draw nothing.
    static void releaseTexturesOf(SDL_Renderer* sdl);
    SDL_Texture* getSdlTexture() const { return texture_; }
    int getPixelsWide() const { return width_; }
    int getPixelsHigh() const { return height_; }
    Size getContentSize() const { return Size(float(width_), float(height_)); }
    bool isRenderTarget() const { return renderTarget_; }
    // The file it came from ("" for textures made in memory).
    const std::string& getPath() const { return path_; }
    void setPath(const std::string& p) { path_ = p; }
    // Never reused while the process lives (unlike an address), so a frame's
    // fingerprint can name the texture.
    unsigned long long getSerial() const { return serial_; }
    // Grows whenever drawing goes into this render target outside a frame.
    unsigned long long getContentVersion() const { return contentVersion_; }
    void touchContent() { ++contentVersion_; }
    // Every pixel fully opaque (checked when the image was loaded): drawn at
    // full opacity it needs no blending.
    bool isOpaque() const { return opaque_; }
    // False while the pixels are let go (see TextureCache::releasePixels):
    // drawn then, the texture shows nothing.
    bool hasPixels() const { return texture_ != nullptr; }

private:
    friend class TextureCache;
    // Lets the pixels go, keeping size, opacity and sampling for their return.
    size_t dropPixels();
    // Takes the pixels of `surface` (the same picture, decoded again).
    bool takePixels(SDL_Surface* surface);
    int scaleMode_ = 0;  // SDL_ScaleMode kept while the pixels are gone
    SDL_Texture* texture_ = nullptr;
    SDL_Renderer* owner_ = nullptr;
    int width_ = 0, height_ = 0;
    bool renderTarget_ = false;
    bool opaque_ = false;
    unsigned long long serial_ = 0;
    unsigned long long contentVersion_ = 0;
    std::string path_;
    Texture2D();
};

class TextureCache {
public:
    static TextureCache* getInstance();
    static void resetInstance();  // frees every texture (tests)

    // While on, image files are unscrambled as they are read (the game turns
    // it on at launch and never off).
    static void setImageUnscramble(bool on);
    static bool isImageUnscramble();

    // Loads (once) the image at an asset path; null with a log line when the
    // file is missing or cannot be decoded.
    Texture2D* addImage(const std::string& path);
    Texture2D* textureForKey(const std::string& path) const;
    void removeTexture(Texture2D* texture);
    void removeTextureForKey(const std::string& path);
    void removeAllTextures();
    // A screen that has gone (a level, once the map is back) leaves pictures
    // in the cache that nothing shows any more: drops every cached picture
    // nothing but the cache holds and hands the allocator's free pages back.
    // Returns the bytes of pixels let go. Nothing goes while pictures are
    // being decoded ahead.
    size_t removeUnusedTextures();
    // Loads several images, decoding in parallel, textures made on this thread.
    // Returns how many are in the cache afterwards.
    size_t addImages(const std::vector<std::string>& paths);
    // Helper threads addImages may use (default: the cores this process may run on).
    void setDecodeThreads(unsigned int n) { decodeThreads_ = n; }
    unsigned int getDecodeThreads() const;
    size_t getTextureCount() const { return textures_.size(); }

    // Pictures a screen shows only now and then (the world map under a level)
    // need not stay decoded while it is away. releasePixels frees the pixels
    // of the cached images at these paths but keeps their Texture2D objects,
    // so the nodes that hold them stay as they are; it returns the bytes let
    // go. restorePixels decodes them again (side by side) before they are
    // shown; false, with a log line, when one could not be read back.
    size_t releasePixels(const std::vector<std::string>& paths);
    bool restorePixels(const std::vector<std::string>& paths);
    // Starts decoding the released pixels of these paths on helper threads,
    // so that restorePixels, called later on this thread, finds them ready
    // instead of holding up a frame. One batch at a time: a second call
    // while one is under way does nothing.
    void prefetchPixels(const std::vector<std::string>& paths);
    bool isPrefetching() const { return prefetch_ != nullptr; }
    // Once the batch is decoded, puts at most `most` of its pictures into
    // their textures (a frame's worth of work, never a wait); how many it did.
    size_t adoptPrefetched(size_t most);

    // The renderer textures are created for (set by the director's backend).
    void setRenderer(Renderer* r) { renderer_ = r; }
    Renderer* getRenderer() const { return renderer_; }

    TextureCache();
    ~TextureCache();

private:
    struct Prefetch;
    std::unique_ptr<Prefetch> prefetch_;
    // Waits for the batch under way, if any, and hands its pixels to the
    // textures still without them (apply) or throws them away.
    void finishPrefetch(bool apply);
    std::unordered_map<std::string, Texture2D*> textures_;
    Renderer* renderer_ = nullptr;
    unsigned int decodeThreads_ = 0;
    std::string keyFor(const std::string& path) const;
    // The cached texture of an asset path, also when its file went away.
    Texture2D* cachedFor(const std::string& path) const;
};

}  // namespace eng
