/*
 * Turns sound numbers, combo sizes and star numbers into file names and hands them to the audio
 * engine. Effects pass through one method that asks the player's sound switch, while tunes are
 * started directly and paused when the music switch is off. The manager also remembers the current
 * tune's name and whether music was ever paused, which decides if resuming refreshes the lives.
 */
#include "media/AudioEffectManager.h"

#include <cstdio>

#include "engine/Audio.h"
#include "progress/BaseData.h"
#include "progress/HealthUtil.h"

namespace {

// Handing out a reference to the pointer lets instance() fill it and ResetForTest() empty it.
AudioEffectManager*& Slot() {
    static AudioEffectManager* manager = nullptr;
    return manager;
}

// Index 0 stands for SoundType 3.
const char* const kEffectFiles[] = {
    "music/dialog_in.mp3",        // 3
    "music/dialog_out.mp3",       // 4
    "music/button.mp3",           // 5
    "music/unhit_bubble.mp3",     // 6
    "music/hit_wall.mp3",         // 7
    "music/shoot_bubble.mp3",     // 8
    "music/exchange_bubble.mp3",  // 9
    "music/hit_ice.mp3",          // 10
    "music/uing_heart.mp3",       // 11
    "music/hit_venombubble.mp3",  // 12
    "music/hit_icebubble.mp3",    // 13
    "music/bomb_bubble.mp3",      // 14
    "music/thunder_bubble.mp3",   // 15
    "music/fanner.mp3",           // 16
    "music/guardnet.mp3",         // 17
    "music/blast_bubble.mp3",     // 18
    "music/hair_ball_in.mp3",     // 19
    "music/hair_ball_out.mp3",    // 20
    "music/click_property.mp3",   // 21
    "music/uplock_level.mp3",     // 22
    "music/unpassLevel.mp3",      // 23
    "music/success.mp3",          // 24
    "music/failure.mp3",          // 25
    "music/get_star.mp3",         // 26
    "music/last_bubble.mp3",      // 27
    "music/using_shield.mp3",     // 28
    "music/ready.mp3",            // 29
    "music/go.mp3",               // 30
    "music/readygo.mp3",          // 31
    "music/hair_ball.mp3",        // 32
    "music/hair_ball.mp3",        // 33
    "music/hair_ball.mp3",        // 34
    "music/hair_ball.mp3",        // 35
    "music/hair_ball.mp3",        // 36
    "music/bubble_fall.mp3",      // 37
    "music/bomb_bubble.mp3",      // 38: the shaking layer reuses the bomb's bang
};
// An effect's place in the table is its number minus 3, so kSoundGetStar (26) reads entry 23. The
// assert holds the table to 36 entries but cannot notice two that are swapped.
constexpr int kFirstEffect = 3;
constexpr int kLastEffect = 38;
static_assert(sizeof(kEffectFiles) / sizeof(kEffectFiles[0]) == kLastEffect - kFirstEffect + 1,
              "one file per effect SoundType");

const char* const kLevelTune = "music/level.mp3";
const char* const kGameTune = "music/game.mp3";

// The start screen spreads preloading over its loading steps 3, 5 and 7.
const char* const kGroup3[] = {
    "music/dialog_in.mp3",    "music/dialog_out.mp3",   "music/button.mp3",       "music/hit_bubble_1.mp3",
    "music/hit_bubble_2.mp3", "music/hit_bubble_3.mp3", "music/hit_bubble_4.mp3", "music/hit_bubble_5.mp3",
    "music/unhit_bubble.mp3", "music/hit_wall.mp3",     "music/shoot_bubble.mp3", "music/exchange_bubble.mp3",
    "music/hit_ice.mp3",      "music/uing_heart.mp3",
};
const char* const kGroup5[] = {
    "music/hit_venombubble.mp3", "music/hit_icebubble.mp3", "music/bomb_bubble.mp3", "music/thunder_bubble.mp3",
    "music/fanner.mp3",          "music/guardnet.mp3",      "music/blast_bubble.mp3", "music/hair_ball_in.mp3",
    "music/hair_ball_out.mp3",   "music/click_property.mp3", "music/light_star1.mp3",
};
const char* const kGroup7[] = {
    "music/light_star2.mp3", "music/light_star3.mp3", "music/uplock_level.mp3", "music/unpassLevel.mp3",
    "music/success.mp3",     "music/failure.mp3",     "music/get_star.mp3",     "music/last_bubble.mp3",
    "music/using_shield.mp3", "music/hair_ball.mp3",  "music/bubble_fall.mp3",  "music/bomb_bubble.mp3",
};

// The array's length is deduced from the argument, so a group can grow without a count to update.
template <size_t N>
void Preload(const char* const (&files)[N]) {
    for (const char* f : files) eng::AudioEngine::get()->preloadEffect(f);
}

}  // namespace

AudioEffectManager* AudioEffectManager::instance() {
    auto*& manager = Slot();
    if (!manager) manager = new AudioEffectManager();
    return manager;
}

// Pointers taken from instance() earlier are dead after this; the next call builds a new manager.
void AudioEffectManager::ResetForTest() {
    delete Slot();
    Slot() = nullptr;
}

const char* AudioEffectManager::EffectFile(SoundType type) {
    // Both ends are checked before the table is indexed. The answer for an unknown number is an
    // empty string, not null, so callers can test its first character directly.
    if (type < kFirstEffect || type > kLastEffect) return "";
    return kEffectFiles[type - kFirstEffect];
}

const char* AudioEffectManager::MusicFile(SoundType type) {
    if (type == kSoundLevelMusic) return kLevelTune;
    if (type == kSoundGameMusic) return kGameTune;
    return "";
}

void AudioEffectManager::LoadAudioResources(int group) {
    switch (group) {
        case 3: Preload(kGroup3); break;
        case 5: Preload(kGroup5); break;
        case 7: Preload(kGroup7); break;
        default: break;
    }
}

void AudioEffectManager::PlayBackgroundMusic(SoundType type) {
    const char* file = MusicFile(type);
    if (!*file) return;
    // Starting comes before the pause below, since PauseMusic only pauses a tune that is already
    // playing. With music off this path also sets the paused-once flag, so the next ResumeMusic
    // refreshes the lives.
    eng::AudioEngine::get()->playBackgroundMusic(file, true);
    currentTune_ = file;
    // The tune is started even with music off, so that switching music on later
    // only has to resume it.
    if (BaseData::sharedBaseData()->GetMusic() == 0) PauseMusic();
}

void AudioEffectManager::PlayWaitBackgroundMusic() {
    eng::AudioEngine::get()->playBackgroundMusic(kLevelTune, true);
    currentTune_ = kLevelTune;
}

void AudioEffectManager::CloseMusic() {
    // False tells the engine to stop without releasing the tune's data.
    eng::AudioEngine::get()->stopBackgroundMusic(false);
    currentTune_.clear();
}

void AudioEffectManager::PauseMusic() {
    auto* audio = eng::AudioEngine::get();
    if (audio->isBackgroundMusicPlaying()) audio->pauseBackgroundMusic();
    // Set even when nothing was playing, because it records that a pause was asked for.
    pausedOnce_ = true;
}

void AudioEffectManager::ResumeMusic() {
    // Coming back from the background must not bring back a tune the player
    // switched off (it was started paused), so the switch is asked first.
    if (BaseData::sharedBaseData()->GetMusic() != 0) eng::AudioEngine::get()->resumeBackgroundMusic();
    // Music pauses when the game leaves the foreground; coming back is when the
    // lives earned while away must show.
    if (pausedOnce_) HealthUtil::instance()->UpdateHealth();
}

void AudioEffectManager::PlayAudioEffect(SoundType type) {
    const char* file = EffectFile(type);
    if (*file) PlayAudioEffect(file);
}

void AudioEffectManager::PlayAudioEffect(const char* file) {
    if (!file || !*file) return;
    // The sound numbers, combos and stars all end up here, so this one test covers them. Unlike
    // music, where any value but 0 means on, only 1 lets an effect play.
    if (BaseData::sharedBaseData()->GetSound() != 1) return;
    eng::AudioEngine::get()->playEffect(file, false);
}

void AudioEffectManager::PlayComboEffect(int batterCount) {
    if (batterCount < 1) return;  // no burst, no combo sound
    char file[48];
    // A burst of 3 plays hit_bubble_3.mp3, and one of 12 plays hit_bubble_7.mp3.
    std::snprintf(file, sizeof file, "music/hit_bubble_%d.mp3", batterCount > 7 ? 7 : batterCount);
    PlayAudioEffect(file);
}

void AudioEffectManager::PlayLightStarEffect(int star) {
    // The number goes straight into the file name, so values outside 1 to 3 are stopped before a
    // name is built.
    if (star < 1 || star > 3) return;
    char file[48];
    std::snprintf(file, sizeof file, "music/light_star%d.mp3", star);
    PlayAudioEffect(file);
}

// Changes the recorded name only; no tune is started or stopped.
void AudioEffectManager::SetPlayName() { currentTune_ = kLevelTune; }

// Ends the effects sounding now but leaves the player's switch alone, so later effects can still
// play.
void AudioEffectManager::CloseSound() { eng::AudioEngine::get()->stopAllEffects(); }

void AudioEffectManager::ResumeSound() { eng::AudioEngine::get()->resumeAllEffects(); }
