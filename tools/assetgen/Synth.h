#pragma once
// Small sound synthesis kit: a mono float buffer and the voices the effects
// and tunes are made of. Everything is computed, seeded and deterministic.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace assetgen {

class Rng;

struct Buffer {
    std::vector<float> s;  // mono, 44.1 kHz
    explicit Buffer(double seconds = 0);
    size_t Index(double t) const;
    double Seconds() const;
    // Adds other at time t (grows when needed), scaled by gain.
    void Mix(const Buffer& other, double t, double gain = 1);
    void Gain(double g);
    // Peak-normalises to `peak` (does nothing to silence).
    void Normalize(double peak);
    // Short fades at both ends so nothing starts or stops on a click.
    void EdgeFades(double inSeconds, double outSeconds);
    // Drops the near-silent tail left by decays and reverb.
    void TrimTail(double threshold);
};

enum class Wave { Sine, Triangle, Square, Saw };

double MidiToHz(double note);

// One oscillator note with an attack/decay envelope and an exponential pitch
// glide from f0 to f1 over its length.
struct Tone {
    double f0 = 440, f1 = 440;
    double seconds = 0.3;
    double attack = 0.005;
    double decay = 8;        // exponential decay rate (1/s); 0 keeps it flat
    double release = 0.02;   // linear fade at the end
    Wave wave = Wave::Sine;
    double vibratoHz = 0, vibratoDepth = 0;  // depth in semitones
    double harmonics = 0;    // mix of the octave and twelfth for a rounder tone
};
Buffer Render(const Tone& t);

// Filtered noise burst: a band-pass whose centre sweeps from c0 to c1 Hz.
struct Noise {
    double seconds = 0.3;
    double c0 = 1000, c1 = 1000;
    double q = 1.0;
    double attack = 0.005, decay = 6, release = 0.02;
    uint64_t seed = 1;
};
Buffer Render(const Noise& n);

// Plucked string (Karplus-Strong): warm and short, for melodies and clicks.
Buffer Pluck(double hz, double seconds, double brightness, uint64_t seed);
// FM bell: carrier with an inharmonic modulator, a chime.
Buffer Bell(double hz, double seconds, double ratio = 3.5, double index = 2.5, double decay = 3);
// A water-bubble "bloop": a sine whose pitch rises quickly, as a real bubble does.
Buffer Bloop(double hz, double seconds, double rise);

// A simple room: feedback delays mixed in, for a touch of space.
void Reverb(Buffer& b, double mix, double roomSeconds = 0.09, double feedback = 0.45);
// One-pole low-pass at cutoff Hz.
void LowPass(Buffer& b, double cutoff);

}  // namespace assetgen
