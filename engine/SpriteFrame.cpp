/*
 * Turns texture atlases described by property lists into named frames, each a texture region with
 * its trim data, and keeps them in one shared cache. Loading resolves the plist's path, checks the
 * atlas format, loads the image, then sends each entry through ReadFrame and a bounds check; a bad
 * entry is skipped while the others still load. frames_ maps a name to a retained frame.
 * framesOfFile_ records the names a plist brought, which prevents a second load and lets them be
 * removed together. Each frame holds a reference to its texture.
 */
#include "engine/SpriteFrame.h"

#include <cmath>

#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/Plist.h"
#include "engine/Texture2D.h"

namespace eng {

// --- SpriteFrame -------------------------------------------------------------------

SpriteFrame* SpriteFrame::create(Texture2D* texture, const Rect& rect, bool rotated, const Vec2& offset,
                                 const Size& originalSize) {
    if (!texture) return nullptr;
    auto* f = new SpriteFrame();
    f->texture_ = texture;
    texture->retain();
    f->rect_ = rect;
    f->rotated_ = rotated;
    f->offset_ = offset;
    // An untrimmed frame is its own original.
    f->originalSize_ = (originalSize.width > 0 && originalSize.height > 0) ? originalSize : rect.size;
    f->autorelease();
    return f;
}

SpriteFrame::~SpriteFrame() {
    if (texture_) texture_->release();
}

// --- SpriteFrameCache --------------------------------------------------------------

namespace {

SpriteFrameCache*& FrameCacheInstance() {
    static SpriteFrameCache* instance = nullptr;
    return instance;
}

std::string DirectoryOf(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

// What ReadFrame gathers for one entry. The rect's size is that of the upright image even when the
// atlas stores it rotated; aliases are filled for format 3 only.
struct FrameGeometry {
    Rect rect;
    bool rotated = false;
    Vec2 offset;
    Size originalSize;
    std::vector<std::string> aliases;
};

// Reads one frame's dictionary in the layout of the atlas `format`; false
// (with `why`) when a required field is missing or malformed.
bool ReadFrame(const PlistValue& f, int format, FrameGeometry& g, std::string& why) {
    if (!f.isDict()) {
        why = "frame entry is not a dictionary";
        return false;
    }
    if (format == 0) {
        for (const char* k : {"x", "y", "width", "height"}) {
            if (!f.has(k)) {
                why = std::string("missing ") + k;
                return false;
            }
        }
        g.rect = Rect(f["x"].asFloat(), f["y"].asFloat(), f["width"].asFloat(), f["height"].asFloat());
        g.offset = Vec2(f["offsetX"].asFloat(), f["offsetY"].asFloat());
        g.originalSize = Size(std::fabs(f["originalWidth"].asFloat()), std::fabs(f["originalHeight"].asFloat()));
        return true;
    }
    if (format == 1 || format == 2) {
        if (!ParsePlistRect(f["frame"].asString(), g.rect)) {
            why = "bad or missing frame rectangle \"" + f["frame"].asString() + "\"";
            return false;
        }
        if (f.has("offset") && !ParsePlistPoint(f["offset"].asString(), g.offset)) {
            why = "bad offset \"" + f["offset"].asString() + "\"";
            return false;
        }
        if (f.has("sourceSize") && !ParsePlistSize(f["sourceSize"].asString(), g.originalSize)) {
            why = "bad sourceSize \"" + f["sourceSize"].asString() + "\"";
            return false;
        }
        g.rotated = format == 2 && f["rotated"].asBool(false);
        return true;
    }
    // format 3
    if (!ParsePlistRect(f["textureRect"].asString(), g.rect)) {
        why = "bad or missing textureRect \"" + f["textureRect"].asString() + "\"";
        return false;
    }
    // The parse results are not checked here, so in format 3 only the texture rectangle decides
    // whether a frame is accepted.
    if (f.has("spriteOffset")) ParsePlistPoint(f["spriteOffset"].asString(), g.offset);
    if (f.has("spriteSourceSize")) ParsePlistSize(f["spriteSourceSize"].asString(), g.originalSize);
    g.rotated = f["textureRotated"].asBool(false);
    for (const auto& a : f["aliases"].items())
        if (a.isString()) g.aliases.push_back(a.asString());
    return true;
}

}  // namespace

SpriteFrameCache* SpriteFrameCache::getInstance() {
    if (!FrameCacheInstance()) FrameCacheInstance() = new SpriteFrameCache();
    return FrameCacheInstance();
}

void SpriteFrameCache::resetInstance() {
    // The cache is emptied but not deleted, so pointers from getInstance stay valid.
    if (FrameCacheInstance()) FrameCacheInstance()->removeAllSpriteFrames();
}

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist) {
    FileUtils* files = FileUtils::getInstance();
    std::string full = files->fullPathForFilename(plist);
    if (full.empty()) {
        Log("SpriteFrameCache: cannot find %s", plist.c_str());
        return false;
    }
    // The key is the resolved path, so two spellings that resolve alike load once. The entry lasts
    // until removeSpriteFramesFromFile or removeAllSpriteFrames erases it.
    if (framesOfFile_.count(full)) return true;  // already loaded
    PlistValue root;
    if (!ReadPlistFile(full, root)) return false;
    const PlistValue& frames = root["frames"];
    if (!frames.isDict()) {
        Log("SpriteFrameCache: %s has no frames dictionary", plist.c_str());
        return false;
    }
    const PlistValue& meta = root["metadata"];
    int format = meta.has("format") ? meta["format"].asInt(-1) : 0;
    if (format < 0 || format > 3) {
        Log("SpriteFrameCache: %s: atlas format %s is not supported", plist.c_str(),
            meta["format"].asString().c_str());
        return false;
    }

    std::string textureName = meta["textureFileName"].asString();
    if (textureName.empty()) textureName = meta["realTextureFileName"].asString();
    std::string texturePath;
    if (textureName.empty()) {
        // No metadata: the image is the plist's namesake.
        size_t dot = full.find_last_of('.');
        texturePath = (dot == std::string::npos ? full : full.substr(0, dot)) + ".png";
    } else {
        // A relative name is taken from the plist's own directory: "ui.png" named in
        // "atlas/ui.plist" gives "atlas/ui.png".
        texturePath = textureName.front() == '/' ? textureName : DirectoryOf(full) + textureName;
    }
    Texture2D* texture = TextureCache::getInstance()->addImage(texturePath);
    if (!texture) {
        Log("SpriteFrameCache: %s: cannot load its texture %s", plist.c_str(), texturePath.c_str());
        return false;
    }

    std::vector<std::string> names;
    float tw = float(texture->getPixelsWide()), th = float(texture->getPixelsHigh());
    for (const auto& entry : frames.entries()) {
        FrameGeometry g;
        std::string why;
        if (!ReadFrame(entry.second, format, g, why)) {
            Log("SpriteFrameCache: %s: frame %s skipped: %s", plist.c_str(), entry.first.c_str(), why.c_str());
            continue;
        }
        // A rotated region occupies its height across and its width down. A rotated 40x20 rect at
        // x = 490 ends at 510 and fits a texture 512 wide, while using its upright width would
        // give 530 and reject it. Regions that end exactly on the texture's edge are accepted.
        float storedW = g.rotated ? g.rect.size.height : g.rect.size.width;
        float storedH = g.rotated ? g.rect.size.width : g.rect.size.height;
        if (g.rect.origin.x < 0 || g.rect.origin.y < 0 || g.rect.size.width <= 0 || g.rect.size.height <= 0 ||
            g.rect.origin.x + storedW > tw || g.rect.origin.y + storedH > th) {
            Log("SpriteFrameCache: %s: frame %s skipped: region lies outside the %dx%d texture", plist.c_str(),
                entry.first.c_str(), int(tw), int(th));
            continue;
        }
        // The new frame is autoreleased, and addSpriteFrame retains it once per name. Aliases thus
        // share one object, which outlives the removal of one of its names.
        SpriteFrame* frame = SpriteFrame::create(texture, g.rect, g.rotated, g.offset, g.originalSize);
        addSpriteFrame(frame, entry.first);
        names.push_back(entry.first);
        for (const auto& alias : g.aliases) {
            addSpriteFrame(frame, alias);
            names.push_back(alias);
        }
    }
    // Recorded only once the texture has loaded, so a failed load can be tried again. Skipped
    // frames do not change the true result.
    framesOfFile_[full] = names;
    return true;
}

void SpriteFrameCache::addSpriteFrame(SpriteFrame* frame, const std::string& name) {
    if (!frame) return;
    // Retaining before the release below matters when a frame is added again under its own name:
    // the cache may hold its last reference.
    frame->retain();
    auto it = frames_.find(name);
    if (it != frames_.end()) {
        it->second->release();
        it->second = frame;
    } else {
        frames_[name] = frame;
    }
}

// The caller gets no reference of its own and must retain the frame to keep it beyond its removal
// from the cache. An unknown name is logged; hasSpriteFrame asks silently.
SpriteFrame* SpriteFrameCache::getSpriteFrameByName(const std::string& name) const {
    auto it = frames_.find(name);
    if (it == frames_.end()) {
        Log("SpriteFrameCache: frame %s not found", name.c_str());
        return nullptr;
    }
    return it->second;
}

bool SpriteFrameCache::hasSpriteFrame(const std::string& name) const { return frames_.count(name) != 0; }

void SpriteFrameCache::removeSpriteFramesFromFile(const std::string& plist) {
    std::string full = FileUtils::getInstance()->fullPathForFilename(plist);
    // When the path no longer resolves, the argument itself serves as the key, so a full path
    // still finds its entry.
    auto it = framesOfFile_.find(full.empty() ? plist : full);
    if (it == framesOfFile_.end()) return;
    for (const auto& name : it->second) removeSpriteFrameByName(name);
    framesOfFile_.erase(it);
}

// Sprites showing the frame are unaffected, since they copied its geometry and retain the texture
// themselves. Names already gone are ignored, so a file's list may hold one that was removed
// singly.
void SpriteFrameCache::removeSpriteFrameByName(const std::string& name) {
    auto it = frames_.find(name);
    if (it == frames_.end()) return;
    SpriteFrame* f = it->second;
    frames_.erase(it);
    f->release();
}

void SpriteFrameCache::removeAllSpriteFrames() {
    // The map is moved out first, so the cache is already empty while the frames are released.
    // Clearing framesOfFile_ too lets the same plists be loaded again.
    auto old = std::move(frames_);
    frames_.clear();
    framesOfFile_.clear();
    for (auto& e : old) e.second->release();
}

}  // namespace eng
