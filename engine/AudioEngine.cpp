/*
 * Owns the single audio backend and creates a RecordingAudio on demand when none is set;
 * setBackend and reset destroy the previous one, so pointers from get() must not be kept across
 * them.
 */
#include "engine/Audio.h"

namespace eng {
namespace {
std::unique_ptr<AudioBackend>& Current() {
    static std::unique_ptr<AudioBackend> backend;
    return backend;
}
}  // namespace

AudioBackend* AudioEngine::get() {
    auto& backend = Current();
    if (!backend) backend = std::make_unique<RecordingAudio>();
    return backend.get();
}

void AudioEngine::setBackend(std::unique_ptr<AudioBackend> backend) { Current() = std::move(backend); }

RecordingAudio* AudioEngine::recorder() { return dynamic_cast<RecordingAudio*>(get()); }

void AudioEngine::reset() { Current().reset(); }

}  // namespace eng
