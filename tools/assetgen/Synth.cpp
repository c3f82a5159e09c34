/*
 * Computes sound effects and notes as mono float samples. Render, Pluck, Bell and Bloop each fill
 * a new Buffer sample by sample, Mix lays buffers over one another in time, and the remaining
 * operations reshape one in place. Samples are not clamped, so sums may pass 1 until Normalize
 * scales them. Reverb lengthens the buffer, so TrimTail and a closing EdgeFades belong after it.
 * Noise comes from generators seeded by the caller, so equal arguments give equal samples.
 */
#include "tools/assetgen/Synth.h"

#include "tools/assetgen/Canvas.h"
#include "tools/assetgen/Mp3Writer.h"

#include <algorithm>
#include <cmath>

namespace assetgen {

namespace {
constexpr double kTwoPi = 6.283185307179586;
// Being a double, it makes i / kRate a floating-point division.
constexpr double kRate = kSampleRate;

// Multiplies a linear attack, an exponential decay counted from the attack's end and a linear
// release; a zero switches its part off. With length 0.3, attack 0.005, decay 8 and release 0.02,
// time 0.29 gives exp(-2.28) * 0.5, about 0.05.
double Envelope(double t, double len, double attack, double decay, double release)
{
    double e = attack > 0 && t < attack ? t / attack : 1.0;
    if (decay > 0)
        e *= std::exp(-decay * std::max(0.0, t - attack));
    if (release > 0 && t > len - release)
        e *= std::max(0.0, (len - t) / release);
    return e;
}

// Phase counts cycles, not radians, and its whole part is dropped. The triangle starts at its peak
// of 1 and reaches -1 at half a cycle, while the sine starts at 0.
double WaveAt(Wave w, double phase)
{
    const double p = phase - std::floor(phase);
    switch (w) {
    case Wave::Sine: return std::sin(kTwoPi * p);
    case Wave::Triangle: return 4 * std::fabs(p - 0.5) - 1;
    case Wave::Square: return p < 0.5 ? 0.7 : -0.7;
    case Wave::Saw: return 2 * p - 1;
    }
    return 0;
}
}  // namespace

// Cuts a fractional sample off, whereas Index rounds to the nearest; negative lengths give an
// empty buffer.
Buffer::Buffer(double seconds) : s(static_cast<size_t>(std::max(0.0, seconds) * kRate), 0.0f) {}

size_t Buffer::Index(double t) const { return static_cast<size_t>(std::max(0.0, t) * kRate + 0.5); }

double Buffer::Seconds() const { return s.size() / kRate; }

// A negative time lands at the start, without cutting the head off the added sound.
void Buffer::Mix(const Buffer& o, double t, double gain)
{
    const size_t at = Index(t);
    if (s.size() < at + o.s.size())
        s.resize(at + o.s.size(), 0.0f);
    for (size_t i = 0; i < o.s.size(); ++i)
        s[at + i] += static_cast<float>(o.s[i] * gain);
}

void Buffer::Gain(double g)
{
    for (float& v : s)
        v = static_cast<float>(v * g);
}

void Buffer::Normalize(double peak)
{
    float m = 0;
    for (float v : s)
        m = std::max(m, std::fabs(v));
    // Skips near-silence, where the division would blow up rounding noise or divide by zero.
    if (m > 1e-9f)
        Gain(peak / m);
}

void Buffer::EdgeFades(double in, double out)
{
    // Lengths are capped at the buffer size, so on a short sound the two fades overlap and
    // multiply. A zero length skips its loop and thus the division.
    const size_t ni = std::min(s.size(), Index(in)), no = std::min(s.size(), Index(out));
    for (size_t i = 0; i < ni; ++i)
        s[i] = static_cast<float>(s[i] * (double(i) / ni));
    for (size_t i = 0; i < no; ++i)
        s[s.size() - 1 - i] = static_cast<float>(s[s.size() - 1 - i] * (double(i) / no));
}

void Buffer::TrimTail(double threshold)
{
    float m = 0;
    for (float v : s)
        m = std::max(m, std::fabs(v));
    size_t end = s.size();
    // The threshold is relative to the peak: 0.001 on a peak of 0.5 cuts below 0.0005. The strict
    // comparison leaves a silent buffer at full length.
    while (end > 0 && std::fabs(s[end - 1]) < threshold * m)
        --end;
    s.resize(end);
}

// Note 69 is 440 Hz and 12 steps double it, so 60 gives about 261.6; fractions work too.
double MidiToHz(double note) { return 440.0 * std::pow(2.0, (note - 69) / 12.0); }

Buffer Render(const Tone& t)
{
    Buffer b(t.seconds);
    double phase = 0;
    const size_t n = b.s.size();
    for (size_t i = 0; i < n; ++i) {
        const double time = i / kRate;
        const double k = t.seconds > 0 ? time / t.seconds : 0;
        // Glides by equal ratios, as pitch is heard: halfway from 440 to 880 is about 622 Hz. Both
        // ends must be above zero.
        double f = t.f0 * std::pow(t.f1 / t.f0, k);
        if (t.vibratoDepth > 0)
            f *= std::pow(2.0, t.vibratoDepth / 12.0 * std::sin(kTwoPi * t.vibratoHz * time));
        // Summing the phase keeps the wave continuous while the frequency changes.
        phase += f / kRate;
        double v = WaveAt(t.wave, phase);
        // The overtones can add at most 0.75 * harmonics, so the divisor keeps the sum within -1
        // to 1.
        if (t.harmonics > 0)
            v = (v + t.harmonics * (0.5 * std::sin(kTwoPi * 2 * phase) + 0.25 * std::sin(kTwoPi * 3 * phase))) /
                (1 + 0.75 * t.harmonics);
        b.s[i] = static_cast<float>(v * Envelope(time, t.seconds, t.attack, t.decay, t.release));
    }
    return b;
}

Buffer Render(const Noise& nz)
{
    Buffer b(nz.seconds);
    Rng rng(nz.seed);
    // State-variable band-pass filter, retuned per sample for the sweep.
    double low = 0, band = 0;
    const size_t n = b.s.size();
    for (size_t i = 0; i < n; ++i) {
        const double time = i / kRate;
        const double k = nz.seconds > 0 ? time / nz.seconds : 0;
        const double c = nz.c0 * std::pow(nz.c1 / nz.c0, k);
        // The cap at a sixth of the sample rate holds this coefficient at 1 or below, since this
        // type of filter can become unstable at higher tunings.
        const double f = 2 * std::sin(M_PI * std::min(c, kRate / 6) / kRate);
        const double in = rng.Uniform() * 2 - 1;
        // Order matters: low uses the previous band, high the new low, and band is updated last. A
        // larger q damps less and rings longer.
        low += f * band;
        const double high = in - low - band / nz.q;
        band += f * high;
        b.s[i] = static_cast<float>(band * Envelope(time, nz.seconds, nz.attack, nz.decay, nz.release));
    }
    return b;
}

Buffer Pluck(double hz, double seconds, double brightness, uint64_t seed)
{
    Buffer b(seconds);
    Rng rng(seed);
    // One lap of the ring is one cycle, so 440 Hz takes 100 samples. Two is the least that gives a
    // sample a neighbour.
    const size_t period = std::max<size_t>(2, static_cast<size_t>(kRate / hz));
    std::vector<double> ring(period);
    double prev = 0;
    for (auto& v : ring) {  // a softened noise burst excites the string
        const double x = rng.Uniform() * 2 - 1;
        // Brightness 1 passes the raw noise, and lower values dull it.
        prev = prev + brightness * (x - prev);
        v = prev;
    }
    size_t idx = 0;
    for (size_t i = 0; i < b.s.size(); ++i) {
        const size_t next = (idx + 1) % period;
        const double out = ring[idx];
        // Averaging neighbours wears down high overtones faster than low ones, and 0.996 makes the
        // whole string die away.
        ring[idx] = 0.996 * 0.5 * (ring[idx] + ring[next]);
        idx = next;
        b.s[i] = static_cast<float>(out);
    }
    b.EdgeFades(0.001, 0.02);
    return b;
}

Buffer Bell(double hz, double seconds, double ratio, double index, double decay)
{
    Buffer b(seconds);
    for (size_t i = 0; i < b.s.size(); ++i) {
        const double t = i / kRate;
        const double env = Envelope(t, seconds, 0.002, decay, 0.05);
        // The modulation fades 1.5 times as fast as the loudness, so a bright strike settles
        // towards a plain sine.
        const double mod = index * std::exp(-decay * 1.5 * t) * std::sin(kTwoPi * hz * ratio * t);
        b.s[i] = static_cast<float>(env * std::sin(kTwoPi * hz * t + mod));
    }
    return b;
}

Buffer Bloop(double hz, double seconds, double rise)
{
    Buffer b(seconds);
    double phase = 0;
    for (size_t i = 0; i < b.s.size(); ++i) {
        const double t = i / kRate;
        // Pitch climbs quickly, then levels off, covering about 94% of the rise by the end: 400 Hz
        // with rise 1 ends near 777 Hz.
        const double f = hz * (1 + rise * (1 - std::exp(-t / (seconds * 0.35))));
        phase += f / kRate;
        const double env = Envelope(t, seconds, 0.002, 4.0 / seconds, 0.01);
        b.s[i] = static_cast<float>(env * std::sin(kTwoPi * phase));
    }
    return b;
}

void Reverb(Buffer& b, double mix, double room, double feedback)
{
    const double delays[4] = {room, room * 1.37, room * 1.79, room * 2.31};
    // Room for six trips of the longest delay, about 1.25 seconds at the default 0.09. It is added
    // before the loops so echoes can ring past the original end.
    const size_t tail = b.Index(room * 2.31 * 6);
    b.s.resize(b.s.size() + tail, 0.0f);
    std::vector<float> wet(b.s.size(), 0.0f);
    for (double d : delays) {
        // At least one sample, since a line may read back only values already computed.
        const size_t n = std::max<size_t>(1, b.Index(d));
        std::vector<float> line(b.s.size(), 0.0f);
        for (size_t i = 0; i < b.s.size(); ++i) {
            const float back = i >= n ? line[i - n] : 0.0f;
            line[i] = static_cast<float>(b.s[i] + feedback * back);
            // Takes the delayed signal alone, so the dry sound is not doubled; 0.25 averages the
            // four lines. Feedback must stay below 1 for echoes to die out.
            wet[i] += static_cast<float>(back * 0.25);
        }
    }
    for (size_t i = 0; i < b.s.size(); ++i)
        b.s[i] = static_cast<float>(b.s[i] + mix * wet[i]);
}

void LowPass(Buffer& b, double cutoff)
{
    // The share of the gap to the input that y closes per sample: about 0.13 for a cutoff of 1000
    // Hz.
    const double a = 1 - std::exp(-kTwoPi * cutoff / kRate);
    double y = 0;
    for (float& v : b.s) {
        y += a * (v - y);
        v = static_cast<float>(y);
    }
}

}  // namespace assetgen
