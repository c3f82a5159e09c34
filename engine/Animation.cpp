/*
 * Builds reference-counted animations from sprite frames and keeps them by name in one shared
 * cache. Loading a plist resolves its path, loads the sprite sheets it lists into
 * SpriteFrameCache, then turns each entry's frame names into an Animation. The sheets have to come
 * first, because a frame name that cache does not know is dropped. The animation cache holds one
 * reference to each stored animation and hands out plain pointers without adding one.
 */
#include <cmath>

#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/Plist.h"
#include "engine/SpriteFrame.h"

namespace eng {

// --- Animation ---------------------------------------------------------------------

Animation* Animation::create(const std::vector<SpriteFrame*>& frames, float delayPerUnit, unsigned int loops) {
    auto* a = new Animation();
    for (SpriteFrame* f : frames) {
        // Nulls are dropped here, so the destructor can release each stored frame without a check.
        if (!f) continue;
        f->retain();
        a->frames_.push_back(f);
    }
    a->delay_ = delayPerUnit;
    a->loops_ = loops;
    // The caller gets no reference of its own and must retain the result to keep it, as
    // addAnimation does.
    a->autorelease();
    return a;
}

Animation::~Animation() {
    for (SpriteFrame* f : frames_) f->release();
}

// --- AnimationCache ----------------------------------------------------------------

namespace {

AnimationCache*& AnimationCacheInstance() {
    static AnimationCache* instance = nullptr;
    return instance;
}

// Keeps the trailing slash so a file name can be appended: "a/b.plist" gives "a/", and "b.plist"
// gives "".
std::string DirectoryOf(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

}  // namespace

AnimationCache* AnimationCache::getInstance() {
    if (!AnimationCacheInstance()) AnimationCacheInstance() = new AnimationCache();
    return AnimationCacheInstance();
}

void AnimationCache::resetInstance() {
    AnimationCache* c = AnimationCacheInstance();
    if (!c) return;
    // The map is emptied before anything is released, so code run by a release finds no stale
    // entries. The instance itself stays, and pointers to it remain valid.
    auto old = std::move(c->animations_);
    c->animations_.clear();
    for (auto& e : old) e.second->release();
}

bool AnimationCache::addAnimationsWithFile(const std::string& plist) {
    std::string full = FileUtils::getInstance()->fullPathForFilename(plist);
    if (full.empty()) {
        Log("AnimationCache: cannot find %s", plist.c_str());
        return false;
    }
    PlistValue root;
    if (!ReadPlistFile(full, root)) return false;
    const PlistValue& animations = root["animations"];
    if (!animations.isDict()) {
        Log("AnimationCache: %s has no animations dictionary", plist.c_str());
        return false;
    }
    // Sheets the animations need, beside the file or along the search paths.
    SpriteFrameCache* frames = SpriteFrameCache::getInstance();
    for (const auto& sheet : root["properties"]["spritesheets"].items()) {
        std::string name = sheet.asString();
        if (name.empty()) continue;
        std::string beside = DirectoryOf(full) + name;
        bool ok = FileUtils::getInstance()->isFileExist(beside) ? frames->addSpriteFramesWithFile(beside)
                                                                : frames->addSpriteFramesWithFile(name);
        if (!ok) Log("AnimationCache: %s: sprite sheet %s could not be loaded", plist.c_str(), name.c_str());
    }

    int added = 0;
    for (const auto& entry : animations.entries()) {
        const PlistValue& a = entry.second;
        const std::string& name = entry.first;
        if (!a.isDict() || !a["frames"].isArray()) {
            Log("AnimationCache: %s: animation %s skipped: no frames array", plist.c_str(), name.c_str());
            continue;
        }
        // "delay" wins over "delayPerUnit", and 0.1 applies when neither gives a value.
        float delay = a["delay"].asFloat(a["delayPerUnit"].asFloat(0.1f));
        // Written as !(delay > 0) so that NaN is caught along with zero and negatives; isfinite
        // catches infinity.
        if (!(delay > 0) || !std::isfinite(delay)) {
            Log("AnimationCache: %s: animation %s has delay %g, using 0.1", plist.c_str(), name.c_str(),
                double(delay));
            delay = 0.1f;
        }
        std::vector<SpriteFrame*> list;
        for (const auto& item : a["frames"].items()) {
            // A frame is either its name or a dictionary naming it.
            std::string frameName = item.isDict() ? item["spriteframe"].asString() : item.asString();
            if (!frames->hasSpriteFrame(frameName)) {
                Log("AnimationCache: %s: animation %s refers to unknown frame %s", plist.c_str(), name.c_str(),
                    frameName.c_str());
                // Only this frame is lost: three names with one unknown still give an animation of
                // two frames.
                continue;
            }
            list.push_back(frames->getSpriteFrameByName(frameName));
        }
        if (list.empty()) {
            Log("AnimationCache: %s: animation %s skipped: none of its frames are loaded", plist.c_str(),
                name.c_str());
            continue;
        }
        // Zero and negative counts become 1, so a file cannot ask for endless looping with -1.
        int loops = a["loops"].asInt(1);
        Animation* anim = Animation::create(list, delay, loops > 0 ? unsigned(loops) : 1u);
        anim->setRestoreOriginalFrame(a["restoreOriginalFrame"].asBool(false));
        addAnimation(anim, name);
        ++added;
    }
    // An empty dictionary counts as success; a file whose entries were all skipped does not.
    return added > 0 || animations.entries().empty();
}

void AnimationCache::addAnimation(Animation* animation, const std::string& name) {
    if (!animation) return;
    // Retained before the old entry is released, so adding the same animation again under its name
    // cannot drop its last reference.
    animation->retain();
    auto it = animations_.find(name);
    if (it != animations_.end()) {
        it->second->release();
        it->second = animation;
    } else {
        animations_[name] = animation;
    }
}

Animation* AnimationCache::animationByName(const std::string& name) const {
    auto it = animations_.find(name);
    return it == animations_.end() ? nullptr : it->second;
}

void AnimationCache::removeAnimationByName(const std::string& name) {
    auto it = animations_.find(name);
    if (it == animations_.end()) return;
    Animation* a = it->second;
    // Erased before the release, so the map never holds a pointer to a destroyed animation.
    animations_.erase(it);
    a->release();
}

}  // namespace eng
