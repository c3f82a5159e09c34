// The two background tunes. Each is rendered as one exact loop: every note that
// rings past the end is folded back onto the start, so the last sample leads
// straight into the first and the tune repeats without a seam.
#include "tools/assetgen/AssetJobs.h"
#include "tools/assetgen/Canvas.h"
#include "tools/assetgen/Mp3Writer.h"
#include "tools/assetgen/OutputDir.h"
#include "tools/assetgen/Synth.h"

#include <algorithm>
#include <cmath>

namespace assetgen {

namespace {

struct Chord {
    int root;   // MIDI note of the root in the octave below middle C
    bool minor;
    // A close triad in semitones above the root: 45 minor gives 45, 48, 52 and 48 major gives 48,
    // 52, 55.
    std::vector<int> Tones() const { return {root, root + (minor ? 3 : 4), root + 7}; }
};

// A stereo mix of fixed length that is written in a circle. Voices are summed with Add in whatever
// order suits the tune, and Interleaved scales the finished sum, so no level has to be kept below
// 1 while mixing.
class Loop {
public:
    explicit Loop(double seconds) : left_(seconds), right_(seconds) {}
    // Adds a voice at t, panned (-1 left .. 1 right), wrapping its tail to the start.
    void Add(const Buffer& v, double t, double gain, double pan)
    {
        const size_t n = left_.s.size();
        // The remainder here lets a start time at or past the end wrap as well. With 1000 samples,
        // a voice starting at 900 puts its sample 150 at index 50. The loop must hold at least one
        // sample.
        const size_t at = left_.Index(t) % n;
        // Equal-power panning: the squares of the two gains add up to gain squared, so a voice
        // keeps its loudness as it moves. At the centre both sides get about 0.707 of the gain,
        // and at -1 the left side gets it all.
        const double gl = gain * std::sqrt(0.5 * (1 - pan)), gr = gain * std::sqrt(0.5 * (1 + pan));
        for (size_t i = 0; i < v.s.size(); ++i) {
            const size_t k = (at + i) % n;
            left_.s[k] += static_cast<float>(v.s[i] * gl);
            right_.s[k] += static_cast<float>(v.s[i] * gr);
        }
    }
    std::vector<float> Interleaved(double peak) const
    {
        // The tiny starting value keeps the division below finite when the loop is silent.
        float m = 1e-9f;
        for (size_t i = 0; i < left_.s.size(); ++i)
            m = std::max({m, std::fabs(left_.s[i]), std::fabs(right_.s[i])});
        // One factor serves both channels, which preserves the panning. The loudest sample of
        // either side ends up at the requested peak.
        const double g = peak / m;
        std::vector<float> out(left_.s.size() * 2);
        for (size_t i = 0; i < left_.s.size(); ++i) {
            out[2 * i] = static_cast<float>(left_.s[i] * g);
            out[2 * i + 1] = static_cast<float>(right_.s[i] * g);
        }
        return out;
    }

private:
    Buffer left_, right_;
};

Buffer Kick()
{
    Tone t;
    t.f0 = 130;
    t.f1 = 45;
    t.seconds = 0.25;
    t.decay = 14;
    t.attack = 0.001;
    return Render(t);
}

// The noise is rendered first and sets the buffer, then a shorter tonal body is mixed into it.
// Callers pass a different seed for each hit.
Buffer Snare(uint64_t seed)
{
    Noise n;
    n.seconds = 0.18;
    n.c0 = 3000;
    n.c1 = 1800;
    n.q = 0.7;
    n.decay = 22;
    n.attack = 0.001;
    n.seed = seed;
    Buffer b = Render(n);
    Tone body;
    body.f0 = 240;
    body.f1 = 180;
    body.seconds = 0.1;
    body.decay = 30;
    b.Mix(Render(body), 0, 0.5);
    return b;
}

Buffer Hat(uint64_t seed, double seconds)
{
    Noise n;
    n.seconds = seconds;
    n.c0 = n.c1 = 9000;
    n.q = 1.5;
    // Decay is tied to length so that decay times seconds is 4 for long and short hats alike: 0.05
    // s gives 80. A length of zero would divide by zero.
    n.decay = 1.0 / seconds * 4;
    n.attack = 0.001;
    n.seed = seed;
    return Render(n);
}

Buffer Pad(const Chord& c, double seconds, int octave)
{
    Buffer b;
    for (int note : c.Tones()) {
        // Both copies are a small fraction of a semitone off the note, one below and one above, so
        // they beat slowly against each other. A chord therefore takes six renders.
        for (double detune : {-0.06, 0.06}) {
            Tone t;
            t.f0 = t.f1 = MidiToHz(note + 12 * octave + detune);
            t.seconds = seconds;
            t.wave = Wave::Triangle;
            t.attack = 0.35;
            t.decay = 0.25;
            t.release = 0.4;
            b.Mix(Render(t), 0, 0.3);
        }
    }
    // Filtering the finished sum needs one pass instead of six.
    LowPass(b, 1800);
    return b;
}

Buffer Bass(int note, double seconds)
{
    Tone t;
    t.f0 = t.f1 = MidiToHz(note);
    t.seconds = seconds;
    t.wave = Wave::Triangle;
    t.attack = 0.01;
    t.decay = 2.5;
    t.release = 0.05;
    t.harmonics = 0.3;
    return Render(t);
}

Buffer Marimba(int note, double seconds)
{
    // Struck bar: fundamental plus the fourth partial, both decaying fast.
    const double hz = MidiToHz(note);
    Buffer b = Bell(hz, seconds, 4.0, 0.9, 4.5);
    Tone body;
    body.f0 = body.f1 = hz;
    body.seconds = seconds;
    body.decay = 5;
    b.Mix(Render(body), 0, 0.8);
    return b;
}

Buffer Lead(int note, double seconds)
{
    Tone t;
    t.f0 = t.f1 = MidiToHz(note);
    t.seconds = seconds;
    t.wave = Wave::Square;
    t.attack = 0.01;
    t.decay = 2.0;
    t.release = 0.05;
    t.vibratoHz = 5.5;
    t.vibratoDepth = 0.1;
    Buffer b = Render(t);
    // The filter runs before the bell is mixed in, so it softens the square wave and leaves the
    // bell's highs alone.
    LowPass(b, 2600);
    b.Mix(Bell(MidiToHz(note), seconds, 1.0, 0.5, 3), 0, 0.4);
    return b;
}

// The pool must not be empty, since the search starts from its first entry. A tie keeps the
// earlier entry: 62 against {60, 64} gives 60.
int Nearest(const std::vector<int>& pool, int target)
{
    int best = pool.front();
    for (int p : pool)
        if (std::abs(p - target) < std::abs(best - target))
            best = p;
    return best;
}

// A melody over the chords: two-bar motifs (rhythm + contour) repeated and
// varied, strong beats on chord tones, the rest stepping along the scale.
struct Note {
    // Beats from the start of the loop, not from the bar. The tunes multiply by the length of a
    // beat to get seconds.
    double beat;
    double length;
    // MIDI note number.
    int pitch;
};

// Walks the chords two bars at a time. Each phrase picks a rhythm, and each onset moves a few
// places through the allowed pitches from the previous note. Even phrases draw new steps and odd
// ones replay them. Range and chords must leave at least one chord tone between low and high, or
// the search on a strong beat has nothing to choose from.
std::vector<Note> Melody(const std::vector<Chord>& chords, const std::vector<int>& scale, int low,
                         int high, uint64_t seed, bool busy)
{
    // The draws below share this one generator, so adding or reordering a draw can change the
    // notes that follow.
    Rng rng(seed);
    // Rhythm patterns in beats for two bars (onsets, lengths).
    const std::vector<std::vector<std::pair<double, double>>> rhythms = busy
        ? std::vector<std::vector<std::pair<double, double>>>{
              {{0, .5}, {.5, .5}, {1, 1}, {2, .5}, {2.5, .5}, {3, 1}, {4, 1.5}, {5.5, .5}, {6, 2}},
              {{0, 1}, {1, .5}, {1.5, .5}, {2, 1}, {3, 1}, {4, .5}, {4.5, .5}, {5, .5}, {5.5, .5}, {6, 1.5}},
              {{0, .75}, {.75, .75}, {1.5, .5}, {2, 2}, {4, .5}, {4.5, .5}, {5, 1}, {6, 1}, {7, 1}}}
        : std::vector<std::vector<std::pair<double, double>>>{
              {{0, 1.5}, {1.5, .5}, {2, 2}, {4, 1}, {5, 1}, {6, 2}},
              {{0, 1}, {1, 1}, {2, 1.5}, {3.5, .5}, {4, 3}, {7, 1}},
              {{.5, .5}, {1, 1}, {2, 1}, {3, 1}, {4, 2}, {6, 1}, {7, 1}}};
    // Scale entries are pitch classes counted from C, not from the key of the tune. For 67 to 86
    // with {0, 2, 4, 7, 9} the pool is 67, 69, 72, 74, 76, 79, 81, 84, 86.
    std::vector<int> pool;
    for (int n = low; n <= high; ++n)
        if (std::find(scale.begin(), scale.end(), ((n % 12) + 12) % 12) != scale.end())
            pool.push_back(n);

    std::vector<Note> out;
    int prev = (low + high) / 2;
    std::vector<int> motifSteps;
    int motifRhythm = 0;
    for (size_t bar = 0; bar < chords.size(); bar += 2) {
        const size_t phrase = bar / 2;
        // Phrase 0 draws a motif, phrase 1 replays it, phrase 2 draws again. What is replayed is
        // the steps, not the pitches, so the repeat starts from wherever the melody has got to and
        // follows its own chords.
        const bool repeatMotif = phrase % 2 == 1 && !motifSteps.empty();
        if (!repeatMotif) {
            motifRhythm = rng.Int(static_cast<int>(rhythms.size()));
            motifSteps.clear();
        }
        const auto& rhythm = rhythms[static_cast<size_t>(motifRhythm)];
        for (size_t i = 0; i < rhythm.size(); ++i) {
            const double beat = bar * 4 + rhythm[i].first;
            // Dividing by four and truncating gives the bar: beat 13.5 lies in bar 3. The minimum
            // covers an odd number of chords, where the last phrase runs one bar past the list.
            const Chord& chord = chords[std::min(chords.size() - 1, static_cast<size_t>(beat / 4))];
            // Onsets 0, 2, 4 and 6 are strong, which is the first and third beat of both bars.
            // Exact comparison works because the onsets are multiples of a quarter, which a double
            // holds exactly.
            const bool strong = std::fmod(rhythm[i].first, 2.0) == 0.0;
            int step;
            if (repeatMotif && i < motifSteps.size()) {
                step = motifSteps[i];
            } else {
                step = rng.Int(5) - 2;  // -2..2 scale steps
                // Near the top the step is turned downwards and made at least one place long, so 2
                // becomes -3 and 0 becomes -1. The next line mirrors this near the bottom. The
                // adjusted step is what gets stored for the replay.
                if (prev > high - 4) step = -std::abs(step) - 1;
                if (prev < low + 4) step = std::abs(step) + 1;
                motifSteps.push_back(step);
            }
            // The previous note may be a chord tone outside the scale, such as 77 over an F chord
            // with the pool above. Taking the nearest pool entry first, here 76, guarantees that
            // the find succeeds.
            auto it = std::find(pool.begin(), pool.end(), Nearest(pool, prev));
            // Replayed steps skip the turning at the edges, so the clamp is what keeps them inside
            // the pool.
            long idx = std::clamp<long>(static_cast<long>(it - pool.begin()) + step, 0,
                                        static_cast<long>(pool.size()) - 1);
            int pitch = pool[static_cast<size_t>(idx)];
            if (strong) {
                std::vector<int> tones;
                // Collects the chord tones of several octaves that fit the range. Over root 41
                // major with 67 to 86 these are 69, 72, 77, 81 and 84, so a pitch of 74 moves to
                // 72.
                for (int o = -2; o <= 3; ++o)
                    for (int t : chord.Tones())
                        if (t + 12 * o >= low && t + 12 * o <= high)
                            tones.push_back(t + 12 * o);
                pitch = Nearest(tones, pitch);
            }
            out.push_back({beat, rhythm[i].second, pitch});
            prev = pitch;
        }
    }
    // Land the last note of the loop on the tonic of the first chord.
    if (!out.empty()) {
        std::vector<int> tonic;
        for (int o = -2; o <= 3; ++o)
            tonic.push_back(chords.front().root + 12 * o);
        // Changed after the loop, so the rest of the melody is unaffected. With root 48, a last
        // pitch of 76 becomes 72.
        out.back().pitch = Nearest(tonic, out.back().pitch);
    }
    return out;
}

std::vector<float> LevelTune()
{
    // Relaxed map tune: 96 beats a minute, twelve bars in C major.
    const double bpm = 96, beat = 60 / bpm;
    const std::vector<Chord> chords = {{48, false}, {45, true}, {41, false}, {43, false},
                                       {48, false}, {52, true}, {41, false}, {43, false},
                                       {45, true},  {41, false}, {50, true}, {43, false}};
    // Twelve bars of four beats at 0.625 s make 30 s. The length must be a whole number of bars,
    // or the folded tails would fall out of time.
    const double length = chords.size() * 4 * beat;
    Loop loop(length);
    for (size_t bar = 0; bar < chords.size(); ++bar) {
        const double t = bar * 4 * beat;
        const Chord& c = chords[bar];
        // The extra 0.3 s overlaps the next bar's pad, and the last bar's overlap wraps round to
        // the first.
        loop.Add(Pad(c, 4 * beat + 0.3, 1), t, 0.35, 0);
        loop.Add(Bass(c.root - 12, 1.8 * beat), t, 0.55, 0);
        // Root minus 5 is the fifth above the bass note of the first half, as -12 + 7 = -5.
        loop.Add(Bass(c.root - 5, 1.8 * beat), t + 2 * beat, 0.4, 0);
        // Gentle broken chord on the off-beats.
        const std::vector<int> tones = c.Tones();
        for (int e = 0; e < 8; ++e) {
            if (e % 2 == 0)
                continue;
            // The odd eighths 1, 3, 5, 7 take chord tones 0, 1, 2, 0, an octave up, and alternate
            // left and right.
            const int n = tones[static_cast<size_t>((e / 2) % 3)] + 12;
            // The bar and eighth give every pluck its own seed. The hats below start at 200, clear
            // of the highest pluck seed, 195.
            loop.Add(Pluck(MidiToHz(n), 0.6, 0.5, 100 + bar * 8 + static_cast<size_t>(e)),
                     t + e * 0.5 * beat, 0.22, e % 4 == 1 ? -0.4 : 0.4);
        }
        // Soft percussion: kick on 1, shaker on every eighth.
        loop.Add(Kick(), t, 0.35, 0);
        loop.Add(Kick(), t + 2.5 * beat, 0.2, 0);
        for (int e = 0; e < 8; ++e)
            loop.Add(Hat(200 + bar * 8 + static_cast<size_t>(e), 0.06), t + e * 0.5 * beat,
                     e % 2 ? 0.08 : 0.05, 0.3);
    }
    // F and B are missing from this scale, but can still sound on strong beats as tones of the F
    // and G chords.
    for (const Note& n : Melody(chords, {0, 2, 4, 7, 9}, 67, 86, 0x51DE, false))
        loop.Add(Marimba(n.pitch, n.length * beat + 0.4), n.beat * beat, 0.5, -0.1);
    return loop.Interleaved(0.85);
}

std::vector<float> GameTune()
{
    // Livelier play tune: 132 beats a minute, sixteen bars in F major.
    const double bpm = 132, beat = 60 / bpm;
    const std::vector<Chord> chords = {{41, false}, {50, true}, {46, false}, {48, false},
                                       {41, false}, {50, true}, {46, false}, {48, false},
                                       {43, true},  {48, false}, {41, false}, {50, true},
                                       {46, false}, {48, false}, {45, true}, {48, false}};
    // Sixteen bars of four beats at 60/132 s come to about 29.1 s.
    const double length = chords.size() * 4 * beat;
    Loop loop(length);
    for (size_t bar = 0; bar < chords.size(); ++bar) {
        const double t = bar * 4 * beat;
        const Chord& c = chords[bar];
        loop.Add(Pad(c, 4 * beat + 0.2, 1), t, 0.22, 0);
        // Bouncy bass on eighths: root, root, fifth, octave.
        const int pattern[8] = {0, 0, 7, 12, 0, 7, 12, 7};
        // Pattern values are semitones above the root an octave down. A note fills 0.45 of its
        // half beat, and the gap keeps repeated roots apart.
        for (int e = 0; e < 8; ++e)
            loop.Add(Bass(c.root - 12 + pattern[e], 0.45 * beat), t + e * 0.5 * beat, 0.45, 0);
        // Chord stabs on the off-beats.
        for (int q = 0; q < 4; ++q)
            for (int n : c.Tones())
                loop.Add(Pluck(MidiToHz(n + 12), 0.25, 0.7, 300 + bar * 16 + static_cast<size_t>(q * 3 + n % 3)),
                         t + (q + 0.5) * beat, 0.12, n % 2 ? -0.5 : 0.5);
        // Drums: kick on 1 and 3, snare on 2 and 4, hats on eighths.
        loop.Add(Kick(), t, 0.55, 0);
        loop.Add(Kick(), t + 2 * beat, 0.55, 0);
        // Bars 3, 7, 11 and 15 get an extra kick half a beat before the next bar, the last one
        // leading back into the loop start.
        if (bar % 4 == 3)
            loop.Add(Kick(), t + 3.5 * beat, 0.35, 0);
        // Even seeds go to beat 2 and odd ones to beat 4, so no two snares in the tune share one.
        loop.Add(Snare(400 + bar * 2), t + beat, 0.3, 0.1);
        loop.Add(Snare(401 + bar * 2), t + 3 * beat, 0.3, 0.1);
        for (int e = 0; e < 8; ++e)
            loop.Add(Hat(500 + bar * 8 + static_cast<size_t>(e), e % 2 ? 0.05 : 0.03), t + e * 0.5 * beat,
                     e % 2 ? 0.12 : 0.07, -0.3);
    }
    // B flat is left out of the scale and enters through the chords that contain it, on strong
    // beats.
    for (const Note& n : Melody(chords, {0, 2, 4, 5, 7, 9}, 69, 89, 0x6A3E, true)) {
        // The lead stops at nine tenths of the note so that neighbours stay separate. The marimba
        // doubles it an octave higher, much quieter and on the other side.
        loop.Add(Lead(n.pitch, n.length * beat * 0.9), n.beat * beat, 0.3, 0.15);
        loop.Add(Marimba(n.pitch + 12, n.length * beat + 0.2), n.beat * beat, 0.12, -0.3);
    }
    return loop.Interleaved(0.85);
}

// Takes a function instead of samples, so a tune is rendered when its job runs and not while the
// list is built. The lambda copies both arguments because it outlives this call.
Job TuneJob(const std::string& path, std::vector<float> (*make)())
{
    return {path, {path}, [path, make](OutputDir& out) {
                std::string error;
                // The channel count has to match the left-right pairs that Interleaved returns.
                std::string mp3 = EncodeMp3(make(), 2, 112, error);
                if (mp3.empty()) {
                    out.AddError(path + ": " + error);
                    return false;
                }
                return out.WriteFile(path, mp3);
            }};
}

}  // namespace

// Registers the two tunes without rendering them.
void AddMusicJobs(std::vector<Job>& jobs)
{
    jobs.push_back(TuneJob("music/level.mp3", LevelTune));
    jobs.push_back(TuneJob("music/game.mp3", GameTune));
}

}  // namespace assetgen
