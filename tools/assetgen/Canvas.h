#pragma once
// Drawing helpers over cairo: an owned RGBA surface, colours, the glossy
// cartoon shapes every sheet is built from, outlined text, blurred shadows
// and PNG encoding.
#include <cairo.h>

#include <cstdint>
#include <functional>
#include <string>

namespace assetgen {

struct Color {
    double r = 0, g = 0, b = 0, a = 1;
    Color() = default;
    Color(double r_, double g_, double b_, double a_ = 1) : r(r_), g(g_), b(b_), a(a_) {}
    // 0xRRGGBB
    static Color Hex(uint32_t rgb, double alpha = 1);
    Color Lighter(double t) const;  // towards white by t (0..1)
    Color Darker(double t) const;   // towards black by t
    Color WithAlpha(double alpha) const { return {r, g, b, alpha}; }
    Color Mix(const Color& o, double t) const;
};

void SetColor(cairo_t* cr, const Color& c);
void AddStop(cairo_pattern_t* p, double offset, const Color& c);

// An ARGB32 cairo surface with its context, released on destruction.
class Canvas {
public:
    Canvas(int width, int height);
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;
    Canvas(Canvas&& o) noexcept;

    cairo_t* cr() const { return cr_; }
    cairo_surface_t* surface() const { return surface_; }
    int width() const { return width_; }
    int height() const { return height_; }

    // PNG bytes, 8-bit RGBA with straight (non-premultiplied) alpha.
    std::string EncodePng() const;

private:
    int width_;
    int height_;
    cairo_surface_t* surface_;
    cairo_t* cr_;
};

// Deterministic pseudo-random numbers; every drawing that scatters things
// seeds its own, so the output never depends on the order jobs run in.
class Rng {
public:
    explicit Rng(uint64_t seed) : state_(seed * 0x9E3779B97F4A7C15ull + 1) {}
    uint64_t Next();
    double Uniform();                       // [0, 1)
    double Range(double lo, double hi) { return lo + (hi - lo) * Uniform(); }
    int Int(int n) { return static_cast<int>(Next() % static_cast<uint64_t>(n)); }

private:
    uint64_t state_;
};

// Paths
void RoundedRectPath(cairo_t* cr, double x, double y, double w, double h, double r);
void StarPath(cairo_t* cr, double cx, double cy, double outer, double inner, int points,
              double rotation = 0);
void HeartPath(cairo_t* cr, double cx, double cy, double size);

// A shiny ball: shaded body, darker rim, big soft highlight, specular dot and a
// reflected glow at the bottom.
void GlossyBall(cairo_t* cr, double cx, double cy, double radius, const Color& base);
// Soft white shine on the upper-left of a circle (for overlays on coloured things).
void Shine(cairo_t* cr, double cx, double cy, double radius, double strength = 1);
// A round glow fading to transparent.
void Glow(cairo_t* cr, double cx, double cy, double radius, const Color& c);

// Fills the current path with a vertical gradient top→bottom, strokes with
// outline, keeps nothing. Convenience for cartoon panels.
void FillVertical(cairo_t* cr, double y0, double y1, const Color& top, const Color& bottom);

// Draws `draw` into a separate layer, blurs it and paints it with the given
// colour and offset under whatever is drawn next: the soft drop shadow.
void SoftShadow(cairo_t* cr, int width, int height, double dx, double dy, double blur,
                const Color& color, const std::function<void(cairo_t*)>& draw);

// Box-blurs an ARGB32 surface in place (three passes approximate a Gaussian).
void BlurSurface(cairo_surface_t* s, int radius);

struct TextStyle {
    std::string font = "DejaVu Sans Bold";
    double size = 24;            // pixels
    Color fillTop = Color::Hex(0xFFFFFF);
    Color fillBottom = Color::Hex(0xFFE070);
    Color outline = Color::Hex(0x7A3B00);
    double outlineWidth = 3;
    Color shadow = Color(0, 0, 0, 0.45);
    double shadowOffset = 2;
    double shadowBlur = 2;
};

// Size of the text's ink box at the style (without outline/shadow margins).
void MeasureText(const std::string& text, const TextStyle& style, double& width, double& height);
// Draws text centred on (cx, cy) with gradient fill, outline and soft shadow.
void DrawText(cairo_t* cr, int canvasW, int canvasH, const std::string& text, double cx, double cy,
              const TextStyle& style);

}  // namespace assetgen
