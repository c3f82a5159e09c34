// The renderer over the software renderer, checked by reading pixels back:
// the rotate/scale fast path against the general triangle path, orientation,
// clipping, render targets and the erase blend.
#include <cmath>
#include <cstdlib>

#include "engine/RenderTexture.h"
#include "engine/Sprite.h"
#include "tests/engine/RenderFixture.h"

using namespace eng;
using rendertest::Rgba;

namespace {

// 24x16: red top-left, green top-right, blue bottom-left, white bottom-right.
SDL_Surface* Quadrants() {
    // Four different colours on an image that is not square make every quarter turn and mirror
    // distinguishable.
    return rendertest::MakeSurface(24, 16, [](int x, int y) {
        bool left = x < 12, top = y < 8;
        if (top) return left ? Rgba{255, 0, 0, 255} : Rgba{0, 255, 0, 255};
        return left ? Rgba{0, 0, 255, 255} : Rgba{255, 255, 255, 255};
    });
}

// Compares channel by channel, alpha included. The bytes are promoted to int before subtracting,
// so a negative difference does not wrap.
bool Near(const Rgba& p, const Rgba& q, int tol = 8) {
    return std::abs(p.r - q.r) <= tol && std::abs(p.g - q.g) <= tol && std::abs(p.b - q.b) <= tol &&
           std::abs(p.a - q.a) <= tol;
}

std::string Str(const Rgba& p) {
    return "(" + std::to_string(p.r) + "," + std::to_string(p.g) + "," + std::to_string(p.b) + "," +
           std::to_string(p.a) + ")";
}

const Rgba kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255}, kWhite{255, 255, 255, 255},
    kBlack{0, 0, 0, 255};

}  // namespace

class RendererTest : public rendertest::RenderFixture {
protected:
    void SetUp() override {
        // The base set-up comes first because it creates the renderer and hands it to the texture
        // cache before a texture is made.
        RenderFixture::SetUp();
        SDL_Surface* q = Quadrants();
        texture_ = Texture2D::createWithSurface(q);
        SDL_FreeSurface(q);
        ASSERT_NE(texture_, nullptr);
    }
    // Each call makes a fresh sprite at the middle of the 640x960 window, so no rotation, scale or
    // flip carries over between cases.
    Sprite* quadSprite() {
        Sprite* s = Sprite::createWithTexture(texture_);
        s->setPosition(320, 480);
        return s;
    }
    // The fixture neither retains nor releases this pointer. The autorelease pool is drained by
    // the base TearDown, so a test that drains earlier would need its own reference.
    Texture2D* texture_ = nullptr;
};

TEST_F(RendererTest, FastPathAndGeneralPathDrawTheSamePixels) {
    struct Case {
        float rotation, sx, sy;
        bool flipX;
    };
    const Case cases[] = {
        {30, 1.5f, 1.5f, false}, {90, 1, 1, false},  {-135, 2, 0.75f, false},
        {45, 1, 1, true},        {0, 3, 2, true},    {200, 0.7f, 1.3f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "rotation " << c.rotation << " scale " << c.sx << "x" << c.sy
                                        << (c.flipX ? " flipped" : ""));
        Sprite* s = quadSprite();
        s->setRotation(c.rotation);
        s->setScaleX(c.sx);
        s->setScaleY(c.sy);
        s->setFlipX(c.flipX);
        // The captured square covers x 220 to 419 and y 380 to 579 around the sprite's centre. The
        // largest case, 24x16 scaled 3 by 2, is 72x32 and fits easily.
        const int kSide = 200;
        std::vector<Rgba> drawn[2];
        // Pass 0 draws with the fast path and pass 1 with the general one. Clearing to black
        // before each pass keeps the first drawing out of the second capture.
        for (int path = 0; path < 2; ++path) {
            renderer_->setFastPathEnabled(path == 0);
            renderer_->beginFrame(Color4B(0, 0, 0, 255));
            s->visit(renderer_, AffineTransform::identity());
            // The explicit this is needed because the new local variable hides the method of the
            // same name, even in its own initialiser.
            auto shot = this->shot();
            // Pixels are stored row by row from the bottom, so the entry for (x, y) within the
            // square is y * kSide + x.
            for (int y = 380; y < 380 + kSide; ++y)
                for (int x = 220; x < 220 + kSide; ++x) drawn[path].push_back(shot.up(x, y));
        }
        // SDL's two software rasterisers sample texels differently: rotated
        // copies lose a border row, triangles shift a seam by a pixel or two.
        // A pixel agrees when the other path has its colour within two pixels;
        // a wrong turn or mirror disagrees over whole quadrants.
        auto agrees = [&](const std::vector<Rgba>& a, const std::vector<Rgba>& b, int x, int y) {
            for (int dy = -2; dy <= 2; ++dy)
                for (int dx = -2; dx <= 2; ++dx) {
                    int xx = x + dx, yy = y + dy;
                    // Neighbours outside the square are skipped, which still leaves nine
                    // candidates for a corner pixel.
                    if (xx < 0 || yy < 0 || xx >= kSide || yy >= kSide) continue;
                    if (Near(a[size_t(y * kSide + x)], b[size_t(yy * kSide + xx)], 64)) return true;
                }
            return false;
        };
        int lit[2] = {0, 0}, differ = 0;
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x) {
                // Zero tolerance counts every pixel that is not exactly black, including faint
                // blended edges.
                for (int p = 0; p < 2; ++p)
                    if (!Near(drawn[p][size_t(y * kSide + x)], kBlack, 0)) ++lit[p];
                // Both directions are needed. If one path drew a thin extra strip, every black
                // pixel of the other would still find black nearby, and only the lit strip's own
                // search would fail.
                if (!agrees(drawn[0], drawn[1], x, y) || !agrees(drawn[1], drawn[0], x, y)) ++differ;
            }
        float area = 24 * 16 * c.sx * c.sy;
        // Comparing with the expected area stops two blank drawings from passing as equal. At
        // scale 1.5 the area is 864, so up to 172.8 pixels of error are allowed.
        EXPECT_NEAR(lit[0], area, area * 0.2f);
        EXPECT_NEAR(lit[0], lit[1], area * 0.2f);
        // For that same area the limit is int(25.92) + 2 = 27 differing pixels. The extra 2 gives
        // small sprites some slack.
        EXPECT_LE(differ, int(area * 0.03f) + 2) << "of " << lit[0] << " lit pixels";
    }
}

// Here each path is held to fixed colours, so a mistake shared by both, which the comparison test
// would accept, is caught.
TEST_F(RendererTest, QuadsLandUprightRotatedClockwiseAndMirrored) {
    struct Case {
        float rotation;
        bool flipX;
        // Offsets of 6 and 4 are half of the half-size 12x8, the middle of a quadrant and far from
        // any seam. A clockwise quarter turn maps (x, y) to (y, -x), so red at (-6, 4) goes to (4,
        // 6). Flipping comes before turning: mirrored red at (6, 4) goes to (4, -6).
        int dx, dy;  // probe offset from the centre, y up
        Rgba expect;
    };
    const Case cases[] = {
        {0, false, -6, 4, kRed},    {0, false, 6, -4, kWhite},  // upright: red at top-left
        {90, false, 4, 6, kRed},    {90, false, -4, -6, kWhite},  // clockwise: top-left goes top-right
        {0, true, 6, 4, kRed},      {0, true, -6, -4, kWhite},  // mirrored: red at top-right
        {180, false, 6, -4, kRed},  {90, true, 4, -6, kRed},
    };
    for (int path = 0; path < 2; ++path) {
        renderer_->setFastPathEnabled(path == 0);
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << (path == 0 ? "fast" : "general") << " rotation " << c.rotation
                                            << (c.flipX ? " flipped" : ""));
            Sprite* s = quadSprite();
            s->setRotation(c.rotation);
            s->setFlipX(c.flipX);
            renderer_->beginFrame(Color4B(0, 0, 0, 255));
            s->visit(renderer_, AffineTransform::identity());
            auto shot = this->shot();
            Rgba p = shot.up(320 + c.dx, 480 + c.dy);
            EXPECT_TRUE(Near(p, c.expect)) << Str(p);
        }
    }
}

TEST_F(RendererTest, TintAndOpacityComeFromTheDisplayedColour) {
    for (int path = 0; path < 2; ++path) {
        renderer_->setFastPathEnabled(path == 0);
        Node* parent = Node::create();
        // The opacity is set on the parent but checked on the child's pixels, so it has to cascade
        // down.
        parent->setCascadeOpacityEnabled(true);
        Sprite* s = quadSprite();
        parent->addChild(s);
        s->setColor(Color3B(255, 0, 0));
        parent->setOpacity(128);
        renderer_->beginFrame(Color4B(0, 0, 0, 255));
        parent->visit(renderer_, AffineTransform::identity());
        auto shot = this->shot();
        Rgba white = shot.up(326, 476);  // the white quadrant, tinted red at half opacity
        // White times red leaves 255 in the red channel only, and opacity 128 over black halves
        // that to 128. The tolerance of 3 allows for rounding.
        EXPECT_TRUE(Near(white, Rgba{128, 0, 0, 255}, 3)) << Str(white);
        Rgba green = shot.up(326, 484);  // green × red tint = black
        EXPECT_TRUE(Near(green, kBlack, 3)) << Str(green);
    }
}

TEST_F(RendererTest, ClipsNestByIntersectionAndAnEmptyClipDrawsNothing) {
    const AffineTransform id;
    renderer_->pushClip(Rect(100, 100, 100, 100));
    renderer_->pushClip(Rect(150, 50, 100, 100));  // leaves 150..200 x 100..150
    // The rect covers the whole window, so the clip alone decides which pixels change. The probes
    // below test the inside and then a pixel just beyond each of the four sides.
    renderer_->drawSolidRect(Rect(0, 0, 640, 960), id, Color4B(0, 255, 0, 255), BlendMode::None);
    {
        auto shot = this->shot();
        EXPECT_TRUE(Near(shot.up(175, 125), kGreen));
        EXPECT_TRUE(Near(shot.up(149, 125), kBlack));
        EXPECT_TRUE(Near(shot.up(175, 151), kBlack));
        EXPECT_TRUE(Near(shot.up(201, 125), kBlack));
        EXPECT_TRUE(Near(shot.up(175, 99), kBlack));
    }
    // Intersecting x 150..200 with 400..410 puts the start past the end, a width of -200 that has
    // to count as empty and not as unlimited.
    renderer_->pushClip(Rect(400, 400, 10, 10));  // disjoint: nothing left
    renderer_->drawSolidRect(Rect(0, 0, 640, 960), id, Color4B(255, 0, 0, 255), BlendMode::None);
    // A sprite is drawn as well, since textured drawing must obey the empty clip just as solid
    // rects do.
    Sprite* s = quadSprite();
    s->visit(renderer_, id);
    {
        auto shot = this->shot();
        EXPECT_TRUE(Near(shot.up(10, 10), kBlack));
        EXPECT_TRUE(Near(shot.up(320, 480), kBlack));
    }
    // Two pops bring back the first clip, x and y 100 to 200. The probe at (120, 190) lies outside
    // the second clip, so it turns blue only if the first was truly restored.
    renderer_->popClip();
    renderer_->popClip();
    renderer_->drawSolidRect(Rect(0, 0, 640, 960), id, Color4B(0, 0, 255, 255), BlendMode::None);
    {
        auto shot = this->shot();
        EXPECT_TRUE(Near(shot.up(120, 190), kBlue));
        EXPECT_TRUE(Near(shot.up(99, 190), kBlack));
    }
    // With the last clip gone the whole window can be drawn again, down to the corner at (5, 5).
    renderer_->popClip();
    renderer_->drawSolidRect(Rect(0, 0, 640, 960), id, Color4B(255, 255, 255, 255), BlendMode::None);
    EXPECT_TRUE(Near(shot().up(5, 5), kWhite));
}

TEST_F(RendererTest, RenderTargetsHaveTheirOwnYUpSpace) {
    Texture2D* target = Texture2D::createRenderTarget(50, 40);
    ASSERT_NE(target, nullptr);
    renderer_->pushClip(Rect(0, 0, 1, 1));  // the window's clip must not apply inside the target
    renderer_->pushTarget(target);
    EXPECT_EQ(renderer_->getOutputSize(), Size(50, 40));
    renderer_->drawSolidRect(Rect(0, 0, 10, 10), AffineTransform(), Color4B(255, 0, 0, 255), BlendMode::Alpha);
    // Target and clip are popped in the reverse of the order they were pushed.
    renderer_->popTarget();
    renderer_->popClip();
    EXPECT_EQ(renderer_->getOutputSize(), Size(640, 960));
    EXPECT_TRUE(Near(shot().up(2, 2), kBlack));  // nothing reached the window

    renderer_->drawTexture(target, Rect(0, 0, 50, 40), false, Rect(0, 0, 50, 40), AffineTransform(),
                           Color4B(255, 255, 255, 255), BlendMode::Alpha);
    auto shot = this->shot();
    EXPECT_TRUE(Near(shot.up(2, 2), kRed));    // bottom-left stays bottom-left
    // Had the target come out upside down, the red square would fill rows 30 to 39 and this probe
    // would hit it.
    EXPECT_TRUE(Near(shot.up(2, 37), kBlack));  // the rest of the target is transparent
    EXPECT_TRUE(Near(shot.up(12, 2), kBlack));
}

TEST_F(RendererTest, EraseCutsHolesInADarkenedOverlay) {
    // White scene, a 75% black overlay with an opaque hole and a half-transparent one.
    SDL_Surface* white = rendertest::MakeSurface(20, 20, [](int, int) { return Rgba{255, 255, 255, 255}; });
    Texture2D* holeTex = Texture2D::createWithSurface(white);
    SDL_FreeSurface(white);
    RenderTexture* overlay = RenderTexture::create(200, 200);
    ASSERT_NE(overlay, nullptr);
    // Centred here, the overlay's own coordinates match the window's, so the holes can be probed
    // at the positions they are given below.
    overlay->setPosition(100, 100);  // centred: covers the window's 0..200 square

    Sprite* hole = Sprite::createWithTexture(holeTex);
    hole->setBlendMode(BlendMode::Erase);
    hole->setPosition(50, 50);
    Sprite* soft = Sprite::createWithTexture(holeTex);
    soft->setBlendMode(BlendMode::Erase);
    soft->setOpacity(128);
    soft->setPosition(150, 50);
    Sprite* rotated = Sprite::createWithTexture(holeTex);  // a rotated hole goes the general way round
    rotated->setBlendMode(BlendMode::Erase);
    rotated->setRotation(45);
    rotated->setPosition(100, 150);

    // Everything visited up to end() is drawn into the overlay's texture and not to the window.
    // The window is cleared to white afterwards, and only then is the overlay drawn over it.
    overlay->beginWithClear(0, 0, 0, 0.75f);
    overlay->visitNode(hole);
    overlay->visitNode(soft);
    overlay->visitNode(rotated);
    overlay->end();

    renderer_->beginFrame(Color4B(255, 255, 255, 255));
    overlay->visit(renderer_, AffineTransform::identity());
    auto shot = this->shot();
    EXPECT_TRUE(Near(shot.up(50, 50), kWhite, 3)) << Str(shot.up(50, 50));
    EXPECT_TRUE(Near(shot.up(100, 150), kWhite, 3)) << Str(shot.up(100, 150));
    // Turned by 45 degrees, the 20-unit square reaches 10 * 1.414 = 14.1 from its centre. This
    // probe is 12 above it, inside the diamond but outside an unrotated square, so it also proves
    // the rotation.
    EXPECT_TRUE(Near(shot.up(100, 162), kWhite, 3)) << Str(shot.up(100, 162));  // a corner of the diamond
    Rgba dark = shot.up(100, 100), half = shot.up(150, 50);
    // Where nothing was erased, black at 75% lets a quarter of the white through: 255 * 0.25 is
    // about 64.
    EXPECT_TRUE(Near(dark, Rgba{64, 64, 64, 255}, 3)) << Str(dark);
    // 75% black whose alpha was halved: 255 * (1 - 0.375)
    EXPECT_TRUE(Near(half, Rgba{159, 159, 159, 255}, 4)) << Str(half);
    EXPECT_TRUE(Near(shot.up(300, 300), kWhite, 0));  // outside the overlay
}

TEST_F(RendererTest, EraseWithSolidRectsAndTriangles) {
    Texture2D* target = Texture2D::createRenderTarget(64, 64);
    ASSERT_NE(target, nullptr);
    renderer_->pushTarget(target);
    renderer_->clear(Color4B(0, 0, 255, 255));
    // The erase strength comes from the source alpha. At 255 it takes the target's alpha to 0.
    renderer_->drawSolidRect(Rect(0, 0, 16, 16), AffineTransform(), Color4B(0, 0, 0, 255), BlendMode::Erase);
    std::vector<ColorVertex> tri = {{{32, 32}, {0, 0, 0, 255}, {}}, {{64, 32}, {0, 0, 0, 255}, {}},
                                    {{64, 64}, {0, 0, 0, 255}, {}}};
    // The index list is empty, so the vertices are taken in order as one triangle, and the null
    // texture means plain colour.
    renderer_->drawTriangles(nullptr, tri, {}, BlendMode::Erase);
    // The pixels are read while the target is still pushed, because readPixels reads the current
    // output. The caller frees the surface.
    SDL_Surface* px = renderer_->readPixels();
    renderer_->popTarget();
    // Checked only after popTarget, so that a failure here does not return with the target still
    // pushed.
    ASSERT_NE(px, nullptr);
    EXPECT_EQ(rendertest::PixelUp(px, 4, 4).a, 0);
    EXPECT_EQ(rendertest::PixelUp(px, 20, 4).a, 255);
    // The triangle is the half where x - 32 exceeds y - 32: here 28 against 4, at the next probe 4
    // against 28.
    EXPECT_EQ(rendertest::PixelUp(px, 60, 36).a, 0);   // inside the triangle
    EXPECT_EQ(rendertest::PixelUp(px, 36, 60).a, 255);  // across its diagonal
    EXPECT_EQ(rendertest::PixelUp(px, 20, 4).b, 255);   // erase leaves colour alone
    SDL_FreeSurface(px);
}

TEST_F(RendererTest, BrokenTriangleListsAreRefused) {
    std::vector<ColorVertex> v = {{{0, 0}, {255, 0, 0, 255}, {}}, {{100, 0}, {255, 0, 0, 255}, {}},
                                  {{0, 100}, {255, 0, 0, 255}, {}}};
    // Index 5 is past the three vertices, and the next call has two indices, one short of a
    // triangle.
    renderer_->drawTriangles(nullptr, v, {0, 1, 5}, BlendMode::Alpha);
    renderer_->drawTriangles(nullptr, v, {0, 1}, BlendMode::Alpha);
    // The probe lies inside the triangle, so it would be red if a refused list were drawn even in
    // part.
    EXPECT_TRUE(Near(shot().up(10, 10), kBlack));
    EXPECT_TRUE(logged("out of range"));
    EXPECT_TRUE(logged("whole triangles"));
    // The same vertices with a valid list do draw, which shows that the indices alone caused the
    // refusals and that the renderer still works after them.
    renderer_->drawTriangles(nullptr, v, {0, 1, 2}, BlendMode::Alpha);
    EXPECT_TRUE(Near(shot().up(10, 10), kRed));
}
