/*
 * Plays no sound: each request is appended to a bounded event log through Record, and a small
 * state machine follows the music. Play always leads to "playing", pause and resume move only
 * between "playing" and "paused", and stop ends in "stopped". Requests that change no state are
 * still logged.
 */
#include "engine/Audio.h"

namespace eng {

// With 50000 events stored, the next request drops the oldest 25000 and leaves 25001.
void RecordingAudio::Record(AudioEvent event) {
    // Dropping the older half at once keeps recording amortised constant time.
    if (events_.size() >= kMaxEvents) events_.erase(events_.begin(), events_.begin() + kMaxEvents / 2);
    events_.push_back(std::move(event));
}

void RecordingAudio::playBackgroundMusic(const std::string& path, bool loop) {
    Record(AudioEvent{"playMusic", path, loop});
    music_ = path;
    musicState_ = "playing";
}

void RecordingAudio::stopBackgroundMusic(bool releaseData) {
    // The path field carries the releaseData flag here, not a file name.
    Record(AudioEvent{"stopMusic", releaseData ? "release" : "", false});
    musicState_ = "stopped";
    // Without releaseData the name stays, so currentMusic() can be non-empty while stopped.
    if (releaseData) music_.clear();
}

void RecordingAudio::pauseBackgroundMusic() {
    Record(AudioEvent{"pauseMusic", "", false});
    // Like a real mixer: only a playing tune can be paused.
    if (musicState_ == "playing") musicState_ = "paused";
}

void RecordingAudio::resumeBackgroundMusic() {
    Record(AudioEvent{"resumeMusic", "", false});
    if (musicState_ == "paused") musicState_ = "playing";
}

bool RecordingAudio::isBackgroundMusicPlaying() const { return musicState_ == "playing"; }

void RecordingAudio::preloadEffect(const std::string& path) { Record(AudioEvent{"preload", path, false}); }

unsigned int RecordingAudio::playEffect(const std::string& path, bool loop) {
    Record(AudioEvent{"playEffect", path, loop});
    // Ids start at 1 and count plays, so the same path played twice gets two ids.
    return nextId_++;
}

void RecordingAudio::stopAllEffects() { Record(AudioEvent{"stopAllEffects", "", false}); }
void RecordingAudio::pauseAllEffects() { Record(AudioEvent{"pauseAllEffects", "", false}); }
void RecordingAudio::resumeAllEffects() { Record(AudioEvent{"resumeAllEffects", "", false}); }
void RecordingAudio::unloadEffect(const std::string& path) { Record(AudioEvent{"unloadEffect", path, false}); }

// Reads the stored log, so plays already dropped by Record or clear() are absent.
std::vector<std::string> RecordingAudio::playedEffects() const {
    std::vector<std::string> out;
    for (const auto& e : events_)
        if (e.op == "playEffect") out.push_back(e.path);
    return out;
}

}  // namespace eng
