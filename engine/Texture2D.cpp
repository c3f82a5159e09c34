#include "engine/Texture2D.h"

#include <atomic>

#include <SDL.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <algorithm>
#include <atomic>
#include <thread>
#include <unordered_set>

#include "engine/Cores.h"
#include "engine/FileUtils.h"
#include "engine/ImageLoader.h"
#include "engine/Log.h"
#include "engine/Renderer.h"

namespace eng {
namespace {

// Live textures, so that a renderer going away can free their SDL textures
// before SDL frees them under our feet.
std::unordered_set<Texture2D*>& LiveTextures() {
    // Never deleted, so a texture destroyed late in program exit can still take itself out of the
    // set. There is no lock: textures are to be made and destroyed on one thread.
    static auto* live = new std::unordered_set<Texture2D*>();
    return *live;
}

// The argument only names the wanted thing in the log. Callers ask here before creating anything,
// so a null leaves nothing to undo.
SDL_Renderer* CurrentSdlRenderer(const char* what) {
    Renderer* r = TextureCache::getInstance()->getRenderer();
    if (!r || !r->getSdlRenderer()) {
        Log("Texture2D: no renderer to create %s for", what);
        return nullptr;
    }
    return r->getSdlRenderer();
}

// Returns a reference to the pointer itself, so getInstance can fill it in.
TextureCache*& CacheInstance() {
    static TextureCache* instance = nullptr;
    return instance;
}

bool& UnscrambleSwitch() {
    static bool on = false;
    return on;
}

// True when every pixel of the surface is fully opaque. Stops at the first
// pixel that is not, which in a sprite sheet comes early.
bool AllOpaque(SDL_Surface* surface) {
    const SDL_PixelFormat* f = surface->format;
    if (!f) return false;
    if (f->Amask == 0) return f->palette == nullptr;  // no alpha channel (palettes may carry a colour key)
    // Pixels are read as 32-bit words below. Other formats with alpha are reported as not opaque
    // without a look.
    if (f->BytesPerPixel != 4) return false;
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return false;
    bool opaque = true;
    for (int y = 0; y < surface->h && opaque; ++y) {
        // The pitch is in bytes and may include padding, so the row is found on a byte pointer
        // before the cast.
        const Uint32* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(surface->pixels) + y * surface->pitch);
        for (int x = 0; x < surface->w; ++x)
            if ((row[x] & f->Amask) != f->Amask) {
                opaque = false;
                break;
            }
    }
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    return opaque;
}

// The first number given is 1. The counter is atomic, so two threads cannot draw the same one.
unsigned long long NextSerial() {
    static std::atomic<unsigned long long> serial{0};
    return ++serial;
}

}  // namespace

// --- Texture2D ------------------------------------------------------------------

Texture2D::Texture2D() : serial_(NextSerial()) {}

// Copies the surface into a new texture; the surface stays the caller's to free. The result is
// autoreleased, so a caller that keeps it must retain it.
Texture2D* Texture2D::createWithSurface(SDL_Surface* surface) {
    if (!surface) return nullptr;
    SDL_Renderer* sdl = CurrentSdlRenderer("a texture");
    if (!sdl) return nullptr;
    SDL_Texture* t = SDL_CreateTextureFromSurface(sdl, surface);
    if (!t) {
        Log("Texture2D: cannot create a %dx%d texture: %s", surface->w, surface->h, SDL_GetError());
        return nullptr;
    }
    // SDL gives the texture the surface's own blend mode; setting it here makes the result the
    // same for any surface.
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    auto* tex = new Texture2D();
    tex->texture_ = t;
    // Remembered so that releaseTexturesOf finds the texture and takePixels can refuse another
    // renderer.
    tex->owner_ = sdl;
    tex->width_ = surface->w;
    tex->height_ = surface->h;
    tex->opaque_ = AllOpaque(surface);
    LiveTextures().insert(tex);
    tex->autorelease();
    return tex;
}

Texture2D* Texture2D::createRenderTarget(int w, int h) {
    if (w <= 0 || h <= 0) {
        Log("Texture2D: render target size %dx%d is invalid", w, h);
        return nullptr;
    }
    Renderer* r = TextureCache::getInstance()->getRenderer();
    SDL_Renderer* sdl = CurrentSdlRenderer("a render target");
    if (!sdl) return nullptr;
    if (!SDL_RenderTargetSupported(sdl)) {
        Log("Texture2D: the renderer cannot draw into textures");
        return nullptr;
    }
    SDL_Texture* t = SDL_CreateTexture(sdl, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_TARGET, w, h);
    if (!t) {
        Log("Texture2D: cannot create a %dx%d render target: %s", w, h, SDL_GetError());
        return nullptr;
    }
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    auto* tex = new Texture2D();
    tex->texture_ = t;
    tex->owner_ = sdl;
    tex->width_ = w;
    tex->height_ = h;
    // Marks content that was drawn and has no file to be decoded from again, so dropPixels leaves
    // it alone.
    tex->renderTarget_ = true;
    LiveTextures().insert(tex);
    // New target textures hold whatever memory they got: start transparent.
    r->pushTarget(tex);
    r->clear(Color4B(0, 0, 0, 0));
    r->popTarget();
    tex->autorelease();
    return tex;
}

// Frees the SDL texture but keeps size, path and opacity for takePixels. Returns the bytes counted
// at four per pixel, 262144 for 256x256, or 0 when there was nothing to drop or no file to restore
// it from.
size_t Texture2D::dropPixels() {
    if (!texture_ || renderTarget_ || path_.empty()) return 0;
    SDL_ScaleMode mode = SDL_ScaleModeNearest;
    // The scale mode belongs to the SDL texture and would be lost with it.
    if (SDL_GetTextureScaleMode(texture_, &mode) == 0) scaleMode_ = int(mode);
    SDL_DestroyTexture(texture_);
    texture_ = nullptr;
    return size_t(width_) * size_t(height_) * 4;
}

// Gives a dropped texture its pixels back. The surface stays the caller's, whatever the result; a
// texture that still has pixels counts as success.
bool Texture2D::takePixels(SDL_Surface* surface) {
    if (texture_) return true;
    // width_ and height_ are kept from the first load, so a file that has changed size since
    // cannot stand in.
    if (!surface || surface->w != width_ || surface->h != height_) {
        Log("Texture2D: %s came back as another picture", path_.c_str());
        return false;
    }
    SDL_Renderer* sdl = CurrentSdlRenderer("a texture");
    // A texture stays with the renderer that made it: under another one, owner_ would be wrong and
    // releaseTexturesOf would miss it.
    if (!sdl || sdl != owner_) return false;
    SDL_Texture* t = SDL_CreateTextureFromSurface(sdl, surface);
    if (!t) {
        Log("Texture2D: cannot create a %dx%d texture: %s", surface->w, surface->h, SDL_GetError());
        return false;
    }
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(t, SDL_ScaleMode(scaleMode_));
    texture_ = t;
    // The same file as before, so its opacity is still known; but what is
    // drawn with it is new to the frame fingerprints.
    touchContent();
    return true;
}

Texture2D::~Texture2D() {
    LiveTextures().erase(this);
    if (texture_) SDL_DestroyTexture(texture_);
}

// To be called before the renderer is destroyed, since SDL then frees its textures itself. The
// objects live on without pixels, and the null pointer keeps their destructors from freeing a
// second time.
void Texture2D::releaseTexturesOf(SDL_Renderer* sdl) {
    for (Texture2D* t : LiveTextures()) {
        if (t->owner_ == sdl && t->texture_) {
            SDL_DestroyTexture(t->texture_);
            t->texture_ = nullptr;
        }
    }
}

// --- TextureCache ---------------------------------------------------------------

TextureCache* TextureCache::getInstance() {
    if (!CacheInstance()) CacheInstance() = new TextureCache();
    return CacheInstance();
}

// Empties the cache but keeps the object, so pointers from getInstance stay valid.
void TextureCache::resetInstance() {
    TextureCache* c = CacheInstance();
    if (!c) return;
    c->removeAllTextures();
    c->renderer_ = nullptr;
    c->decodeThreads_ = 0;
}

// Read when files are decoded: cached pixels stay as they are, while a picture dropped and
// restored later follows the value set by then.
void TextureCache::setImageUnscramble(bool on) { UnscrambleSwitch() = on; }
bool TextureCache::isImageUnscramble() { return UnscrambleSwitch(); }

// Names that resolve to the same file share one key and so one texture. A name that does not
// resolve is its own key.
std::string TextureCache::keyFor(const std::string& path) const {
    std::string full = FileUtils::getInstance()->fullPathForFilename(path);
    return full.empty() ? path : full;
}

Texture2D* TextureCache::addImage(const std::string& path) {
    if (path.empty()) {
        Log("TextureCache: empty image name");
        return nullptr;
    }
    std::string key = keyFor(path);
    auto it = textures_.find(key);
    // Returned as it is, even if its pixels were dropped; restorePixels brings those back.
    if (it != textures_.end()) return it->second;
    std::string error;
    SDL_Surface* surface = LoadImageFile(key, isImageUnscramble(), error);
    if (!surface) {
        Log("TextureCache: cannot load image %s: %s", path.c_str(), error.c_str());
        return nullptr;
    }
    Texture2D* tex = Texture2D::createWithSurface(surface);
    SDL_FreeSurface(surface);
    if (!tex) {
        Log("TextureCache: cannot make a texture of %s", path.c_str());
        return nullptr;
    }
    // The cache's own reference; the one from creation goes with the autorelease pool. Callers get
    // a pointer they do not own.
    tex->retain();
    // A path is also what allows dropPixels to free this texture.
    tex->setPath(key);
    textures_[key] = tex;
    return tex;
}

namespace {

struct DecodeJob {
    std::string name, key;
    SDL_Surface* surface = nullptr;
    std::string error;
};

// Decodes every job's file into its surface, spread over helper threads.
void DecodeSideBySide(std::vector<DecodeJob>& jobs, unsigned int decodeThreads) {
    if (jobs.empty()) return;
    InitImageDecoders();
    bool unscramble = TextureCache::isImageUnscramble();
    size_t threads = std::min<size_t>(decodeThreads, jobs.size());
    std::atomic<size_t> next{0};
    auto work = [&] {
        for (size_t i = next++; i < jobs.size(); i = next++)
            jobs[i].surface = LoadImageFile(jobs[i].key, unscramble, jobs[i].error);
    };
    if (threads <= 1) {
        work();
        return;
    }
    // SDL's own threads: a decoder that fails leaves SDL's error text in the
    // thread's storage, which only SDL's threads give back.
    std::vector<SDL_Thread*> pool;
    for (size_t t = 0; t < threads; ++t) {
        SDL_Thread* thread = SDL_CreateThread(
            [](void* job) {
                (*static_cast<decltype(work)*>(job))();
                return 0;
            },
            "image decoder", &work);
        if (thread) pool.push_back(thread);
    }
    if (pool.empty()) work();  // no thread could be started: decode here
    for (SDL_Thread* t : pool) SDL_WaitThread(t, nullptr);
}

}  // namespace

// One background batch. jobs[i] belongs to owners[i], and the helper thread touches only jobs,
// threads and decoded; the rest is for the cache's own thread.
struct TextureCache::Prefetch {
    std::vector<DecodeJob> jobs;
    std::vector<Texture2D*> owners;  // retained until the batch is finished
    unsigned int threads = 0;
    SDL_Thread* thread = nullptr;
    // Set after the last surface is written. Until it reads true, or the thread has been waited
    // for, the jobs may not be looked at.
    std::atomic<bool> decoded{false};
    size_t adopted = 0;  // jobs already handed to their textures
};

TextureCache::TextureCache() {
#ifdef __GLIBC__
    // Pictures are this process's big blocks, and helper threads decode them,
    // each into a heap of its own whose free top the allocator keeps (trimming
    // gives back only the main heap's): the map held 25 MB that way. Blocks
    // of 256 KB and more are mapped apiece instead, so a picture let go gives
    // its memory back at once, whichever thread made it.
    mallopt(M_MMAP_THRESHOLD, 256 * 1024);
#endif
}

unsigned int TextureCache::getDecodeThreads() const { return decodeThreads_ ? decodeThreads_ : UsableCores(); }

// Waits for a running batch, whose memory the helper thread still uses.
TextureCache::~TextureCache() { finishPrefetch(false); }

void TextureCache::prefetchPixels(const std::vector<std::string>& paths) {
    if (prefetch_) return;
    auto batch = std::make_unique<Prefetch>();
    for (const auto& p : paths) {
        Texture2D* t = cachedFor(p);
        if (!t || t->hasPixels() || std::find(batch->owners.begin(), batch->owners.end(), t) != batch->owners.end())
            continue;
        batch->jobs.push_back({p, t->getPath(), nullptr, ""});
        batch->owners.push_back(t);
    }
    if (batch->jobs.empty()) return;
    InitImageDecoders();  // on this thread, before any helper decodes
    batch->threads = getDecodeThreads();
    batch->thread = SDL_CreateThread(
        [](void* data) {
            auto* b = static_cast<Prefetch*>(data);
            DecodeSideBySide(b->jobs, b->threads);
            b->decoded = true;
            return 0;
        },
        "picture prefetch", batch.get());
    // Without a thread restorePixels decodes them when they are needed.
    if (!batch->thread) return;
    for (Texture2D* t : batch->owners) t->retain();
    prefetch_ = std::move(batch);
}

// Makes at most this many textures per call, so the work can be spread out: 5 pictures with a
// limit of 2 take three calls, giving 2, 2 and 1. Failed pictures and those that already have
// pixels do not count. It does not wait for decoding.
size_t TextureCache::adoptPrefetched(size_t most) {
    if (!prefetch_ || !prefetch_->decoded) return 0;
    Prefetch& batch = *prefetch_;
    size_t done = 0;
    for (; batch.adopted < batch.jobs.size() && done < most; ++batch.adopted) {
        const size_t i = batch.adopted;
        if (SDL_Surface* s = batch.jobs[i].surface) {
            if (!batch.owners[i]->hasPixels() && batch.owners[i]->takePixels(s)) ++done;
            SDL_FreeSurface(s);
            // Cleared so that finishPrefetch does not free the surface again.
            batch.jobs[i].surface = nullptr;
        }
    }
    // Destroys the batch, so only done may be used after this.
    if (batch.adopted == batch.jobs.size()) finishPrefetch(true);
    return done;
}

// Ends the batch, waiting for the thread if it still decodes. With apply the remaining surfaces
// become pixels, without it they are thrown away; either way surfaces are freed and owners
// released.
void TextureCache::finishPrefetch(bool apply) {
    if (!prefetch_) return;
    std::unique_ptr<Prefetch> batch = std::move(prefetch_);
    SDL_WaitThread(batch->thread, nullptr);
    for (size_t i = 0; i < batch->jobs.size(); ++i) {
        // A picture that failed is decoded again, and reported, by restorePixels.
        if (SDL_Surface* s = batch->jobs[i].surface) {
            if (apply && !batch->owners[i]->hasPixels()) batch->owners[i]->takePixels(s);
            SDL_FreeSurface(s);
        }
        batch->owners[i]->release();
    }
}

size_t TextureCache::addImages(const std::vector<std::string>& paths) {
    // Work out on this thread what is new, so helpers never touch the cache.
    std::vector<DecodeJob> jobs;
    std::unordered_set<std::string> queued;
    for (const auto& p : paths) {
        if (p.empty()) continue;
        std::string key = keyFor(p);
        if (textures_.count(key) || !queued.insert(key).second) continue;
        jobs.push_back({p, key, nullptr, ""});
    }
    if (!jobs.empty()) {
        DecodeSideBySide(jobs, getDecodeThreads());
        // Textures belong to the renderer's thread: made here, in request order.
        for (auto& j : jobs) {
            if (!j.surface) {
                Log("TextureCache: cannot load image %s: %s", j.name.c_str(), j.error.c_str());
                continue;
            }
            Texture2D* tex = Texture2D::createWithSurface(j.surface);
            SDL_FreeSurface(j.surface);
            if (!tex) continue;
            tex->retain();
            tex->setPath(j.key);
            textures_[j.key] = tex;
        }
    }
    size_t present = 0;
    for (const auto& p : paths)
        if (!p.empty() && textures_.count(keyFor(p))) ++present;
    return present;
}

Texture2D* TextureCache::cachedFor(const std::string& path) const {
    auto it = textures_.find(keyFor(path));
    // A full path whose file went away no longer resolves: it is its own key.
    if (it == textures_.end()) it = textures_.find(path);
    return it == textures_.end() ? nullptr : it->second;
}

size_t TextureCache::releasePixels(const std::vector<std::string>& paths) {
    // Pictures decoded ahead for a screen that did not come back after all.
    const bool discarded = prefetch_ != nullptr;
    // Has to come first: a batch left pending could later give pixels back to the pictures dropped
    // here.
    finishPrefetch(false);
    size_t freed = 0;
    for (const auto& p : paths)
        if (Texture2D* t = cachedFor(p)) freed += t->dropPixels();
#ifdef __GLIBC__
    // Pictures decoded at start-up sit among later allocations, where the
    // allocator would keep their pages: hand the free ones back.
    if (freed > 0 || discarded) malloc_trim(0);
#endif
    return freed;
}

bool TextureCache::restorePixels(const std::vector<std::string>& paths) {
    finishPrefetch(true);
    std::vector<DecodeJob> jobs;
    std::vector<Texture2D*> owners;
    for (const auto& p : paths) {
        Texture2D* t = cachedFor(p);
        if (!t || t->hasPixels() || std::find(owners.begin(), owners.end(), t) != owners.end()) continue;
        // Read from where it was found at first.
        jobs.push_back({p, t->getPath(), nullptr, ""});
        owners.push_back(t);
    }
    DecodeSideBySide(jobs, getDecodeThreads());
    bool all = true;
    for (size_t i = 0; i < jobs.size(); ++i) {
        if (!jobs[i].surface) {
            Log("TextureCache: cannot load image %s again: %s", jobs[i].name.c_str(), jobs[i].error.c_str());
            all = false;
            continue;
        }
        all = owners[i]->takePixels(jobs[i].surface) && all;
        SDL_FreeSurface(jobs[i].surface);
    }
    return all;
}

// Only looks, loading nothing; the pointer stays the cache's.
Texture2D* TextureCache::textureForKey(const std::string& path) const {
    auto it = textures_.find(keyFor(path));
    return it == textures_.end() ? nullptr : it->second;
}

// Searches by pointer, as the caller need not know the key. Only the cache's reference is given
// back, so the texture lives on while others hold it.
void TextureCache::removeTexture(Texture2D* texture) {
    if (!texture) return;
    for (auto it = textures_.begin(); it != textures_.end(); ++it) {
        if (it->second == texture) {
            textures_.erase(it);
            texture->release();
            return;
        }
    }
}

void TextureCache::removeTextureForKey(const std::string& path) {
    auto it = textures_.find(keyFor(path));
    if (it == textures_.end()) return;
    Texture2D* t = it->second;
    // Out of the map before the release, which may destroy the texture.
    textures_.erase(it);
    t->release();
}

size_t TextureCache::removeUnusedTextures() {
    if (prefetch_) return 0;
    size_t freed = 0;
    for (auto it = textures_.begin(); it != textures_.end();) {
        Texture2D* t = it->second;
        if (t->getReferenceCount() != 1) {
            ++it;
            continue;
        }
        if (t->hasPixels()) freed += size_t(t->getPixelsWide()) * size_t(t->getPixelsHigh()) * 4;
        it = textures_.erase(it);
        t->release();
    }
#ifdef __GLIBC__
    malloc_trim(0);
#endif
    return freed;
}

void TextureCache::removeAllTextures() {
    // Waits for the helper and gives back the references its batch holds.
    finishPrefetch(false);
    // Moved out first, so the cache is already empty while the textures are released.
    auto old = std::move(textures_);
    textures_.clear();
    for (auto& e : old) e.second->release();
}

}  // namespace eng
