#pragma once
// A gate on the map: a cloud over the road with a padlock on it. Opening it
// springs the lock and lets the cloud drift away.
#include "engine/Menu.h"
#include "engine/Sprite.h"

class LevelLockItem : public eng::MenuItemSprite {
public:
    static LevelLockItem* create();
    bool init() override;

    // The padlock bursts ("unlock_effect"), then the cloud fades out in 0.5 s and hides.
    void ShowUnlock();
    eng::Sprite* getLock() const { return lock_; }

private:
    eng::Sprite* lock_ = nullptr;  // child
};
