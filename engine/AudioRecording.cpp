#include "engine/Audio.h"

namespace eng {

void RecordingAudio::playBackgroundMusic(const std::string& path, bool loop) {
    events_.push_back({"playMusic", path, loop});
    music_ = path;
    musicState_ = "playing";
}

void RecordingAudio::stopBackgroundMusic(bool releaseData) {
    events_.push_back({"stopMusic", releaseData ? "release" : "", false});
    musicState_ = "stopped";
    if (releaseData) music_.clear();
}

void RecordingAudio::pauseBackgroundMusic() {
    events_.push_back({"pauseMusic", "", false});
    // Like a real mixer: only a playing tune can be paused.
    if (musicState_ == "playing") musicState_ = "paused";
}

void RecordingAudio::resumeBackgroundMusic() {
    events_.push_back({"resumeMusic", "", false});
    if (musicState_ == "paused") musicState_ = "playing";
}

bool RecordingAudio::isBackgroundMusicPlaying() const { return musicState_ == "playing"; }

void RecordingAudio::preloadEffect(const std::string& path) { events_.push_back({"preload", path, false}); }

unsigned int RecordingAudio::playEffect(const std::string& path, bool loop) {
    events_.push_back({"playEffect", path, loop});
    return nextId_++;
}

void RecordingAudio::stopAllEffects() { events_.push_back({"stopAllEffects", "", false}); }
void RecordingAudio::pauseAllEffects() { events_.push_back({"pauseAllEffects", "", false}); }
void RecordingAudio::resumeAllEffects() { events_.push_back({"resumeAllEffects", "", false}); }
void RecordingAudio::unloadEffect(const std::string& path) { events_.push_back({"unloadEffect", path, false}); }

std::vector<std::string> RecordingAudio::playedEffects() const {
    std::vector<std::string> out;
    for (const auto& e : events_)
        if (e.op == "playEffect") out.push_back(e.path);
    return out;
}

}  // namespace eng
