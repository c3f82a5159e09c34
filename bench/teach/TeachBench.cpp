// Cost of the lessons' darkness in a headless 640 x 960 window with the
// generated art:
//   - one hole: a round button's sprite cut into the window-sized darkness
//     (sprite made, drawn into the render texture with the erasing blend,
//     the renderer flushed), the step a lesson repeats for every hole;
//   - one lesson screen: the darkness made and cleared, three holes and the
//     cat with its speech bubble and text, as the ice lesson builds it.
// Each reports "frame_share": its time as a share of one 60 Hz frame. Both
// run once when a lesson screen comes up, never per frame; the goal is well
// under a frame.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "bench/support/HeadlessGame.h"
#include "board/Util.h"
#include "engine/Director.h"
#include "engine/Layer.h"
#include "engine/RenderTexture.h"
#include "engine/Renderer.h"
#include "engine/SpriteFrame.h"
#include "media/DataModel.h"
#include "tutorial/TeachUtil.h"

namespace {

constexpr double kFrameSeconds = 1.0 / 60.0;

bool Start() {
    static bool started = false, ok = false;
    if (started) return ok;
    started = true;
    std::string error;
    if (!benchsupport::StartHeadlessGame("bench_teach", error)) return false;
    eng::Director* director = eng::Director::getInstance();
    eng::Scene* scene = eng::Scene::create();
    director->runWithScene(scene);
    director->mainLoop(1);
    Util::sharedUtil()->InitData();
    DataModel* model = DataModel::sharedDataModel();
    model->Init();
    for (const char* sheet : {TeachUtil::kSheet, "map/level.plist", "game/game.plist"}) model->LoadPlist(sheet);
    eng::Layer* game = eng::Layer::create();
    scene->addChild(game);
    // The lesson layer is made on the game layer; nothing is shown yet.
    TeachUtil* teach = TeachUtil::sharedTeachUtil();
    teach->ShowMengLayer();
    ok = teach->getMengLayer() != nullptr && eng::SpriteFrameCache::getInstance()->getSpriteFrameByName("btn_music_off.png");
    return ok;
}

void Flush() { SDL_RenderFlush(eng::Director::getInstance()->getRenderer()->getSdlRenderer()); }

template <class Fn>
void Measure(benchmark::State& state, Fn&& fn) {
    using Clock = std::chrono::steady_clock;
    double total = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        fn();
        Flush();
        const double s = std::chrono::duration<double>(Clock::now() - t0).count();
        state.SetIterationTime(s);
        total += s;
    }
    if (state.iterations() > 0) state.counters["frame_share"] = total / double(state.iterations()) / kFrameSeconds;
}

void BM_CutHole(benchmark::State& state) {
    if (!Start()) {
        state.SkipWithError("the lesson art could not be loaded (are the assets built?)");
        return;
    }
    TeachUtil* teach = TeachUtil::sharedTeachUtil();
    const eng::Vec2 at = Util::sharedUtil()->GetBubbleCCPoint(6, 5);
    Measure(state, [&] { teach->ShowHighlightRect("btn_music_off.png", at); });
    state.SetLabel(eng::Director::getInstance()->getRenderer()->hasNativeErase() ? "one-pass erase"
                                                                                  : "erase on read-back pixels");
}
BENCHMARK(BM_CutHole)->Unit(benchmark::kMicrosecond)->UseManualTime();

void BM_LessonScreen(benchmark::State& state) {
    if (!Start()) {
        state.SkipWithError("the lesson art could not be loaded (are the assets built?)");
        return;
    }
    TeachUtil* teach = TeachUtil::sharedTeachUtil();
    Measure(state, [&] {
        teach->ResetUI();
        teach->InitShowTeachIceBubble();
    });
}
BENCHMARK(BM_LessonScreen)->Unit(benchmark::kMicrosecond)->UseManualTime();

}  // namespace

BENCHMARK_MAIN();
