#pragma once
// A software renderer over a 640x960 RGBA surface, wired into the texture
// cache, with the asset search path on a fresh temp dir; and small helpers to
// write image fixtures and read pixels back.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/FileUtils.h"
#include "engine/ImageLoader.h"
#include "engine/Log.h"
#include "engine/Ref.h"
#include "engine/Renderer.h"
#include "engine/SpriteFrame.h"
#include "engine/Texture2D.h"
#include "tests/support/TestSupport.h"

namespace rendertest {

struct Rgba {
    uint8_t r, g, b, a;
};

// A w x h RGBA32 surface painted by `paint(x, y)` (y down, row 0 at the top).
inline SDL_Surface* MakeSurface(int w, int h, const std::function<Rgba(int, int)>& paint) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    for (int y = 0; y < h; ++y) {
        auto* row = static_cast<uint8_t*>(s->pixels) + y * s->pitch;
        for (int x = 0; x < w; ++x) {
            Rgba c = paint(x, y);
            row[x * 4 + 0] = c.r;
            row[x * 4 + 1] = c.g;
            row[x * 4 + 2] = c.b;
            row[x * 4 + 3] = c.a;
        }
    }
    return s;
}

// Pixel at column x, row y counted from the TOP (SDL's rows).
inline Rgba PixelTopDown(SDL_Surface* s, int x, int y) {
    const auto* p = static_cast<const uint8_t*>(s->pixels) + y * s->pitch + x * 4;
    return Rgba{p[0], p[1], p[2], p[3]};
}
// Pixel whose centre is at (x + 0.5, y + 0.5) in y-up window coordinates.
inline Rgba PixelUp(SDL_Surface* s, int x, int y) { return PixelTopDown(s, x, s->h - 1 - y); }

inline bool SavePng(SDL_Surface* s, const std::string& path, bool scramble) {
    if (IMG_SavePNG(s, path.c_str()) != 0) return false;
    if (!scramble) return true;
    std::string bytes = testsupport::ReadFile(path);
    eng::UnscrambleImageData(reinterpret_cast<unsigned char*>(&bytes[0]), bytes.size());
    return testsupport::WriteFile(path, bytes);
}

class RenderFixture : public ::testing::Test {
protected:
    static constexpr int kW = 640, kH = 960;

    void SetUp() override {
        surface_ = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, SDL_PIXELFORMAT_RGBA32);
        ASSERT_NE(surface_, nullptr);
        sdl_ = SDL_CreateSoftwareRenderer(surface_);
        ASSERT_NE(sdl_, nullptr);
        renderer_ = new eng::Renderer(sdl_);
        eng::TextureCache::getInstance()->setRenderer(renderer_);
        eng::TextureCache::setImageUnscramble(true);
        eng::FileUtils::getInstance()->setSearchPaths({dir_.path()});
        eng::SetLogQuiet(true);
        eng::SetLogSink([this](const std::string& line) { log_.push_back(line); });
        renderer_->beginFrame(eng::Color4B(0, 0, 0, 255));
    }

    void TearDown() override {
        eng::SetLogSink(nullptr);
        eng::SetLogQuiet(false);
        eng::AutoreleasePool::getInstance()->drain();
        eng::AnimationCache::resetInstance();
        eng::SpriteFrameCache::resetInstance();
        eng::TextureCache::resetInstance();
        eng::TextureCache::setImageUnscramble(false);
        eng::FileUtils::resetInstance();
        delete renderer_;
        SDL_DestroyRenderer(sdl_);
        SDL_FreeSurface(surface_);
    }

    // The current output read back (freed by the caller through the holder).
    struct Shot {
        SDL_Surface* s;
        explicit Shot(SDL_Surface* surface) : s(surface) {}
        Shot(const Shot&) = delete;
        Shot& operator=(const Shot&) = delete;
        ~Shot() { SDL_FreeSurface(s); }
        Rgba up(int x, int y) const { return PixelUp(s, x, y); }
    };
    Shot shot() const { return Shot(renderer_->readPixels()); }

    bool logged(const std::string& fragment) const {
        for (const auto& l : log_)
            if (l.find(fragment) != std::string::npos) return true;
        return false;
    }
    std::string allLog() const {
        std::string s;
        for (const auto& l : log_) s += l + "\n";
        return s;
    }

    testsupport::TempDir dir_;
    SDL_Surface* surface_ = nullptr;
    SDL_Renderer* sdl_ = nullptr;
    eng::Renderer* renderer_ = nullptr;
    std::vector<std::string> log_;
};

}  // namespace rendertest
