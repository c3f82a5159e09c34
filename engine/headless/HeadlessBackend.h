#pragma once
// No window: the software renderer draws into an RGBA surface (so a frame
// can be saved as a PNG), every frame lasts exactly the animation interval,
// and input comes from an InputScript or from events queued by tests. Needs
// no video or audio device.
#include <memory>
#include <string>
#include <vector>

#include "engine/Backend.h"
#include "engine/headless/InputScript.h"

struct SDL_Surface;
struct SDL_Renderer;

namespace eng {

class HeadlessBackend : public Backend {
public:
    // A width x height surface (640 x 960 is the design size) and, unless
    // scriptPath is empty, its input script. Null with `error` set when the
    // surface cannot be made or the script cannot be read or parsed.
    static std::unique_ptr<HeadlessBackend> create(int width, int height, const std::string& scriptPath,
                                                   std::string& error);
    ~HeadlessBackend() override;

    Renderer* getRenderer() const override { return renderer_.get(); }
    Size getWindowSize() const override;
    void pollEvents(Director& director) override;
    float beginFrame(double animationInterval) override { return static_cast<float>(animationInterval); }
    void present() override {}
    bool isHeadless() const override { return true; }
    // Headless runs draw every frame (tests and screenshots count on it),
    // unless this asks for the window's economy: still frames left undrawn,
    // changed ones drawn only where they changed (the surface keeps its pixels).
    void setSkipUnchangedFrames(bool on) { skipUnchanged_ = on; }
    bool skipsUnchangedFrames() const override { return skipUnchanged_; }
    bool keepsPixelsBetweenFrames() const override { return skipUnchanged_; }
    // Off: frames go on (scheduler, actions, input) but nothing is drawn, for
    // a run nobody looks at, such as a bot's games.
    void setDrawing(bool on) { drawing_ = on; }
    bool isOutputVisible() const override { return drawing_; }

    // Adds an event (design coordinates, frame numbers as in the script) to
    // those still to come; events are delivered in frame order, then in the
    // order they were added.
    void queueEvent(const InputEvent& event);
    // Events not yet delivered.
    size_t pendingEventCount() const { return events_.size() - next_; }
    // Design point → surface point (both y up).
    Vec2 designToWindow(const Vec2& design) const;

private:
    HeadlessBackend() = default;
    SDL_Surface* surface_ = nullptr;
    SDL_Renderer* sdl_ = nullptr;
    std::unique_ptr<Renderer> renderer_;
    bool skipUnchanged_ = false;
    bool drawing_ = true;
    std::vector<InputEvent> events_;
    size_t next_ = 0;
};

}  // namespace eng
