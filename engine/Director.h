#pragma once
// The director: window size, animation interval, the running scene, pause and
// resume, stop/start animation, and the main loop: input → scheduler (timers,
// per-frame updates) → actions → draw → drain the autorelease pool.
#include <functional>
#include <memory>
#include <string>

#include "engine/Types.h"

namespace eng {

class Scene;
class Scheduler;
class ActionManager;
class TouchDispatcher;
class KeypadDispatcher;
class Renderer;
class Backend;

class Director {
public:
    static Director* getInstance();
    // The instance if one exists, else null (never creates one: for destructors).
    static Director* getInstanceIfCreated();
    // Tears everything down to the first-use state (tests): the scene, the
    // scheduler, actions, touch and keypad handlers, the backend. When a
    // backend is installed the texture, sprite-frame and animation caches are
    // reset too, since their textures belong to its renderer.
    static void resetInstance();

    // The backend owns the window (or the off-screen surface), input and
    // presentation. The director takes ownership and points the texture cache
    // at the backend's renderer. Replacing a backend resets the caches.
    void setBackend(std::unique_ptr<Backend> backend);
    Backend* getBackend() const { return backend_.get(); }
    Renderer* getRenderer() const;

    // The window (or headless surface) size in pixels; 640 x 960 without a backend.
    Size getWinSize() const;
    Size getWinSizeInPixels() const { return getWinSize(); }
    Size getVisibleSize() const { return getWinSize(); }
    Vec2 getVisibleOrigin() const { return Vec2(); }
    // Called by the window backend when the window changes size: the running
    // scene takes the new size and the resize handler (if set) is told.
    void onWindowResized(const Size& size);
    void setResizeHandler(std::function<void(const Size&)> handler) { onResize_ = std::move(handler); }
    // Called by mainLoop at the start of each frame, before input, with the
    // number of frames run so far (a headless run moves its clock with it).
    void setFrameStartHandler(std::function<void(unsigned long)> handler) { onFrameStart_ = std::move(handler); }

    // Every frame advances the game by exactly the animation interval, also in
    // a window (where it is otherwise the real time that passed): a recorded or
    // replayed game steps as a headless run does, so its frames are the same.
    void setFixedStep(bool on) { fixedStep_ = on; }
    bool isFixedStep() const { return fixedStep_; }
    void setAnimationInterval(double seconds);
    double getAnimationInterval() const { return animationInterval_; }
    void setDisplayStats(bool on) { displayStats_ = on; }
    bool isDisplayStats() const { return displayStats_; }

    void runWithScene(Scene* scene);
    void replaceScene(Scene* scene);
    Scene* getRunningScene() const { return runningScene_; }

    // Paused: scheduled updates and actions stop, drawing goes on.
    void pause();
    void resume();
    bool isPaused() const { return paused_; }
    // Stopped animation: no frames are drawn (and nothing advances).
    void stopAnimation();
    void startAnimation();
    bool isAnimating() const { return animating_; }

    // One frame of the main loop with the given dt: input already delivered by
    // the backend, then a pending scene change, scheduler, actions, draw and
    // present, pool drain.
    void drawScene(float dt);
    // Runs frames until the backend asks to quit or end() is called, or
    // maxFrames frames of this call have run (0: no limit); real-time dt in a
    // window, a fixed animation interval headless.
    void mainLoop(unsigned long maxFrames = 0);
    // Writes what the last frame drew as a PNG; false (logged) on failure.
    bool saveScreenshot(const std::string& path) const;
    void end() { quitRequested_ = true; }
    bool isQuitRequested() const { return quitRequested_; }

    unsigned long getTotalFrames() const { return totalFrames_; }
    // Frames actually drawn and presented, and frames left undrawn because
    // they would have shown what was already on screen.
    unsigned long getDrawnFrames() const { return drawnFrames_; }
    unsigned long getSkippedFrames() const { return skippedFrames_; }
    // Frames drawn only inside the rectangle that changed.
    unsigned long getPartialFrames() const { return partialFrames_; }
    float getDeltaTime() const { return deltaTime_; }

    Scheduler* getScheduler() const { return scheduler_.get(); }
    ActionManager* getActionManager() const { return actionManager_.get(); }
    TouchDispatcher* getTouchDispatcher() const { return touchDispatcher_.get(); }
    KeypadDispatcher* getKeypadDispatcher() const { return keypadDispatcher_.get(); }

    // Called by the backend when the application leaves / comes back to the
    // foreground; the application delegate sets these.
    // Each is passed on once per real change: a second background without a
    // foreground in between is ignored.
    void setLifecycleHandlers(std::function<void()> enterBackground, std::function<void()> enterForeground);
    void notifyEnterBackground();
    void notifyEnterForeground();
    bool isInBackground() const { return inBackground_; }

    // Background colour a frame is cleared to.
    void setClearColor(const Color4B& c) { clearColor_ = c; }
    const Color4B& getClearColor() const { return clearColor_; }

    Director();
    ~Director();

private:
    std::unique_ptr<Backend> backend_;
    std::unique_ptr<Scheduler> scheduler_;
    std::unique_ptr<ActionManager> actionManager_;
    std::unique_ptr<TouchDispatcher> touchDispatcher_;
    std::unique_ptr<KeypadDispatcher> keypadDispatcher_;
    Scene* runningScene_ = nullptr;
    Scene* nextScene_ = nullptr;
    double animationInterval_ = 1.0 / 60.0;
    bool displayStats_ = false;
    bool fixedStep_ = false;
    bool paused_ = false;
    bool animating_ = true;
    bool quitRequested_ = false;
    unsigned long totalFrames_ = 0;
    unsigned long drawnFrames_ = 0;
    unsigned long skippedFrames_ = 0;
    unsigned long partialFrames_ = 0;
    bool haveShownFrame_ = false;
    unsigned long long shownFingerprint_ = 0;
    float deltaTime_ = 0;
    Color4B clearColor_{0, 0, 0, 255};
    bool inBackground_ = false;
    std::function<void()> onBackground_, onForeground_;
    std::function<void(const Size&)> onResize_;
    std::function<void(unsigned long)> onFrameStart_;
    void setNextScene();
};

}  // namespace eng
