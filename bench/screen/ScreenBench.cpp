// Cost of playing on the game screen: level 1 opened over a map with the
// generated art in a headless 640 x 960 window, then
//   - one aiming move: the finger sweeps across the cone, each move retracing
//     the dotted line against the board and placing its dots;
//   - one whole frame: input, scheduler, actions and the software draw,
//     paired in every iteration with SDL alone replaying that frame's own
//     SDL calls (bench/support/PairedFrame.h);
//   - one frame of the lesson that comes up on level 1, drawn only where it
//     changed, with and without the still layer.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "board/Util.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Layer.h"
#include "engine/Log.h"
#include "engine/Renderer.h"
#include "engine/SpriteFrame.h"
#include "engine/Texture2D.h"
#include "engine/Touch.h"
#include "engine/headless/HeadlessBackend.h"
#include "bench/support/PairedFrame.h"
#include "gameplay/GameControl.h"
#include "gameplay/GameLayerDialog.h"
#include "media/DataModel.h"
#include "progress/BaseData.h"
#include "tutorial/TeachUtil.h"
#include "ui/BaseLayer.h"
#include "ui/DialogFactory.h"

namespace {

// Builds the screen once for the whole run; false when the art is missing.
bool OpenLevelOne() {
    static bool opened = false, ok = false;
    if (opened) return ok;
    opened = true;
    eng::SetLogQuiet(true);
    std::string error;
    auto backend = eng::HeadlessBackend::create(640, 960, "", error);
    if (!backend) return false;
    eng::Director* director = eng::Director::getInstance();
    director->setBackend(std::move(backend));
    char dir[] = "/tmp/bench_screen_XXXXXX";
    if (!mkdtemp(dir)) return false;
    eng::FileUtils* files = eng::FileUtils::getInstance();
    files->setSearchPaths({std::string(BUBBLES_BENCH_ASSET_DIR) + "/"});
    files->setWritablePath(std::string(dir) + "/");
    eng::TextureCache::setImageUnscramble(true);
    for (const char* sheet : {"game/bubble.plist", "game/game.plist", "game/game_up.plist", "game/game_down.plist"})
        DataModel::sharedDataModel()->LoadPlist(sheet);
    for (const char* anim : {"game/anim/bubble_animations.plist", "game/anim/container_animations.plist",
                             "game/anim/cat_animations.plist"})
        eng::AnimationCache::getInstance()->addAnimationsWithFile(anim);
    eng::Scene* scene = eng::Scene::create();
    director->runWithScene(scene);
    Util::sharedUtil()->InitData();
    BaseData::sharedBaseData()->setCurrentLevel(1);
    BaseLayer* map = BaseLayer::create();
    scene->addChild(map);
    DialogFactory::GetInstance()->ShowGameLayerDialog(map);
    // The pre-level notice: 1 s until it comes, 3 s of goal, 1.9 s of ready and go.
    director->mainLoop(420);
    GameLayerDialog* screen = DialogFactory::GetInstance()->getGameLayerDialog();
    ok = screen && screen->getLevelStarted();
    return ok;
}

void BM_AimMove(benchmark::State& state) {
    if (!OpenLevelOne()) {
        state.SkipWithError("level 1 could not be opened (are the assets built?)");
        return;
    }
    GameControl* control = GameControl::sharedGameControl();
    eng::Touch touch;
    touch.location = touch.startLocation = touch.previousLocation = eng::Vec2(100, 600);
    control->ccTouchBegan(&touch);
    float x = 100;
    float step = 7;
    for (auto _ : state) {
        x += step;
        if (x > 540 || x < 100) step = -step;
        touch.previousLocation = touch.location;
        touch.location = eng::Vec2(x, 600);
        control->ccTouchMoved(&touch);
    }
    state.SetLabel(control->getAimValid() ? "aim valid" : "aim outside the cone");
}
BENCHMARK(BM_AimMove);

void BM_GameScreenFrame(benchmark::State& state) {
    if (!OpenLevelOne()) {
        state.SkipWithError("level 1 could not be opened (are the assets built?)");
        return;
    }
    eng::Director* director = eng::Director::getInstance();
    benchsupport::RunPairedFrames(state, [director] { director->mainLoop(1); });
}
BENCHMARK(BM_GameScreenFrame)->Unit(benchmark::kMillisecond)->UseManualTime();

// Level 1's first lesson up, drawn as the window draws it: only where it
// changed (the teaching cannon swinging with its dots, the hands fading),
// with the still layer (arg 1: the board and the darkness drawn once into a
// picture of their own) or without it (arg 0: every part draws them again).
// "area" is the window pixels drawn again a frame, "layer_draws" the draws
// the picture stands in for.
void BM_LessonFrameDrawnInPart(benchmark::State& state) {
    if (!OpenLevelOne()) {
        state.SkipWithError("level 1 could not be opened (are the assets built?)");
        return;
    }
    if (!TeachUtil::sharedTeachUtil()->getIsTeaching()) {
        state.SkipWithError("level 1's lesson is not up");
        return;
    }
    eng::Director* director = eng::Director::getInstance();
    eng::Renderer* renderer = director->getRenderer();
    auto* backend = static_cast<eng::HeadlessBackend*>(director->getBackend());
    renderer->setStillLayerEnabled(state.range(0) != 0);
    backend->setSkipUnchangedFrames(true);
    director->mainLoop(10);
    double area = 0;
    size_t layerDraws = 0;
    for (auto _ : state) {
        director->mainLoop(1);
        std::vector<eng::Rect> changed;
        renderer->getChangedRects(changed);
        for (const eng::Rect& r : changed) area += double(r.size.width) * r.size.height;
        layerDraws += renderer->getStillLayerDraws();
    }
    backend->setSkipUnchangedFrames(false);
    renderer->setStillLayerEnabled(true);
    const double n = double(state.iterations());
    state.counters["area"] = area / n;
    state.counters["layer_draws"] = double(layerDraws) / n;
}
BENCHMARK(BM_LessonFrameDrawnInPart)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
