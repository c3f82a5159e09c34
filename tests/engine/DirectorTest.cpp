// The frame: its fixed order, pausing, stopped animation, scene changes,
// lifecycle events and the screenshot of a headless frame.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <string>
#include <vector>

#include "engine/Action.h"
#include "engine/Director.h"
#include "engine/Layer.h"
#include "engine/Scheduler.h"
#include "engine/headless/HeadlessBackend.h"
#include "tests/support/TestSupport.h"

namespace {

using eng::Node;

// The tests hang probes on the scene that write into a log, then compare the log with the expected
// order of steps. The fixture itself adds no state.
class DirectorTest : public testsupport::HeadlessFixture {};

// Logs its steps of the frame: touch, update, action, draw, death.
struct FrameProbe : eng::Layer {
    // Not owned. It must be set before the first frame, because the methods below use it without a
    // check, and it must outlive the probe's last call.
    std::vector<std::string>* log = nullptr;
    bool onTouchBegan(eng::Touch*) override {
        log->push_back("input");
        // Declines the touch, so no later events of that touch are asked for.
        return false;
    }
    void update(float) override { log->push_back("update"); }
    void draw(eng::Renderer*, const eng::AffineTransform&) override { log->push_back("draw"); }
};

// Writes to the log when it is destroyed. Created autoreleased during a frame, it shows when the
// pool of that frame is drained.
struct Mortal : eng::Ref {
    std::vector<std::string>* log;
    explicit Mortal(std::vector<std::string>* l) : log(l) {}
    ~Mortal() override { log->push_back("drain"); }
};

TEST_F(DirectorTest, AFrameRunsInputSchedulerActionsDrawThenDrain) {
    std::vector<std::string> log;
    auto* probe = eng::CreateWithInit<FrameProbe>();
    probe->log = &log;
    probe->setTouchEnabled(true);
    scene()->addChild(probe);
    probe->scheduleUpdate();
    // The object is made in the timer step, so it has to live through the actions and the drawing
    // and die after both.
    probe->schedule([&log](float) { log.push_back("timer"); (new Mortal(&log))->autorelease(); }, "t");
    probe->runAction(eng::RepeatForever::create(
        eng::Sequence::create(eng::DelayTime::create(0), eng::CallFunc::create([&log] { log.push_back("action"); }))));
    // The first frame gets the timers and the action going; its entries are cleared so that the
    // log holds exactly one whole frame.
    StepFrames(1);
    log.clear();
    // The first field is the frame on which the event is delivered. Frames count from 0, so the
    // current total is the number of the next frame.
    backend()->queueEvent({director()->getTotalFrames(), eng::InputEvent::Kind::Down, eng::Vec2(1, 1), 0});
    StepFrames(1);
    EXPECT_EQ(log, (std::vector<std::string>{"input", "update", "timer", "action", "draw", "drain"}));
}

TEST_F(DirectorTest, TheMainLoopAnnouncesEachFrameBeforeItsInput) {
    // A headless run moves its clock here, so the frame's input and timers see
    // the frame's own time.
    std::vector<std::string> log;
    auto* probe = eng::CreateWithInit<FrameProbe>();
    probe->log = &log;
    probe->setTouchEnabled(true);
    scene()->addChild(probe);
    probe->scheduleUpdate();
    director()->setFrameStartHandler([&log](unsigned long frame) { log.push_back("start " + std::to_string(frame)); });
    // One more than the current total puts the touch on the second of the three frames, so "input"
    // must follow "start 1" and appear nowhere else.
    backend()->queueEvent({director()->getTotalFrames() + 1, eng::InputEvent::Kind::Down, eng::Vec2(1, 1), 0});
    director()->mainLoop(3);
    EXPECT_EQ(log, (std::vector<std::string>{"start 0", "update", "draw", "start 1", "input", "update", "draw",
                                             "start 2", "update", "draw"}));
    // The handler refers to the local log, so it is removed before the log goes out of scope.
    director()->setFrameStartHandler(nullptr);
}

TEST_F(DirectorTest, PauseFreezesTimeButDrawsStoppedAnimationDoesNeither) {
    std::vector<std::string> log;
    auto* probe = eng::CreateWithInit<FrameProbe>();
    probe->log = &log;
    scene()->addChild(probe);
    probe->scheduleUpdate();
    probe->runAction(eng::MoveBy::create(1, eng::Vec2(60, 0)));
    director()->pause();
    StepFrames(2);
    // Two paused frames draw twice, with no update and no movement.
    EXPECT_EQ(log, (std::vector<std::string>{"draw", "draw"}));
    EXPECT_EQ(probe->getPositionX(), 0);
    // Resumed first, so that the silence of the next two frames comes from the stopped animation
    // alone.
    director()->resume();
    director()->stopAnimation();
    log.clear();
    StepFrames(2);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(probe->getPositionX(), 0);
    EXPECT_EQ(director()->getTotalFrames(), 4u) << "frames still count";
    director()->startAnimation();
    StepFrames(1);
    EXPECT_EQ(log, (std::vector<std::string>{"update", "draw"}));
    // The move makes one unit per frame and x is 1 after five frames, so the time lost while
    // paused or stopped is not made up.
    EXPECT_NEAR(probe->getPositionX(), 1, 1e-4);
}

TEST_F(DirectorTest, ReplacingTheSceneWaitsForTheNextFrameAndCleansTheOldOne) {
    // Keeps the old scene alive after the director lets go of it, so that it can still be
    // questioned below.
    eng::RefPtr<eng::Scene> old(scene());
    int oldTicks = 0;
    Node* n = Node::create();
    old->addChild(n);
    n->schedule([&](float) {
        ++oldTicks;
        // Asks for the change on the first tick only. The old scene stays in memory, so a second
        // tick would mean its timer had outlived the replacement.
        if (oldTicks == 1) director()->replaceScene(eng::Scene::create());
    }, "tick");
    StepFrames(1);
    EXPECT_EQ(director()->getRunningScene(), old.get()) << "the frame that asked ends in the old scene";
    StepFrames(2);
    EXPECT_NE(director()->getRunningScene(), old.get());
    EXPECT_FALSE(old->isRunning());
    EXPECT_EQ(oldTicks, 1) << "the old scene's timers were cleaned up";
}

TEST_F(DirectorTest, EndStopsTheLoop) {
    Node* n = Node::create();
    scene()->addChild(n);
    n->scheduleOnce([this](float) { director()->end(); }, "end", 0.1f);
    // Asks for far more frames than needed: the timer fires at 0.1 s, on the sixth frame, and the
    // remaining steps must not run.
    StepFrames(1000);
    EXPECT_EQ(director()->getTotalFrames(), 6u);
    EXPECT_TRUE(director()->isQuitRequested());
}

TEST_F(DirectorTest, ScreenshotIsThePngOfTheLastFrame) {
    testsupport::TempDir dir;
    director()->setClearColor(eng::Color4B(0, 0, 255, 255));
    // A red band over the bottom 100 rows, drawn through the colour layer.
    scene()->addChild(eng::LayerColor::create(eng::Color4B(255, 0, 0, 255), 640, 100));
    StepFrames(1);
    const std::string path = dir.file("shot.png");
    ASSERT_TRUE(director()->saveScreenshot(path));
    SDL_Surface* raw = IMG_Load(path.c_str());
    ASSERT_TRUE(raw) << IMG_GetError();
    // The loader may return another pixel layout. Converting to RGBA32 puts the bytes in the order
    // red, green, blue, alpha, as the pixel helper reads them.
    SDL_Surface* img = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(raw);
    ASSERT_TRUE(img);
    EXPECT_EQ(img->w, 640);
    EXPECT_EQ(img->h, 960);
    auto pixel = [img](int x, int yFromTop) {
        // Rows are pitch bytes apart, which may be more than width times 4, so the row offset must
        // use the pitch.
        const auto* p = static_cast<const uint8_t*>(img->pixels) + yFromTop * img->pitch + x * 4;
        return eng::Color4B(p[0], p[1], p[2], p[3]);
    };
    EXPECT_EQ(pixel(320, 959), eng::Color4B(255, 0, 0, 255)) << "y up: the band is at the bottom of the image";
    EXPECT_EQ(pixel(320, 10), eng::Color4B(0, 0, 255, 255));
    SDL_FreeSurface(img);
    // A folder that does not exist must give false, not a crash or a reported success.
    EXPECT_FALSE(director()->saveScreenshot(dir.file("no/such/dir/x.png")));
}

// A plain TEST without the headless fixture, because it resets the engine itself and needs it
// without a backend.
TEST(DirectorLifecycle, ResetLeavesNothingBehind) {
    testsupport::ResetEngine();
    eng::Director* d = eng::Director::getInstance();
    eng::Scene* s = eng::Scene::create();
    EXPECT_EQ(s->getContentSize(), eng::Size(640, 960)) << "the design size without a backend";
    d->runWithScene(s);
    Node* n = Node::create();
    s->addChild(n);
    // The action and the timer below are left running on purpose, so that the reset has live ones
    // to clear. The scene and node pointers must not be used after it.
    n->runAction(eng::MoveBy::create(1, eng::Vec2(1, 1)));
    n->schedule([](float) {}, "k");
    testsupport::ResetEngine();
    // This has to come before getInstance, which would create a new director and hide one that was
    // left over.
    EXPECT_EQ(eng::Director::getInstanceIfCreated(), nullptr);
    eng::Director* fresh = eng::Director::getInstance();
    EXPECT_EQ(fresh->getRunningScene(), nullptr);
    EXPECT_EQ(fresh->getTotalFrames(), 0u);
    testsupport::ResetEngine();
}

}  // namespace
