/*
 * Gives widget tests an engine whose files, images and log lines they control. SetUp points the
 * file search at dir_, so an image written there by WriteSolidPng or SavePng can be loaded by its
 * bare name, and it routes log lines into log_, where Logged searches them. After a test has
 * stepped frames, Grab copies the rendered picture for checks on single pixels. A subclass with
 * its own SetUp must call this one before it loads assets.
 */
#pragma once
// The headless engine with an asset directory of its own (unscrambling on, as
// the game runs), the log captured, and helpers the widget tests share.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/ImageLoader.h"
#include "engine/Label.h"
#include "engine/Layer.h"
#include "engine/Log.h"
#include "engine/ParticleSystem.h"
#include "engine/Renderer.h"
#include "engine/Texture2D.h"
#include "engine/Touch.h"
#include "tests/support/TestSupport.h"

namespace widgettest {

class WidgetFixture : public testsupport::HeadlessFixture {
protected:
    void SetUp() override {
        HeadlessFixture::SetUp();
        // The font cache is shared between tests, so it is emptied at both ends; otherwise a font
        // file of the same name could be answered from an earlier test.
        eng::BMFontConfiguration::purgeCache();
        eng::ParticleSystem::setRandomSeed(0);
        eng::FileUtils::getInstance()->setSearchPaths({dir_.path()});
        eng::TextureCache::setImageUnscramble(true);
        eng::SetLogQuiet(true);
        eng::SetLogSink([this](const std::string& line) { log_.push_back(line); });
    }
    void TearDown() override {
        // The sink captures this fixture, so it must be dropped before log_ is destroyed.
        eng::SetLogSink(nullptr);
        eng::SetLogQuiet(false);
        eng::BMFontConfiguration::purgeCache();
        HeadlessFixture::TearDown();
    }

    bool Logged(const std::string& part) const {
        for (const std::string& l : log_)
            if (l.find(part) != std::string::npos) return true;
        return false;
    }

    // A w x h image of one colour, written scrambled like every game image.
    std::string WriteSolidPng(const std::string& name, int w, int h, SDL_Color c) {
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
        SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, c.r, c.g, c.b, c.a));
        std::string path = dir_.file(name);
        SavePng(s, path);
        SDL_FreeSurface(s);
        return path;
    }
    // Saves a surface as a scrambled PNG.
    static void SavePng(SDL_Surface* s, const std::string& path) {
        ASSERT_EQ(IMG_SavePNG(s, path.c_str()), 0);
        std::string bytes = testsupport::ReadFile(path);
        // Scrambling with the unscrambler relies on the operation undoing itself: the second pass,
        // on load, restores the plain PNG.
        eng::UnscrambleImageData(reinterpret_cast<unsigned char*>(&bytes[0]), bytes.size());
        ASSERT_TRUE(testsupport::WriteFile(path, bytes));
    }

    // The last frame's pixels, y up.
    struct Frame {
        std::vector<uint8_t> px;
        int w = 0, h = 0;
        SDL_Color at(int x, int y) const {
            if (x < 0 || y < 0 || x >= w || y >= h) return SDL_Color{0, 0, 0, 0};
            // Rows are stored top first, so y is flipped: with h = 3, y = 0 reads stored row 2.
            const uint8_t* p = &px[(size_t(h - 1 - y) * size_t(w) + size_t(x)) * 4];
            return SDL_Color{p[0], p[1], p[2], p[3]};
        }
    };
    Frame Grab() {
        Frame f;
        SDL_Surface* s = director()->getRenderer()->readPixels();
        EXPECT_NE(s, nullptr);
        // After the failure is recorded the caller gets an empty frame, for which at returns
        // zeros.
        if (!s) return f;
        SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(s);
        f.w = rgba->w;
        f.h = rgba->h;
        f.px.resize(size_t(f.w) * size_t(f.h) * 4);
        // Copied row by row because a surface's pitch may be larger than w * 4.
        for (int y = 0; y < f.h; ++y)
            memcpy(&f.px[size_t(y) * size_t(f.w) * 4], static_cast<uint8_t*>(rgba->pixels) + y * rgba->pitch,
                   size_t(f.w) * 4);
        SDL_FreeSurface(rgba);
        return f;
    }
    SDL_Color PixelAt(int x, int y) { return Grab().at(x, y); }

    eng::TouchDispatcher* touches() const { return director()->getTouchDispatcher(); }

    testsupport::TempDir dir_;
    std::vector<std::string> log_;
};

}  // namespace widgettest
