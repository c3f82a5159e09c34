// SDL2_mixer behind the audio interface. One music stream, effects on mixer
// channels. Nothing here fails loudly: a sound that cannot be played is a
// missing sound, never a stopped game.
#include <SDL.h>
#include <SDL_mixer.h>

#include <set>
#include <unordered_map>

#include "engine/Audio.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"

namespace eng {
namespace {

// Loads each file on first use and keeps it: effects in chunks_, the one music file in music_.
// CreateMixerAudio calls open() first and hands the object out only if that succeeds, so the
// playing methods take an open mixer for granted.
class MixerAudio : public AudioBackend {
public:
    ~MixerAudio() override;
    bool open();

    void playBackgroundMusic(const std::string& path, bool loop) override;
    void stopBackgroundMusic(bool releaseData) override;
    void pauseBackgroundMusic() override;
    void resumeBackgroundMusic() override;
    bool isBackgroundMusicPlaying() const override;
    void preloadEffect(const std::string& path) override;
    unsigned int playEffect(const std::string& path, bool loop) override;
    void stopAllEffects() override;
    void pauseAllEffects() override;
    void resumeAllEffects() override;
    void unloadEffect(const std::string& path) override;

private:
    Mix_Chunk* Chunk(const std::string& path);
    std::string Resolve(const std::string& path);
    void ReportOnce(const std::string& path, const char* what);

    bool opened_ = false;
    // True only if open() started SDL audio itself; the destructor must not shut down a subsystem
    // that was already running.
    bool initedSubsystem_ = false;
    Mix_Music* music_ = nullptr;
    std::string musicPath_;
    // Keyed by the path as passed in, not the resolved one. A null value marks a load that failed.
    std::unordered_map<std::string, Mix_Chunk*> chunks_;
    std::set<std::string> reported_;
};

bool MixerAudio::open() {
    if (!SDL_WasInit(SDL_INIT_AUDIO)) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            Log("audio: no audio device (%s); sound is off", SDL_GetError());
            return false;
        }
        initedSubsystem_ = true;
    }
    Mix_Init(MIX_INIT_MP3);
    // Stereo output with buffers of 2048 sample frames, about 46 ms at 44100 Hz.
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 2048) != 0) {
        Log("audio: cannot open the mixer (%s); sound is off", Mix_GetError());
        return false;
    }
    opened_ = true;
    // Enough channels that a burst of combo sounds does not cut itself off.
    Mix_AllocateChannels(16);
    return true;
}

// Playback stops before the data is freed, and the data is freed before the device closes. This
// also cleans up after a failed open(), which is why the flags are tested.
MixerAudio::~MixerAudio() {
    if (opened_) {
        Mix_HaltChannel(-1);
        Mix_HaltMusic();
    }
    if (music_) Mix_FreeMusic(music_);
    for (auto& entry : chunks_)
        if (entry.second) Mix_FreeChunk(entry.second);
    if (opened_) Mix_CloseAudio();
    Mix_Quit();
    if (initedSubsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

std::string MixerAudio::Resolve(const std::string& path) {
    return FileUtils::getInstance()->fullPathForFilename(path);
}

void MixerAudio::ReportOnce(const std::string& path, const char* what) {
    // insert().second is true the first time a path is seen, so a path is logged once in all, even
    // if it fails both as music and as sound.
    if (reported_.insert(path).second) Log("audio: cannot load %s \"%s\": %s", what, path.c_str(), Mix_GetError());
}

void MixerAudio::playBackgroundMusic(const std::string& path, bool loop) {
    // The same path with its music loaded is restarted without a new load. After a failed load
    // music_ is null, so the next call tries the file again.
    if (path != musicPath_ || !music_) {
        Mix_HaltMusic();
        if (music_) Mix_FreeMusic(music_);
        music_ = nullptr;
        musicPath_ = path;
        std::string full = Resolve(path);
        if (!full.empty()) music_ = Mix_LoadMUS(full.c_str());
        if (!music_) {
            ReportOnce(path, "music");
            return;
        }
    }
    // Here 1 means play through once, while for Mix_PlayChannel 0 does; -1 repeats without end in
    // both.
    if (Mix_PlayMusic(music_, loop ? -1 : 1) != 0) ReportOnce(path, "music");
}

void MixerAudio::stopBackgroundMusic(bool releaseData) {
    Mix_HaltMusic();
    if (releaseData && music_) {
        Mix_FreeMusic(music_);
        music_ = nullptr;
        musicPath_.clear();
    }
}

void MixerAudio::pauseBackgroundMusic() {
    if (Mix_PlayingMusic()) Mix_PauseMusic();
}

void MixerAudio::resumeBackgroundMusic() {
    if (Mix_PausedMusic()) Mix_ResumeMusic();
}

// SDL_mixer counts paused music as playing, hence the second test.
bool MixerAudio::isBackgroundMusicPlaying() const { return Mix_PlayingMusic() && !Mix_PausedMusic(); }

Mix_Chunk* MixerAudio::Chunk(const std::string& path) {
    auto it = chunks_.find(path);
    if (it != chunks_.end()) return it->second;
    std::string full = Resolve(path);
    Mix_Chunk* chunk = full.empty() ? nullptr : Mix_LoadWAV(full.c_str());
    if (!chunk) ReportOnce(path, "sound");
    // A failed load is cached too, so a missing file costs one look-up, not one per play.
    chunks_[path] = chunk;
    return chunk;
}

void MixerAudio::preloadEffect(const std::string& path) { Chunk(path); }

unsigned int MixerAudio::playEffect(const std::string& path, bool loop) {
    Mix_Chunk* chunk = Chunk(path);
    if (!chunk) return 0;
    // Channel -1 takes the first free one. The result is shifted by one, so channel 0 is returned
    // as 1 and 0 means that nothing plays.
    int channel = Mix_PlayChannel(-1, chunk, loop ? -1 : 0);
    // All channels busy is not worth a log line: the effect is simply dropped.
    return channel < 0 ? 0 : static_cast<unsigned int>(channel) + 1;
}

void MixerAudio::stopAllEffects() { Mix_HaltChannel(-1); }
void MixerAudio::pauseAllEffects() { Mix_Pause(-1); }
void MixerAudio::resumeAllEffects() { Mix_Resume(-1); }

void MixerAudio::unloadEffect(const std::string& path) {
    auto it = chunks_.find(path);
    if (it == chunks_.end()) return;
    // Mix_AllocateChannels(-1) reports the number of channels and changes nothing.
    if (it->second) {
        // A chunk still playing must not be freed under the mixer.
        for (int ch = 0; ch < Mix_AllocateChannels(-1); ++ch)
            if (Mix_GetChunk(ch) == it->second) Mix_HaltChannel(ch);
        Mix_FreeChunk(it->second);
    }
    // Null entries go too, so the next play looks for a missing file again.
    chunks_.erase(it);
}

}  // namespace

std::unique_ptr<AudioBackend> CreateMixerAudio() {
    auto mixer = std::make_unique<MixerAudio>();
    // If open() fails, the mixer's destructor undoes what it had started when this function
    // returns.
    if (mixer->open()) return mixer;
    Log("audio: falling back to the silent recorder");
    return std::make_unique<RecordingAudio>();
}

}  // namespace eng
