#pragma once
// Sprite sheets: frames are drawn one by one at their design size, trimmed to
// their visible pixels, packed into one texture (tall frames stored turned a
// quarter clockwise) and described by a property list in the layout common
// sprite-sheet packers export ("format 2").
#include <cairo.h>

#include <functional>
#include <string>
#include <vector>

namespace assetgen {

class OutputDir;

// Draws a frame into a context whose origin is the frame's top-left, w x h pixels.
using DrawFn = std::function<void(cairo_t* cr, double w, double h)>;

struct FrameDef {
    std::string name;  // "bubble_1.png"
    int width = 0;
    int height = 0;
    DrawFn draw;
};

struct SheetDef {
    std::string plistPath;  // "game/bubble.plist", relative to the asset root
    std::string pngPath;    // "game/bubble.png"
    std::vector<FrameDef> frames;
};

struct PackedFrame {
    std::string name;
    int x = 0, y = 0;          // top-left in the texture
    int w = 0, h = 0;          // trimmed size, unrotated
    bool rotated = false;      // stored turned 90 degrees clockwise (occupies h x w)
    int trimX = 0, trimY = 0;  // trimmed rectangle inside the source, y down
    int sourceW = 0, sourceH = 0;
    int offsetX = 0, offsetY = 0;  // trimmed centre minus source centre, y up
};

struct PackedSheet {
    int width = 0, height = 0;
    std::vector<PackedFrame> frames;
    std::string png;    // unscrambled PNG bytes
    std::string plist;  // the atlas description
};

// Tall frames (taller than 1.25 x their width after trimming) are stored rotated.
PackedSheet PackSheet(const SheetDef& def);

// Packs and writes both files. False (with the reason in out's errors) on failure.
bool WriteSheet(const SheetDef& def, OutputDir& out);

// Draws one stand-alone image and writes it scrambled.
bool WriteImage(const std::string& path, int width, int height, const DrawFn& draw, OutputDir& out);

}  // namespace assetgen
