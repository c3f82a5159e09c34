/*
 * Turns float samples into a complete MP3 held in a string. The encoder is configured first, then
 * the samples are converted to 16-bit integers, fed in blocks, flushed, and the tag frame is
 * written over the start of the result. A failure sets the error text and returns an empty string,
 * which is what the caller tests for.
 */
#include "tools/assetgen/Mp3Writer.h"

#include <lame/lame.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace assetgen {

std::string EncodeMp3(const std::vector<float>& samples, int channels, int kbps, std::string& error)
{
    if (channels != 1 && channels != 2) {
        error = "mp3: channels must be 1 or 2";
        return {};
    }
    // The deleter runs lame_close on the early returns too, so no path has to free the encoder by
    // hand.
    std::unique_ptr<lame_global_flags, int (*)(lame_global_flags*)> gf(lame_init(), lame_close);
    if (!gf) {
        error = "mp3: lame_init failed";
        return {};
    }
    lame_set_in_samplerate(gf.get(), kSampleRate);
    lame_set_out_samplerate(gf.get(), kSampleRate);
    lame_set_num_channels(gf.get(), channels);
    lame_set_mode(gf.get(), channels == 1 ? MONO : JOINT_STEREO);
    lame_set_brate(gf.get(), kbps);
    lame_set_VBR(gf.get(), vbr_off);
    lame_set_quality(gf.get(), 2);
    // The Info tag carries the encoder delay and padding, so players that honour
    // it trim them and the tunes loop without a gap.
    lame_set_bWriteVbrTag(gf.get(), 1);
    // This call applies the settings made above, so they have to come before it and encoding after
    // it.
    if (lame_init_params(gf.get()) < 0) {
        error = "mp3: lame_init_params rejected the settings";
        return {};
    }

    // A frame is one sample per channel. Seven stereo values give 3 frames, and the odd last value
    // is not encoded.
    const size_t frames = samples.size() / static_cast<size_t>(channels);
    std::vector<short> pcm(samples.size());
    for (size_t i = 0; i < samples.size(); ++i) {
        const float v = std::clamp(samples[i], -1.0f, 1.0f);
        // Clamping first keeps the product inside the range of short: 1.0 gives 32767, -1.0 gives
        // -32767 and 0.5 gives 16384.
        pcm[i] = static_cast<short>(std::lround(v * 32767.0f));
    }
    std::string out;
    // LAME's worst case for one block of 4096 frames, 12320 bytes. The flush below reuses the
    // buffer and needs at least 7200.
    std::vector<unsigned char> buf(static_cast<size_t>(1.25 * 4096 + 7200));
    const size_t chunk = 4096;
    for (size_t pos = 0; pos < frames; pos += chunk) {
        const int n = static_cast<int>(std::min(chunk, frames - pos));
        int written;
        if (channels == 1) {
            written = lame_encode_buffer(gf.get(), pcm.data() + pos, nullptr, n, buf.data(),
                                         static_cast<int>(buf.size()));
        } else {
            // The position counts frames, so the offset into interleaved data doubles, while n
            // stays a count per channel.
            written = lame_encode_buffer_interleaved(gf.get(), pcm.data() + pos * 2, n, buf.data(),
                                                     static_cast<int>(buf.size()));
        }
        if (written < 0) {
            error = "mp3: encoding failed (" + std::to_string(written) + ")";
            return {};
        }
        out.append(reinterpret_cast<const char*>(buf.data()), static_cast<size_t>(written));
    }
    const int tail = lame_encode_flush(gf.get(), buf.data(), static_cast<int>(buf.size()));
    if (tail < 0) {
        error = "mp3: flush failed";
        return {};
    }
    out.append(reinterpret_cast<const char*>(buf.data()), static_cast<size_t>(tail));

    // The first frame was reserved for the tag; fill it in now that totals are known.
    unsigned char tag[2880];
    const size_t tagSize = lame_get_lametag_frame(gf.get(), tag, sizeof tag);
    // The tag replaces bytes that are already there, so the length is unchanged. LAME reports the
    // size it needs when the buffer is too small, hence the check against the array before
    // copying.
    if (tagSize > 0 && tagSize <= out.size() && tagSize <= sizeof tag)
        std::copy(tag, tag + tagSize, out.begin());
    return out;
}

}  // namespace assetgen
