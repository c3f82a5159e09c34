/*
 * Runs the engine without a window, drawing into an RGBA surface in memory and feeding it timed
 * input. Scripted and queued events share one vector ordered by frame, in which next_ separates
 * the delivered ones from those to come. Each poll moves next_ forward and turns due events into
 * touches, key presses or director calls.
 */
#include "engine/headless/HeadlessBackend.h"

#include <SDL.h>

#include <algorithm>

#include "engine/Director.h"
#include "engine/Renderer.h"
#include "engine/Touch.h"

namespace eng {
namespace {
constexpr float kDesignWidth = 640, kDesignHeight = 960;
constexpr int kMaxSide = 16384;
}  // namespace

// Any early return destroys the half-built backend, so the destructor has to cope with members
// that are still null.
std::unique_ptr<HeadlessBackend> HeadlessBackend::create(int width, int height, const std::string& scriptPath,
                                                         std::string& error) {
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) {
        error = "headless surface size " + std::to_string(width) + "x" + std::to_string(height) + " is not usable";
        return nullptr;
    }
    std::unique_ptr<HeadlessBackend> b(new HeadlessBackend());
    if (!scriptPath.empty()) {
        InputScript script;
        if (!script.load(scriptPath, error)) return nullptr;
        b->events_ = script.events();
    }
    b->surface_ = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
    if (!b->surface_) {
        error = std::string("cannot create the headless surface: ") + SDL_GetError();
        return nullptr;
    }
    b->sdl_ = SDL_CreateSoftwareRenderer(b->surface_);
    if (!b->sdl_) {
        error = std::string("cannot create the software renderer: ") + SDL_GetError();
        return nullptr;
    }
    SDL_SetRenderDrawBlendMode(b->sdl_, SDL_BLENDMODE_BLEND);
    b->renderer_.reset(new Renderer(b->sdl_));
    b->renderer_->setOutputFormat(SDL_PIXELFORMAT_RGBA32);
    return b;
}

// Teardown runs against the order of creation: the Renderer was built on sdl_, and sdl_ draws into
// surface_.
HeadlessBackend::~HeadlessBackend() {
    renderer_.reset();
    if (sdl_) SDL_DestroyRenderer(sdl_);
    if (surface_) SDL_FreeSurface(surface_);
}

Size HeadlessBackend::getWindowSize() const {
    return surface_ ? Size(float(surface_->w), float(surface_->h)) : Size();
}

// Each axis scales on its own: on a 320 x 480 surface, (320, 100) becomes (160, 50).
Vec2 HeadlessBackend::designToWindow(const Vec2& design) const {
    const Size s = getWindowSize();
    return Vec2(design.x * s.width / kDesignWidth, design.y * s.height / kDesignHeight);
}

void HeadlessBackend::queueEvent(const InputEvent& event) {
    // Keep the undelivered tail ordered by frame; equal frames keep arrival order.
    auto pos = std::upper_bound(events_.begin() + long(next_), events_.end(), event,
                                [](const InputEvent& a, const InputEvent& b) { return a.frame < b.frame; });
    // With frames 5 and 8 pending, another 5 lands between them; a frame already past goes to the
    // front and is delivered by the next check.
    events_.insert(pos, event);
}

void HeadlessBackend::pollEvents(Director& director) {
    const unsigned long frame = director.getTotalFrames();
    while (next_ < events_.size() && events_[next_].frame <= frame) {
        // Copied, with next_ advanced first, because a handler may call queueEvent, which can
        // reallocate the vector and inserts from next_ onwards.
        const InputEvent e = events_[next_++];
        TouchDispatcher* touches = director.getTouchDispatcher();
        switch (e.kind) {
            case InputEvent::Kind::Down: touches->touchBegan(0, designToWindow(e.point)); break;
            case InputEvent::Kind::Move: touches->touchMoved(0, designToWindow(e.point)); break;
            case InputEvent::Kind::Up: touches->touchEnded(0, designToWindow(e.point)); break;
            case InputEvent::Kind::Back: director.getKeypadDispatcher()->dispatchBackClicked(); break;
            case InputEvent::Kind::Background: director.notifyEnterBackground(); break;
            case InputEvent::Kind::Foreground: director.notifyEnterForeground(); break;
            // Returns at once, so later events stay pending even if they are due this frame.
            case InputEvent::Kind::Quit: director.end(); return;
        }
    }
}

}  // namespace eng
