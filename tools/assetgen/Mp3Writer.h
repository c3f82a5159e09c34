#pragma once
// MP3 encoding of synthesised sound through libmp3lame.
#include <string>
#include <vector>

namespace assetgen {

constexpr int kSampleRate = 44100;

// Samples are floats in [-1, 1]; stereo input is interleaved L R L R.
// Returns the MP3 bytes, or empty with `error` set.
std::string EncodeMp3(const std::vector<float>& samples, int channels, int kbps, std::string& error);

}  // namespace assetgen
