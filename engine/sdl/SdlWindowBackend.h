#pragma once
// The desktop (and later Android) backend: an SDL window with an SDL
// renderer. Mouse and finger input become touches (the mouse is touch 0);
// Escape and the Android back key are the back key; minimising or losing the
// window is "entering the background", getting it back is "coming back";
// the window can be resized and the game follows its size.
#include <map>
#include <memory>
#include <string>

#include "engine/Backend.h"

struct SDL_Window;
struct SDL_Renderer;
union SDL_Event;

namespace eng {

class SdlWindowBackend : public Backend {
public:
    // Opens a resizable width x height window titled `title`. Null with
    // `error` set when SDL's video or the window cannot be started.
    static std::unique_ptr<SdlWindowBackend> create(const std::string& title, int width, int height,
                                                    std::string& error);
    ~SdlWindowBackend() override;

    Renderer* getRenderer() const override { return renderer_.get(); }
    Size getWindowSize() const override;
    void pollEvents(Director& director) override;
    float beginFrame(double animationInterval) override;
    void present() override;
    // SDL's software renderer draws into the window surface: only the parts
    // that changed are sent to the display.
    void presentRects(const std::vector<Rect>& changed) override;
    bool isHeadless() const override { return false; }
    bool skipsUnchangedFrames() const override { return true; }
    bool takeRedrawRequest() override;
    // SDL's software renderer draws into the window surface, which keeps its pixels.
    bool keepsPixelsBetweenFrames() const override { return rendererName_ == "software"; }

    // Which SDL renderer draws the window: "auto" (the default) takes the
    // accelerated one unless it is a software rasteriser, whose full-window
    // redraws cost more than SDL's own software renderer; "software" and
    // "accelerated" force one. SDL's SDL_RENDER_DRIVER, when set, wins over "auto".
    static bool setRendererChoice(const std::string& choice);
    // The SDL name of the renderer in use ("software", "opengl", ...) and why it was chosen.
    const std::string& getRendererName() const { return rendererName_; }
    const std::string& getRendererReason() const { return rendererReason_; }

    SDL_Window* getSdlWindow() const { return window_; }
    // Frames longer than this (a stall, a breakpoint, a dragged window) count
    // as this long, so physics and timers do not jump.
    static constexpr float kMaxFrameDelta = 0.1f;

private:
    SdlWindowBackend() = default;
    void handleEvent(const SDL_Event& e, Director& director);
    Vec2 windowToEngine(float x, float y) const;  // window points → y-up pixels
    int touchIdForFinger(long long finger, bool create);
    void goBackground(Director& director);
    void goForeground(Director& director);

    SDL_Window* window_ = nullptr;
    SDL_Renderer* sdl_ = nullptr;
    std::unique_ptr<Renderer> renderer_;
    bool ownsVideo_ = false;
    bool mouseDown_ = false;
    Vec2 lastMouse_;
    bool background_ = false;
    std::map<long long, int> fingers_;  // SDL finger id → touch id (1, 2, ...)
    unsigned long long lastCounter_ = 0;
    bool redrawRequested_ = true;
    std::string rendererName_, rendererReason_;
    std::string probedGl_;  // the display's OpenGL implementation, asked before opening it
    bool createRenderer();
};

}  // namespace eng
