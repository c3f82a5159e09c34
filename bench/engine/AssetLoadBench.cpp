// Start-up asset loading: reading, unscrambling and decoding every sheet, set
// against plain IMG_Load of unscrambled copies of the same files; and the
// texture cache's parallel load against one file after another.
// BM_UnscrambleOverPlainPaired is the fair pair: both sides work from the same
// bytes held in memory (no file system in the timing), sheet by sheet in
// turn, plain decoding then unscrambling + decoding of the same sheet, and the
// ratio is what unscrambling adds.
//
// The sheets are the PNGs under the first program argument, or under
// $BUBBLES_ASSET_DIR, or under the build's assets directory; with none there,
// a comparable set of 1024x1024 sheets is generated into a temp dir.
#include <SDL.h>
#include <SDL_image.h>
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/FileUtils.h"
#include "engine/ImageLoader.h"
#include "engine/Log.h"
#include "engine/Renderer.h"
#include "engine/Texture2D.h"

namespace fs = std::filesystem;

namespace {

struct Sheets {
    std::vector<std::string> scrambled, plain;
    std::string tempDir;
    ~Sheets() {
        std::error_code ec;
        if (!tempDir.empty()) fs::remove_all(tempDir, ec);
    }
};
Sheets g_sheets;

std::string ReadAll(const std::string& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}
void WriteAll(const std::string& p, const std::string& data) {
    std::ofstream out(p, std::ios::binary);
    out << data;
}

// Sprite-sheet-like content: soft discs on transparency, so it compresses
// the way drawn art does rather than like noise.
void GenerateSheet(const std::string& path, int seed) {
    const int n = 1024;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, n, n, 32, SDL_PIXELFORMAT_RGBA32);
    for (int y = 0; y < n; ++y) {
        auto* row = static_cast<uint8_t*>(s->pixels) + y * s->pitch;
        for (int x = 0; x < n; ++x) {
            float cx = float(x % 64) - 31.5f, cy = float(y % 64) - 31.5f;
            float d = std::sqrt(cx * cx + cy * cy) / 30.0f;
            float a = d >= 1 ? 0 : (d > 0.8f ? (1 - d) * 5 : 1);
            row[x * 4 + 0] = uint8_t((x / 64 * 37 + seed * 53) & 0xff);
            row[x * 4 + 1] = uint8_t((y / 64 * 59 + 255 * (1 - d > 0 ? 1 - d : 0)) );
            row[x * 4 + 2] = uint8_t(((x ^ y) / 64 * 23 + seed * 17) & 0xff);
            row[x * 4 + 3] = uint8_t(a * 255);
        }
    }
    IMG_SavePNG(s, path.c_str());
    SDL_FreeSurface(s);
}

void FindSheets(int argc, char** argv) {
    std::string dir;
    if (argc > 1) dir = argv[1];
    else if (const char* env = getenv("BUBBLES_ASSET_DIR")) dir = env;
    else dir = BUBBLES_BENCH_ASSET_DIR;
    std::vector<std::string> found;
    std::error_code ec;
    if (!dir.empty() && fs::is_directory(dir, ec)) {
        for (auto& e : fs::recursive_directory_iterator(dir, ec))
            if (e.is_regular_file() && e.path().extension() == ".png") found.push_back(e.path().string());
    }
    std::sort(found.begin(), found.end());
    char tmpl[] = "/tmp/bubbles-bench-XXXXXX";
    g_sheets.tempDir = mkdtemp(tmpl) ? tmpl : "/tmp";
    if (found.empty()) {
        std::printf("no sheets under '%s': generating 8 sheets of 1024x1024\n", dir.c_str());
        for (int i = 0; i < 8; ++i) {
            std::string p = g_sheets.tempDir + "/gen" + std::to_string(i) + ".png";
            GenerateSheet(p, i);
            std::string bytes = ReadAll(p);
            eng::UnscrambleImageData(reinterpret_cast<unsigned char*>(&bytes[0]), bytes.size());
            WriteAll(p, bytes);
            found.push_back(p);
        }
    } else {
        std::printf("%zu sheets under %s\n", found.size(), dir.c_str());
    }
    // Plain copies for the baseline.
    size_t total = 0;
    for (size_t i = 0; i < found.size(); ++i) {
        std::string bytes = ReadAll(found[i]);
        total += bytes.size();
        eng::UnscrambleImageData(reinterpret_cast<unsigned char*>(&bytes[0]), bytes.size());
        std::string plain = g_sheets.tempDir + "/plain" + std::to_string(i) + ".png";
        WriteAll(plain, bytes);
        g_sheets.scrambled.push_back(found[i]);
        g_sheets.plain.push_back(plain);
    }
    std::printf("%zu bytes in all\n", total);
}

void BM_PlainImgLoad(benchmark::State& state) {
    for (auto _ : state) {
        for (const auto& p : g_sheets.plain) {
            SDL_Surface* s = IMG_Load(p.c_str());
            if (!s) state.SkipWithError(IMG_GetError());
            SDL_FreeSurface(s);
        }
    }
}

void BM_UnscrambleAndDecode(benchmark::State& state) {
    for (auto _ : state) {
        for (const auto& p : g_sheets.scrambled) {
            std::string error;
            SDL_Surface* s = eng::LoadImageFile(p, true, error);
            if (!s) state.SkipWithError(error.c_str());
            SDL_FreeSurface(s);
        }
    }
}

void BM_UnscrambleOverPlainPaired(benchmark::State& state) {
    std::vector<std::string> plain, scrambled;
    for (size_t i = 0; i < g_sheets.plain.size(); ++i) {
        plain.push_back(ReadAll(g_sheets.plain[i]));
        scrambled.push_back(ReadAll(g_sheets.scrambled[i]));
    }
    using Clock = std::chrono::steady_clock;
    double plainSeconds = 0, unscrambleSeconds = 0;
    std::string work;
    for (auto _ : state) {
        for (size_t i = 0; i < plain.size(); ++i) {
            const auto t0 = Clock::now();
            SDL_RWops* rw = SDL_RWFromConstMem(plain[i].data(), int(plain[i].size()));
            SDL_Surface* a = IMG_Load_RW(rw, 1);
            const auto t1 = Clock::now();
            work = scrambled[i];  // the decoder unscrambles in place: a fresh copy, untimed
            const auto t2 = Clock::now();
            std::string error;
            SDL_Surface* b = eng::DecodeImageData(work, g_sheets.scrambled[i], true, error);
            const auto t3 = Clock::now();
            if (!a || !b) state.SkipWithError("a sheet did not decode");
            SDL_FreeSurface(a);
            SDL_FreeSurface(b);
            plainSeconds += std::chrono::duration<double>(t1 - t0).count();
            unscrambleSeconds += std::chrono::duration<double>(t3 - t2).count();
        }
    }
    const double n = double(state.iterations());
    state.counters["plain_ms"] = plainSeconds / n * 1e3;
    state.counters["unscramble_decode_ms"] = unscrambleSeconds / n * 1e3;
    state.counters["ratio"] = plainSeconds > 0 ? unscrambleSeconds / plainSeconds : 0;
}

// Through the texture cache, textures included: threads = 1 is one after another.
void BM_TextureCacheLoad(benchmark::State& state) {
    SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, 640, 960, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_Renderer* sdl = SDL_CreateSoftwareRenderer(target);
    {
        eng::Renderer renderer(sdl);
        eng::TextureCache* cache = eng::TextureCache::getInstance();
        cache->setRenderer(&renderer);
        eng::TextureCache::setImageUnscramble(true);
        cache->setDecodeThreads(unsigned(state.range(0)));
        for (auto _ : state) {
            if (cache->addImages(g_sheets.scrambled) != g_sheets.scrambled.size()) state.SkipWithError("load failed");
            state.PauseTiming();
            cache->removeAllTextures();
            state.ResumeTiming();
        }
        eng::TextureCache::resetInstance();
    }
    SDL_DestroyRenderer(sdl);
    SDL_FreeSurface(target);
}

}  // namespace

BENCHMARK(BM_UnscrambleOverPlainPaired)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_PlainImgLoad)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UnscrambleAndDecode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TextureCacheLoad)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    eng::SetLogQuiet(true);
    eng::InitImageDecoders();
    FindSheets(argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
