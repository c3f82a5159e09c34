// The window backend turns SDL events into engine input. SDL's dummy video
// driver gives a real window object without a display.
#include <gtest/gtest.h>

#include <SDL.h>

#include "engine/Director.h"
#include "engine/Layer.h"
#include "engine/sdl/SdlWindowBackend.h"
#include "tests/support/TestSupport.h"

namespace {

// Pushes hand-made SDL events at a real window backend and checks what the engine makes of them.
// The helpers only queue events; they take effect when mainLoop runs, so a test queues a sequence
// first and then steps. The recording layer and the lifecycle handlers append to one log, which
// lets a single comparison cover the order of touches, keys and background changes.
struct Recorder : eng::Layer {
    bool onTouchBegan(eng::Touch* t) override {
        log.push_back("began " + Point(t));
        return true;
    }
    void onTouchMoved(eng::Touch* t) override { log.push_back("moved " + Point(t)); }
    void onTouchEnded(eng::Touch* t) override { log.push_back("ended " + Point(t)); }
    void keyBackClicked() override { log.push_back("back"); }
    // Coordinates are cut to whole numbers so that log entries can be compared as exact text.
    static std::string Point(eng::Touch* t) {
        return std::to_string(t->id) + " " + std::to_string(int(t->getLocation().x)) + "," +
               std::to_string(int(t->getLocation().y));
    }
    std::vector<std::string> log;
};

class SdlWindowBackendTest : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::ResetEngine();
        std::string error;
        auto backend = eng::SdlWindowBackend::create("test", 640, 960, error);
        // A skip here leaves rec_ null. That is fine because the test body does not run after a
        // skip in SetUp, and TearDown does not touch rec_.
        if (!backend) GTEST_SKIP() << "no SDL video here: " << error;
        // The window and its id are read before the backend is moved into the director, since the
        // local pointer is empty afterwards.
        window_ = backend->getSdlWindow();
        windowId_ = SDL_GetWindowID(window_);
        d()->setBackend(std::move(backend));
        // Both handlers reach the log through rec_, which is assigned further down, so they must
        // not fire before then.
        d()->setLifecycleHandlers([this] { log().push_back("background"); }, [this] { log().push_back("foreground"); });
        eng::Scene* scene = eng::Scene::create();
        rec_ = eng::CreateWithInit<Recorder>();
        rec_->setTouchEnabled(true);
        rec_->setKeypadEnabled(true);
        scene->addChild(rec_);
        d()->runWithScene(scene);
        // Opening the window can queue events of its own; they are dropped so that the tests see
        // only what they push.
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }
    void TearDown() override { testsupport::ResetEngine(); }
    eng::Director* d() { return eng::Director::getInstance(); }
    std::vector<std::string>& log() { return rec_->log; }

    // SDL_Event is a union, so motion and button events must each fill their own member. Positions
    // are window pixels with y pointing down.
    void Mouse(Uint32 type, int x, int y) {
        SDL_Event e{};
        e.type = type;
        if (type == SDL_MOUSEMOTION) {
            e.motion.windowID = windowId_;
            e.motion.x = x;
            e.motion.y = y;
        } else {
            e.button.windowID = windowId_;
            e.button.button = SDL_BUTTON_LEFT;
            e.button.x = x;
            e.button.y = y;
        }
        SDL_PushEvent(&e);
    }
    void Window(Uint8 event) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.windowID = windowId_;
        e.window.event = event;
        SDL_PushEvent(&e);
    }
    void Key(SDL_Keycode key) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.windowID = windowId_;
        e.key.keysym.sym = key;
        SDL_PushEvent(&e);
    }

    SDL_Window* window_ = nullptr;
    Uint32 windowId_ = 0;
    Recorder* rec_ = nullptr;
};

// The window is 960 high, so y 60 from the top becomes 960 - 60 = 900.
TEST_F(SdlWindowBackendTest, MouseBecomesTouchZeroWithYUp) {
    Mouse(SDL_MOUSEMOTION, 5, 5);  // hovering is not a touch
    Mouse(SDL_MOUSEBUTTONDOWN, 100, 60);
    Mouse(SDL_MOUSEMOTION, 110, 70);
    Mouse(SDL_MOUSEBUTTONUP, 120, 80);
    d()->mainLoop(1);
    EXPECT_EQ(log(), (std::vector<std::string>{"began 0 100,900", "moved 0 110,890", "ended 0 120,880"}));
}

// Finger positions are fractions of the window: 0.5 * 640 = 320, and 960 - 0.25 * 960 = 720. SDL's
// finger id 77 becomes touch 1, distinct from the mouse's touch 0.
TEST_F(SdlWindowBackendTest, FingersBecomeTheirOwnTouches) {
    SDL_Event e{};
    e.type = SDL_FINGERDOWN;
    e.tfinger.fingerId = 77;
    e.tfinger.x = 0.5f;
    e.tfinger.y = 0.25f;
    SDL_PushEvent(&e);
    // The event is reused, so the release carries the same finger id and position as the press.
    e.type = SDL_FINGERUP;
    SDL_PushEvent(&e);
    d()->mainLoop(1);
    EXPECT_EQ(log(), (std::vector<std::string>{"began 1 320,720", "ended 1 320,720"}));
}

// Minimizing and losing focus both mean background, yet only one entry is logged; the same goes
// for the way back.
TEST_F(SdlWindowBackendTest, BackgroundAndForegroundOnlyOnRealChangesEscapeIsBackQuitEnds) {
    Window(SDL_WINDOWEVENT_MINIMIZED);
    Window(SDL_WINDOWEVENT_FOCUS_LOST);
    Window(SDL_WINDOWEVENT_RESTORED);
    Window(SDL_WINDOWEVENT_FOCUS_GAINED);
    Key(SDLK_ESCAPE);
    d()->mainLoop(1);
    EXPECT_EQ(log(), (std::vector<std::string>{"background", "foreground", "back"}));
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    // Up to 100 frames are allowed, but the quit event stops the loop before another one is
    // counted, so the total stays at 1.
    d()->mainLoop(100);
    EXPECT_TRUE(d()->isQuitRequested());
    EXPECT_EQ(d()->getTotalFrames(), 1u);
}

TEST_F(SdlWindowBackendTest, ResizingKeepsTheDesignSizeTheGameSees) {
    // The picture is scaled into the window (WindowScalingTest); the game's
    // layout never changes under it.
    eng::Size told;
    d()->setResizeHandler([&told](const eng::Size& s) { told = s; });
    SDL_SetWindowSize(window_, 480, 720);
    d()->mainLoop(2);
    EXPECT_EQ(d()->getWinSize(), eng::Size(640, 960));
    EXPECT_EQ(told, eng::Size(640, 960));
    EXPECT_EQ(d()->getRunningScene()->getContentSize(), eng::Size(640, 960));
    // Window points are scaled to the design: 240 * 640 / 480 = 320 and 360 * 960 / 720 = 480,
    // which flipping y leaves at 480.
    Mouse(SDL_MOUSEBUTTONDOWN, 240, 360);  // the middle of the window is the middle of the design
    d()->mainLoop(1);
    EXPECT_EQ(log(), (std::vector<std::string>{"began 0 320,480"}));
}

TEST_F(SdlWindowBackendTest, FrameTimeIsRealButCapped) {
    eng::Backend* b = d()->getBackend();
    // This first call sets the starting time for the next one, which then measures the 300 ms
    // sleep and returns the cap instead.
    b->beginFrame(1.0 / 60);
    SDL_Delay(300);
    EXPECT_FLOAT_EQ(b->beginFrame(1.0 / 60), eng::SdlWindowBackend::kMaxFrameDelta);
    // Called straight after the previous frame, so the backend has to wait out the interval
    // itself. The small tolerance absorbs timer rounding.
    const float dt = b->beginFrame(1.0 / 60);
    EXPECT_GE(dt, 1.0f / 60 - 1e-4f) << "paced to the animation interval";
    EXPECT_LT(dt, 0.05f);
}

}  // namespace
