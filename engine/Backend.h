#pragma once
// What the director needs from a platform: a renderer, the output size, input
// and window events, frame pacing and presentation. Two exist: the SDL window
// (engine/sdl/SdlWindowBackend.h) and the headless surface with scripted input
// (engine/headless/HeadlessBackend.h).
#include <string>
#include <vector>

#include "engine/Types.h"

namespace eng {

class Director;
class Renderer;

class Backend {
public:
    virtual ~Backend() = default;

    virtual Renderer* getRenderer() const = 0;
    // The drawable size in pixels (what the game lays its screens out against).
    virtual Size getWindowSize() const = 0;
    // Delivers the input and window events due now: touches to the director's
    // touch dispatcher, the back key to its keypad dispatcher, background and
    // foreground, resizes, quit (Director::end).
    virtual void pollEvents(Director& director) = 0;
    // Called before each frame: waits as needed to keep the animation interval
    // and returns the frame's dt in seconds.
    virtual float beginFrame(double animationInterval) = 0;
    // Shows the frame just drawn.
    virtual void present() = 0;
    // Shows the frame just drawn where only `changed` (output rects, y up)
    // differs from the one shown before.
    virtual void presentRects(const std::vector<Rect>& changed) {
        (void)changed;
        present();
    }
    virtual bool isHeadless() const = 0;
    // True when a frame that would show exactly what is on screen already may
    // be left undrawn (a window; headless runs draw every frame).
    virtual bool skipsUnchangedFrames() const { return false; }
    // True once after the platform lost the window's pixels (exposed, restored):
    // the next frame must be drawn whatever it shows.
    virtual bool takeRedrawRequest() { return false; }
    // True when the output keeps its pixels from one presented frame to the
    // next, so a frame may redraw only the part that changed.
    virtual bool keepsPixelsBetweenFrames() const { return false; }
    // False while nothing of the output can be seen (a minimised window):
    // frames go on but are not drawn.
    virtual bool isOutputVisible() const { return true; }

    // Writes the current output as a PNG; false with a log line on failure.
    bool saveScreenshot(const std::string& path) const;
};

}  // namespace eng
