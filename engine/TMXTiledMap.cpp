// Tiled maps: the TMX reader (over the SAX parser) and the layer nodes.
#include "engine/TMXTiledMap.h"

#include <SDL.h>
#include <zlib.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/Plist.h"
#include "engine/Renderer.h"
#include "engine/SAXParser.h"
#include "engine/Texture2D.h"

namespace eng {

// --- properties ---------------------------------------------------------------------

void TMXProperties::set(const std::string& key, const std::string& value) {
    // Keys stay unique: a repeated key overwrites the value where it stands, so entries keep the
    // order in which their keys first appeared.
    for (auto& e : entries_) {
        if (e.first == key) {
            e.second = value;
            return;
        }
    }
    entries_.emplace_back(key, value);
}

// Points into the stored entry instead of copying it, so do not hold the result across a later
// set().
const std::string* TMXProperties::find(const std::string& key) const {
    for (const auto& e : entries_)
        if (e.first == key) return &e.second;
    return nullptr;
}

// A missing key and a key with an empty value both come back as an empty string; call find() where
// the difference matters.
std::string TMXProperties::valueForKey(const std::string& key) const {
    const std::string* v = find(key);
    return v ? *v : std::string();
}

float TMXProperties::floatValue(const std::string& key, float fallback) const {
    const std::string* v = find(key);
    // Missing, empty and non-numeric values all give the fallback. A leading number is enough,
    // though: "12px" reads as 12, because strtof stops at the first character it cannot use.
    if (!v || v->empty()) return fallback;
    char* end = nullptr;
    float f = std::strtof(v->c_str(), &end);
    return end == v->c_str() ? fallback : f;
}

int TMXProperties::intValue(const std::string& key, int fallback) const {
    const std::string* v = find(key);
    if (!v || v->empty()) return fallback;
    char* end = nullptr;
    long i = std::strtol(v->c_str(), &end, 10);
    if (end == v->c_str()) return fallback;
    // Where long is wider than int, a plain cast could wrap. Clamping turns "3000000000" into
    // INT_MAX instead of a negative number.
    return i > INT_MAX ? INT_MAX : i < INT_MIN ? INT_MIN : int(i);
}

// With duplicate names the object stored first wins.
const TMXObject* TMXObjectGroup::objectNamed(const std::string& name) const {
    for (const TMXObject& o : objects_)
        if (o.name == name) return &o;
    return nullptr;
}

Rect TMXTilesetInfo::rectForGID(uint32_t gid) const {
    // The flip flags must go before the subtraction. The id must also be at least firstGid, or the
    // unsigned result wraps; tilesetFor() picks a tileset that meets this.
    const uint32_t local = (gid & ~TMXLayer::FLIP_MASK) - firstGid;
    const float stepX = tileSize.width + spacing, stepY = tileSize.height + spacing;
    // N columns take N tiles but only N-1 gaps, so one spacing is added before dividing. With
    // 32-pixel tiles, margin 1, spacing 2 and an image 136 wide, (136 - 2 + 2) / 34 gives 4
    // columns. The clamp below keeps at least one column, also for NaN, so the modulo never
    // divides by zero.
    const float across = stepX > 0 ? (imageSize.width - margin * 2 + spacing) / stepX : 1;
    // Tileset images are textures, so no more columns than a texture is wide.
    const int columns = !(across >= 1) ? 1 : across > 16384 ? 16384 : int(across);
    // Ids run left to right, then down. With 4 columns, margin 1 and a step of 34, local id 6 is
    // column 2, row 1, so its region starts at (69, 35).
    return Rect(margin + stepX * float(local % uint32_t(columns)), margin + stepY * float(local / uint32_t(columns)),
                tileSize.width, tileSize.height);
}

// --- reader ---------------------------------------------------------------------------

namespace {

std::string FormatNumber(float v) {
    char buf[32];
    // Whole numbers print without exponent or decimals, so 1500000 stays "1500000" where %g would
    // give "1.5e+06". The 1e9 limit keeps the cast within int.
    if (std::floor(v) == v && std::fabs(v) < 1e9f) std::snprintf(buf, sizeof buf, "%d", int(v));
    else std::snprintf(buf, sizeof buf, "%g", double(v));
    return buf;
}

const char* Attr(const char** atts, const char* name) {
    // Names sit at even indexes with their values after them, hence the step of two. The result
    // points into the parser's array, so callers copy what they want to keep.
    for (int i = 0; atts && atts[i]; i += 2)
        if (std::strcmp(atts[i], name) == 0) return atts[i + 1];
    return nullptr;
}

// Layers are allocated cell by cell: a declared size beyond this (a 2048 x
// 2048 map) is an error in the file, not a reason to reserve gigabytes.
constexpr double kMaxLayerCells = 2048.0 * 2048.0;
// Tile ids share their 32 bits with the flip flags.
constexpr double kMaxFirstGid = double(~TMXLayer::FLIP_MASK & 0xFFFFFFFFu);

// A tile is drawn from a texture, so no side is longer than a texture's; a
// bigger one would have the renderer scale a picture of gigabytes.
constexpr float kMaxTileSide = 4096;

bool UsableTileSize(const Size& s) {
    // NaN fails each comparison and is rejected along with negative sizes; zero passes.
    return s.width >= 0 && s.height >= 0 && s.width <= kMaxTileSide && s.height <= kMaxTileSide;
}

// A map or layer size: whole, not negative, and allocatable.
bool UsableGridSize(const Size& s) {
    // Each side is limited as well as the product, since 0 x 1e12 has no cells and yet a side too
    // big to convert to int later.
    return s.width >= 0 && s.height >= 0 && std::floor(s.width) == s.width && std::floor(s.height) == s.height &&
           double(s.width) * double(s.height) <= kMaxLayerCells && s.width <= kMaxLayerCells &&
           s.height <= kMaxLayerCells;
}

float AttrFloat(const char** atts, const char* name, float fallback = 0) {
    const char* v = Attr(atts, name);
    // Bad text yields the fallback silently; use AttrIsNumber() where that has to be noticed.
    // strtof also accepts "nan" and "inf", which is why the range checks on these values are
    // written to fail for NaN.
    if (!v || !*v) return fallback;
    char* end = nullptr;
    float f = std::strtof(v, &end);
    return end == v ? fallback : f;
}

// The attribute is there and is a number.
bool AttrIsNumber(const char** atts, const char* name) {
    const char* v = Attr(atts, name);
    if (!v || !*v) return false;
    char* end = nullptr;
    std::strtof(v, &end);
    return end != v;
}

// Succeeds only if the stream reaches its proper end. On failure `out` may already hold part of
// the data, so the caller has to discard it.
bool Inflate(const std::string& in, std::string& out) {
    z_stream zs{};
    if (inflateInit2(&zs, 32 + MAX_WBITS) != Z_OK) return false;  // zlib or gzip header
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
    zs.avail_in = uInt(in.size());
    char buf[16384];
    int rc = Z_OK;
    // All input is supplied up front and each pass empties one 16 KB buffer into `out`. Truncated
    // input ends the loop too: inflate reports Z_BUF_ERROR once it can make no progress.
    while (rc == Z_OK) {
        zs.next_out = reinterpret_cast<Bytef*>(buf);
        zs.avail_out = sizeof buf;
        rc = inflate(&zs, Z_NO_FLUSH);
        if (rc != Z_OK && rc != Z_STREAM_END) break;
        out.append(buf, sizeof buf - zs.avail_out);
        // A small compressed block can expand enormously. The largest layer accepted needs 2048 *
        // 2048 * 4 bytes, or 16 MB, so 256 MB leaves ample room for valid data.
        if (out.size() > (256u << 20)) { rc = Z_MEM_ERROR; break; }
    }
    inflateEnd(&zs);
    return rc == Z_STREAM_END;
}

}  // namespace

// Holds one layer between parsing and the creation of its node. Nodes are made only after the
// whole file has been accepted, so a rejected map never gets any layer children.
struct TMXLayerInfo {
    std::string name;
    Size size;
    TMXProperties properties;
    // Raw ids with their flip flags still set, stored row by row. <tile> elements append here
    // directly, and decodeData() then replaces the content with a checked list.
    std::vector<uint32_t> tiles;
    float opacity = 1;
    bool visible = true;
};

// Fills the map in a single pass: sizes, tilesets and object groups go straight into it, while
// layers are collected for initWithXML() to turn into nodes. Nested <property> elements carry no
// hint of what they describe, so owner_ follows the element currently open.
class TMXMapReader : public SAXDelegator {
public:
    TMXMapReader(TMXTiledMap* map, const std::string& path) : map_(map), path_(path) {
        size_t slash = path.find_last_of('/');
        // The trailing slash is kept so that image names can be appended directly:
        // "maps/level.tmx" gives "maps/".
        dir_ = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    }

    std::vector<TMXLayerInfo> layers;
    // Set on a bad size or id without stopping the parse, so that one load logs all such problems.
    // The caller must check it after parsing.
    bool failed = false;
    bool sawMap = false;

    void startElement(void*, const char* name, const char** atts) override {
        const std::string el = name;
        // Pushed before the element is handled, so parent() finds the enclosing element one below
        // the top.
        stack_.push_back(el);
        if (el == "map") {
            sawMap = true;
            const char* o = Attr(atts, "orientation");
            map_->orientation_ = o ? o : "orthogonal";
            // Tilesets and layers fall back on these sizes, and objects need them to flip y. They
            // are known in time because <map> encloses all of those elements.
            map_->mapSize_ = Size(AttrFloat(atts, "width"), AttrFloat(atts, "height"));
            map_->tileSize_ = Size(AttrFloat(atts, "tilewidth"), AttrFloat(atts, "tileheight"));
            if (!UsableGridSize(map_->mapSize_) || !UsableTileSize(map_->tileSize_)) {
                Log("tiled map %s: map size %gx%g or tile size %gx%g is negative, fractional or too big", path_.c_str(),
                    double(map_->mapSize_.width), double(map_->mapSize_.height), double(map_->tileSize_.width),
                    double(map_->tileSize_.height));
                // Parsing continues after the error, so the bad size is cleared before layers can
                // inherit it as their default.
                map_->mapSize_ = Size();
                failed = true;
            }
            owner_ = &map_->properties_;
        } else if (el == "tileset") {
            TMXTilesetInfo ts;
            const char* n = Attr(atts, "name");
            ts.name = n ? n : "";
            const float firstGid = AttrFloat(atts, "firstgid", 1);
            if (!(firstGid >= 1) || double(firstGid) > kMaxFirstGid || std::floor(firstGid) != firstGid) {
                Log("tiled map %s: tileset firstgid %g is not a tile id from 1 to %.0f", path_.c_str(),
                    double(firstGid), kMaxFirstGid);
                failed = true;
            }
            // Converting an out-of-range float to an unsigned integer is undefined, so a harmless
            // id stands in; the map is rejected in the end anyway.
            ts.firstGid = failed ? 1 : uint32_t(firstGid);
            ts.tileSize = Size(AttrFloat(atts, "tilewidth", map_->tileSize_.width),
                               AttrFloat(atts, "tileheight", map_->tileSize_.height));
            ts.spacing = AttrFloat(atts, "spacing");
            ts.margin = AttrFloat(atts, "margin");
            // The spacing and margin tests are negated comparisons so that NaN counts as unusable.
            if (!UsableTileSize(ts.tileSize) || !(std::fabs(ts.spacing) <= kMaxTileSide) ||
                !(std::fabs(ts.margin) <= kMaxTileSide)) {
                Log("tiled map %s: tileset %s: tile size %gx%g, spacing %g or margin %g is negative or above %g",
                    path_.c_str(), ts.name.c_str(), double(ts.tileSize.width), double(ts.tileSize.height),
                    double(ts.spacing), double(ts.margin), double(kMaxTileSide));
                failed = true;
            }
            if (Attr(atts, "source"))
                Log("tiled map %s: external tileset %s is not supported, its tiles are not drawn", path_.c_str(),
                    Attr(atts, "source"));
            // An external tileset is added as well, because its firstGid marks where the previous
            // tileset's ids stop. Without it, those tiles would be drawn from the wrong image.
            map_->tilesets_.push_back(ts);
            owner_ = nullptr;  // tileset properties are not kept
        } else if (el == "image" && parent() == "tileset" && !map_->tilesets_.empty()) {
            TMXTilesetInfo& ts = map_->tilesets_.back();
            const char* src = Attr(atts, "source");
            if (src) ts.imagePath = dir_ + src;
            // Left at zero when the file gives no size; initWithXML() then takes the size from the
            // loaded texture.
            ts.imageSize = Size(AttrFloat(atts, "width"), AttrFloat(atts, "height"));
        } else if (el == "layer") {
            TMXLayerInfo li;
            const char* n = Attr(atts, "name");
            li.name = n ? n : "";
            li.size = Size(AttrFloat(atts, "width", map_->mapSize_.width), AttrFloat(atts, "height", map_->mapSize_.height));
            if (!UsableGridSize(li.size)) {
                Log("tiled map %s: layer \"%s\" size %gx%g is negative, fractional or too big", path_.c_str(),
                    li.name.c_str(), double(li.size.width), double(li.size.height));
                // With no cells, decodeData() expects no tiles and allocates nothing for this
                // layer.
                li.size = Size();
                failed = true;
            }
            li.opacity = AttrFloat(atts, "opacity", 1);
            const char* vis = Attr(atts, "visible");
            // A layer is hidden only by the exact value "0"; a missing attribute means visible.
            li.visible = !vis || std::strcmp(vis, "0") != 0;
            layers.push_back(li);
            // Points into the vector, which the next push_back may move. That is fine because
            // owner_ is set again each time a layer is added.
            owner_ = &layers.back().properties;
        } else if (el == "data" && parent() == "layer") {
            const char* enc = Attr(atts, "encoding");
            const char* comp = Attr(atts, "compression");
            // The attributes are gone by the time the element ends, so they are copied here for
            // decodeData().
            encoding_ = enc ? enc : "";
            compression_ = comp ? comp : "";
            data_.clear();
            inData_ = true;
        } else if (el == "tile" && parent() == "data" && !layers.empty()) {
            // Unencoded XML data: one <tile gid=".."/> per cell.
            layers.back().tiles.push_back(uint32_t(std::strtoul(Attr(atts, "gid") ? Attr(atts, "gid") : "0", nullptr, 10)));
        } else if (el == "objectgroup") {
            // The map holds this reference until its destructor releases it.
            auto* g = new TMXObjectGroup();
            const char* n = Attr(atts, "name");
            g->name_ = n ? n : "";
            // The file's y grows downwards and ours upwards, so an offsety of 16 becomes -16.
            g->offset_ = Vec2(AttrFloat(atts, "offsetx"), -AttrFloat(atts, "offsety"));
            map_->objectGroups_.push_back(g);
            owner_ = &g->properties_;
        } else if (el == "object" && !map_->objectGroups_.empty()) {
            TMXObjectGroup* g = map_->objectGroups_.back();
            TMXObject o;
            const char* n = Attr(atts, "name");
            const char* t = Attr(atts, "type");
            o.name = n ? n : "";
            o.type = t ? t : "";
            o.x = AttrFloat(atts, "x");
            o.width = AttrFloat(atts, "width");
            // The height is needed to flip y, since the file gives an object's top edge and we
            // store its bottom edge. In a map 10 tiles of 32 high, an object at y 64 with height
            // 32 ends up at 320 - 64 - 32 = 224.
            o.height = AttrFloat(atts, "height");
            // Tiled counts y down from the top of the map; ours counts up from the bottom.
            o.y = map_->mapSize_.height * map_->tileSize_.height - AttrFloat(atts, "y") - o.height;
            // The built-in values go in first, so a <property> of the same name overrides the
            // entry in the properties but not the object's own field.
            o.properties.set("name", o.name);
            o.properties.set("type", o.type);
            // A position the file leaves out (or garbles) stays out of the
            // properties, so readers can tell it from an object placed at 0.
            if (AttrIsNumber(atts, "x")) o.properties.set("x", FormatNumber(o.x));
            if (AttrIsNumber(atts, "y")) o.properties.set("y", FormatNumber(o.y));
            o.properties.set("width", FormatNumber(o.width));
            o.properties.set("height", FormatNumber(o.height));
            g->objects_.push_back(o);
            // Must point at the stored copy, because `o` dies at the end of this block.
            owner_ = &g->objects_.back().properties;
        } else if (el == "property") {
            const char* n = Attr(atts, "name");
            const char* v = Attr(atts, "value");
            if (!n) {
                Log("tiled map %s: a property without a name is ignored", path_.c_str());
            } else if (owner_) {
                // A property without a value attribute is stored as an empty string. While owner_
                // is null, properties are dropped.
                owner_->set(n, v ? v : "");
            }
        } else if (el == "imagelayer") {
            Log("tiled map %s: image layers are not drawn", path_.c_str());
        }
    }

    void endElement(void*, const char* name) override {
        const std::string el = name;
        if (el == "data" && inData_) {
            inData_ = false;
            // Decoding waits for the closing tag because the text can arrive in several pieces.
            if (!layers.empty()) decodeData(layers.back());
        } else if (el == "object" && !map_->objectGroups_.empty()) {
            // Properties that follow an object belong to its group again.
            owner_ = &map_->objectGroups_.back()->properties_;
        } else if (el == "layer" || el == "objectgroup" || el == "tileset") {
            owner_ = &map_->properties_;
        }
        if (!stack_.empty()) stack_.pop_back();
    }

    void textHandler(void*, const char* s, int len) override {
        // The text is not null-terminated, so the length has to be used.
        if (inData_) data_.append(s, size_t(len));
    }

private:
    std::string parent() const { return stack_.size() >= 2 ? stack_[stack_.size() - 2] : std::string(); }

    // Guarantees that layer.tiles ends up with exactly one id per cell. Each kind of failure below
    // leaves a wrong number of tiles, which the count check at the end catches.
    void decodeData(TMXLayerInfo& layer) {
        const size_t expected = size_t(layer.size.width) * size_t(layer.size.height);
        std::vector<uint32_t> tiles;
        if (encoding_ == "csv") {
            const char* p = data_.c_str();
            // Commas and whitespace are skipped alike, so line breaks and a trailing comma add no
            // cells: "1,2,\n3," gives three tiles.
            while (*p) {
                while (*p == ' ' || *p == '\n' || *p == '\r' || *p == '\t' || *p == ',') ++p;
                if (!*p) break;
                char* end = nullptr;
                unsigned long v = std::strtoul(p, &end, 10);
                if (end == p) {
                    Log("tiled map %s: layer \"%s\": bad CSV data", path_.c_str(), layer.name.c_str());
                    // Tiles read so far are dropped, because a partial list would only shift or
                    // cut the layer.
                    tiles.clear();
                    break;
                }
                tiles.push_back(uint32_t(v));
                p = end;
            }
        } else if (encoding_ == "base64") {
            // `bytes` is filled only when decoding works; otherwise it stays empty and no tiles
            // come out of the loop below.
            std::string raw, bytes;
            if (!DecodeBase64(data_, raw)) {
                Log("tiled map %s: layer \"%s\": bad base64 data", path_.c_str(), layer.name.c_str());
            } else if (compression_.empty()) {
                bytes = raw;
            } else if (compression_ == "zlib" || compression_ == "gzip") {
                if (!Inflate(raw, bytes)) {
                    Log("tiled map %s: layer \"%s\": %s data cannot be inflated", path_.c_str(), layer.name.c_str(),
                        compression_.c_str());
                    // Inflate() may have written part of the data before it failed.
                    bytes.clear();
                }
            } else {
                Log("tiled map %s: layer \"%s\": compression %s is not supported", path_.c_str(), layer.name.c_str(),
                    compression_.c_str());
            }
            // Ids are 32-bit little-endian. Building them byte by byte works on any host, and
            // unsigned char avoids sign extension: bytes 05 01 00 00 give 5 + 256 = 261.
            for (size_t i = 0; i + 4 <= bytes.size(); i += 4) {
                const auto* b = reinterpret_cast<const unsigned char*>(bytes.data() + i);
                tiles.push_back(uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24);
            }
        } else if (encoding_.empty()) {
            tiles = layer.tiles;  // gathered from <tile> elements
        } else {
            Log("tiled map %s: layer \"%s\": encoding %s is not supported", path_.c_str(), layer.name.c_str(),
                encoding_.c_str());
        }
        // All or nothing: 99 tiles for a 10 x 10 layer become 100 zeros, and zero means an empty
        // cell. Unlike a bad size, this does not reject the map.
        if (tiles.size() != expected) {
            Log("tiled map %s: layer \"%s\": %zu tiles for a %zu-cell layer; the layer is left empty", path_.c_str(),
                layer.name.c_str(), tiles.size(), expected);
            tiles.assign(expected, 0);
        }
        layer.tiles = std::move(tiles);
    }

    TMXTiledMap* map_;
    std::string path_, dir_;
    std::vector<std::string> stack_;
    // Where the next <property> is stored; null discards it. It is not owned and often points into
    // a vector element, so it must be reset whenever that vector grows.
    TMXProperties* owner_ = nullptr;
    bool inData_ = false;
    std::string data_, encoding_, compression_;
};

// --- map ------------------------------------------------------------------------------

TMXTiledMap* TMXTiledMap::create(const std::string& tmxFile) {
    std::string full = FileUtils::getInstance()->fullPathForFilename(tmxFile);
    std::string xml;
    if (full.empty() || !FileUtils::getInstance()->getFileData(full, xml)) {
        Log("tiled map %s: file not found", tmxFile.c_str());
        return nullptr;
    }
    // The resolved path is passed on, since tileset images are looked up relative to it.
    return createWithXML(xml, full);
}

TMXTiledMap* TMXTiledMap::createWithXML(const std::string& xml, const std::string& mapPath) {
    auto* m = new TMXTiledMap();
    if (m->initWithXML(xml, mapPath)) return static_cast<TMXTiledMap*>(m->autorelease());
    // Object groups read before the failure are released by the destructor.
    delete m;
    return nullptr;
}

TMXTiledMap::~TMXTiledMap() {
    // Layers are not released here: they are child nodes, and layers_ holds plain pointers to
    // them.
    for (TMXObjectGroup* g : objectGroups_) g->release();
}

bool TMXTiledMap::initWithXML(const std::string& xml, const std::string& mapPath) {
    if (!Node::init()) return false;
    TMXMapReader reader(this, mapPath);
    SAXParser parser;
    if (!parser.init("UTF-8")) return false;
    parser.setDelegator(&reader);
    if (!parser.parse(xml.data(), xml.size(), mapPath)) return false;  // the parser logs where and why
    if (!reader.sawMap) {
        Log("tiled map %s: no <map> element", mapPath.c_str());
        return false;
    }
    if (reader.failed) return false;
    // A 20 x 15 map of 32-point tiles is 640 x 480.
    setContentSize(Size(mapSize_.width * tileSize_.width, mapSize_.height * tileSize_.height));
    // tilesetFor() relies on ascending firstGid, so the sort has to come before the layers copy
    // the list.
    std::sort(tilesets_.begin(), tilesets_.end(),
              [](const TMXTilesetInfo& a, const TMXTilesetInfo& b) { return a.firstGid < b.firstGid; });
    const bool orthogonal = orientation_ == "orthogonal";
    // Such layers still get their tiles and properties, so getTileGIDAt() works on them. They draw
    // nothing because their tileset list stays empty.
    if (!orthogonal && !reader.layers.empty())
        Log("tiled map %s: %s maps are read but their tile layers are not drawn", mapPath.c_str(), orientation_.c_str());
    // Rising z keeps the file's order, with later layers on top.
    int z = 0;
    for (TMXLayerInfo& li : reader.layers) {
        auto* layer = new TMXLayer();
        layer->init();
        layer->autorelease();
        layer->layerName_ = li.name;
        layer->layerSize_ = li.size;
        layer->mapTileSize_ = tileSize_;
        layer->properties_ = li.properties;
        // Moved rather than copied, as the reader's data is not used again.
        layer->tiles_ = std::move(li.tiles);
        if (orthogonal) layer->tilesets_ = tilesets_;
        // Clamped first so the cast fits a byte; adding 0.5 rounds, so an opacity of 0.5 becomes
        // 128.
        layer->setOpacity(uint8_t(std::max(0.0f, std::min(1.0f, li.opacity)) * 255.0f + 0.5f));
        layer->setVisible(li.visible);
        layer->setContentSize(Size(li.size.width * tileSize_.width, li.size.height * tileSize_.height));
        // textures_ runs parallel to tilesets_, so both must keep the same length and order. A
        // null entry means that tileset is not drawn.
        layer->textures_.assign(layer->tilesets_.size(), nullptr);
        // Only the tilesets this layer uses get textures.
        if (TextureCache::getInstance()->getRenderer()) {
            // Skipped when the cache has no renderer, so a map can be loaded for its data alone.
            for (uint32_t gid : layer->tiles_) {
                const TMXTilesetInfo* ts = layer->tilesetFor(gid);
                if (!ts) continue;
                // `ts` points into this same list, so the difference is its index.
                size_t i = size_t(ts - layer->tilesets_.data());
                if (layer->textures_[i] || ts->imagePath.empty()) continue;
                Texture2D* t = TextureCache::getInstance()->addImage(ts->imagePath);
                if (!t) {
                    // An empty path stops each further tile of this tileset from trying the load
                    // again. Only this layer's copy of the tileset changes.
                    layer->tilesets_[i].imagePath.clear();  // logged once by the cache
                    continue;
                }
                // The layer's own reference, given back in its destructor.
                t->retain();
                layer->textures_[i] = t;
                // rectForGID() works out the number of columns from this width, so it cannot stay
                // zero.
                if (layer->tilesets_[i].imageSize.width <= 0) layer->tilesets_[i].imageSize = t->getContentSize();
            }
        }
        addChild(layer, z++);
        layers_.push_back(layer);
    }
    return true;
}

TMXObjectGroup* TMXTiledMap::objectGroupNamed(const std::string& name) const {
    // If names repeat, the first group in file order is returned.
    for (TMXObjectGroup* g : objectGroups_)
        if (g->getGroupName() == name) return g;
    return nullptr;
}

TMXLayer* TMXTiledMap::layerNamed(const std::string& name) const {
    // If names repeat, the lowest layer, which comes first in the file, is returned.
    for (TMXLayer* l : layers_)
        if (l->getLayerName() == name) return l;
    return nullptr;
}

// --- layer ----------------------------------------------------------------------------

TMXLayer::~TMXLayer() {
    for (Texture2D* t : textures_)
        if (t) t->release();
}

const TMXTilesetInfo* TMXLayer::tilesetFor(uint32_t gid) const {
    gid &= ~FLIP_MASK;
    // Id 0 marks an empty cell and belongs to no tileset.
    if (gid == 0) return nullptr;
    // The list is sorted, so the last tileset starting at or below the id is the right one. With
    // tilesets starting at 1 and 65, id 64 belongs to the first and id 65 to the second.
    const TMXTilesetInfo* found = nullptr;
    for (const TMXTilesetInfo& ts : tilesets_)
        if (ts.firstGid <= gid) found = &ts;
    return found;
}

uint32_t TMXLayer::getTileGIDAt(const Vec2& tileCoord) const {
    // Written as a negated range test so that NaN coordinates also give 0, the same answer as an
    // empty cell.
    if (!(tileCoord.x >= 0 && tileCoord.x < layerSize_.width && tileCoord.y >= 0 && tileCoord.y < layerSize_.height))
        return 0;
    const int x = int(tileCoord.x), y = int(tileCoord.y);
    // Row 0 is the top row, and fractions are cut off: (2.7, 1.2) in a layer 10 wide reads index 1
    // * 10 + 2 = 12.
    const size_t i = size_t(y) * size_t(layerSize_.width) + size_t(x);
    // A layer without a <data> element has a size but no tiles, so the index is checked too.
    return i < tiles_.size() ? (tiles_[i] & ~FLIP_MASK) : 0;
}

void TMXLayer::setAntiAliasTexParameters() {
    // The scale mode is stored in the SDL texture, so anything else drawing from the same texture
    // is affected as well.
    for (Texture2D* t : textures_)
        if (t && t->getSdlTexture()) SDL_SetTextureScaleMode(t->getSdlTexture(), SDL_ScaleModeLinear);
}

void TMXLayer::setAliasTexParameters() {
    for (Texture2D* t : textures_)
        if (t && t->getSdlTexture()) SDL_SetTextureScaleMode(t->getSdlTexture(), SDL_ScaleModeNearest);
}

void TMXLayer::draw(Renderer* renderer, const AffineTransform& transform) {
    const int w = int(layerSize_.width), h = int(layerSize_.height);
    // The loops index tiles_ without further checks, so a layer with fewer tiles than cells is
    // skipped here.
    if (w <= 0 || h <= 0 || tiles_.size() < size_t(w) * size_t(h)) return;
    const Color3B& c = getDisplayedColor();
    const Color4B tint(c.r, c.g, c.b, getDisplayedOpacity());
    // Skip tiles that land wholly outside the output.
    const Size out = renderer->getOutputSize();
    // Rows are stored from the top while y counts up: with 10 rows of 32, row 0 is drawn at y 288
    // and row 9 at y 0. Lower rows are painted later, so a tall tile covers the row above it.
    for (int row = 0; row < h; ++row) {
        for (int col = 0; col < w; ++col) {
            const uint32_t raw = tiles_[size_t(row) * size_t(w) + size_t(col)];
            const TMXTilesetInfo* ts = tilesetFor(raw);
            if (!ts) continue;
            // The tileset's position in the list selects its texture.
            Texture2D* tex = textures_[size_t(ts - tilesets_.data())];
            if (!tex) continue;
            // Tiles taller than the grid stand on their cell's bottom edge.
            const Rect dst(float(col) * mapTileSize_.width, float(h - 1 - row) * mapTileSize_.height,
                           ts->tileSize.width, ts->tileSize.height);
            // All four corners are transformed, because under rotation or skew two opposite ones
            // would not bound the tile.
            const Vec2 p[4] = {transform.apply(dst.origin), transform.apply(Vec2(dst.getMaxX(), dst.getMinY())),
                               transform.apply(Vec2(dst.getMaxX(), dst.getMaxY())),
                               transform.apply(Vec2(dst.getMinX(), dst.getMaxY()))};
            float x0 = p[0].x, x1 = p[0].x, y0 = p[0].y, y1 = p[0].y;
            for (const Vec2& q : p) {
                x0 = std::min(x0, q.x);
                x1 = std::max(x1, q.x);
                y0 = std::min(y0, q.y);
                y1 = std::max(y1, q.y);
            }
            // Tests the bounding box, so a rotated tile near a corner may be drawn although
            // nothing of it shows, but a visible tile is never skipped.
            if (x1 < 0 || x0 > out.width || y1 < 0 || y0 > out.height) continue;
            renderer->drawTexture(tex, ts->rectForGID(raw), false, dst, transform, tint, BlendMode::Alpha);
        }
    }
}

}  // namespace eng
