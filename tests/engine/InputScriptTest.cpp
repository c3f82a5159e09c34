// The headless input script: its format, its errors, and the backend that plays it.
#include <gtest/gtest.h>

#include "engine/Director.h"
#include "engine/Layer.h"
#include "engine/headless/HeadlessBackend.h"
#include "engine/headless/InputScript.h"
#include "tests/support/TestSupport.h"

namespace {

using eng::InputEvent;
using eng::InputScript;
using Kind = eng::InputEvent::Kind;

// Script lines may come in any order, and the parser returns the events sorted by frame. Events on
// the same frame keep their order: background stays before foreground on frame 2, and the last
// move of the drag stays before its release on frame 6. The drag starts with a down on frame 3,
// then makes 3 moves of (500 - 200) / 3 = 100 units each on frames 4 to 6. A tap is a down
// followed by an up one frame later.
TEST(InputScript, ParsesEventsAndExpandsTapsAndDrags) {
    InputScript script;
    std::string error;
    ASSERT_TRUE(script.parse("# start\n"
                             "\n"
                             "10 back   # close the notice\n"
                             "drag 3 100 200 100 500 3\n"
                             "tap 20 320.5 480\n"
                             "2 background\n"
                             "2 foreground\n"
                             "30 quit\n",
                             "s.txt", error))
        << error;
    // Events without a position are expected to carry the point (0, 0), so the zeros below are
    // checked too.
    struct Want { unsigned long frame; Kind kind; float x, y; };
    const std::vector<Want> want = {{2, Kind::Background, 0, 0}, {2, Kind::Foreground, 0, 0}, {3, Kind::Down, 100, 200},
                                    {4, Kind::Move, 100, 300},  {5, Kind::Move, 100, 400},     {6, Kind::Move, 100, 500},
                                    {6, Kind::Up, 100, 500},    {10, Kind::Back, 0, 0},        {20, Kind::Down, 320.5f, 480},
                                    {21, Kind::Up, 320.5f, 480}, {30, Kind::Quit, 0, 0}};
    // The sizes must match before the loop, which indexes both lists with the same i.
    ASSERT_EQ(script.events().size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        const InputEvent& e = script.events()[i];
        EXPECT_EQ(e.frame, want[i].frame) << i;
        EXPECT_EQ(e.kind, want[i].kind) << i;
        // Positions along a drag are interpolated in floating point, so they are compared with a
        // tolerance.
        EXPECT_NEAR(e.point.x, want[i].x, 1e-3) << i;
        EXPECT_NEAR(e.point.y, want[i].y, 1e-3) << i;
    }
}

struct BadScript {
    const char* text;
    // Only the beginning of the expected message, so a case can leave out the tail of a long one.
    const char* error;
    // Failures name the case, not its bytes.
    friend void PrintTo(const BadScript& c, std::ostream* os) { *os << c.error; }
};

class InputScriptErrors : public ::testing::TestWithParam<BadScript> {};

TEST_P(InputScriptErrors, NameTheFileAndLine) {
    InputScript script;
    std::string error;
    EXPECT_FALSE(script.parse(GetParam().text, "in.txt", error));
    // rfind with position 0 can match only at the very start, which makes this a "starts with"
    // test.
    EXPECT_EQ(error.rfind(GetParam().error, 0), 0u) << "got: " << error;
    EXPECT_TRUE(script.events().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, InputScriptErrors,
    ::testing::Values(BadScript{"1 down 1 2\n# ok\n5 jump 1 2\n", "in.txt:3: unknown event 'jump'"},
                      BadScript{"x down 1 2\n", "in.txt:1: expected a frame number"},
                      BadScript{"-1 down 1 2\n", "in.txt:1: expected a frame number"},
                      BadScript{"1 down 1\n", "in.txt:1: down needs <x> <y>"},
                      BadScript{"1 down 1 2q\n", "in.txt:1: '2q' is not a number"},
                      BadScript{"1 back now\n", "in.txt:1: back takes no arguments"},
                      BadScript{"1\n", "in.txt:1: missing event"},
                      BadScript{"drag 1 0 0 5 5 0\n", "in.txt:1: drag needs a frame count"},
                      BadScript{"tap 1 2\n", "in.txt:1: tap needs"},
                      BadScript{"1 down 1 1\n2 down 1 1\n", "in.txt:2: down at frame 2 while the finger is already down"},
                      BadScript{"\n\n4 up 1 1\n", "in.txt:3: up at frame 4 without a down"},
                      BadScript{"5 down 1 1\n3 up 1 1\n", "in.txt:2: up at frame 3 without a down"},
                      // Hostile sizes: each must be named, not expanded into gigabytes of events
                      // or passed on as an infinite point.
                      BadScript{"drag 0 320 200 320 800 4000000000\n", "in.txt:1: drag needs a frame count from 1 to 36000"},
                      BadScript{"drag 0 320 200 320 800 99999999999999999999999\n", "in.txt:1: drag needs a frame count"},
                      BadScript{"tap 0 1e39 5\n", "in.txt:1: '1e39' is not a number from -100000"},
                      BadScript{"1 down 5 -1e39\n", "in.txt:1: '-1e39' is not a number"},
                      BadScript{"1 down nan 5\n", "in.txt:1: 'nan' is not a number"},
                      BadScript{"1 down 5 1e300\n", "in.txt:1: '1e300' is not a number"},
                      BadScript{"18446744073709551615 down 1 1\n", "in.txt:1: expected a frame number from 0 to"},
                      BadScript{"tap 18446744073709551615 1 1\n", "in.txt:1: '18446744073709551615' is not a frame number"}),
    // The message names the fault; two faults may give the same message.
    [](const ::testing::TestParamInfo<BadScript>& info) {
        // The index keeps the names unique, which gtest requires: the second and third cases both
        // expect "expected a frame number".
        return testsupport::CaseName(info.param.error) + "_" + std::to_string(info.index);
    });

TEST(HeadlessBackend, RefusesToStartOnABadScriptOrSize) {
    testsupport::TempDir dir;
    testsupport::WriteFile(dir.file("bad.txt"), "0 down 1 1\n1 wiggle\n");
    std::string error;
    EXPECT_EQ(eng::HeadlessBackend::create(640, 960, dir.file("bad.txt"), error), nullptr);
    // The message starts with the path just as it was passed in, and the line number counts the
    // valid first line.
    EXPECT_EQ(error, dir.file("bad.txt") + ":2: unknown event 'wiggle'");
    EXPECT_EQ(eng::HeadlessBackend::create(640, 960, dir.file("missing.txt"), error), nullptr);
    // The same string still held the message about bad.txt, so finding the new name shows that
    // create replaced it.
    EXPECT_NE(error.find("missing.txt"), std::string::npos);
    EXPECT_EQ(eng::HeadlessBackend::create(0, 960, "", error), nullptr);
    EXPECT_FALSE(error.empty());
}

// Records where touches land, in window coordinates.
struct Recorder : eng::Layer {
    // Returning true claims the touch, and only a claimed touch goes on to deliver its moves and
    // its end.
    bool onTouchBegan(eng::Touch* t) override {
        points.push_back(t->getLocation());
        frames.push_back(eng::Director::getInstance()->getTotalFrames());
        return true;
    }
    void onTouchMoved(eng::Touch* t) override { points.push_back(t->getLocation()); }
    void onTouchEnded(eng::Touch* t) override { points.push_back(t->getLocation()); }
    void keyBackClicked() override { frames.push_back(eng::Director::getInstance()->getTotalFrames()); }
    // Down, moves and up in the order they arrive, without a mark of which is which.
    std::vector<eng::Vec2> points;
    // Frames of touch downs and back presses share this list; moves and ups add nothing to it.
    std::vector<unsigned long> frames;
};

// The script speaks in 640 x 960 design coordinates while the surface is 320 x 480, so each
// coordinate is halved on its way to the layer.
TEST(HeadlessBackend, PlaysTheScriptOnItsFramesScaledToTheSurface) {
    testsupport::ResetEngine();
    testsupport::TempDir dir;
    testsupport::WriteFile(dir.file("s.txt"), "drag 2 320 480 640 960 2\n4 back\n6 background\n7 background\n"
                                              "8 foreground\n9 quit\n");
    std::string error;
    auto backend = eng::HeadlessBackend::create(320, 480, dir.file("s.txt"), error);
    // This check has to come before the move below, which leaves the local pointer without its
    // backend.
    ASSERT_TRUE(backend) << error;
    eng::Director* d = eng::Director::getInstance();
    d->setBackend(std::move(backend));
    EXPECT_EQ(d->getWinSize(), eng::Size(320, 480));
    int backgrounds = 0, foregrounds = 0;
    // The handlers hold references to these two locals, so they must not be called after the test
    // returns.
    d->setLifecycleHandlers([&] { ++backgrounds; }, [&] { ++foregrounds; });
    eng::Scene* scene = eng::Scene::create();
    auto* rec = eng::CreateWithInit<Recorder>();
    rec->setTouchEnabled(true);
    rec->setKeypadEnabled(true);
    scene->addChild(rec);
    d->runWithScene(scene);
    // 100 is only an upper limit on the frames; the script's quit stops the loop much earlier.
    d->mainLoop(100);
    EXPECT_EQ(d->getTotalFrames(), 9u) << "quit ends the run before frame 9";
    // The drag goes down on frame 2 and back is pressed on frame 4, the frame on which the drag
    // also ends.
    EXPECT_EQ(rec->frames, (std::vector<unsigned long>{2, 4}));
    // One down, two moves and one up.
    ASSERT_EQ(rec->points.size(), 4u);
    EXPECT_EQ(rec->points[0], eng::Vec2(160, 240)) << "design coordinates scale to the half-size surface";
    // The first of two moves is halfway, at (480, 720) in the script, which halves to (240, 360).
    EXPECT_EQ(rec->points[1], eng::Vec2(240, 360));
    EXPECT_EQ(rec->points[3], eng::Vec2(320, 480));
    EXPECT_EQ(backgrounds, 1) << "a second background without a foreground is no change";
    EXPECT_EQ(foregrounds, 1);
    // The Director is one shared instance that now has this test's backend, scene and handlers, so
    // the engine is reset again before another test uses it.
    testsupport::ResetEngine();
}

}  // namespace
