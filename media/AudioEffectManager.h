#pragma once
// The game's music and sound effects: two looping tunes, a numbered table of
// effects, staged preloading for the start screen, and the player's music and
// sound switches (kept by BaseData). Everything goes through eng::AudioEngine.
#include <string>

// The integer that names a tune (1, 2) or an effect (3..38); any other value
// plays nothing.
using SoundType = int;

enum : SoundType {
    kSoundLevelMusic = 1,
    kSoundGameMusic = 2,
    kSoundDialogIn = 3,
    kSoundDialogOut = 4,
    kSoundButton = 5,
    kSoundUnhitBubble = 6,
    kSoundHitWall = 7,
    kSoundShootBubble = 8,
    kSoundExchangeBubble = 9,
    kSoundHitIce = 10,
    kSoundUsingHeart = 11,
    kSoundHitVenomBubble = 12,
    kSoundHitIceBubble = 13,
    kSoundBombBubble = 14,
    kSoundThunderBubble = 15,
    kSoundFanner = 16,
    kSoundGuardnet = 17,
    kSoundBlastBubble = 18,
    kSoundHairBallIn = 19,
    kSoundHairBallOut = 20,
    kSoundClickProperty = 21,
    kSoundUnlockLevel = 22,
    kSoundUnpassLevel = 23,
    kSoundSuccess = 24,
    kSoundFailure = 25,
    kSoundGetStar = 26,
    kSoundLastBubble = 27,
    kSoundUsingShield = 28,
    kSoundReady = 29,
    kSoundGo = 30,
    kSoundReadyGo = 31,
    kSoundMultipleFirst = 32,  // 32..36: one per case of BaseBubble::DoMultiple
    kSoundMultipleLast = 36,
    kSoundBubbleFall = 37,
    kSoundShakeLayer = 38,
};

class AudioEffectManager {
public:
    virtual ~AudioEffectManager() = default;

    static AudioEffectManager* instance();
    // Back to the first-use state (paused-once flag and records cleared).
    static void ResetForTest();

    // Preloads effect group 3, 5 or 7 of the start screen; other groups load nothing.
    void LoadAudioResources(int group);
    // Tune 1 or 2, looping, replacing the current one; paused at once when the
    // music switch is off. Other values do nothing.
    void PlayBackgroundMusic(SoundType type);
    // "music/level.mp3" looping, whatever the music switch says.
    void PlayWaitBackgroundMusic();
    // Stops the tune (the engine keeps it loaded).
    void CloseMusic();
    // Pauses a playing tune; always marks that music has been paused once.
    void PauseMusic();
    // Resumes a paused tune unless music is switched off; after the first
    // pause also refreshes the lives display.
    void ResumeMusic();
    // The effect of a SoundType (3..38); other values play nothing.
    void PlayAudioEffect(SoundType type);
    // One play of an effect file, only when the sound switch is exactly 1.
    void PlayAudioEffect(const char* file);
    void PlayAudioEffect(const std::string& file) { PlayAudioEffect(file.c_str()); }
    // The combo sound of a burst: "music/hit_bubble_<n>.mp3", n capped at 7.
    void PlayComboEffect(int batterCount);
    // The result star sound "music/light_star<n>.mp3" for star 1..3.
    void PlayLightStarEffect(int star);
    // Records "music/level.mp3" as the current tune's name.
    void SetPlayName();
    void CloseSound();
    void ResumeSound();

    // The file an effect SoundType plays, or "" when the value names no effect.
    static const char* EffectFile(SoundType type);
    // The file a tune SoundType plays, or "" when the value names no tune.
    static const char* MusicFile(SoundType type);

    bool HasPausedOnce() const { return pausedOnce_; }
    const std::string& CurrentTune() const { return currentTune_; }
    // Set when the start screen turned music off from the host's switch (a
    // record only: the music switch itself decides what ResumeMusic does).
    bool getMusicClosed() const { return musicClosed_; }
    void setMusicClosed(bool closed) { musicClosed_ = closed; }

protected:
    AudioEffectManager() = default;

private:
    bool pausedOnce_ = false;
    bool musicClosed_ = false;
    std::string currentTune_;
};
