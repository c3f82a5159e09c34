#pragma once
// The simple audio engine: one looping background track with pause, resume
// and stop, and preloaded fire-and-forget effects. Paths are asset names.
// Backends: SDL2_mixer, and a recorder (headless and tests) that keeps every
// request so tests can read what was asked.
#include <memory>
#include <string>
#include <vector>

namespace eng {

class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    virtual void playBackgroundMusic(const std::string& path, bool loop) = 0;
    virtual void stopBackgroundMusic(bool releaseData) = 0;
    virtual void pauseBackgroundMusic() = 0;
    virtual void resumeBackgroundMusic() = 0;
    virtual bool isBackgroundMusicPlaying() const = 0;
    virtual void preloadEffect(const std::string& path) = 0;
    virtual unsigned int playEffect(const std::string& path, bool loop) = 0;
    virtual void stopAllEffects() = 0;
    virtual void pauseAllEffects() = 0;
    virtual void resumeAllEffects() = 0;
    virtual void unloadEffect(const std::string& path) = 0;
};

// One request as the recorder saw it.
struct AudioEvent {
    std::string op;    // "playMusic", "stopMusic", "pauseMusic", "resumeMusic", "preload", "playEffect", ...
    std::string path;  // "" where the request has none
    bool loop = false;
};

// Keeps the most recent kMaxEvents requests: a long headless run (the bot plays
// thousands of levels) must not grow without bound.
class RecordingAudio : public AudioBackend {
public:
    static constexpr size_t kMaxEvents = 50000;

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

    const std::vector<AudioEvent>& events() const { return events_; }
    void clear() { events_.clear(); }
    // "playing", "paused" or "stopped"
    const std::string& musicState() const { return musicState_; }
    const std::string& currentMusic() const { return music_; }
    std::vector<std::string> playedEffects() const;  // paths of every playEffect, in order

private:
    void Record(AudioEvent event);

    std::vector<AudioEvent> events_;
    std::string musicState_ = "stopped";
    std::string music_;
    unsigned int nextId_ = 1;
};

class AudioEngine {
public:
    // The backend in use; a RecordingAudio until a backend is set.
    static AudioBackend* get();
    static void setBackend(std::unique_ptr<AudioBackend> backend);
    // The backend when it is the recorder, else null.
    static RecordingAudio* recorder();
    // Drops the backend; the next get() starts a fresh recorder (tests).
    static void reset();
};

// The SDL2_mixer backend: tunes through Mix_LoadMUS, effects through
// Mix_LoadWAV cached by path (MP3 decodes either way). Paths resolve through
// FileUtils; a file that cannot be loaded is logged once and then ignored.
// When the audio device cannot be opened, a RecordingAudio is returned instead
// (with a log line), so the game runs on without sound.
std::unique_ptr<AudioBackend> CreateMixerAudio();

}  // namespace eng
