/*
 * Draws sprite frames, crops them to their visible pixels and packs them into one texture with a
 * property list that says where each one went. WriteSheet checks the names and hands the
 * definition to PackSheet, which renders every frame to its own canvas, trims it, tries several
 * texture widths, then copies the pixels and fills the list. A Rendered record carries each frame
 * through these steps. Trim has to run before sorting and packing, as both depend on the cropped
 * size and the rotation it chooses. WriteImage is the separate path for a single picture that
 * needs no packing.
 */
#include "tools/assetgen/SpriteSheet.h"

#include "tools/assetgen/Canvas.h"
#include "tools/assetgen/OutputDir.h"
#include "tools/assetgen/Plist.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>
#include <set>

namespace assetgen {

namespace {

// Added to the right of and below each frame, so that texture filtering does not pick up pixels of
// a neighbour.
constexpr int kPadding = 2;

// The def pointer refers into the caller's SheetDef, which must outlive this record. Trim fills
// the frame except for x and y, which PackAtWidth sets.
struct Rendered {
    const FrameDef* def = nullptr;
    std::unique_ptr<Canvas> canvas;
    PackedFrame frame;
};

void Trim(Rendered& r)
{
    cairo_surface_t* s = r.canvas->surface();
    cairo_surface_flush(s);
    const int w = r.canvas->width(), h = r.canvas->height();
    const int stride = cairo_image_surface_get_stride(s);
    const unsigned char* data = cairo_image_surface_get_data(s);
    // The box starts inside out, so the first visible pixel sets all four sides, and x1 still
    // being -1 afterwards means none was found.
    int x0 = w, y0 = h, x1 = -1, y1 = -1;
    for (int y = 0; y < h; ++y) {
        const uint32_t* row = reinterpret_cast<const uint32_t*>(data + y * stride);
        for (int x = 0; x < w; ++x) {
            if ((row[x] >> 24) != 0) {
                x0 = std::min(x0, x);
                x1 = std::max(x1, x);
                y0 = std::min(y0, y);
                y1 = std::max(y1, y);
            }
        }
    }
    if (x1 < 0) {  // nothing visible: keep a tiny transparent box at the centre
        x0 = w / 2 - 1;
        y0 = h / 2 - 1;
        x1 = x0 + 1;
        y1 = y0 + 1;
    }
    int tw = x1 - x0 + 1, th = y1 - y0 + 1;
    // Grow the box by a pixel where needed so the centre offset is a whole number.
    if ((2 * x0 + tw - w) % 2 != 0) {
        // An odd sum cannot come from a box as wide as the canvas, so if the right side is full
        // there is a free column on the left. With w = 10, x0 = 3 and tw = 7 the sum is 3; the box
        // becomes x0 = 2, tw = 8, and the offset 1.
        if (x0 + tw < w) ++tw;
        else { --x0; ++tw; }
    }
    if ((2 * y0 + th - h) % 2 != 0) {
        if (y0 + th < h) ++th;
        else { --y0; ++th; }
    }
    PackedFrame& f = r.frame;
    f.name = r.def->name;
    f.trimX = x0;
    f.trimY = y0;
    f.w = tw;
    f.h = th;
    f.sourceW = w;
    f.sourceH = h;
    // Distance from the canvas centre to the box centre, with y counted upwards, hence the minus.
    // A 10 px box at the top of a 40 px canvas gives 15.
    f.offsetX = (2 * x0 + tw - w) / 2;
    f.offsetY = -(2 * y0 + th - h) / 2;
    // Frames more than 1.25 times as tall as wide are laid on their side to keep the shelves low:
    // 80 x 100 stays upright, 80 x 101 is turned.
    f.rotated = th * 4 > tw * 5;
}

// Shelf packing at a fixed width: frames sorted by height, rows left to right.
int PackAtWidth(std::vector<Rendered*>& order, int width, bool place)
{
    // With place false this is a dry run that just measures. The result is the height used, or -1
    // if a frame is wider than the texture.
    int x = 0, y = 0, rowH = 0;
    for (Rendered* r : order) {
        // A turned frame takes its height across and its width down: 30 x 60 needs 62 x 32 with
        // padding.
        const int pw = (r->frame.rotated ? r->frame.h : r->frame.w) + kPadding;
        const int ph = (r->frame.rotated ? r->frame.w : r->frame.h) + kPadding;
        if (pw > width)
            return -1;
        if (x + pw > width) {
            y += rowH;
            x = 0;
            rowH = 0;
        }
        if (place) {
            r->frame.x = x;
            r->frame.y = y;
        }
        x += pw;
        rowH = std::max(rowH, ph);
    }
    return y + rowH;
}

void Blit(const Rendered& r, unsigned char* dst, int dstStride)
{
    cairo_surface_t* s = r.canvas->surface();
    const int stride = cairo_image_surface_get_stride(s);
    const unsigned char* src = cairo_image_surface_get_data(s);
    const PackedFrame& f = r.frame;
    for (int y = 0; y < f.h; ++y) {
        const uint32_t* srow = reinterpret_cast<const uint32_t*>(src + (f.trimY + y) * stride) + f.trimX;
        for (int x = 0; x < f.w; ++x) {
            int dx, dy;
            // The frame's w and h stay those of the upright picture, although it covers h x w in
            // the atlas. For 30 x 60 the source's top left pixel lands at 59, 0 within its place.
            if (f.rotated) {
                // Quarter turn clockwise: the source's left column becomes the top row.
                dx = f.x + (f.h - 1 - y);
                dy = f.y + x;
            } else {
                dx = f.x + x;
                dy = f.y + y;
            }
            reinterpret_cast<uint32_t*>(dst + dy * dstStride)[dx] = srow[x];
        }
    }
}

}  // namespace

PackedSheet PackSheet(const SheetDef& def)
{
    // Sized once and never grown, because order keeps pointers to its elements.
    std::vector<Rendered> rendered(def.frames.size());
    for (size_t i = 0; i < def.frames.size(); ++i) {
        const FrameDef& fs = def.frames[i];
        rendered[i].def = &fs;
        rendered[i].canvas = std::make_unique<Canvas>(fs.width, fs.height);
        if (fs.draw)
            fs.draw(rendered[i].canvas->cr(), fs.width, fs.height);
        Trim(rendered[i]);
    }
    std::vector<Rendered*> order;
    for (auto& r : rendered)
        order.push_back(&r);
    // Sorting by height as packed puts similar frames on one shelf. A stable sort leaves equal
    // heights in sheet order, so the layout is repeatable.
    std::stable_sort(order.begin(), order.end(), [](const Rendered* a, const Rendered* b) {
        const int ha = a->frame.rotated ? a->frame.w : a->frame.h;
        const int hb = b->frame.rotated ? b->frame.w : b->frame.h;
        return ha > hb;
    });

    int bestW = 0, bestH = 0;
    long long bestArea = -1;
    for (int w : {128, 256, 512, 1024, 2048}) {
        const int h = PackAtWidth(order, w, false);
        if (h < 0 || h > 2048)
            continue;
        const int hh = (h + 3) / 4 * 4;
        // Prefer squarish textures: the longer side first, then the area.
        const long long area = static_cast<long long>(std::max(w, hh)) * 100000000LL + static_cast<long long>(w) * hh;
        // An area is at most 2048 * 2048 = 4194304, below the weight of 100000000, so it decides
        // only between equal longer sides. 512 x 300 beats 1024 x 148 despite its larger area.
        if (bestArea < 0 || area < bestArea) {
            bestArea = area;
            bestW = w;
            bestH = hh;
        }
    }
    PackedSheet sheet;
    // A width of 0 tells WriteSheet that no size was large enough.
    if (bestArea < 0)
        return sheet;
    PackAtWidth(order, bestW, true);
    sheet.width = bestW;
    sheet.height = bestH;

    Canvas atlas(bestW, bestH);
    cairo_surface_flush(atlas.surface());
    unsigned char* data = cairo_image_surface_get_data(atlas.surface());
    const int stride = cairo_image_surface_get_stride(atlas.surface());
    std::memset(data, 0, static_cast<size_t>(stride) * bestH);
    for (const auto& r : rendered)
        Blit(r, data, stride);
    // Blit wrote to the memory directly, so cairo must be told before the surface is encoded.
    cairo_surface_mark_dirty(atlas.surface());
    sheet.png = atlas.EncodePng();

    PlistValue root = PlistValue::Dict();
    // This reference points into root's entry vector, and another Set on root may move it. That is
    // why all frames are added before the metadata.
    PlistValue& frames = root.Set("frames", PlistValue::Dict());
    for (const auto& r : rendered) {
        const PackedFrame& f = r.frame;
        sheet.frames.push_back(f);
        PlistValue& d = frames.Set(f.name, PlistValue::Dict());
        d.Set("frame", PlistValue::String(RectString(f.x, f.y, f.w, f.h)));
        d.Set("offset", PlistValue::String(PointString(f.offsetX, f.offsetY)));
        d.Set("rotated", PlistValue::Bool(f.rotated));
        d.Set("sourceColorRect", PlistValue::String(RectString(f.trimX, f.trimY, f.w, f.h)));
        d.Set("sourceSize", PlistValue::String(PointString(f.sourceW, f.sourceH)));
    }
    PlistValue& meta = root.Set("metadata", PlistValue::Dict());
    meta.Set("format", PlistValue::Integer(2));
    meta.Set("size", PlistValue::String(PointString(bestW, bestH)));
    meta.Set("textureFileName",
             PlistValue::String(std::filesystem::path(def.pngPath).filename().string()));
    sheet.plist = WritePlist(root);
    return sheet;
}

bool WriteSheet(const SheetDef& def, OutputDir& out)
{
    // Names are the keys of the frames dictionary, so duplicates are refused before anything is
    // drawn.
    std::set<std::string> names;
    for (const auto& f : def.frames) {
        if (!names.insert(f.name).second) {
            out.AddError(def.plistPath + ": frame " + f.name + " is listed twice");
            return false;
        }
    }
    PackedSheet sheet = PackSheet(def);
    if (sheet.width == 0) {
        out.AddError(def.plistPath + ": frames do not fit in a 2048 x 2048 texture");
        return false;
    }
    if (sheet.png.empty()) {
        out.AddError(def.pngPath + ": PNG encoding failed");
        return false;
    }
    // The list is written only if the image was, so a failed image does not leave a new list
    // behind.
    return out.WriteImage(def.pngPath, std::move(sheet.png)) && out.WriteFile(def.plistPath, sheet.plist);
}

bool WriteImage(const std::string& path, int width, int height, const DrawFn& draw, OutputDir& out)
{
    Canvas c(width, height);
    draw(c.cr(), width, height);
    std::string png = c.EncodePng();
    if (png.empty()) {
        out.AddError(path + ": PNG encoding failed");
        return false;
    }
    return out.WriteImage(path, std::move(png));
}

}  // namespace assetgen
