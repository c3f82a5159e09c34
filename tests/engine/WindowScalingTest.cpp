// The window keeps the 640x960 design at any size: letterboxed, input mapped
// through the same transform, partial redraws exact; keys and game pads reach
// the screen on top. Driven through SDL's event queue with the dummy driver.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <cmath>
#include <cstring>
#include <map>

#include "engine/Director.h"
#include "engine/KeyInput.h"
#include "engine/Layer.h"
#include "engine/Menu.h"
#include "engine/Renderer.h"
#include "engine/sdl/SdlWindowBackend.h"
#include "tests/support/TestSupport.h"

namespace {

// Converts whatever pixel format the PNG has to bytes in the order r, g, b, a, which PixelAt
// relies on. The caller frees the surface; the result is null if the file can't be read.
SDL_Surface* LoadPng(const std::string& path) {
    SDL_Surface* raw = IMG_Load(path.c_str());
    if (!raw) return nullptr;
    SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(raw);
    return s;
}

// Needs an RGBA32 surface and a point inside it, with y counted down from the top. Rows are
// stepped by pitch because they may be wider than four bytes per pixel.
eng::Color4B PixelAt(SDL_Surface* s, int x, int y) {
    const uint8_t* p = static_cast<const uint8_t*>(s->pixels) + y * s->pitch + x * 4;
    return eng::Color4B(p[0], p[1], p[2], p[3]);
}

// A dialog-like layer: modal for keys and touches, with its own buttons.
struct ModalLayer : eng::Layer, eng::KeyTarget {
    bool isKeyModal() const override { return true; }
    bool onTouchBegan(eng::Touch*) override { return true; }
};

// The screen on top that takes every key (as the game screen does) and writes down what it got.
struct KeyLog : eng::Layer, eng::KeyTarget {
    bool isKeyModal() const override { return true; }
    bool onTouchBegan(eng::Touch*) override { return true; }
    // The parts are joined in a fixed order, so Shift with the right arrow is logged as "right
    // fine down". A release carries no modifiers and is plain "right up".
    bool onKeyDown(eng::Key key, unsigned mods) override {
        log.push_back(std::string(Name(key)) + ((mods & eng::kKeyFine) ? " fine" : "") + " down");
        return true;
    }
    void onKeyUp(eng::Key key) override { log.push_back(std::string(Name(key)) + " up"); }
    // Logged in rounded hundredths so that floats can be compared as text: -0.4667 becomes "aim
    // -47", where plain truncation would give -46.
    void onAimAxis(float v) override { log.push_back("aim " + std::to_string(int(std::lround(v * 100)))); }
    void keyBackClicked() override { log.push_back("back"); }
    static const char* Name(eng::Key k) {
        switch (k) {
            case eng::Key::Left: return "left";
            case eng::Key::Right: return "right";
            case eng::Key::Up: return "up";
            case eng::Key::Down: return "down";
            case eng::Key::Confirm: return "confirm";
            case eng::Key::Fire: return "fire";
            case eng::Key::Swap: return "swap";
            case eng::Key::Pause: return "pause";
        }
        return "?";
    }
    std::vector<std::string> log;
};

// Runs the engine on a real SdlWindowBackend. The helpers put events into SDL's queue and Click
// and Key then run the main loop, so input takes the same way through the backend as a player's
// would. Buttons report back by counting in presses_.
class WindowScalingTest : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::ResetEngine();
        std::string error;
        auto backend = eng::SdlWindowBackend::create("test", 640, 960, error);
        if (!backend) GTEST_SKIP() << "no SDL video here: " << error;
        // The pointers are taken here because the backend is moved into the Director a few lines
        // on, after which the local variable can't be used.
        b_ = backend.get();
        window_ = backend->getSdlWindow();
        windowId_ = SDL_GetWindowID(window_);
        d()->setBackend(std::move(backend));
        scene_ = eng::Scene::create();
        scene_->addChild(eng::LayerColor::create(eng::Color4B(20, 60, 120, 255)));
        d()->runWithScene(scene_);
        // Drops the events that opening the window and starting the scene left in the queue, so
        // that each test sees only its own.
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }
    void TearDown() override { testsupport::ResetEngine(); }
    eng::Director* d() { return eng::Director::getInstance(); }

    // A button of `size` centred on design point (x, y), counting its presses.
    eng::MenuItem* Button(eng::Node* parent, float x, float y, const std::string& name,
                          const eng::Color4B& colour = eng::Color4B(230, 40, 40, 255), float size = 80) {
        // Both states get the same picture, so a press does not change the pixels. The name is
        // captured by value because the callback outlives this call.
        auto* item = eng::MenuItemSprite::create(eng::LayerColor::create(colour, size, size),
                                                 eng::LayerColor::create(colour, size, size),
                                                 [this, name](eng::Ref*) { ++presses_[name]; });
        auto* menu = eng::Menu::createWithItem(item);
        // With the menu at the origin, the item's position counts in the parent's own coordinates.
        menu->setPosition(eng::Vec2(0, 0));
        item->setPosition(eng::Vec2(x, y));
        parent->addChild(menu);
        return item;
    }
    // The main loop runs so that the new size has been taken up before a test reads the viewport
    // or clicks.
    void Resize(int w, int h) {
        SDL_SetWindowSize(window_, w, h);
        d()->mainLoop(2);
    }
    // Where design point (x, y up) is drawn in the window (points, y down).
    SDL_Point Drawn(float x, float y) const {
        // Scales by the viewport and flips y. In a 1280x720 window the viewport is 480x720 at x
        // 400, so the design point (560, 880) is drawn at 400 + 560 * 0.75 = 820 and (960 - 880) *
        // 0.75 = 60.
        const auto& v = b_->getViewport();
        return SDL_Point{int(v.x + x * v.w / 640.0f), int(v.y + (960.0f - y) * v.h / 960.0f)};
    }
    void Click(SDL_Point p) {
        // Press and release are both queued before the loop runs once, so the whole click has to
        // be handled in a single pass.
        for (Uint32 type : {Uint32(SDL_MOUSEBUTTONDOWN), Uint32(SDL_MOUSEBUTTONUP)}) {
            SDL_Event e{};
            e.type = type;
            e.button.windowID = windowId_;
            e.button.button = SDL_BUTTON_LEFT;
            e.button.x = p.x;
            e.button.y = p.y;
            SDL_PushEvent(&e);
        }
        d()->mainLoop(1);
    }
    // Sends a press only, unless `up` is set. The repeat field stays 0, so calling this again for
    // the same key counts as a new press even without a release between. Only the keycode is
    // filled in, not the scancode.
    void Key(SDL_Keycode key, Uint16 mod = 0, bool up = false) {
        SDL_Event e{};
        e.type = up ? SDL_KEYUP : SDL_KEYDOWN;
        e.key.windowID = windowId_;
        e.key.keysym.sym = key;
        e.key.keysym.mod = mod;
        SDL_PushEvent(&e);
        d()->mainLoop(1);
    }
    // Only queues the event, without touching the real window; unlike Click and Key it leaves
    // running the main loop to the caller.
    void Window(Uint8 event) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.windowID = windowId_;
        e.window.event = event;
        SDL_PushEvent(&e);
    }

    eng::SdlWindowBackend* b_ = nullptr;
    SDL_Window* window_ = nullptr;
    Uint32 windowId_ = 0;
    eng::Scene* scene_ = nullptr;
    // Reading a name that was never pressed adds it with 0, so a test can check for no presses
    // directly.
    std::map<std::string, int> presses_;
};

// The picture is scaled by the smaller of w / 640 and h / 960 and centred. For 1280x720 that is
// 0.75, giving 480x720 with (1280 - 480) / 2 = 400 on each side.
struct SizeCase {
    int w, h;
    int vx, vy, vw, vh;  // where the design picture must sit
};

TEST_F(WindowScalingTest, AtEverySizeTheDesignIsLetterboxedAndAClickOnAButtonPressesIt) {
    Button(scene_, 560, 880, "corner");  // where the pause button sits: cut off when the window cropped
    Button(scene_, 320, 480, "middle", eng::Color4B(40, 220, 60, 255));
    const SizeCase cases[] = {
        {480, 720, 0, 0, 480, 720},    {900, 960, 130, 0, 640, 960},  {1280, 720, 400, 0, 480, 720},
        {640, 960, 0, 0, 640, 960},    {640, 1200, 0, 120, 640, 960}, {1000, 1500, 0, 0, 1000, 1500},
    };
    for (const SizeCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        Resize(c.w, c.h);
        EXPECT_EQ(d()->getWinSize(), eng::Size(640, 960));  // the game never sees the window's size
        EXPECT_EQ(d()->getRunningScene()->getContentSize(), eng::Size(640, 960));
        const auto& v = b_->getViewport();
        EXPECT_EQ(v.x, c.vx);
        EXPECT_EQ(v.y, c.vy);
        EXPECT_EQ(v.w, c.vw);
        EXPECT_EQ(v.h, c.vh);
        // Bars alone count as scaled: at 900x960 the picture keeps its own size but is shifted by
        // 130, so input still has to be mapped.
        EXPECT_EQ(b_->isScaled(), !(c.w == 640 && c.h == 960));
        presses_.clear();
        // Near the corner of a button as well as its middle: the mapping must be exact, not roughly right.
        Click(Drawn(560, 880));
        // The button reaches 40 points from its centre, so 35 is just inside and the 45 used
        // further down just outside. At a scale of 0.75 those 5 points are less than 4 pixels.
        Click(Drawn(320 - 35, 480 + 35));
        Click(Drawn(320 + 35, 480 - 35));
        EXPECT_EQ(presses_["corner"], 1);
        EXPECT_EQ(presses_["middle"], 2);
        Click(Drawn(320 + 45, 480));  // just beside the button
        Click(Drawn(100, 100));
        EXPECT_EQ(presses_["middle"], 2);
        const std::string shot = "/tmp/letterbox_" + std::to_string(c.w) + "x" + std::to_string(c.h) + ".png";
        // Takes the whole window with its bars, whereas the renderer's readPixels, used in the
        // next test, gives the 640x960 design picture.
        ASSERT_TRUE(b_->saveWindowScreenshot(shot));
        SDL_Surface* s = LoadPng(shot);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->w, c.w);
        EXPECT_EQ(s->h, c.h);
        const SDL_Point m = Drawn(320, 480);
        EXPECT_EQ(PixelAt(s, m.x, m.y), eng::Color4B(40, 220, 60, 255));
        // Samples the middle of the left bar, or below of the top one, which has to be opaque
        // black. A size without that bar has nothing to sample.
        if (c.vx > 0) {
            EXPECT_EQ(PixelAt(s, c.vx / 2, c.h / 2), eng::Color4B(0, 0, 0, 255));
        }
        if (c.vy > 0) {
            EXPECT_EQ(PixelAt(s, c.w / 2, c.vy / 2), eng::Color4B(0, 0, 0, 255));
        }
        SDL_FreeSurface(s);
    }
}

TEST_F(WindowScalingTest, AFrameDrawnOnlyWhereItChangedEqualsAFullOneWhenScaled) {
    // Still pieces in several colours and one that moves.
    for (int i = 0; i < 6; ++i) {
        auto* piece = eng::LayerColor::create(eng::Color4B(uint8_t(40 * i), 200, uint8_t(250 - 40 * i), 255), 90, 70);
        piece->setPosition(eng::Vec2(30 + 95 * i, 100 + 120 * i));
        scene_->addChild(piece);
    }
    // The mover is see-through, so painting it over an area that was not redrawn from the
    // background up would blend it twice and show in the comparison. Its odd size and fractional
    // steps put its edges between pixels.
    auto* mover = eng::LayerColor::create(eng::Color4B(250, 250, 40, 200), 37, 23);
    scene_->addChild(mover);
    for (const SizeCase& c : {SizeCase{900, 960, 0, 0, 0, 0}, SizeCase{480, 720, 0, 0, 0, 0}, SizeCase{1280, 720, 0, 0, 0, 0}}) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        Resize(c.w, c.h);
        // Redrawing only a part relies on the rest of the last frame still being there.
        ASSERT_TRUE(b_->keepsPixelsBetweenFrames());
        const unsigned long partialBefore = d()->getPartialFrames();
        for (int f = 0; f < 12; ++f) {
            mover->setPosition(eng::Vec2(13.5f + 41.25f * f, 700 - 33.7f * f));
            d()->mainLoop(1);
        }
        // More than 8 of the 12 frames must be partial, which leaves room for a few full ones
        // after the resize.
        EXPECT_GT(d()->getPartialFrames(), partialBefore + 8);
        eng::Renderer* r = d()->getRenderer();
        // The partial picture has to be copied first, because the full pass below draws over it.
        // That pass visits the whole scene directly instead of going through the main loop.
        SDL_Surface* partial = r->readPixels();
        r->beginFrame(d()->getClearColor());
        scene_->visit(r, eng::AffineTransform::identity());
        r->endFrame();
        SDL_Surface* full = r->readPixels();
        ASSERT_TRUE(partial && full);
        ASSERT_EQ(partial->w, 640);
        ASSERT_EQ(full->h, 960);
        // Counts rows rather than comparing one block, since the bytes between the end of a row
        // and its pitch are not part of the picture.
        int differing = 0;
        for (int y = 0; y < 960; ++y)
            differing += std::memcmp(static_cast<uint8_t*>(partial->pixels) + y * partial->pitch,
                                     static_cast<uint8_t*>(full->pixels) + y * full->pitch, 640 * 4) != 0;
        EXPECT_EQ(differing, 0) << "rows that differ";
        SDL_FreeSurface(partial);
        SDL_FreeSurface(full);
    }
}

// Stands outside the fixture because that opens its window at the design size, while here the size
// asked for is what is tested.
TEST(WindowOpening, AFirstStartFitsTheDesktopInTheDesignsShapeAndARememberedSizeIsKept) {
    testsupport::ResetEngine();
    SDL_Rect usable{};
    std::string error;
    struct Case {
        int w, h;
        bool fit;
    };
    for (const Case& c : {Case{eng::SdlWindowBackend::kFitDesktop, eng::SdlWindowBackend::kFitDesktop, true},
                          Case{900, 700, false}, Case{5, 5, false}}) {
        auto b = eng::SdlWindowBackend::create("test", 640, 960, error, c.w, c.h);
        if (!b) GTEST_SKIP() << "no SDL video here: " << error;
        // Asked only after the window exists, because SDL answers this once its video subsystem is
        // running.
        ASSERT_EQ(SDL_GetDisplayUsableBounds(0, &usable), 0);
        int w = 0, h = 0;
        SDL_GetWindowSize(b->getSdlWindow(), &w, &h);
        if (c.fit) {
            EXPECT_LE(h, usable.h);
            EXPECT_LE(w, usable.w);
            // The tolerance covers rounding to whole points: a height of 700 wants a width of
            // 466.67, and 467 / 700 is 0.6671.
            EXPECT_NEAR(double(w) / h, 640.0 / 960.0, 0.01);
            // With enough room the window opens at the design height and is not enlarged to fill
            // the desktop. On a lower one only the shape and the limits are checked.
            if (usable.h >= 1100) {
                EXPECT_EQ(h, 960);
            }
        } else if (c.w == 900) {
            EXPECT_EQ(w, 900);
            EXPECT_EQ(h, 700);
        } else {
            EXPECT_EQ(w, 640) << "a size no window can have opens at the design size";
            EXPECT_EQ(h, 960);
        }
    }
}

TEST_F(WindowScalingTest, F11AndAltEnterSwitchFullScreenAndTellTheWindowState) {
    int told = 0;
    b_->setWindowStateHandler([&told] { ++told; });
    Resize(700, 900);
    // The resize may have called the handler already, so counting starts again here.
    told = 0;
    Key(SDLK_F11);
    EXPECT_TRUE(b_->isFullscreen());
    Key(SDLK_RETURN, KMOD_LALT);
    EXPECT_FALSE(b_->isFullscreen());
    // One call for each switch is the least; size changes on the way may add more.
    EXPECT_GE(told, 2);
    int w = 0, h = 0;
    // Still the size set before going full screen, not that of the screen.
    b_->getWindowedSize(w, h);
    EXPECT_EQ(w, 700);
    EXPECT_EQ(h, 900);
    Key(SDLK_RETURN);  // Enter alone is not a full-screen switch
    EXPECT_FALSE(b_->isFullscreen());
}

// Full screen and back, with the window system's size events arriving late
// (after the switch back): the window's own size and layout come back, and
// the size kept for the next start is the window's, not the screen's.
TEST_F(WindowScalingTest, LeavingFullScreenRestoresTheWindowsSizeLayoutAndRememberedSize) {
    struct Kept {
        int w = 0, h = 0;
    } kept;
    // Asks for the windowed size at every notice, as a program saving it would, so the last call
    // decides what is kept. A full-screen size reported late would show up here.
    b_->setWindowStateHandler([this, &kept] { b_->getWindowedSize(kept.w, kept.h); });
    // The first size has the design's shape. The second leaves bars at the sides, and so does the
    // third, which is also smaller than the design: a scale of 0.625 gives a 400x600 picture.
    for (const SDL_Point size : {SDL_Point{1000, 1500}, SDL_Point{1000, 1000}, SDL_Point{500, 600}}) {
        Resize(size.x, size.y);
        const auto before = b_->getViewport();
        Key(SDLK_F11);
        ASSERT_TRUE(b_->isFullscreen());
        Key(SDLK_F11, 0);  // straight back, before another frame
        ASSERT_FALSE(b_->isFullscreen());
        // Gives the late size events time to be handled before anything is measured.
        d()->mainLoop(3);
        int w = 0, h = 0;
        SDL_GetWindowSize(window_, &w, &h);
        EXPECT_EQ(w, size.x);
        EXPECT_EQ(h, size.y);
        const auto after = b_->getViewport();
        EXPECT_EQ(after.x, before.x) << size.x << "x" << size.y;
        EXPECT_EQ(after.y, before.y);
        EXPECT_EQ(after.w, before.w);
        EXPECT_EQ(after.h, before.h);
        EXPECT_EQ(kept.w, size.x);
        EXPECT_EQ(kept.h, size.y);
    }
}

TEST_F(WindowScalingTest, AMinimisedWindowDrawsNothingAndIsDrawnAgainWhenRestored) {
    auto* mover = eng::LayerColor::create(eng::Color4B(250, 250, 40, 255), 30, 30);
    scene_->addChild(mover);
    d()->mainLoop(2);
    Window(SDL_WINDOWEVENT_MINIMIZED);
    d()->mainLoop(1);
    // Read after the pass that handles the minimise event, so a frame drawn before it is not
    // counted.
    const unsigned long drawn = d()->getDrawnFrames();
    for (int f = 0; f < 5; ++f) {
        // Something changes in every pass, so a count that stands still is due to the minimised
        // state and not to an idle scene.
        mover->setPosition(eng::Vec2(10.0f * f, 10));
        d()->mainLoop(1);
    }
    EXPECT_EQ(d()->getDrawnFrames(), drawn);
    Window(SDL_WINDOWEVENT_RESTORED);
    d()->mainLoop(1);
    // One pass gives exactly one frame, which shows the result of all the moves missed meanwhile.
    EXPECT_EQ(d()->getDrawnFrames(), drawn + 1);
}

TEST_F(WindowScalingTest, ArrowKeysMoveAVisibleFocusRingAndEnterPressesTheButton) {
    Resize(900, 960);
    eng::MenuItem* left = Button(scene_, 160, 480, "left");
    eng::MenuItem* mid = Button(scene_, 320, 480, "mid");
    eng::MenuItem* right = Button(scene_, 480, 480, "right");
    eng::MenuItem* below = Button(scene_, 320, 240, "below");
    eng::MenuItem* hidden = Button(scene_, 320, 700, "hidden");
    hidden->setVisible(false);
    EXPECT_EQ(eng::KeyRouter::getFocusedItem(), nullptr);
    Key(SDLK_UP);  // the first press shows the ring, on the button nearest the middle
    EXPECT_EQ(eng::KeyRouter::getFocusedItem(), mid);
    EXPECT_NE(mid->getChildByTag(eng::KeyRouter::kFocusRingTag), nullptr);
    // The hidden button lies straight above at y 700, but an invisible one is passed over, and
    // with nowhere to go the ring stays.
    Key(SDLK_UP);  // nothing visible above
    EXPECT_EQ(eng::KeyRouter::getFocusedItem(), mid);
    Key(SDLK_RIGHT);
    EXPECT_EQ(eng::KeyRouter::getFocusedItem(), right);
    EXPECT_EQ(mid->getChildByTag(eng::KeyRouter::kFocusRingTag), nullptr);
    // The first press goes back to the middle button, the second on to the left one.
    Key(SDLK_LEFT);
    Key(SDLK_LEFT);
    EXPECT_EQ(eng::KeyRouter::getFocusedItem(), left);
    // The lower button is 160 to the side and 240 down, so it still counts as being below.
    Key(SDLK_DOWN);
    EXPECT_EQ(eng::KeyRouter::getFocusedItem(), below);
    below->setEnabled(false);  // a button switched off loses the ring at the next key
    Key(SDLK_RIGHT);
    EXPECT_NE(eng::KeyRouter::getFocusedItem(), below);
    below->setEnabled(true);
    // From any of the three buttons in the upper row the lower one is at most 160 aside and 240
    // down, so this works wherever the ring went.
    Key(SDLK_DOWN);
    EXPECT_EQ(eng::KeyRouter::getFocusedItem(), below);
    Key(SDLK_RETURN);
    Key(SDLK_KP_ENTER);
    EXPECT_EQ(presses_["below"], 2);
    EXPECT_EQ(presses_["hidden"], 0);
    // A click hands control back to the pointer: the ring goes.
    Click(Drawn(20, 20));
    EXPECT_EQ(eng::KeyRouter::getFocusedItem(), nullptr);
    EXPECT_EQ(below->getChildByTag(eng::KeyRouter::kFocusRingTag), nullptr);
}

// The ring starts on the button a player most likely wants, wherever it is;
// Enter presses that button before any arrow; an arrow goes to the nearest
// button in its direction, not to a nearer one off to the side.
TEST_F(WindowScalingTest, FocusStartsOnTheButtonMostWantedAndArrowsGoStraightOn) {
    eng::MenuItem* centre = Button(scene_, 320, 480, "centre");
    eng::MenuItem* wanted = Button(scene_, 160, 200, "wanted");
    eng::MenuItem* gear = Button(scene_, 560, 100, "gear");
    eng::MenuItem* above = Button(scene_, 560, 500, "above");
    eng::MenuItem* aside = Button(scene_, 440, 190, "aside");
    wanted->setFocusPreferred(true);
    Key(SDLK_RETURN);
    EXPECT_EQ(presses_["wanted"], 1) << "Enter before any arrow";
    EXPECT_EQ(eng::KeyRouter::getFocusedItem(), wanted);
    // A click on an empty spot takes the ring away, so the next key meets the same state as at the
    // start.
    Click(Drawn(20, 900));
    ASSERT_EQ(eng::KeyRouter::getFocusedItem(), nullptr);
    Key(SDLK_DOWN);
    EXPECT_EQ(eng::KeyRouter::getFocusedItem(), wanted) << "not the button nearest the middle";
    wanted->setFocusPreferred(false);
    Click(Drawn(20, 900));
    Key(SDLK_RETURN);
    EXPECT_EQ(eng::KeyRouter::getFocusedItem(), nullptr) << "without a button most wanted Enter waits for an arrow";
    Key(SDLK_UP);
    EXPECT_EQ(eng::KeyRouter::getFocusedItem(), centre);
    // Straight up from the gear, past the button up and to the left.
    for (int i = 0; i < 3; ++i) Key(SDLK_RIGHT);
    // More presses than needed do no harm, since the ring stays put when nothing lies further that
    // way. They end on the gear, the lowest button.
    for (int i = 0; i < 3; ++i) Key(SDLK_DOWN);
    ASSERT_EQ(eng::KeyRouter::getFocusedItem(), gear);
    // The button at (440, 190) is nearer but 120 to the left and only 90 up, which is more
    // sideways than upwards. The one at (560, 500) is 400 straight up.
    Key(SDLK_UP);
    EXPECT_EQ(eng::KeyRouter::getFocusedItem(), above);
    Key(SDLK_DOWN);
    EXPECT_EQ(eng::KeyRouter::getFocusedItem(), aside) << "nearer than the gear, and no more than 45 degrees aside";
    // The wanted button is 280 to the left and 10 up; the centre one is only 120 to the left but
    // 290 up.
    Key(SDLK_LEFT);
    EXPECT_EQ(eng::KeyRouter::getFocusedItem(), wanted);
    EXPECT_EQ(presses_["centre"] + presses_["gear"] + presses_["above"] + presses_["aside"], 0);
}

TEST_F(WindowScalingTest, ADialogKeepsTheFocusRingOnItsOwnButtons) {
    Button(scene_, 320, 480, "map");
    auto* dialog = eng::CreateWithInit<ModalLayer>();
    dialog->setTouchPriority(-130);
    dialog->setTouchEnabled(true);
    scene_->addChild(dialog);
    // The dialog's buttons live in a menu inside it, as the game's dialogs build them.
    eng::MenuItem* ok = Button(dialog, 200, 300, "ok");
    eng::MenuItem* cancel = Button(dialog, 440, 300, "cancel");
    // Both buttons are 120 from the design's middle, so either may get the ring first. The right
    // arrow after it ends on cancel in both cases: it moves there from ok, or stays.
    Key(SDLK_DOWN);
    EXPECT_TRUE(eng::KeyRouter::getFocusedItem() == ok || eng::KeyRouter::getFocusedItem() == cancel);
    Key(SDLK_RIGHT);
    EXPECT_EQ(eng::KeyRouter::getFocusedItem(), cancel);
    Key(SDLK_UP);  // the map's button is above, but under the dialog
    EXPECT_EQ(eng::KeyRouter::getFocusedItem(), cancel);
    Key(SDLK_SPACE);
    EXPECT_EQ(presses_["cancel"], 1);
    EXPECT_EQ(presses_["map"], 0);
    dialog->removeFromParent();
    // With the dialog gone, the first arrow only shows the ring, on the one button left, and Enter
    // then presses it.
    Key(SDLK_UP);
    Key(SDLK_RETURN);
    EXPECT_EQ(presses_["map"], 1);
}

TEST_F(WindowScalingTest, AGamePadPluggedInWhilePlayingMovesTheFocusAndPresses) {
    Button(scene_, 160, 480, "left");
    Button(scene_, 320, 480, "mid");
    // The dummy window never has the keyboard focus, and SDL keeps pad events
    // from unfocused windows.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    // Made as a game controller with the full set of axes and buttons, so the controller constants
    // can be used below as plain joystick button and axis numbers.
    const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                                SDL_CONTROLLER_BUTTON_MAX, 0);
    // SDL can be built without virtual joysticks, in which case attaching one fails.
    if (index < 0) GTEST_SKIP() << "no virtual game pads here: " << SDL_GetError();
    d()->mainLoop(2);
    ASSERT_EQ(b_->getControllerCount(), 1u);
    // The test's own handle, needed to set the pad's state and closed by the test itself before
    // the pad is detached.
    SDL_Joystick* pad = SDL_JoystickOpen(index);
    ASSERT_NE(pad, nullptr);
    // SDL passes a virtual button's state on when it next updates its joysticks, so press and
    // release each need a pass of the loop; set back to back, the press would be lost.
    auto press = [&](int button) {
        SDL_JoystickSetVirtualButton(pad, button, 1);
        d()->mainLoop(1);
        SDL_JoystickSetVirtualButton(pad, button, 0);
        d()->mainLoop(1);
    };
    // The first press shows the ring on the button in the middle, the second moves it to the left
    // one.
    press(SDL_CONTROLLER_BUTTON_DPAD_LEFT);
    press(SDL_CONTROLLER_BUTTON_DPAD_LEFT);
    press(SDL_CONTROLLER_BUTTON_A);
    EXPECT_EQ(presses_["left"], 1);
    EXPECT_EQ(presses_["mid"], 0);
    SDL_JoystickClose(pad);
    SDL_JoystickDetachVirtual(index);
    d()->mainLoop(2);
    EXPECT_EQ(b_->getControllerCount(), 0u);
    // Hints hold for the whole process, so this one is cleared again for the tests that follow.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, nullptr);
}

TEST_F(WindowScalingTest, EveryKeyAndPadControlReachesTheScreenOnTopAsTheGamesOwnKey) {
    auto* screen = eng::CreateWithInit<KeyLog>();
    screen->setTouchPriority(-130);
    screen->setTouchEnabled(true);
    screen->setKeypadEnabled(true);
    scene_->addChild(screen);
    d()->mainLoop(1);
    struct KeyCase {
        SDL_Keycode key;
        Uint16 mod;
        bool up;
        const char* heard;  // "" when nothing
    };
    // All cases share one window, so F11 comes twice to leave it out of full screen. Escape is
    // heard once, on the press, and as "back" rather than as a key.
    const KeyCase keys[] = {
        {SDLK_LEFT, 0, false, "left down"},      {SDLK_LEFT, 0, true, "left up"},
        {SDLK_RIGHT, KMOD_LSHIFT, false, "right fine down"}, {SDLK_RIGHT, 0, true, "right up"},
        {SDLK_UP, 0, false, "up down"},          {SDLK_DOWN, 0, false, "down down"},
        {SDLK_SPACE, 0, false, "fire down"},     {SDLK_RETURN, 0, false, "confirm down"},
        {SDLK_KP_ENTER, 0, false, "confirm down"}, {SDLK_TAB, 0, false, "swap down"},
        {SDLK_p, 0, false, "pause down"},        {SDLK_ESCAPE, 0, false, "back"},
        {SDLK_ESCAPE, 0, true, ""},              {SDLK_q, 0, false, ""},
        {SDLK_F11, 0, false, ""},                {SDLK_F11, 0, false, ""},  // full screen and back: not game keys
    };
    for (const KeyCase& k : keys) {
        SCOPED_TRACE(SDL_GetKeyName(k.key));
        screen->log.clear();
        Key(k.key, k.mod, k.up);
        // An empty `heard` stands for an empty log, not for one entry without text. Comparing the
        // whole log also catches extra entries.
        EXPECT_EQ(screen->log, *k.heard ? std::vector<std::string>{k.heard} : std::vector<std::string>{});
    }
    // A key held down repeats in SDL; the game hears one press until it is let go.
    screen->log.clear();
    // Built by hand because Key leaves the repeat field at 0.
    SDL_Event held{};
    held.type = SDL_KEYDOWN;
    held.key.windowID = windowId_;
    held.key.keysym.sym = SDLK_LEFT;
    held.key.repeat = 1;
    SDL_PushEvent(&held);
    d()->mainLoop(1);
    EXPECT_TRUE(screen->log.empty());

    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                                SDL_CONTROLLER_BUTTON_MAX, 0);
    // The keyboard checks above have already run by now, so only the pad's part is skipped.
    if (index < 0) GTEST_SKIP() << "no virtual game pads here: " << SDL_GetError();
    d()->mainLoop(2);
    SDL_Joystick* pad = SDL_JoystickOpen(index);
    ASSERT_NE(pad, nullptr);
    struct PadCase {
        int button;
        std::vector<std::string> heard;  // on press and release
    };
    // B gives a single "back" on the press and nothing on release, and Y is not used at all. The
    // d-pad sends the same keys as the arrows.
    const PadCase buttons[] = {
        {SDL_CONTROLLER_BUTTON_A, {"confirm down", "confirm up"}},
        {SDL_CONTROLLER_BUTTON_B, {"back"}},
        {SDL_CONTROLLER_BUTTON_X, {"swap down", "swap up"}},
        {SDL_CONTROLLER_BUTTON_START, {"pause down", "pause up"}},
        {SDL_CONTROLLER_BUTTON_DPAD_LEFT, {"left down", "left up"}},
        {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, {"right down", "right up"}},
        {SDL_CONTROLLER_BUTTON_DPAD_UP, {"up down", "up up"}},
        {SDL_CONTROLLER_BUTTON_DPAD_DOWN, {"down down", "down up"}},
        {SDL_CONTROLLER_BUTTON_Y, {}},
    };
    for (const PadCase& b : buttons) {
        SCOPED_TRACE(b.button);
        screen->log.clear();
        SDL_JoystickSetVirtualButton(pad, b.button, 1);
        d()->mainLoop(1);
        SDL_JoystickSetVirtualButton(pad, b.button, 0);
        d()->mainLoop(1);
        EXPECT_EQ(screen->log, b.heard);
    }
    // The stick: a dead zone of a quarter around the middle, then the rest of
    // the travel spread over 0..1 (0.6 of full travel is (0.6 - 0.25) / 0.75).
    struct AxisCase {
        Sint16 value;
        const char* heard;
    };
    // The order matters, as each value follows on from the one before. 4000 is about 0.12 of full
    // travel, within the dead zone with the aim already at rest, so nothing is heard. -19660 is
    // -0.6, giving -0.35 / 0.75 = -0.467, logged as -47. The final 0 is heard because the aim was
    // still off centre.
    const AxisCase axes[] = {{4000, ""}, {32767, "aim 100"}, {-32768, "aim -100"}, {-19660, "aim -47"}, {0, "aim 0"}};
    for (const AxisCase& a : axes) {
        SCOPED_TRACE(a.value);
        screen->log.clear();
        SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTX, a.value);
        d()->mainLoop(1);
        EXPECT_EQ(screen->log, *a.heard ? std::vector<std::string>{a.heard} : std::vector<std::string>{});
    }
    // Unplugged with the stick pushed: the aim comes to rest.
    SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTX, 32767);
    d()->mainLoop(1);
    // Drops the "aim 100" from pushing the stick, so the log below holds only what unplugging
    // causes.
    screen->log.clear();
    SDL_JoystickClose(pad);
    SDL_JoystickDetachVirtual(index);
    d()->mainLoop(2);
    EXPECT_EQ(screen->log, std::vector<std::string>{"aim 0"});
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, nullptr);
}

}  // namespace
