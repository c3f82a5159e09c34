// Property lists: the reader itself, then what the game builds from one: a
// sprite sheet, its animations and a particle system.
#include <string>

#include "engine/ParticleSystem.h"
#include "engine/Plist.h"
#include "engine/SpriteFrame.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Init();
    eng::PlistValue root;
    if (!eng::ReadPlistData(reinterpret_cast<const char*>(data), size, root, "fuzz.plist")) return 0;
    if (root.isDict()) {
        auto* particles = new eng::ParticleSystemQuad();
        particles->initWithDictionary(root, "");
        particles->release();
    }
    // The sheet and animation readers take files; the sheet's texture is
    // missing, which they must survive too.
    fuzz::WriteScratch("fuzz.plist", data, size);
    eng::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("fuzz.plist");
    eng::AnimationCache::getInstance()->addAnimationsWithFile("fuzz.plist");
    eng::SpriteFrameCache::getInstance()->removeAllSpriteFrames();
    eng::AnimationCache::resetInstance();
    fuzz::EndInput();
    return 0;
}
