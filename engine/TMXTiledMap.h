#pragma once
// Tiled maps (TMX XML): map size, tile size and properties, object groups
// with their objects, and the tile layers of orthogonal maps drawn from their
// tilesets' images (layer data as CSV, or base64 raw / zlib / gzip).
// Objects are given in the engine's y-up map space: an object's y is the
// distance of its bottom edge from the bottom of the map.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/Node.h"

namespace eng {

class Texture2D;

// Ordered string properties; a repeated key keeps its last value in place.
class TMXProperties {
public:
    void set(const std::string& key, const std::string& value);
    bool has(const std::string& key) const { return find(key) != nullptr; }
    const std::string* find(const std::string& key) const;
    // The value, or "" when absent.
    std::string valueForKey(const std::string& key) const;
    float floatValue(const std::string& key, float fallback = 0) const;
    int intValue(const std::string& key, int fallback = 0) const;
    const std::vector<std::pair<std::string, std::string>>& entries() const { return entries_; }
    size_t size() const { return entries_.size(); }

private:
    std::vector<std::pair<std::string, std::string>> entries_;
};

struct TMXObject {
    std::string name, type;
    float x = 0, y = 0, width = 0, height = 0;  // y up, in map pixels
    // "name", "type", "x", "y", "width", "height" (as the fields above), then
    // the object's own properties, which win over those on a clash.
    TMXProperties properties;
    std::string valueForKey(const std::string& key) const { return properties.valueForKey(key); }
};

class TMXObjectGroup : public Ref {
public:
    const std::string& getGroupName() const { return name_; }
    const TMXProperties& getProperties() const { return properties_; }
    std::string propertyNamed(const std::string& key) const { return properties_.valueForKey(key); }
    const std::vector<TMXObject>& getObjects() const { return objects_; }
    // The first object with that name, or null.
    const TMXObject* objectNamed(const std::string& name) const;
    const Vec2& getPositionOffset() const { return offset_; }

private:
    friend class TMXMapReader;
    std::string name_;
    TMXProperties properties_;
    std::vector<TMXObject> objects_;
    Vec2 offset_;
};

struct TMXTilesetInfo {
    std::string name;
    uint32_t firstGid = 1;
    Size tileSize;
    float spacing = 0, margin = 0;
    std::string imagePath;  // resolved beside the map file
    Size imageSize;
    // The tile's rectangle in the image (pixels, top-left origin).
    Rect rectForGID(uint32_t gid) const;
};

class TMXLayer : public Node {
public:
    static constexpr uint32_t FLIP_MASK = 0xE0000000u;  // flip flags in a gid's top bits

    const std::string& getLayerName() const { return layerName_; }
    const Size& getLayerSize() const { return layerSize_; }
    const Size& getMapTileSize() const { return mapTileSize_; }
    const TMXProperties& getProperties() const { return properties_; }
    std::string propertyNamed(const std::string& key) const { return properties_.valueForKey(key); }
    // The gid at a tile coordinate (column, row from the top), 0 when empty or outside.
    uint32_t getTileGIDAt(const Vec2& tileCoord) const;
    const std::vector<uint32_t>& getTiles() const { return tiles_; }
    // Smooth (linear) or crisp (nearest) sampling of the layer's tileset textures.
    void setAntiAliasTexParameters();
    void setAliasTexParameters();
    // The tilesets' textures, one per tileset (null when unused or missing).
    const std::vector<Texture2D*>& getTextures() const { return textures_; }

    void draw(Renderer* renderer, const AffineTransform& transform) override;
    ~TMXLayer() override;

private:
    friend class TMXTiledMap;
    const TMXTilesetInfo* tilesetFor(uint32_t gid) const;
    std::string layerName_;
    Size layerSize_, mapTileSize_;
    TMXProperties properties_;
    std::vector<uint32_t> tiles_;
    std::vector<TMXTilesetInfo> tilesets_;  // of the whole map, sorted by firstGid
    std::vector<Texture2D*> textures_;      // one per tileset (null when unused or missing)
};

class TMXTiledMap : public Node {
public:
    // Reads a map file (asset name or path); null with a log line when it is
    // missing or broken.
    static TMXTiledMap* create(const std::string& tmxFile);
    // Reads TMX text; `mapPath` names the file (errors, image paths).
    static TMXTiledMap* createWithXML(const std::string& xml, const std::string& mapPath);
    ~TMXTiledMap() override;
    bool initWithXML(const std::string& xml, const std::string& mapPath);

    const Size& getMapSize() const { return mapSize_; }
    const Size& getTileSize() const { return tileSize_; }
    const std::string& getOrientation() const { return orientation_; }
    const TMXProperties& getProperties() const { return properties_; }
    std::string propertyNamed(const std::string& key) const { return properties_.valueForKey(key); }
    TMXObjectGroup* objectGroupNamed(const std::string& name) const;
    const std::vector<TMXObjectGroup*>& getObjectGroups() const { return objectGroups_; }
    TMXLayer* layerNamed(const std::string& name) const;
    const std::vector<TMXLayer*>& getLayers() const { return layers_; }
    const std::vector<TMXTilesetInfo>& getTilesets() const { return tilesets_; }

private:
    friend class TMXMapReader;
    Size mapSize_, tileSize_;
    std::string orientation_;
    TMXProperties properties_;
    std::vector<TMXObjectGroup*> objectGroups_;  // retained
    std::vector<TMXLayer*> layers_;              // children
    std::vector<TMXTilesetInfo> tilesets_;
};

}  // namespace eng
