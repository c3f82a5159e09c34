// The game screen with the props bar up, against the floor set by SDL itself.
//
// Level 5 is opened straight from a launched game in the headless 640 x 960
// window with all ten props unlocked and a dozen of each owned, so every cell
// shows its icon and a two-digit badge; the level's lesson is left up, so
// its full-window darkness with the hole is drawn over the bar too.
//   - BM_PropsBarFrame: one whole frame with the bar up, paired with SDL alone
//     replaying exactly that frame's SDL calls (bench/support/PairedFrame.h).
//   - BM_PropsBarPaging: the same, with the bar turned to its other page
//     between frames, so cells are recycled and refilled each time.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "data/BaseDao.h"
#include "engine/Director.h"
#include "engine/Renderer.h"
#include "gameplay/OpenLevel.h"
#include "progress/BaseData.h"
#include "tutorial/TeachUtil.h"
#include "ui/CCGridView.h"
#include "ui/GamePropertySprite.h"
#include "ui/LevelLayer.h"
#include "ui/PropertyUtil.h"
#include "ui/StartLayerDialog.h"
#include "bench/support/HeadlessGame.h"
#include "bench/support/PairedFrame.h"

namespace {

struct Scene {
    bool ok = false;
    std::string error;
};

const Scene& BuildScene() {
    static Scene scene;
    static bool built = false;
    if (built) return scene;
    built = true;
    if (!benchsupport::StartHeadlessGame("bench_props", scene.error)) return scene;
    eng::Director* director = eng::Director::getInstance();
    srand48(11);
    StartLayerDialog::SetSkipStartScreen(true);
    eng::Scene* root = eng::Scene::create();
    if (LevelLayer* map = LevelLayer::create()) root->addChild(map);
    director->runWithScene(root);
    BaseData* data = BaseData::sharedBaseData();
    data->LoadGamePropertys();
    for (int id = GamePropertySprite::kFirstProp; id <= GamePropertySprite::kLastProp; ++id) {
        if (PropertyInfoPtr info = data->GetPropertyInfo(id)) info->MinLevel = 1;
        BaseDao::instance()->AddProperty(12, id);
    }
    if (!OpenLevelDirectly(5, scene.error)) return scene;
    // The pre-level notice and the bar's slide-in.
    director->mainLoop(420);
    GamePropertySprite* bar = PropertyUtil::instance()->getPropertySprite();
    scene.ok = bar && bar->getGridView() && bar->getGridView()->getCellsUsed().size() >= 6;
    if (!scene.ok) scene.error = "the props bar is not up with its cells";
    if (scene.ok && !TeachUtil::sharedTeachUtil()->getIsTeaching()) {
        scene.ok = false;
        scene.error = "level 5's lesson is not up";
    }
    return scene;
}

void Measure(benchmark::State& state, bool paging) {
    const Scene& scene = BuildScene();
    if (!scene.ok) {
        state.SkipWithError(("the scene could not be built: " + scene.error).c_str());
        return;
    }
    eng::Director* director = eng::Director::getInstance();
    if (std::getenv("BUBBLES_BENCH_SHOTS")) director->saveScreenshot("/tmp/props_bench_frame.png");
    int page = 1;
    auto between = [paging, &page] {
        if (!paging) return;
        page = page == 1 ? 2 : 1;
        PropertyUtil::instance()->ShowPropertyIndex(page);
    };
    benchsupport::RunPairedFrames(state, [director] { director->mainLoop(1); }, between);
    state.counters["quads"] = director->getRenderer()->getDrawCallCount();
    state.counters["lesson"] = TeachUtil::sharedTeachUtil()->getIsTeaching() ? 1 : 0;
    state.counters["cells"] =
        double(PropertyUtil::instance()->getPropertySprite()->getGridView()->getCellsUsed().size());
}

void BM_PropsBarFrame(benchmark::State& state) { Measure(state, false); }
void BM_PropsBarPaging(benchmark::State& state) { Measure(state, true); }
BENCHMARK(BM_PropsBarFrame)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_PropsBarPaging)->Unit(benchmark::kMillisecond)->UseManualTime();

}  // namespace

BENCHMARK_MAIN();
