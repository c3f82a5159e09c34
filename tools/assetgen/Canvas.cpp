/*
 * Draws shapes, shading and text with cairo on an in-memory picture and turns the result into PNG
 * bytes. A Canvas owns the surface and its context; the drawing functions take just the context,
 * so they work equally on the temporary layer that SoftShadow makes. Path functions add an outline
 * to the context's current path for the caller to fill or stroke, while GlossyBall, Shine and Glow
 * paint at once. MakeLayout serves both measuring and drawing of text, and DrawText reaches
 * BlurSurface through SoftShadow.
 */
#include "tools/assetgen/Canvas.h"

#include <pango/pangocairo.h>
#include <png.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace assetgen {

// Picks each 8-bit channel out of 0xRRGGBB and scales it to 0..1, so 0xFFB81E gives 1.0, 0.722 and
// 0.118. Bits above the lowest 24 are ignored; alpha comes from the second argument alone.
Color Color::Hex(uint32_t rgb, double alpha)
{
    return {((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0, alpha};
}

Color Color::Lighter(double t) const
{
    return {r + (1 - r) * t, g + (1 - g) * t, b + (1 - b) * t, a};
}

Color Color::Darker(double t) const
{
    return {r * (1 - t), g * (1 - t), b * (1 - t), a};
}

Color Color::Mix(const Color& o, double t) const
{
    return {r + (o.r - r) * t, g + (o.g - g) * t, b + (o.b - b) * t, a + (o.a - a) * t};
}

void SetColor(cairo_t* cr, const Color& c)
{
    cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a);
}

void AddStop(cairo_pattern_t* p, double offset, const Color& c)
{
    cairo_pattern_add_color_stop_rgba(p, offset, c.r, c.g, c.b, c.a);
}

// The initialisers run in the order the members are declared, so surface_ must stay declared
// before cr_, which is created from it. cairo hands out the surface fully transparent.
Canvas::Canvas(int width, int height)
    : width_(width), height_(height),
      surface_(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height)),
      cr_(cairo_create(surface_))
{
    cairo_set_antialias(cr_, CAIRO_ANTIALIAS_BEST);
}

Canvas::~Canvas()
{
    if (cr_)
        cairo_destroy(cr_);
    if (surface_)
        cairo_surface_destroy(surface_);
}

Canvas::Canvas(Canvas&& o) noexcept
    : width_(o.width_), height_(o.height_), surface_(o.surface_), cr_(o.cr_)
{
    // Clearing the source's pointers leaves a single owner; otherwise both destructors would
    // release the same cairo objects. The source keeps its size but can no longer be drawn on or
    // encoded.
    o.surface_ = nullptr;
    o.cr_ = nullptr;
}

namespace {

void AppendPng(png_structp png, png_bytep data, png_size_t length)
{
    static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), length);
}

}  // namespace

std::string Canvas::EncodePng() const
{
    // Always 8-bit RGBA with straight alpha, also for fully opaque pictures
    // (cairo's own writer would drop the alpha channel for those).
    cairo_surface_flush(surface_);
    const int stride = cairo_image_surface_get_stride(surface_);
    const unsigned char* data = cairo_image_surface_get_data(surface_);
    std::vector<unsigned char> rows(static_cast<size_t>(width_) * height_ * 4);
    for (int y = 0; y < height_; ++y) {
        // cairo may pad rows, so the step is the stride and not width * 4. ARGB32 pixels are
        // native-endian 32-bit words, so reading whole words and shifting works on either byte
        // order.
        const uint32_t* src = reinterpret_cast<const uint32_t*>(data + y * stride);
        unsigned char* dst = rows.data() + static_cast<size_t>(y) * width_ * 4;
        for (int x = 0; x < width_; ++x) {
            const uint32_t p = src[x];
            const unsigned a = p >> 24;
            unsigned r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
            // cairo stores colours multiplied by alpha; dividing undoes that, and a / 2 rounds to
            // nearest. With a = 128 a stored 64 becomes (64 * 255 + 64) / 128 = 128. Alpha 255
            // needs no change, and alpha 0 would divide by zero.
            if (a != 0 && a != 255) {
                r = (r * 255 + a / 2) / a;
                g = (g * 255 + a / 2) / a;
                b = (b * 255 + a / 2) / a;
            }
            dst[x * 4 + 0] = static_cast<unsigned char>(std::min(r, 255u));
            dst[x * 4 + 1] = static_cast<unsigned char>(std::min(g, 255u));
            dst[x * 4 + 2] = static_cast<unsigned char>(std::min(b, 255u));
            dst[x * 4 + 3] = static_cast<unsigned char>(a);
        }
    }
    std::string out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png)
        return {};
    png_infop info = png_create_info_struct(png);
    // libpng reports errors by jumping back to this setjmp, so a failure in the calls below ends
    // here too: the structs are freed and an empty string is returned instead of a partial PNG.
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, info ? &info : nullptr);
        return {};
    }
    png_set_write_fn(png, &out, AppendPng, nullptr);
    png_set_compression_level(png, 9);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width_), static_cast<png_uint_32>(height_), 8,
                 PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < height_; ++y)
        png_write_row(png, rows.data() + static_cast<size_t>(y) * width_ * 4);
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

uint64_t Rng::Next()
{
    // splitmix64: tiny, fast and identical on every platform.
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// Keeps the top 53 bits, as many as a double holds exactly, and divides by 2^53. The largest
// result is (2^53 - 1) / 2^53, so 1 is never returned.
double Rng::Uniform()
{
    return static_cast<double>(Next() >> 11) / 9007199254740992.0;
}

void RoundedRectPath(cairo_t* cr, double x, double y, double w, double h, double r)
{
    // Caps the radius at half the shorter side so that neighbouring corners cannot overlap: for 34
    // by 20 a radius of 14 becomes 10.
    r = std::min({r, w / 2, h / 2});
    // Without a new subpath cairo would join the first arc to the previous point. The straight
    // sides need no calls, since cairo_arc draws a line from the current point to its start.
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
    cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
    cairo_arc(cr, x + r, y + r, r, M_PI, 1.5 * M_PI);
    cairo_close_path(cr);
}

void StarPath(cairo_t* cr, double cx, double cy, double outer, double inner, int points,
              double rotation)
{
    cairo_new_sub_path(cr);
    for (int i = 0; i < points * 2; ++i) {
        // Starts straight up, as y grows downwards, and steps half a point at a time, outer and
        // inner corners in turn. Five points give ten corners 36 degrees apart.
        const double a = rotation - M_PI / 2 + i * M_PI / points;
        const double rr = (i % 2 == 0) ? outer : inner;
        const double x = cx + rr * std::cos(a), y = cy + rr * std::sin(a);
        if (i == 0)
            cairo_move_to(cr, x, y);
        else
            cairo_line_to(cr, x, y);
    }
    cairo_close_path(cr);
}

void HeartPath(cairo_t* cr, double cx, double cy, double s)
{
    cairo_new_sub_path(cr);
    cairo_move_to(cr, cx, cy + 0.45 * s);
    cairo_curve_to(cr, cx - 0.75 * s, cy - 0.05 * s, cx - 0.45 * s, cy - 0.6 * s, cx, cy - 0.25 * s);
    cairo_curve_to(cr, cx + 0.45 * s, cy - 0.6 * s, cx + 0.75 * s, cy - 0.05 * s, cx, cy + 0.45 * s);
    cairo_close_path(cr);
}

void GlossyBall(cairo_t* cr, double cx, double cy, double radius, const Color& base)
{
    cairo_save(cr);
    // Body: lit from the upper left, deepening to the lower right.
    cairo_pattern_t* body = cairo_pattern_create_radial(cx - radius * 0.35, cy - radius * 0.4,
                                                        radius * 0.1, cx, cy, radius);
    AddStop(body, 0.0, base.Lighter(0.45));
    AddStop(body, 0.55, base);
    AddStop(body, 0.9, base.Darker(0.28));
    AddStop(body, 1.0, base.Darker(0.45));
    cairo_arc(cr, cx, cy, radius, 0, 2 * M_PI);
    cairo_set_source(cr, body);
    cairo_fill(cr);
    cairo_pattern_destroy(body);

    // Reflected light along the bottom edge.
    cairo_pattern_t* rim = cairo_pattern_create_radial(cx, cy + radius * 0.55, 0, cx,
                                                       cy + radius * 0.55, radius * 0.6);
    AddStop(rim, 0, base.Lighter(0.55).WithAlpha(0.55));
    AddStop(rim, 1, base.Lighter(0.5).WithAlpha(0));
    cairo_arc(cr, cx, cy, radius * 0.96, 0, 2 * M_PI);
    cairo_set_source(cr, rim);
    cairo_fill(cr);
    cairo_pattern_destroy(rim);

    // Thin dark outline keeps the ball readable on any background.
    cairo_arc(cr, cx, cy, radius - 0.6, 0, 2 * M_PI);
    // Half of the 1.2 line lies outside its path, so the arc at radius - 0.6 puts the outer edge
    // exactly on radius.
    SetColor(cr, base.Darker(0.55).WithAlpha(0.8));
    cairo_set_line_width(cr, 1.2);
    cairo_stroke(cr);

    Shine(cr, cx, cy, radius, 1);
    cairo_restore(cr);
}

void Shine(cairo_t* cr, double cx, double cy, double radius, double strength)
{
    cairo_save(cr);
    // Broad window highlight: an ellipse on the upper-left, fading downwards.
    cairo_save(cr);
    cairo_translate(cr, cx - radius * 0.22, cy - radius * 0.45);
    cairo_rotate(cr, -0.45);
    cairo_scale(cr, radius * 0.58, radius * 0.34);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    // The ellipse is a unit circle under a scaled transform. cairo has already converted the path,
    // and restoring leaves it alone, so the gradient below can use unscaled coordinates.
    cairo_restore(cr);
    cairo_pattern_t* hl = cairo_pattern_create_linear(0, cy - radius * 0.8, 0, cy - radius * 0.1);
    AddStop(hl, 0, Color(1, 1, 1, 0.85 * strength));
    AddStop(hl, 1, Color(1, 1, 1, 0.05 * strength));
    cairo_set_source(cr, hl);
    cairo_fill(cr);
    cairo_pattern_destroy(hl);
    // Specular dot.
    cairo_pattern_t* dot = cairo_pattern_create_radial(cx - radius * 0.45, cy - radius * 0.5, 0,
                                                       cx - radius * 0.45, cy - radius * 0.5,
                                                       radius * 0.16);
    AddStop(dot, 0, Color(1, 1, 1, 0.95 * strength));
    AddStop(dot, 1, Color(1, 1, 1, 0));
    cairo_arc(cr, cx - radius * 0.45, cy - radius * 0.5, radius * 0.16, 0, 2 * M_PI);
    cairo_set_source(cr, dot);
    cairo_fill(cr);
    cairo_pattern_destroy(dot);
    // Small crescent sparkle on the lower right.
    cairo_set_line_width(cr, radius * 0.08);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_arc(cr, cx, cy, radius * 0.74, 0.25, 0.85);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.45 * strength);
    cairo_stroke(cr);
    cairo_restore(cr);
}

void Glow(cairo_t* cr, double cx, double cy, double radius, const Color& c)
{
    cairo_pattern_t* p = cairo_pattern_create_radial(cx, cy, 0, cx, cy, radius);
    AddStop(p, 0, c);
    AddStop(p, 0.4, c.WithAlpha(c.a * 0.5));
    AddStop(p, 1, c.WithAlpha(0));
    cairo_arc(cr, cx, cy, radius, 0, 2 * M_PI);
    cairo_set_source(cr, p);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
}

void FillVertical(cairo_t* cr, double y0, double y1, const Color& top, const Color& bottom)
{
    cairo_pattern_t* p = cairo_pattern_create_linear(0, y0, 0, y1);
    AddStop(p, 0, top);
    AddStop(p, 1, bottom);
    cairo_set_source(cr, p);
    // The path survives this fill, so the caller can outline the same shape, or must clear it
    // before starting another.
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(p);
}

void BlurSurface(cairo_surface_t* s, int radius)
{
    if (radius <= 0)
        return;
    cairo_surface_flush(s);
    const int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
    const int stride = cairo_image_surface_get_stride(s);
    unsigned char* data = cairo_image_surface_get_data(s);
    std::vector<int> line(static_cast<size_t>(std::max(w, h)) * 4);
    auto pass = [&](bool horizontal) {
        const int n = horizontal ? w : h, lines = horizontal ? h : w;
        for (int l = 0; l < lines; ++l) {
            auto px = [&](int i) -> unsigned char* {
                return horizontal ? data + l * stride + i * 4 : data + i * stride + l * 4;
            };
            // Copied first because the results overwrite the same row or column while the running
            // sum still needs the unblurred values.
            for (int i = 0; i < n; ++i)
                for (int c = 0; c < 4; ++c)
                    line[static_cast<size_t>(i) * 4 + c] = px(i)[c];
            int sum[4] = {0, 0, 0, 0};
            const int win = 2 * radius + 1;
            // Positions past an end repeat the edge pixel, so the sum always holds win values.
            // With radius 1 the row 0 0 90 0 0 becomes 0 30 30 30 0.
            for (int i = -radius; i <= radius; ++i) {
                const int k = std::clamp(i, 0, n - 1);
                for (int c = 0; c < 4; ++c)
                    sum[c] += line[static_cast<size_t>(k) * 4 + c];
            }
            for (int i = 0; i < n; ++i) {
                for (int c = 0; c < 4; ++c)
                    px(i)[c] = static_cast<unsigned char>(sum[c] / win);
                // Slides the window by one: the entering pixel is added and the leaving one taken
                // off, so the cost per pixel does not grow with radius.
                const int add = std::min(i + radius + 1, n - 1), sub = std::max(i - radius, 0);
                for (int c = 0; c < 4; ++c)
                    sum[c] += line[static_cast<size_t>(add) * 4 + c] - line[static_cast<size_t>(sub) * 4 + c];
            }
        }
    };
    for (int k = 0; k < 3; ++k) {
        pass(true);
        pass(false);
    }
    cairo_surface_mark_dirty(s);
}

void SoftShadow(cairo_t* cr, int width, int height, double dx, double dy, double blur,
                const Color& color, const std::function<void(cairo_t*)>& draw)
{
    cairo_surface_t* layer = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* lc = cairo_create(layer);
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    // Copies the caller's transform so that draw can use the same coordinates as on cr; the offset
    // is then in those units as well.
    cairo_set_matrix(lc, &m);
    cairo_translate(lc, dx, dy);
    draw(lc);
    cairo_destroy(lc);
    // Rounds to whole pixels, so the TextStyle default of 2 gives radius 1, and a blur under 0.85
    // gives none.
    BlurSurface(layer, static_cast<int>(std::lround(blur / 1.7)));
    cairo_save(cr);
    // The layer already contains the transform, so it is laid on pixel for pixel. As a mask only
    // its alpha counts; the colours used by draw do not show.
    cairo_identity_matrix(cr);
    SetColor(cr, color);
    cairo_mask_surface(cr, layer, 0, 0);
    cairo_restore(cr);
    cairo_surface_destroy(layer);
}

namespace {

// The caller owns the returned layout and must release it with g_object_unref.
PangoLayout* MakeLayout(cairo_t* cr, const std::string& text, const TextStyle& style)
{
    PangoLayout* layout = pango_cairo_create_layout(cr);
    PangoFontDescription* desc = pango_font_description_from_string(style.font.c_str());
    pango_font_description_set_absolute_size(desc, style.size * PANGO_SCALE);
    pango_layout_set_font_description(layout, desc);
    pango_font_description_free(desc);
    pango_layout_set_text(layout, text.c_str(), -1);
    // Hinting off: identical glyph outlines at every position and on every run.
    cairo_font_options_t* opts = cairo_font_options_create();
    cairo_font_options_set_hint_style(opts, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(opts, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_antialias(opts, CAIRO_ANTIALIAS_GRAY);
    pango_cairo_context_set_font_options(pango_layout_get_context(layout), opts);
    cairo_font_options_destroy(opts);
    // Pango caches the layout's measurements, so it has to be told that the context's options
    // changed.
    pango_layout_context_changed(layout);
    return layout;
}

}  // namespace

void MeasureText(const std::string& text, const TextStyle& style, double& width, double& height)
{
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
    cairo_t* cr = cairo_create(s);
    PangoLayout* layout = MakeLayout(cr, text, style);
    PangoRectangle ink, logical;
    pango_layout_get_pixel_extents(layout, &ink, &logical);
    width = ink.width;
    height = ink.height;
    g_object_unref(layout);
    cairo_destroy(cr);
    cairo_surface_destroy(s);
}

void DrawText(cairo_t* cr, int canvasW, int canvasH, const std::string& text, double cx, double cy,
              const TextStyle& style)
{
    PangoLayout* layout = MakeLayout(cr, text, style);
    PangoRectangle ink, logical;
    pango_layout_get_extents(layout, &ink, &logical);
    const double ix = ink.x / double(PANGO_SCALE), iy = ink.y / double(PANGO_SCALE);
    const double iw = ink.width / double(PANGO_SCALE), ih = ink.height / double(PANGO_SCALE);
    // Shifts the origin so that the ink box, and not the line box, is centred: with cx = 17, ix =
    // 2 and iw = 20, ox is 5 and the ink runs from 7 to 27.
    const double ox = cx - ix - iw / 2, oy = cy - iy - ih / 2;

    auto path = [&](cairo_t* c) {
        PangoLayout* l = MakeLayout(c, text, style);
        cairo_move_to(c, ox, oy);
        pango_cairo_layout_path(c, l);
        g_object_unref(l);
    };
    if (style.shadow.a > 0) {
        SoftShadow(cr, canvasW, canvasH, style.shadowOffset * 0.5, style.shadowOffset,
                   style.shadowBlur, style.shadow, [&](cairo_t* c) {
                       path(c);
                       cairo_set_line_width(c, style.outlineWidth * 2);
                       cairo_set_line_join(c, CAIRO_LINE_JOIN_ROUND);
                       cairo_set_source_rgb(c, 0, 0, 0);
                       cairo_stroke_preserve(c);
                       cairo_fill(c);
                   });
    }
    cairo_save(cr);
    // cairo_save does not cover the path, so one left by the caller would be drawn with the text.
    cairo_new_path(cr);
    path(cr);
    if (style.outlineWidth > 0) {
        // The stroke is centred on the letter's edge and the fill covers its inner half, so
        // doubling the width leaves outlineWidth visible outside.
        cairo_set_line_width(cr, style.outlineWidth * 2);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        SetColor(cr, style.outline);
        cairo_stroke_preserve(cr);
    }
    cairo_pattern_t* fill = cairo_pattern_create_linear(0, cy - ih / 2, 0, cy + ih / 2);
    AddStop(fill, 0, style.fillTop);
    AddStop(fill, 1, style.fillBottom);
    cairo_set_source(cr, fill);
    cairo_fill(cr);
    cairo_pattern_destroy(fill);
    // A thin glossy band over the upper half of the letters.
    path(cr);
    // The fill above used up the path, hence the second call. The clip confines the band to the
    // letters, and cairo_restore lifts it again.
    cairo_clip(cr);
    cairo_rectangle(cr, cx - iw, cy - ih / 2, iw * 2, ih * 0.38);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.28);
    cairo_fill(cr);
    cairo_restore(cr);
    g_object_unref(layout);
}

}  // namespace assetgen
