/*
 * Handles launch and the moves to and from the background. Launch prepares image loading and the
 * director, runs a scene holding the level map, then starts the analytics. The other two handlers
 * mirror each other: the animation, the director and the music that one halts, the other sets
 * going again.
 */
#include "app/AppDelegate.h"

#include "app/KTPlayUtil.h"
#include "app/UmengUtil.h"
#include "engine/Director.h"
#include "engine/Layer.h"
#include "engine/Log.h"
#include "engine/Texture2D.h"
#include "media/AudioEffectManager.h"
#include "ui/LevelLayer.h"

#ifndef BUBBLES_UMENG_APPKEY
#define BUBBLES_UMENG_APPKEY ""
#endif
#ifndef BUBBLES_UMENG_CHANNEL
#define BUBBLES_UMENG_CHANNEL ""
#endif

AppDelegate::AppDelegate(std::function<void(eng::Director*)> attachView) : attachView_(std::move(attachView)) {}

bool AppDelegate::applicationDidFinishLaunching() {
    // Before anything loads an image: the game's images are stored scrambled.
    eng::TextureCache::setImageUnscramble(true);

    eng::Director* director = eng::Director::getInstance();
    // The view is attached before the director is configured and before the map is built.
    if (attachView_) attachView_(director);
    director->setDisplayStats(false);
    director->setAnimationInterval(0.016666666666666666);

    // No design resolution is set: screens lay themselves out against the
    // window size with their own scale factors.
    eng::Scene* scene = eng::Scene::create();
    // A failed map is only logged: the scene still runs, empty, and launch still returns true.
    if (LevelLayer* map = LevelLayer::create()) scene->addChild(map);
    else eng::Log("launch: the level map could not be built");
    director->runWithScene(scene);

    KTPlayUtil::GetInstance()->SetKTPlayRewardsCallback();
    // UmengUtil drops reports until this call, so whatever is reported while the map is built
    // above is not logged.
    UmengUtil::GetInstance()->MobClickCppStart(BUBBLES_UMENG_APPKEY, BUBBLES_UMENG_CHANNEL);
    return true;
}

void AppDelegate::applicationDidEnterBackground() {
    eng::Director* director = eng::Director::getInstance();
    director->stopAnimation();
    director->pause();
    AudioEffectManager::instance()->PauseMusic();
    UmengUtil::GetInstance()->MobClickCppApplicationDidEnterBackground();
}

void AppDelegate::applicationWillEnterForeground() {
    eng::Director* director = eng::Director::getInstance();
    director->startAnimation();
    director->resume();
    AudioEffectManager::instance()->ResumeMusic();
    UmengUtil::GetInstance()->MobClickCppApplicationWillEnterForeground();
}
