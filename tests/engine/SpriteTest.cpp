// Sprites and their relatives drawn through the software renderer: frames
// swapped in and restored, batches, nine-slice stretching, pixels let go
// and decoded again.
#include <algorithm>
#include <cmath>
#include <iterator>

#include "engine/Scale9Sprite.h"
#include "engine/Sprite.h"
#include "tests/engine/RenderFixture.h"

using namespace eng;
using rendertest::Rgba;

namespace {

bool Near(const Rgba& p, const Rgba& q) {
    return std::abs(p.r - q.r) <= 8 && std::abs(p.g - q.g) <= 8 && std::abs(p.b - q.b) <= 8;
}
const Rgba kRed{255, 0, 0, 255}, kBlue{0, 0, 255, 255}, kBlack{0, 0, 0, 255};

}  // namespace

class SpriteTest : public rendertest::RenderFixture {};

TEST_F(SpriteTest, ImageSpritesAndFramesRoundTrip) {
    SDL_Surface* img = rendertest::MakeSurface(30, 20, [](int x, int) { return x < 15 ? kRed : kBlue; });
    ASSERT_TRUE(rendertest::SavePng(img, dir_.file("pic.png"), true));
    SDL_FreeSurface(img);
    Sprite* whole = Sprite::create("pic.png");
    ASSERT_NE(whole, nullptr);
    EXPECT_EQ(whole->getContentSize(), Size(30, 20));
    EXPECT_EQ(whole->getAnchorPoint(), Vec2(0.5f, 0.5f));
    Sprite* part = Sprite::create("pic.png", Rect(15, 0, 15, 20));
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(part->getTexture(), whole->getTexture());

    SpriteFrame* saved = whole->getSpriteFrame();
    EXPECT_TRUE(whole->isFrameDisplayed(saved));
    whole->setSpriteFrame(SpriteFrame::create(part->getTexture(), Rect(15, 0, 15, 20)));
    EXPECT_FALSE(whole->isFrameDisplayed(saved));
    EXPECT_EQ(whole->getContentSize(), Size(15, 20));
    whole->setSpriteFrame(saved);
    EXPECT_TRUE(whole->isFrameDisplayed(saved));
    EXPECT_EQ(whole->getContentSize(), Size(30, 20));

    EXPECT_EQ(Sprite::create("absent.png"), nullptr);
    EXPECT_EQ(Sprite::createWithSpriteFrameName("absent.png"), nullptr);
    EXPECT_TRUE(logged("absent.png"));
    Sprite* empty = Sprite::create();
    ASSERT_NE(empty, nullptr);
    empty->visit(renderer_, AffineTransform::identity());  // draws nothing, does not crash

    // A region of the image, placed by its anchor.
    part->setPosition(100, 100);
    part->visit(renderer_, AffineTransform::identity());
    SpriteBatchNode* batch = SpriteBatchNode::createWithTexture(whole->getTexture());
    ASSERT_NE(batch, nullptr);
    Sprite* child = Sprite::createWithTexture(whole->getTexture(), Rect(0, 0, 15, 20));
    child->setPosition(300, 300);
    batch->addChild(child);
    batch->visit(renderer_, AffineTransform::identity());
    auto shot = this->shot();
    EXPECT_TRUE(Near(shot.up(100, 100), kBlue));
    EXPECT_TRUE(Near(shot.up(93, 100), kBlue));
    EXPECT_TRUE(Near(shot.up(91, 100), kBlack));
    EXPECT_TRUE(Near(shot.up(300, 300), kRed));
}

TEST_F(SpriteTest, NineSliceKeepsCornersAndStretchesTheMiddle) {
    // 12x12: a 4-pixel red border round a blue 4x4 middle.
    SDL_Surface* img = rendertest::MakeSurface(12, 12, [](int x, int y) {
        bool mid = x >= 4 && x < 8 && y >= 4 && y < 8;
        return mid ? kBlue : kRed;
    });
    ASSERT_TRUE(rendertest::SavePng(img, dir_.file("panel.png"), true));
    SDL_FreeSurface(img);
    // The same image as a rotated atlas frame: 12x12 turned clockwise is the same size.
    SDL_Surface* atlasImg = rendertest::MakeSurface(12, 12, [](int qx, int qy) {
        int x = qy, y = 12 - 1 - qx;
        bool mid = x >= 4 && x < 8 && y >= 4 && y < 8;
        return mid ? kBlue : kRed;
    });
    ASSERT_TRUE(rendertest::SavePng(atlasImg, dir_.file("turned.png"), true));
    SDL_FreeSurface(atlasImg);
    Texture2D* turned = TextureCache::getInstance()->addImage("turned.png");
    ASSERT_NE(turned, nullptr);

    Scale9Sprite* fromFile = Scale9Sprite::create("panel.png", Rect(4, 4, 4, 4));
    Scale9Sprite* fromFrame = Scale9Sprite::createWithSpriteFrame(SpriteFrame::create(turned, Rect(0, 0, 12, 12), true),
                                                                  Rect(4, 4, 4, 4));
    ASSERT_NE(fromFile, nullptr);
    ASSERT_NE(fromFrame, nullptr);
    EXPECT_EQ(fromFile->getOriginalSize(), Size(12, 12));
    for (Scale9Sprite* s : {fromFile, fromFrame}) {
        renderer_->beginFrame(Color4B(0, 0, 0, 255));
        s->setPreferredSize(Size(40, 30));
        EXPECT_EQ(s->getContentSize(), Size(40, 30));
        s->setAnchorPoint(Vec2(0, 0));
        s->setPosition(100, 100);
        s->visit(renderer_, AffineTransform::identity());
        auto shot = this->shot();
        EXPECT_TRUE(Near(shot.up(101, 101), kRed));   // corner
        EXPECT_TRUE(Near(shot.up(103, 126), kRed));   // top-left corner, still 4 pixels
        EXPECT_TRUE(Near(shot.up(106, 106), kBlue));  // the middle begins 4 pixels in (not 13)
        EXPECT_TRUE(Near(shot.up(133, 123), kBlue));
        EXPECT_TRUE(Near(shot.up(120, 102), kRed));  // bottom edge stretched along x only
        EXPECT_TRUE(Near(shot.up(137, 115), kRed));  // right edge
        EXPECT_TRUE(Near(shot.up(141, 115), kBlack));
        EXPECT_TRUE(Near(shot.up(120, 131), kBlack));
    }
    EXPECT_EQ(Scale9Sprite::createWithSpriteFrameName("nope.png"), nullptr);
}

// A panel popping in passes through every scale and fractional position: its
// nine pieces must still meet, with no line of what lies behind between them.
TEST_F(SpriteTest, NineSlicePiecesMeetAtEveryScale) {
    SDL_Surface* img = rendertest::MakeSurface(30, 30, [](int, int) { return kRed; });
    ASSERT_TRUE(rendertest::SavePng(img, dir_.file("solid.png"), true));
    SDL_FreeSurface(img);
    Scale9Sprite* panel = Scale9Sprite::create("solid.png", Rect(11, 11, 8, 8));
    ASSERT_NE(panel, nullptr);
    panel->setPreferredSize(Size(317, 203));
    panel->setPosition(320.3f, 480.7f);
    int gaps = 0;
    for (float scale = 0.30f; scale <= 1.30f && gaps == 0; scale += 0.0137f) {
        renderer_->beginFrame(Color4B(0, 0, 0, 255));
        panel->setScale(scale);
        panel->visit(renderer_, AffineTransform::identity());
        auto shot = this->shot();
        // Every pixel wholly inside the scaled panel, across both seams of each axis.
        const float hw = 317 * scale / 2, hh = 203 * scale / 2;
        const int x0 = int(std::ceil(320.3f - hw)) + 1, x1 = int(std::floor(320.3f + hw)) - 2;
        const int y0 = int(std::ceil(480.7f - hh)) + 1, y1 = int(std::floor(480.7f + hh)) - 2;
        for (int x = x0; x <= x1 && gaps == 0; ++x)
            if (!Near(shot.up(x, 480), kRed)) ADD_FAILURE() << "column " << x << " at scale " << scale, ++gaps;
        for (int y = y0; y <= y1 && gaps == 0; ++y)
            if (!Near(shot.up(320, y), kRed)) ADD_FAILURE() << "row " << y << " at scale " << scale, ++gaps;
    }
}

// Pictures a screen shows only now and then give up their pixels while it is
// away and get them back before it shows: the same object, drawn the same,
// sampled the same; a picture that can no longer be read is named and draws
// nothing, and the rest still come back.
TEST_F(SpriteTest, PixelsLetGoComeBackTheSameBeforeTheyAreShown) {
    const char* names[] = {"a.png", "b.png", "c.png"};
    for (int i = 0; i < 3; ++i) {
        SDL_Surface* img = rendertest::MakeSurface(40, 30, [i](int x, int y) {
            return Rgba{uint8_t(x * 6), uint8_t(y * 8), uint8_t(80 * i), uint8_t(i == 1 && x == 0 ? 100 : 255)};
        });
        ASSERT_TRUE(rendertest::SavePng(img, dir_.file(names[i]), true));
        SDL_FreeSurface(img);
    }
    TextureCache* cache = TextureCache::getInstance();
    std::vector<Sprite*> sprites;
    for (int i = 0; i < 3; ++i) {
        Sprite* s = Sprite::create(names[i]);
        ASSERT_NE(s, nullptr);
        s->setPosition(100 + 150 * i, 300);
        s->setScale(2.5f);  // stretched: the sampling mode shows
        sprites.push_back(s);
    }
    SDL_SetTextureScaleMode(sprites[0]->getTexture()->getSdlTexture(), SDL_ScaleModeLinear);
    auto draw = [&] {
        renderer_->beginFrame(Color4B(0, 0, 0, 255));
        for (Sprite* s : sprites) s->visit(renderer_, AffineTransform::identity());
        renderer_->endFrame();
        SDL_Surface* out = renderer_->readPixels();
        std::vector<uint8_t> bytes(static_cast<uint8_t*>(out->pixels), static_cast<uint8_t*>(out->pixels) + out->h * out->pitch);
        SDL_FreeSurface(out);
        return bytes;
    };
    const std::vector<uint8_t> before = draw();
    const bool opaque[3] = {sprites[0]->getTexture()->isOpaque(), sprites[1]->getTexture()->isOpaque(),
                            sprites[2]->getTexture()->isOpaque()};
    const unsigned long long version = sprites[0]->getTexture()->getContentVersion();

    const std::vector<std::string> paths(std::begin(names), std::end(names));
    EXPECT_EQ(cache->releasePixels(paths), 3u * 40 * 30 * 4);
    for (Sprite* s : sprites) EXPECT_FALSE(s->getTexture()->hasPixels());
    EXPECT_EQ(cache->releasePixels(paths), 0u) << "nothing left to let go";
    std::vector<uint8_t> away = draw();
    EXPECT_TRUE(std::all_of(away.begin(), away.end(), [](uint8_t b) { return b == 0 || b == 255; }))
        << "without pixels nothing but the clear colour is drawn";

    ASSERT_TRUE(cache->restorePixels(paths));
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(sprites[i]->getTexture()->hasPixels());
        EXPECT_EQ(cache->textureForKey(names[i]), sprites[i]->getTexture()) << "the same object";
        EXPECT_EQ(sprites[i]->getTexture()->isOpaque(), opaque[i]);
    }
    EXPECT_GT(sprites[0]->getTexture()->getContentVersion(), version) << "frame fingerprints see it anew";
    EXPECT_TRUE(draw() == before) << "drawn as before, with the sampling it had";

    // One picture was damaged on the disk meanwhile: it is named and the others return.
    cache->releasePixels(paths);
    ASSERT_TRUE(testsupport::WriteFile(dir_.file("b.png"), "\x89PNG but not any more"));
    EXPECT_FALSE(cache->restorePixels(paths));
    EXPECT_TRUE(logged("b.png"));
    EXPECT_TRUE(sprites[0]->getTexture()->hasPixels());
    EXPECT_FALSE(sprites[1]->getTexture()->hasPixels());
    EXPECT_TRUE(sprites[2]->getTexture()->hasPixels());

}

// Once a screen has gone, the pictures nothing holds any more leave the cache:
// those still shown stay as they are, one asked for again is read afresh, and
// nothing goes while pictures are being decoded ahead.
TEST_F(SpriteTest, PicturesNothingHoldsLeaveTheCache) {
    for (const char* name : {"kept.png", "gone.png"}) {
        SDL_Surface* img = rendertest::MakeSurface(name[0] == 'k' ? 40 : 20, 10, [](int, int) { return kRed; });
        ASSERT_TRUE(rendertest::SavePng(img, dir_.file(name), true));
        SDL_FreeSurface(img);
    }
    TextureCache* cache = TextureCache::getInstance();
    Sprite* kept = Sprite::create("kept.png");
    ASSERT_NE(kept, nullptr);
    kept->retain();
    ASSERT_NE(Sprite::create("gone.png"), nullptr);
    AutoreleasePool::getInstance()->drain();  // the sprite showing gone.png has gone

    cache->releasePixels({"kept.png"});
    cache->prefetchPixels({"kept.png"});
    ASSERT_TRUE(cache->isPrefetching());
    EXPECT_EQ(cache->removeUnusedTextures(), 0u) << "nothing goes while pictures are decoded ahead";
    ASSERT_NE(cache->textureForKey("gone.png"), nullptr);
    ASSERT_TRUE(cache->restorePixels({"kept.png"}));

    EXPECT_EQ(cache->removeUnusedTextures(), 20u * 10 * 4);
    EXPECT_EQ(cache->textureForKey("gone.png"), nullptr);
    EXPECT_EQ(cache->textureForKey("kept.png"), kept->getTexture());
    EXPECT_TRUE(kept->getTexture()->hasPixels());
    Sprite* again = Sprite::create("gone.png");
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->getContentSize(), Size(20, 10));
    EXPECT_EQ(cache->removeUnusedTextures(), 0u) << "a picture shown again stays";
    kept->release();
}
