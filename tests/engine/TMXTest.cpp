// Tiled maps: object groups in y-up map space, properties, layer data
// encodings, broken files, and tiles drawn from their tileset image.
#include <zlib.h>

#include "engine/TMXTiledMap.h"
#include "tests/engine/WidgetFixture.h"

using namespace eng;

namespace {

// 4 x 3 tiles of 32: 96 pixels high.
std::string MapXml(const std::string& layerData, const std::string& encodingAttrs) {
    // The range test below swaps exact pieces of this text, so spacing, line breaks and attribute
    // order matter as much as the values. The map tag, for one, is told from the tileset tag by
    // the line break and single space before its properties. The layer data is pasted in as it
    // stands, without XML escaping.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<map version=\"1.0\" orientation=\"orthogonal\" width=\"4\" height=\"3\" tilewidth=\"32\" tileheight=\"32\">\n"
           " <properties><property name=\"theme\" value=\"forest\"/></properties>\n"
           " <tileset firstgid=\"1\" name=\"tiles\" tilewidth=\"32\" tileheight=\"32\">\n"
           "  <image source=\"tiles.png\" width=\"64\" height=\"32\"/>\n"
           " </tileset>\n"
           " <layer name=\"ground\" width=\"4\" height=\"3\">\n"
           "  <data " + encodingAttrs + ">" + layerData + "</data>\n"
           " </layer>\n"
           " <objectgroup name=\"object1\">\n"
           "  <object name=\"L1\" type=\"level\" x=\"10\" y=\"20\" width=\"30\" height=\"40\">\n"
           "   <properties><property name=\"level\" value=\"1\"/></properties>\n"
           "  </object>\n"
           "  <object x=\"50.5\" y=\"90\">\n"
           "   <properties><property name=\"lock\" value=\"2\"/><property name=\"y\" value=\"7\"/></properties>\n"
           "  </object>\n"
           " </objectgroup>\n"
           "</map>\n";
}

// Rows run from the top, four ids to a line, with line breaks around the numbers that the parser
// has to skip. The ids must stay the same as those in kTiles, which the parsed layer is compared
// with.
const char* kCsv = "\n2,1,0,0,\n1,2,0,0,\n0,0,0,2\n";
const std::vector<uint32_t> kTiles = {2, 1, 0, 0, 1, 2, 0, 0, 0, 0, 0, 2};

// Turns each three bytes into four characters and pads a short last group with '='. The single
// byte 2 gives v = 0x020000, so the indices are 0 and 32 and the result is "Ag==".
std::string Base64(const std::string& in) {
    static const char* a = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (size_t i = 0; i < in.size(); i += 3) {
        // The cast to uint8_t comes before the widening: where char is signed, a zlib byte above
        // 0x7f would otherwise set bits beyond the 24 in use, and v >> 18 would index past the 64
        // letters.
        uint32_t v = uint32_t(uint8_t(in[i])) << 16;
        if (i + 1 < in.size()) v |= uint32_t(uint8_t(in[i + 1])) << 8;
        if (i + 2 < in.size()) v |= uint8_t(in[i + 2]);
        out += a[v >> 18];
        out += a[(v >> 12) & 63];
        out += i + 1 < in.size() ? a[(v >> 6) & 63] : '=';
        out += i + 2 < in.size() ? a[v & 63] : '=';
    }
    return out;
}

std::string TileBytes() {
    std::string raw;
    // Writes each id as four bytes, lowest first, whatever the byte order of the host: id 2
    // becomes 02 00 00 00. Twelve tiles make 48 bytes.
    for (uint32_t t : kTiles)
        for (int b = 0; b < 4; ++b) raw += char((t >> (8 * b)) & 0xff);
    return raw;
}

class TMXTest : public widgettest::WidgetFixture {
protected:
    void SetUp() override {
        WidgetFixture::SetUp();
        // Tile 1 red, tile 2 blue.
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 64, 32, 32, SDL_PIXELFORMAT_RGBA32);
        // The sheet holds two tiles side by side. As the map's firstgid is 1, the left half is gid
        // 1 and the right half gid 2.
        SDL_Rect left{0, 0, 32, 32}, right{32, 0, 32, 32};
        SDL_FillRect(s, &left, SDL_MapRGBA(s->format, 255, 0, 0, 255));
        SDL_FillRect(s, &right, SDL_MapRGBA(s->format, 0, 0, 255, 255));
        SavePng(s, dir_.file("tiles.png"));
        SDL_FreeSurface(s);
    }
    // Each call overwrites the same level.tmx, so one test can load many variants in turn. The
    // result is null when the map is refused, and a failed write does not stop the test by itself,
    // so callers check the pointer.
    TMXTiledMap* Load(const std::string& xml) {
        EXPECT_TRUE(testsupport::WriteFile(dir_.file("level.tmx"), xml));
        return TMXTiledMap::create("level.tmx");
    }
};

TEST_F(TMXTest, ObjectGroupsAreInYUpMapSpace) {
    TMXTiledMap* map = Load(MapXml(kCsv, "encoding=\"csv\""));
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->getMapSize(), Size(4, 3));
    EXPECT_EQ(map->getTileSize(), Size(32, 32));
    EXPECT_EQ(map->getContentSize(), Size(128, 96));
    EXPECT_EQ(map->propertyNamed("theme"), "forest");
    EXPECT_EQ(map->objectGroupNamed("missing"), nullptr);
    TMXObjectGroup* g = map->objectGroupNamed("object1");
    ASSERT_NE(g, nullptr);
    ASSERT_EQ(g->getObjects().size(), 2u);
    const TMXObject& l1 = g->getObjects()[0];
    EXPECT_EQ(l1.name, "L1");
    EXPECT_EQ(l1.type, "level");
    EXPECT_EQ(l1.x, 10);
    EXPECT_EQ(l1.y, 96 - 20 - 40);  // its bottom edge, measured from the map's bottom
    EXPECT_EQ(l1.width, 30);
    EXPECT_EQ(l1.height, 40);
    // Attributes can be read as text too, after the flip: y is "36" (96 - 20 - 40), not the 20
    // written in the file, and whole numbers come without decimals.
    EXPECT_EQ(l1.valueForKey("x"), "10");
    EXPECT_EQ(l1.valueForKey("y"), "36");
    EXPECT_EQ(l1.valueForKey("level"), "1");
    // The lock property belongs to the second object only. A key that an object lacks gives an
    // empty string.
    EXPECT_EQ(l1.valueForKey("lock"), "");
    EXPECT_EQ(g->objectNamed("L1"), &l1);
    const TMXObject& gate = g->getObjects()[1];
    EXPECT_FLOAT_EQ(gate.x, 50.5f);
    // This object has no height, so its y is 96 - 90 - 0 = 6.
    EXPECT_EQ(gate.y, 6);
    EXPECT_EQ(gate.valueForKey("x"), "50.5");
    // An object's own property wins over the attribute of the same name.
    EXPECT_EQ(gate.valueForKey("y"), "7");
    EXPECT_EQ(gate.properties.intValue("lock"), 2);
}

TEST_F(TMXTest, LayerDataEncodings) {
    // compressBound gives the worst-case size, and compress then sets len to the bytes really
    // written. Without the resize below, the unused zeros at the end would be encoded as part of
    // the data.
    std::string zipped(compressBound(uLong(TileBytes().size())), '\0');
    uLongf len = uLongf(zipped.size());
    ASSERT_EQ(compress(reinterpret_cast<Bytef*>(&zipped[0]), &len,
                       reinterpret_cast<const Bytef*>(TileBytes().data()), uLong(TileBytes().size())),
              Z_OK);
    zipped.resize(len);
    const std::pair<std::string, std::string> encodings[] = {
        {kCsv, "encoding=\"csv\""},
        {Base64(TileBytes()), "encoding=\"base64\""},
        {Base64(zipped), "encoding=\"base64\" compression=\"zlib\""},
    };
    for (const auto& [data, attrs] : encodings) {
        TMXTiledMap* map = Load(MapXml(data, attrs));
        ASSERT_NE(map, nullptr) << attrs;
        TMXLayer* layer = map->layerNamed("ground");
        ASSERT_NE(layer, nullptr);
        EXPECT_EQ(layer->getTiles(), kTiles) << attrs;
        // Column 1 of row 1 is index 1 + 1 * 4 = 5, which holds 2. A cell outside the layer reads
        // as 0, just like an empty one.
        EXPECT_EQ(layer->getTileGIDAt(Vec2(1, 1)), 2u);
        EXPECT_EQ(layer->getTileGIDAt(Vec2(9, 9)), 0u);
    }
}

TEST_F(TMXTest, BrokenFilesAreReportedSafely) {
    // Too few tiles: the map loads with the layer left empty.
    TMXTiledMap* map = Load(MapXml("1,2,3", "encoding=\"csv\""));
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->layerNamed("ground")->getTiles(), std::vector<uint32_t>(12, 0));
    EXPECT_TRUE(Logged("3 tiles for a 12-cell layer"));
    // The object group comes after the faulty layer in the file, so finding it shows that parsing
    // went on.
    EXPECT_NE(map->objectGroupNamed("object1"), nullptr);
    // Three ways to get no map at all: XML whose tags do not match, sound XML with another root
    // element, and a file that does not exist.
    EXPECT_EQ(Load("<map><layer></map>"), nullptr);
    EXPECT_EQ(Load("<notamap/>"), nullptr);
    EXPECT_EQ(TMXTiledMap::create("nowhere.tmx"), nullptr);
    EXPECT_TRUE(Logged("nowhere.tmx"));
}

// Numbers no map can hold: each file is refused with a line naming what is
// wrong, before a layer of that size is allocated or a real is converted to an
// integer it does not fit.
TEST_F(TMXTest, OutOfRangeSizesAndIdsAreRefusedByName) {
    // The first place where `from` occurs in the sound map is replaced by `to`; `logged` is a
    // piece of the expected log line.
    struct Case {
        const char* from;
        const char* to;
        const char* logged;
    };
    // 4294967296 is 2^32, one more than a uint32_t holds. A side of 100000 is a whole number, but
    // two of them make ten billion cells. Every ordered comparison with nan is false, so a check
    // that only asks whether a value is too small or too large would let it through.
    const Case cases[] = {
        {"firstgid=\"1\"", "firstgid=\"1e30\"", "firstgid"},
        {"firstgid=\"1\"", "firstgid=\"-5\"", "firstgid"},
        {"firstgid=\"1\"", "firstgid=\"4294967296\"", "firstgid"},
        {"firstgid=\"1\"", "firstgid=\"nan\"", "firstgid"},
        {"<layer name=\"ground\" width=\"4\" height=\"3\">", "<layer name=\"ground\" width=\"-4\" height=\"3\">",
         "layer \"ground\" size"},
        {"<layer name=\"ground\" width=\"4\" height=\"3\">", "<layer name=\"ground\" width=\"1e20\" height=\"3\">",
         "layer \"ground\" size"},
        {"<layer name=\"ground\" width=\"4\" height=\"3\">",
         "<layer name=\"ground\" width=\"100000\" height=\"100000\">", "layer \"ground\" size"},
        {"<layer name=\"ground\" width=\"4\" height=\"3\">", "<layer name=\"ground\" width=\"4.5\" height=\"3\">",
         "layer \"ground\" size"},
        {"width=\"4\" height=\"3\" tilewidth", "width=\"-1e30\" height=\"3\" tilewidth", "map size"},
        {"tilewidth=\"32\" tileheight=\"32\">\n <properties>", "tilewidth=\"nan\" tileheight=\"32\">\n <properties>",
         "map size"},
        // A tile no texture can hold would have the renderer scale gigabytes.
        {"name=\"tiles\" tilewidth=\"32\" tileheight=\"32\"", "name=\"tiles\" tilewidth=\"32\" tileheight=\"31000000\"",
         "tileset tiles: tile size 32x3.1e+07"},
        {"name=\"tiles\" tilewidth=\"32\"", "name=\"tiles\" tilewidth=\"-32\"", "tileset tiles: tile size"},
        {"name=\"tiles\" tilewidth=\"32\"", "name=\"tiles\" spacing=\"nan\" tilewidth=\"32\"", "spacing"},
        {"tilewidth=\"32\" tileheight=\"32\">\n <properties>", "tilewidth=\"32\" tileheight=\"40000\">\n <properties>",
         "map size"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.to);
        std::string xml = MapXml(kCsv, "encoding=\"csv\"");
        const size_t at = xml.find(c.from);
        // Catches a `from` that no longer matches MapXml; replace would throw on npos.
        ASSERT_NE(at, std::string::npos);
        xml.replace(at, std::string(c.from).size(), c.to);
        EXPECT_EQ(Load(xml), nullptr);
        EXPECT_TRUE(Logged(c.logged));
    }
    // A layer without its own size takes the map's, which is checked the same way.
    std::string xml = MapXml(kCsv, "encoding=\"csv\"");
    // 42 is the length of the layer tag searched for and has to change along with it.
    xml.replace(xml.find("<layer name=\"ground\" width=\"4\" height=\"3\">"), 42, "<layer name=\"ground\">");
    ASSERT_NE(Load(xml), nullptr);
}

TEST_F(TMXTest, TilesAreDrawnRowByRowFromTheTop) {
    TMXTiledMap* map = Load(MapXml(kCsv, "encoding=\"csv\""));
    ASSERT_NE(map, nullptr);
    // The map now covers x 100 to 228 and y 100 to 196. The points sampled below are tile centres:
    // column c of row r from the top lies at (116 + 32c, 180 - 32r), so the last tile is at (212,
    // 116).
    map->setPosition(Vec2(100, 100));
    scene()->addChild(map);
    StepFrames(1);
    const Frame f = Grab();
    // The top row (y 164..196) is blue, red; the middle row red, blue; the bottom-right tile blue.
    auto is = [&](int x, int y, int r, int b) { return f.at(x, y).r == r && f.at(x, y).b == b; };
    EXPECT_TRUE(is(116, 180, 0, 255));
    EXPECT_TRUE(is(148, 180, 255, 0));
    EXPECT_TRUE(is(116, 148, 255, 0));
    EXPECT_TRUE(is(148, 148, 0, 255));
    EXPECT_TRUE(is(212, 116, 0, 255));
    EXPECT_TRUE(is(116, 116, 0, 0));  // gid 0: nothing
}

}  // namespace
