// From launch to the interactive level map, headless, against the floor of
// decoding the same images with SDL_image.
//   - BM_StartToInteractiveMap: the level map enters a fresh scene, the start
//     screen runs its ten loading steps behind the bar (one frame each, with
//     the bar's fills between them, every frame drawn), the start button pops
//     in and is pressed, and the map is revealed.
//   - BM_PlainDecode: IMG_Load of unscrambled copies of every image that run
//     left in the texture cache (the baseline).
//   - BM_LoadStepsOnly: the work of steps 1 to 9 back to back, no frames.
//   - BM_StartScreenFrame: one frame of the start screen with the bar moving.
// StartToInteractiveMap ~ LoadStepsOnly + frames x StartScreenFrame; the
// counters say how many frames a start takes.
#include <SDL.h>
#include <SDL_image.h>
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "board/Util.h"
#include "data/BaseDao.h"
#include "engine/Audio.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/ImageLoader.h"
#include "engine/Label.h"
#include "engine/Layer.h"
#include "engine/Log.h"
#include "engine/NotificationCenter.h"
#include "engine/SpriteFrame.h"
#include "engine/Texture2D.h"
#include "engine/Touch.h"
#include "engine/headless/HeadlessBackend.h"
#include "gameplay/GameView.h"
#include "media/AudioEffectManager.h"
#include "media/DataModel.h"
#include "progress/BaseData.h"
#include "ui/DialogFactory.h"
#include "ui/LevelLayer.h"
#include "ui/MyMenuItemSprite.h"
#include "ui/StartLayerDialog.h"

namespace fs = std::filesystem;

namespace {

std::string g_assets, g_dataDir, g_plainDir;
std::vector<std::string> g_loadedImages;  // asset-relative names

void ResetAll() {
    eng::Director::resetInstance();
    eng::AnimationCache::resetInstance();
    eng::SpriteFrameCache::resetInstance();
    eng::TextureCache::resetInstance();
    eng::NotificationCenter::resetInstance();
    eng::BMFontConfiguration::purgeCache();
    DialogFactory::ResetForTest();
    GameView::ResetForTest();
    BaseData::ResetForTest();
    BaseDao::ResetForTest();
    AudioEffectManager::ResetForTest();
    Util::ResetForTest();
    DataModel::ResetForTest();
    StartLayerDialog::ResetForTest();
    eng::AudioEngine::setBackend(std::make_unique<eng::RecordingAudio>());
}

// A launched game: the headless window and the level map in the running scene.
LevelLayer* Launch() {
    ResetAll();
    std::string error;
    eng::Director* director = eng::Director::getInstance();
    director->setBackend(eng::HeadlessBackend::create(640, 960, "", error));
    eng::FileUtils* files = eng::FileUtils::getInstance();
    files->setSearchPaths({g_assets});
    files->setWritablePath(g_dataDir);
    eng::TextureCache::setImageUnscramble(true);
    eng::Scene* scene = eng::Scene::create();
    LevelLayer* map = LevelLayer::create();
    if (map) scene->addChild(map);
    director->runWithScene(scene);
    return map;
}

StartLayerDialog* StartScreen(LevelLayer* map) {
    return dynamic_cast<StartLayerDialog*>(map->getChildByTag(CCBaseDialog::kDialogTag));
}

// Frames until the start button is up and can be pressed; the frame count,
// or 0 when it never came.
int RunToStartButton(LevelLayer* map) {
    eng::Director* director = eng::Director::getInstance();
    for (int frame = 1; frame <= 400; ++frame) {
        director->mainLoop(1);
        StartLayerDialog* start = StartScreen(map);
        MyMenuItemSprite* button = start ? start->getStartButton() : nullptr;
        if (button && button->getScale() >= button->getBaseScale()) return frame;
    }
    return 0;
}

void BM_StartToInteractiveMap(benchmark::State& state) {
    int frames = 0;
    for (auto _ : state) {
        LevelLayer* map = Launch();
        frames = map ? RunToStartButton(map) : 0;
        if (!frames) {
            state.SkipWithError("the start button never showed");
            break;
        }
        eng::Director* director = eng::Director::getInstance();
        eng::Vec2 at = StartScreen(map)->getStartButton()->getPosition();
        director->getTouchDispatcher()->touchBegan(0, at);
        director->getTouchDispatcher()->touchEnded(0, at);
        director->mainLoop(1);
        ++frames;
        if (StartScreen(map)) state.SkipWithError("the start screen did not close");
    }
    state.counters["frames"] = frames;
    ResetAll();
}

void BM_PlainDecode(benchmark::State& state) {
    for (auto _ : state)
        for (const std::string& name : g_loadedImages) {
            SDL_Surface* s = IMG_Load((g_plainDir + name).c_str());
            if (!s) state.SkipWithError(IMG_GetError());
            SDL_FreeSurface(s);
        }
    state.counters["images"] = double(g_loadedImages.size());
}

void BM_LoadStepsOnly(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        LevelLayer* map = Launch();
        state.ResumeTiming();
        for (int step = 1; step < StartLayerDialog::kLoadSteps; ++step)
            if (!StartLayerDialog::LoadStep(step, map)) state.SkipWithError("a loading step failed");
    }
    ResetAll();
}

void BM_StartScreenFrame(benchmark::State& state) {
    LevelLayer* map = Launch();
    eng::Director* director = eng::Director::getInstance();
    director->mainLoop(3);  // the start screen is up and loading
    for (auto _ : state) director->mainLoop(1);
    if (!map || !StartScreen(map)) state.SkipWithError("no start screen");
    ResetAll();
}

// One start, to learn which images it decodes, then plain copies of them.
bool Prepare() {
    char data[] = "/tmp/bench_start_XXXXXX";
    char plain[] = "/tmp/bench_start_plain_XXXXXX";
    if (!mkdtemp(data) || !mkdtemp(plain)) return false;
    g_dataDir = std::string(data) + "/";
    g_plainDir = std::string(plain) + "/";
    LevelLayer* map = Launch();
    if (!map || !RunToStartButton(map)) return false;
    eng::TextureCache* cache = eng::TextureCache::getInstance();
    std::error_code ec;
    for (auto& e : fs::recursive_directory_iterator(g_assets, ec)) {
        if (!e.is_regular_file() || e.path().extension() != ".png") continue;
        const std::string name = fs::relative(e.path(), g_assets).string();
        if (!cache->textureForKey(name)) continue;
        std::ifstream in(e.path(), std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        std::string bytes = ss.str();
        eng::UnscrambleImageData(reinterpret_cast<unsigned char*>(&bytes[0]), bytes.size());
        fs::create_directories(fs::path(g_plainDir + name).parent_path(), ec);
        std::ofstream(g_plainDir + name, std::ios::binary) << bytes;
        g_loadedImages.push_back(name);
    }
    std::sort(g_loadedImages.begin(), g_loadedImages.end());
    std::printf("a start decodes %zu images:", g_loadedImages.size());
    for (const auto& n : g_loadedImages) std::printf(" %s", n.c_str());
    std::printf("\n");
    ResetAll();
    return !g_loadedImages.empty();
}

}  // namespace

BENCHMARK(BM_StartToInteractiveMap)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainDecode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadStepsOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StartScreenFrame)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    eng::SetLogQuiet(true);
    eng::InitImageDecoders();
    g_assets = std::string(getenv("BUBBLES_ASSET_DIR") ? getenv("BUBBLES_ASSET_DIR") : BUBBLES_BENCH_ASSET_DIR) + "/";
    if (!Prepare()) {
        std::fprintf(stderr, "bench_start: the start screen could not be run on %s\n", g_assets.c_str());
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ec;
    fs::remove_all(g_dataDir, ec);
    fs::remove_all(g_plainDir, ec);
    return 0;
}
