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
//   - BM_RawSdlSameQuads: the quads that frame drew (sprites, the world map's
//     tiles, the labels' glyphs), replayed with SDL_RenderCopy (turned
//     frames with SDL_RenderCopyEx) into the same surface after the same
//     clear, opaque pictures without blending as the engine copies them.
// The ratio of the two is the cost of the engine and the game on top of SDL.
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
#include "engine/Sprite.h"
#include "engine/TMXTiledMap.h"
#include "engine/Texture2D.h"
#include "engine/Touch.h"
#include "engine/headless/HeadlessBackend.h"
#include "progress/BaseData.h"
#include "progress/GameClock.h"
#include "ui/LevelLayer.h"

namespace {

struct Quad {
    SDL_Texture* texture = nullptr;
    SDL_Rect src{};
    SDL_FRect dst{};
    Uint8 r = 255, g = 255, b = 255, a = 255;
    bool rotated = false;  // stored turned a quarter clockwise: drawn turned back
    // Opaque pictures at full opacity are copied without blending, as the engine does.
    SDL_BlendMode blend = SDL_BLENDMODE_BLEND;
};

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
    eng::SetLogQuiet(true);
    auto backend = eng::HeadlessBackend::create(640, 960, "", scene.error);
    if (!backend) return scene;
    eng::Director* director = eng::Director::getInstance();
    director->setBackend(std::move(backend));
    char dir[] = "/tmp/bench_map_XXXXXX";
    if (!mkdtemp(dir)) {
        scene.error = "no temporary directory";
        return scene;
    }
    eng::FileUtils* files = eng::FileUtils::getInstance();
    files->setSearchPaths({std::string(BUBBLES_BENCH_ASSET_DIR) + "/"});
    files->setWritablePath(std::string(dir) + "/");
    eng::TextureCache::setImageUnscramble(true);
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

void Collect(eng::Node* node, const eng::AffineTransform& parent, float height, std::vector<Quad>& out,
             int& glyphs) {
    if (!node->isVisible()) return;
    const eng::AffineTransform t = parent.concat(node->nodeToParentTransform());
    const auto& children = node->getChildren();
    size_t i = 0;
    for (; i < children.size() && children[i]->getZOrder() < 0; ++i) Collect(children[i], t, height, out, glyphs);
    const float sx = std::sqrt(t.a * t.a + t.b * t.b), sy = std::sqrt(t.c * t.c + t.d * t.d);
    if (auto* sprite = dynamic_cast<eng::Sprite*>(node)) {
        if (sprite->getTexture() && sprite->getTexture()->getSdlTexture() && sprite->getDisplayedOpacity() > 0 &&
            sprite->getTextureRect().size.width > 0) {
            const eng::Rect& src = sprite->getTextureRect();
            const bool rot = sprite->isTextureRectRotated();
            const float w = (rot ? src.size.height : src.size.width) * sx;
            const float h = (rot ? src.size.width : src.size.height) * sy;
            const eng::Size& cs = sprite->getContentSize();
            const eng::Vec2 c = t.apply(eng::Vec2(cs.width / 2, cs.height / 2));
            Quad q;
            q.rotated = rot;
            q.texture = sprite->getTexture()->getSdlTexture();
            q.src = SDL_Rect{int(src.origin.x), int(src.origin.y), int(rot ? src.size.height : src.size.width),
                             int(rot ? src.size.width : src.size.height)};
            q.dst = SDL_FRect{c.x - w / 2, height - c.y - h / 2, w, h};
            const eng::Color3B& col = sprite->getDisplayedColor();
            q.r = col.r, q.g = col.g, q.b = col.b, q.a = sprite->getDisplayedOpacity();
            if (sprite->getTexture()->isOpaque() && q.a == 255 && !rot) q.blend = SDL_BLENDMODE_NONE;
            out.push_back(q);  // off the window too: the frame sends those as well
        }
    } else if (auto* layer = dynamic_cast<eng::TMXLayer*>(node)) {
        auto* map = dynamic_cast<eng::TMXTiledMap*>(layer->getParent());
        const int w = int(layer->getLayerSize().width), h = int(layer->getLayerSize().height);
        for (int row = 0; row < h && map; ++row)
            for (int col = 0; col < w; ++col) {
                const uint32_t gid = layer->getTileGIDAt(eng::Vec2(float(col), float(row)));
                for (const eng::TMXTilesetInfo& ts : map->getTilesets()) {
                    if (gid < ts.firstGid || gid >= ts.firstGid + 1) continue;
                    eng::Texture2D* tex = eng::TextureCache::getInstance()->addImage(ts.imagePath);
                    if (!tex || !tex->getSdlTexture()) continue;
                    const eng::Size& tile = layer->getMapTileSize();
                    const eng::Vec2 o = t.apply(eng::Vec2(col * tile.width, float(h - 1 - row) * tile.height));
                    Quad q;
                    q.texture = tex->getSdlTexture();
                    if (tex->isOpaque()) q.blend = SDL_BLENDMODE_NONE;
                    q.src = SDL_Rect{0, 0, int(ts.tileSize.width), int(ts.tileSize.height)};
                    q.dst = SDL_FRect{o.x, height - o.y - ts.tileSize.height * sy, ts.tileSize.width * sx,
                                      ts.tileSize.height * sy};
                    if (q.dst.y + q.dst.h >= 0 && q.dst.y <= height) out.push_back(q);
                }
            }
    } else if (auto* label = dynamic_cast<eng::LabelBMFont*>(node)) {
        // The label's own glyph quads, from its font's page image.
        eng::BMFontConfiguration* font = label->getConfiguration();
        const eng::Color3B& col = label->getDisplayedColor();
        for (const eng::LabelBMFont::GlyphQuad& g : label->getQuads()) {
            if (!font || g.page < 0 || size_t(g.page) >= font->getPageFiles().size()) {
                ++glyphs;
                continue;
            }
            eng::Texture2D* tex = eng::TextureCache::getInstance()->addImage(font->getPageFiles()[size_t(g.page)]);
            if (!tex || !tex->getSdlTexture()) continue;
            const eng::Vec2 a = t.apply(g.dst.origin), b = t.apply(eng::Vec2(g.dst.getMaxX(), g.dst.getMaxY()));
            Quad q;
            q.texture = tex->getSdlTexture();
            q.src = SDL_Rect{int(g.src.origin.x), int(g.src.origin.y), int(g.src.size.width), int(g.src.size.height)};
            q.dst = SDL_FRect{std::min(a.x, b.x), height - std::max(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y)};
            q.r = col.r, q.g = col.g, q.b = col.b, q.a = label->getDisplayedOpacity();
            out.push_back(q);
        }
    }
    for (; i < children.size(); ++i) Collect(children[i], t, height, out, glyphs);
}

void BM_MapScrollFrame(benchmark::State& state) {
    const Scene& scene = BuildScene();
    if (!scene.ok) {
        state.SkipWithError(("the scene could not be built: " + scene.error).c_str());
        return;
    }
    for (auto _ : state) DragFrame(scene);
    state.counters["quads"] = eng::Director::getInstance()->getRenderer()->getDrawCallCount();
}
BENCHMARK(BM_MapScrollFrame)->Unit(benchmark::kMillisecond);

void BM_RawSdlSameQuads(benchmark::State& state) {
    const Scene& scene = BuildScene();
    if (!scene.ok) {
        state.SkipWithError(("the scene could not be built: " + scene.error).c_str());
        return;
    }
    eng::Director* director = eng::Director::getInstance();
    DragFrame(scene);
    const int drawn = director->getRenderer()->getDrawCallCount();
    std::vector<Quad> quads;
    int glyphs = 0;
    Collect(director->getRunningScene(), eng::AffineTransform::identity(), director->getRenderer()->getOutputSize().height,
            quads, glyphs);
    const int sprites = int(quads.size());
    // Glyphs: quads of the level sheet's digit size, over the bar.
    SDL_Texture* sheet = nullptr;
    for (const Quad& q : quads)
        if (q.src.w <= 40 && q.src.h <= 40) sheet = q.texture;
    for (int i = 0; i < glyphs && sheet; ++i) {
        Quad q;
        q.texture = sheet;
        q.src = SDL_Rect{0, 0, 20, 26};
        q.dst = SDL_FRect{float(40 + (i * 41) % 560), float(20 + (i * 7) % 30), 20, 26};
        quads.push_back(q);
    }
    SDL_Renderer* sdl = director->getRenderer()->getSdlRenderer();
    if (std::getenv("BUBBLES_BENCH_SHOTS")) director->saveScreenshot("/tmp/map_bench_frame.png");
    for (auto _ : state) {
        SDL_SetRenderDrawColor(sdl, 0, 0, 0, 255);
        SDL_RenderClear(sdl);
        for (const Quad& q : quads) {
            SDL_SetTextureColorMod(q.texture, q.r, q.g, q.b);
            SDL_SetTextureAlphaMod(q.texture, q.a);
            SDL_SetTextureBlendMode(q.texture, q.blend);
            if (q.rotated) SDL_RenderCopyExF(sdl, q.texture, &q.src, &q.dst, -90, nullptr, SDL_FLIP_NONE);
            else SDL_RenderCopyF(sdl, q.texture, &q.src, &q.dst);
        }
        SDL_RenderFlush(sdl);
        benchmark::ClobberMemory();
    }
    if (std::getenv("BUBBLES_BENCH_SHOTS")) director->saveScreenshot("/tmp/map_bench_replay.png");
    state.counters["quads"] = double(quads.size());
    state.counters["sprites"] = sprites;
    state.counters["framequads"] = drawn;
}
BENCHMARK(BM_RawSdlSameQuads)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
