// A frame of the level map while the player scrolls it, against the floor set
// by SDL itself.
//
// A launched game (headless 640 x 960) whose save has every level passed with
// stars, the map built and shown, the lives bar counting down. Every frame a
// finger drag moves the map (through the real touch dispatcher) back and
// forth over its whole height.
//   - BM_MapScrollFrame: one whole frame: input, scheduler, actions, the
//     software draw of the tiled world map, the 120 level buttons (stars,
//     number plates, digits), the gates, the marker, the bar and the buttons.
//     In the same iteration SDL alone replays exactly the SDL calls that
//     frame made (bench/support/PairedFrame.h); the ratio is the cost of the
//     engine and the game on top of SDL's own drawing.
//   - BM_MapReturnsAfterALevel: the map shown again after a level, its
//     pictures decoded anew, with the first frame that shows it.
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "data/BaseDao.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Label.h"
#include "engine/Log.h"
#include "engine/Renderer.h"
#include "bench/support/HeadlessGame.h"
#include "bench/support/PairedFrame.h"
#include "engine/Sprite.h"
#include "engine/TMXTiledMap.h"
#include "engine/Texture2D.h"
#include "engine/Touch.h"
#include "engine/headless/HeadlessBackend.h"
#include "progress/BaseData.h"
#include "progress/GameClock.h"
#include "ui/LevelLayer.h"

namespace {

struct Scene {
    bool ok = false;
    std::string error;
    LevelLayer* map = nullptr;
};

const Scene& BuildScene() {
    static Scene scene;
    static bool built = false;
    if (built) return scene;
    built = true;
    if (!benchsupport::StartHeadlessGame("bench_map", scene.error)) return scene;
    eng::Director* director = eng::Director::getInstance();
    GameClock::SetForTest(1'700'000'000'000LL);
    // Every level passed with one to three stars, every gate open, a life spent.
    BaseDao* dao = BaseDao::instance();
    for (int level = 1; level < BaseData::kLastLevel; ++level) {
        UserLevelInfo info;
        info.ID = level;
        info.Star = 1 + level % 3;
        info.Score = 100;
        dao->InsertLevelInfo(info);
    }
    dao->UpdateUserLevelInfo(BaseData::kLastLevel);
    dao->UpdateUserLocklevel(81);
    dao->UpdateUserHealthInfo(3);
    dao->UpdateUserPreAddTimeInfo(int(GameClock::NowMillis() / 1000));
    eng::Scene* root = eng::Scene::create();
    scene.map = LevelLayer::create();
    if (!scene.map) {
        scene.error = "no level map";
        return scene;
    }
    root->addChild(scene.map);
    director->runWithScene(root);
    scene.map->CreateUI();
    if (scene.map->getLogo()) scene.map->getLogo()->setVisible(false);
    scene.map->UpdateMapItemVisible(true);
    director->mainLoop(60);
    scene.ok = scene.map->getTiledMap() && scene.map->getLevelItemCount() == BaseData::kLastLevel;
    if (!scene.ok) scene.error = "the map did not build its 120 levels";
    return scene;
}

// One frame of a finger dragging the map: 12 points a frame, turning at the ends.
void DragFrame(const Scene& scene) {
    static int frame = 0;
    static float dir = -1;
    static bool down = false;
    eng::TouchDispatcher* touches = eng::Director::getInstance()->getTouchDispatcher();
    const float y = 480 + dir * float(frame % 30) * 12;
    if (!down) {
        touches->touchBegan(1, eng::Vec2(320, 480));
        down = true;
    } else {
        touches->touchMoved(1, eng::Vec2(320, y));
    }
    GameClock::AdvanceForTest(16);
    if (++frame % 30 == 0) {
        touches->touchEnded(1, eng::Vec2(320, y));
        down = false;
        const float mapY = scene.map->getTiledMap()->getPositionY();
        if (mapY >= 0) dir = -1;
        else if (mapY <= scene.map->GetInMapAndScreen(-1e9f)) dir = 1;
    }
    eng::Director::getInstance()->mainLoop(1);
}

// One whole frame with the finger dragging the map, paired in every
// iteration with SDL alone replaying exactly that frame's SDL calls.
void BM_MapScrollFrame(benchmark::State& state) {
    const Scene& scene = BuildScene();
    if (!scene.ok) {
        state.SkipWithError(("the scene could not be built: " + scene.error).c_str());
        return;
    }
    if (std::getenv("BUBBLES_BENCH_SHOTS")) eng::Director::getInstance()->saveScreenshot("/tmp/map_bench_frame.png");
    benchsupport::RunPairedFrames(state, [&scene] { DragFrame(scene); });
    state.counters["quads"] = eng::Director::getInstance()->getRenderer()->getDrawCallCount();
}
BENCHMARK(BM_MapScrollFrame)->Unit(benchmark::kMillisecond)->UseManualTime();

// The map coming back after a level: its six pictures, let go while the level
// was played, back in their textures, and the first frame that shows the map
// drawn. Only the return is timed. Argument 1: a level was decided over the
// map and its result shown, as in the game, so the pictures were decoded aside
// meanwhile; 0: the map shown again at once, its pictures decoded there and then.
void BM_MapReturnsAfterALevel(benchmark::State& state) {
    const bool aside = state.range(0) != 0;
    const Scene& scene = BuildScene();
    if (!scene.ok) {
        state.SkipWithError(("the scene could not be built: " + scene.error).c_str());
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        scene.map->UpdateMapItemVisible(false);
        eng::Director::getInstance()->mainLoop(1);
        if (aside) {
            // A level played over the map and decided; the result shows for
            // a while (frames go on) before the map comes back.
            BaseData::sharedBaseData()->setIsPlayingGame(true);
            eng::Director::getInstance()->mainLoop(1);
            BaseData::sharedBaseData()->setIsPlayingGame(false);
            for (int i = 0; i < 2000 && (i == 0 || eng::TextureCache::getInstance()->isPrefetching()); ++i) {
                eng::Director::getInstance()->mainLoop(1);
                SDL_Delay(1);
            }
        }
        state.ResumeTiming();
        scene.map->UpdateMapItemVisible(true);
        eng::Director::getInstance()->mainLoop(1);
        if (!scene.map->HasMapPictures()) state.SkipWithError("the map's pictures did not come back");
    }
    state.counters["pictures"] = 6;
}
BENCHMARK(BM_MapReturnsAfterALevel)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
