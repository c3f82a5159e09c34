#pragma once
// Sprite frames (a named region of a texture, possibly stored rotated and
// trimmed), the sprite-frame cache filled from XML property-list atlases, and
// animations with their cache.
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/Ref.h"
#include "engine/Types.h"

namespace eng {

class Texture2D;

class SpriteFrame : public Ref {
public:
    // `rect`: region in the texture (upright size); `rotated`: stored turned 90°
    // clockwise; `offset`: trimmed centre relative to the original centre (y up);
    // `originalSize`: the untrimmed size.
    static SpriteFrame* create(Texture2D* texture, const Rect& rect, bool rotated = false,
                               const Vec2& offset = Vec2(), const Size& originalSize = Size());
    ~SpriteFrame() override;
    Texture2D* getTexture() const { return texture_; }
    const Rect& getRect() const { return rect_; }
    bool isRotated() const { return rotated_; }
    const Vec2& getOffset() const { return offset_; }
    const Size& getOriginalSize() const { return originalSize_; }

private:
    Texture2D* texture_ = nullptr;
    Rect rect_;
    bool rotated_ = false;
    Vec2 offset_;
    Size originalSize_;
};

class SpriteFrameCache {
public:
    static SpriteFrameCache* getInstance();
    static void resetInstance();

    // Reads an atlas plist ("format 2" frames/metadata layout) and adds its
    // frames; the texture is the metadata's textureFileName beside the plist.
    // False with a log line when the plist or its texture cannot be read.
    bool addSpriteFramesWithFile(const std::string& plist);
    void addSpriteFrame(SpriteFrame* frame, const std::string& name);
    SpriteFrame* getSpriteFrameByName(const std::string& name) const;  // null, with a log line
    bool hasSpriteFrame(const std::string& name) const;
    void removeSpriteFramesFromFile(const std::string& plist);
    void removeSpriteFrameByName(const std::string& name);
    void removeAllSpriteFrames();

private:
    std::unordered_map<std::string, SpriteFrame*> frames_;
    std::unordered_map<std::string, std::vector<std::string>> framesOfFile_;
};

class Animation : public Ref {
public:
    static Animation* create(const std::vector<SpriteFrame*>& frames, float delayPerUnit,
                             unsigned int loops = 1);
    ~Animation() override;
    const std::vector<SpriteFrame*>& getFrames() const { return frames_; }
    float getDelayPerUnit() const { return delay_; }
    void setDelayPerUnit(float d) { delay_ = d; }
    unsigned int getLoops() const { return loops_; }
    void setLoops(unsigned int l) { loops_ = l; }
    // Restore the sprite's original frame when the animation ends.
    bool getRestoreOriginalFrame() const { return restoreOriginalFrame_; }
    void setRestoreOriginalFrame(bool r) { restoreOriginalFrame_ = r; }
    float getDuration() const { return delay_ * float(frames_.size()) * float(loops_); }

private:
    std::vector<SpriteFrame*> frames_;
    float delay_ = 0.1f;
    unsigned int loops_ = 1;
    bool restoreOriginalFrame_ = false;
};

class AnimationCache {
public:
    static AnimationCache* getInstance();
    static void resetInstance();
    // Reads an animation plist (animations: name → delay + frame names) whose
    // frames must already be in the sprite-frame cache. False with a log line on failure.
    bool addAnimationsWithFile(const std::string& plist);
    void addAnimation(Animation* animation, const std::string& name);
    Animation* animationByName(const std::string& name) const;  // null when absent
    void removeAnimationByName(const std::string& name);

private:
    std::unordered_map<std::string, Animation*> animations_;
};

}  // namespace eng
