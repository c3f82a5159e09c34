// The sound effects: short, soft and cheerful, each built from a few voices.
#include "tools/assetgen/AssetJobs.h"
#include "tools/assetgen/Mp3Writer.h"
#include "tools/assetgen/OutputDir.h"
#include "tools/assetgen/Synth.h"

#include <cmath>
#include <functional>
#include <utility>

namespace assetgen {

namespace {

// The click's noise seed is the pitch cut to a whole number, so each combo note gets its own click
// and the same note repeats exactly on every run. Brightness scales the click's filter and the
// sparkle's gain: the seven combo pops pass 0.85 to 1.15, which puts the filter between 2975 and
// 4025.
Buffer Pop(double hz, double brightness)
{
    // A burst bubble: a quick rising bloop over a tiny bright click.
    Buffer b = Bloop(hz, 0.16, 1.4);
    Noise click;
    click.seconds = 0.025;
    click.c0 = click.c1 = 3500 * brightness;
    click.q = 0.8;
    click.decay = 120;
    click.seed = static_cast<uint64_t>(hz);
    b.Mix(Render(click), 0, 0.6);
    Buffer sparkle = Bell(hz * 2, 0.35, 2.0, 1.2, 9);
    b.Mix(sparkle, 0.03, 0.22 * brightness);
    Reverb(b, 0.25, 0.05, 0.35);
    return b;
}

// The tone falls an octave, from 1.6 to 0.8 times hz, so Thud(140, ...) slides from 224 to 112 Hz.
// The noise on top lasts half as long and dulls as it goes, which leaves the tone to carry the
// tail.
Buffer Thud(double hz, double seconds)
{
    Tone t;
    t.f0 = hz * 1.6;
    t.f1 = hz * 0.8;
    t.seconds = seconds;
    t.decay = 14;
    t.attack = 0.003;
    Buffer b = Render(t);
    Noise n;
    n.seconds = seconds * 0.5;
    n.c0 = 600;
    n.c1 = 200;
    n.decay = 25;
    n.seed = 7;
    b.Mix(Render(n), 0, 0.5);
    return b;
}

// Attack, decay and release all scale with the length, so a short and a long whoosh have the same
// shape. At 0.28 s the attack takes 0.098 s and the release 0.084 s. Since seconds is a divisor it
// must be above zero. The sweep rises when c0 is below c1 and falls otherwise.
Buffer Whoosh(double c0, double c1, double seconds, uint64_t seed)
{
    Noise n;
    n.seconds = seconds;
    n.c0 = c0;
    n.c1 = c1;
    n.q = 2.5;
    n.attack = seconds * 0.35;
    n.decay = 3 / seconds;
    n.release = seconds * 0.3;
    n.seed = seed;
    return Render(n);
}

// Notes are MIDI numbers started step seconds apart. Callers pass a length well above step so that
// the bells ring over one another: five notes with step 0.09 and length 0.9 start between 0 and
// 0.36 and end at 1.26. An empty list gives an empty buffer.
Buffer Arpeggio(const std::vector<double>& notes, double step, double length, double decay, double ratio = 2.0)
{
    Buffer b;
    for (size_t i = 0; i < notes.size(); ++i)
        b.Mix(Bell(MidiToHz(notes[i]), length, ratio, 1.5, decay), i * step, 0.5);
    return b;
}

// Both decays are divided by the length, so a longer blast dies away more slowly instead of going
// quiet early. The boom falls two octaves, from twice to half of boomHz: 70 goes from 140 to 35
// Hz. Reverb is already applied here, so callers that layer explosions need not add it.
Buffer Explosion(double seconds, double boomHz, uint64_t seed)
{
    Noise n;
    n.seconds = seconds;
    n.c0 = 2500;
    n.c1 = 120;
    n.q = 0.7;
    n.attack = 0.002;
    n.decay = 5 / seconds;
    n.seed = seed;
    Buffer b = Render(n);
    Tone boom;
    boom.f0 = boomHz * 2;
    boom.f1 = boomHz * 0.5;
    boom.seconds = seconds * 0.8;
    boom.decay = 6 / seconds;
    b.Mix(Render(boom), 0, 1.2);
    Reverb(b, 0.35, 0.08, 0.4);
    return b;
}

Buffer Brass(double note, double seconds)
{
    // Soft brass: a detuned saw pair low-passed with a swell.
    Tone a;
    // The same Tone is rendered twice with just the pitch changed, so envelope and vibrato match.
    // The second is 0.08 of a semitone sharp, about 0.46 percent, which makes the pair beat
    // slowly: near 392 Hz the two are about 1.8 Hz apart.
    a.f0 = a.f1 = MidiToHz(note);
    a.seconds = seconds;
    a.wave = Wave::Saw;
    a.attack = 0.03;
    a.decay = 1.2;
    a.release = 0.08;
    a.vibratoHz = 5.5;
    a.vibratoDepth = 0.08;
    Buffer b = Render(a);
    a.f0 = a.f1 = MidiToHz(note + 0.08);
    b.Mix(Render(a), 0, 1);
    // The filter runs after the pair is summed, so one pass softens both saws.
    LowPass(b, 2200);
    return b;
}

using Maker = std::function<Buffer()>;

// Builds a list of output paths with the function that makes each sound. Nothing is rendered here;
// the makers run later, when their job does. They must therefore capture by value, because the
// loop counters, note tables and helper lambdas of this function are gone by then.
std::vector<std::pair<std::string, Maker>> Effects()
{
    std::vector<std::pair<std::string, Maker>> fx;
    // Pops climb a major pentatonic as the combo grows.
    const double comboNotes[7] = {72, 74, 76, 79, 81, 84, 86};
    // The pop plays an octave below the table note and the chime an octave above it, two octaves
    // apart in all. For i = 4 that is 67 under 91, with a chime gain of 0.27 that grows to 0.36 at
    // i = 7.
    for (int i = 1; i <= 7; ++i) {
        fx.emplace_back("music/hit_bubble_" + std::to_string(i) + ".mp3", [i, comboNotes] {
            Buffer b = Pop(MidiToHz(comboNotes[i - 1] - 12), 0.8 + 0.05 * i);
            if (i >= 4)  // bigger combos get a small chime on top
                b.Mix(Bell(MidiToHz(comboNotes[i - 1] + 12), 0.4, 2.0, 1.0, 8), 0.04, 0.15 + 0.03 * i);
            return b;
        });
    }
    fx.emplace_back("music/dialog_in.mp3", [] {
        Buffer b = Whoosh(400, 2400, 0.28, 11);
        b.Mix(Arpeggio({79, 84}, 0.07, 0.5, 6), 0.12, 0.5);
        return b;
    });
    // The reverse of dialog_in: the filter sweeps down instead of up and the same two notes come
    // in falling order. A change to one of the pair usually calls for the same change in the
    // other.
    fx.emplace_back("music/dialog_out.mp3", [] {
        Buffer b = Whoosh(2200, 350, 0.26, 12);
        b.Mix(Arpeggio({84, 79}, 0.06, 0.4, 7), 0.02, 0.35);
        return b;
    });
    fx.emplace_back("music/button.mp3", [] {
        Buffer b = Pluck(MidiToHz(84), 0.12, 0.9, 3);
        Tone blip;
        blip.f0 = 1400;
        blip.f1 = 1800;
        blip.seconds = 0.06;
        blip.decay = 50;
        b.Mix(Render(blip), 0, 0.6);
        return b;
    });
    fx.emplace_back("music/unhit_bubble.mp3", [] { return Thud(140, 0.22); });
    fx.emplace_back("music/hit_wall.mp3", [] {
        Tone t;  // a wooden tock
        t.f0 = 950;
        t.f1 = 820;
        t.seconds = 0.09;
        t.decay = 45;
        t.harmonics = 0.6;
        Buffer b = Render(t);
        b.Mix(Pluck(MidiToHz(88), 0.08, 0.7, 4), 0, 0.3);
        return b;
    });
    // The noise sweeps up while the tone drops, so the two cross as the shot leaves.
    fx.emplace_back("music/shoot_bubble.mp3", [] {
        Buffer b = Whoosh(600, 3000, 0.22, 13);
        Tone pew;
        pew.f0 = 900;
        pew.f1 = 400;
        pew.seconds = 0.18;
        pew.decay = 14;
        pew.wave = Wave::Triangle;
        b.Mix(Render(pew), 0, 0.5);
        return b;
    });
    // Two bloops a fifth apart. The second starts at 0.08, before the first ends at 0.12, so they
    // join into one gesture.
    fx.emplace_back("music/exchange_bubble.mp3", [] {
        Buffer b = Bloop(MidiToHz(67), 0.12, 0.6);
        b.Mix(Bloop(MidiToHz(74), 0.14, 0.6), 0.08, 1);
        b.Mix(Whoosh(800, 1600, 0.18, 14), 0, 0.4);
        return b;
    });
    // The bell ratios 1.41 and 2.76 are not whole numbers, unlike the 2.0 and 3.0 of the tuneful
    // sounds, which keeps the hit glassy instead of musical.
    fx.emplace_back("music/hit_ice.mp3", [] {
        Buffer b = Bell(MidiToHz(96), 0.35, 1.41, 3, 10);
        b.Mix(Bell(MidiToHz(91), 0.3, 2.76, 2, 12), 0.01, 0.7);
        Noise crack;
        crack.seconds = 0.05;
        crack.c0 = crack.c1 = 6000;
        crack.decay = 70;
        crack.seed = 15;
        b.Mix(Render(crack), 0, 0.8);
        return b;
    });
    // Two equal thuds make a heartbeat. Each lasts 0.18 and the second starts at 0.2, so a small
    // gap keeps them apart; the rising notes wait until 0.4, just after the second beat ends at
    // 0.38.
    fx.emplace_back("music/uing_heart.mp3", [] {
        Buffer b = Thud(90, 0.18);
        b.Mix(Thud(90, 0.18), 0.2, 0.8);
        b.Mix(Arpeggio({76, 79, 84}, 0.08, 0.6, 5), 0.4, 0.6);
        return b;
    });
    // The bloops step down three semitones at a time, 50, 47, 44. Their negative third argument
    // bends them the opposite way from the rising bloop in Pop.
    fx.emplace_back("music/hit_venombubble.mp3", [] {
        Buffer b;
        for (int i = 0; i < 3; ++i)
            b.Mix(Bloop(MidiToHz(50 - i * 3), 0.18, -0.35), i * 0.09, 0.8);
        Tone wob;
        wob.f0 = 160;
        wob.f1 = 90;
        wob.seconds = 0.45;
        wob.decay = 5;
        wob.vibratoHz = 12;
        wob.vibratoDepth = 1.5;
        b.Mix(Render(wob), 0, 0.5);
        return b;
    });
    fx.emplace_back("music/hit_icebubble.mp3", [] {
        Buffer b;
        Noise shatter;
        shatter.seconds = 0.3;
        shatter.c0 = 7000;
        shatter.c1 = 3000;
        shatter.q = 1.2;
        shatter.decay = 14;
        shatter.seed = 16;
        b.Mix(Render(shatter), 0, 0.9);
        // The pitches jump up and down on purpose of sounding like scattered shards, not a scale.
        // The last bell starts at 0.2 and rings to 0.45, past the 0.3 of the shatter noise.
        const double tinkles[5] = {98, 103, 100, 105, 101};
        for (int i = 0; i < 5; ++i)
            b.Mix(Bell(MidiToHz(tinkles[i]), 0.25, 1.7, 1.5, 14), 0.02 + 0.045 * i, 0.35);
        return b;
    });
    fx.emplace_back("music/bomb_bubble.mp3", [] { return Explosion(0.7, 70, 17); });
    // The second blast is higher, shorter and has its own seed, so its noise differs from the
    // first and is heard as a separate burst at 0.12.
    fx.emplace_back("music/blast_bubble.mp3", [] {
        Buffer b = Explosion(1.0, 55, 18);
        b.Mix(Explosion(0.6, 80, 19), 0.12, 0.6);
        return b;
    });
    fx.emplace_back("music/thunder_bubble.mp3", [] {
        Buffer b;
        // Each crackle lasts 0.05 but the next starts after 0.035, so they run together. Their
        // filter drops from 4000 to 2500, and a seed per crackle keeps them from repeating one
        // burst. The rumble enters at 0.1, under the last of them.
        for (int i = 0; i < 6; ++i) {  // crackles
            Noise z;
            z.seconds = 0.05;
            z.c0 = z.c1 = 4000 - i * 300;
            z.decay = 60;
            z.seed = 20 + static_cast<uint64_t>(i);
            b.Mix(Render(z), i * 0.035, 0.8);
        }
        Noise rumble;
        rumble.seconds = 0.9;
        rumble.c0 = 300;
        rumble.c1 = 80;
        rumble.q = 0.6;
        rumble.attack = 0.05;
        rumble.decay = 4;
        rumble.seed = 27;
        b.Mix(Render(rumble), 0.1, 1.6);
        return b;
    });
    fx.emplace_back("music/fanner.mp3", [] {
        Noise n;  // air pushed by spinning blades: noise pulsing at the blade rate
        n.seconds = 1.4;
        n.c0 = 500;
        n.c1 = 1400;
        n.q = 1.5;
        n.attack = 0.3;
        n.decay = 0.6;
        n.release = 0.4;
        n.seed = 28;
        Buffer b = Render(n);
        // The factor swings between 0.2 and 1.0 fourteen times a second, one pulse per 3150
        // samples, so the air never falls quite silent. The 44100 has to match the buffer's sample
        // rate or the pulse rate shifts. This runs before the hum is mixed in, which keeps the hum
        // steady.
        for (size_t i = 0; i < b.s.size(); ++i)
            b.s[i] = static_cast<float>(b.s[i] * (0.6 + 0.4 * std::sin(i / 44100.0 * 2 * M_PI * 14)));
        Tone hum;
        hum.f0 = 110;
        hum.f1 = 180;
        hum.seconds = 1.4;
        hum.attack = 0.3;
        hum.decay = 0.8;
        hum.release = 0.4;
        hum.wave = Wave::Triangle;
        b.Mix(Render(hum), 0, 0.25);
        return b;
    });
    fx.emplace_back("music/guardnet.mp3", [] {
        Tone boing;
        boing.f0 = 220;
        boing.f1 = 330;
        boing.seconds = 0.5;
        boing.decay = 6;
        boing.vibratoHz = 9;
        boing.vibratoDepth = 1.2;
        boing.harmonics = 0.4;
        return Render(boing);
    });
    fx.emplace_back("music/hair_ball_in.mp3", [] {
        Buffer b = Bloop(MidiToHz(64), 0.2, 1.0);
        b.Mix(Bloop(MidiToHz(71), 0.2, 1.0), 0.08, 0.8);
        return b;
    });
    // The two notes of hair_ball_in in reverse order, each bent down instead of up.
    fx.emplace_back("music/hair_ball_out.mp3", [] {
        Buffer b = Bloop(MidiToHz(71), 0.2, -0.3);
        b.Mix(Bloop(MidiToHz(64), 0.22, -0.3), 0.08, 0.8);
        return b;
    });
    fx.emplace_back("music/hair_ball.mp3", [] {
        Tone t;  // a bumper's rubbery boink
        t.f0 = 300;
        t.f1 = 520;
        t.seconds = 0.2;
        t.decay = 16;
        t.vibratoHz = 25;
        t.vibratoDepth = 0.6;
        Buffer b = Render(t);
        b.Mix(Pluck(MidiToHz(79), 0.15, 0.6, 29), 0, 0.4);
        return b;
    });
    fx.emplace_back("music/click_property.mp3", [] {
        Buffer b = Pluck(MidiToHz(86), 0.1, 0.9, 30);
        b.Mix(Arpeggio({88, 91, 96}, 0.04, 0.35, 9), 0.03, 0.5);
        return b;
    });
    // The latch and thud are over by 0.15, so the notes starting at 0.18 stand clear of them.
    // Reverb comes last to put all three in the same space.
    fx.emplace_back("music/uplock_level.mp3", [] {
        Buffer b = Pluck(MidiToHz(60), 0.1, 1.0, 31);  // the latch
        b.Mix(Thud(200, 0.1), 0.05, 0.6);
        b.Mix(Arpeggio({72, 76, 79, 84, 88}, 0.09, 0.9, 3), 0.18, 0.7);
        Reverb(b, 0.3);
        return b;
    });
    fx.emplace_back("music/unpassLevel.mp3", [] {
        Buffer b;
        for (double n : {60.0, 64.0, 67.0})
            b.Mix(Bell(MidiToHz(n), 1.0, 2.0, 0.8, 2.2), 0, 0.35);
        b.Mix(Whoosh(500, 1500, 0.3, 32), 0, 0.4);
        return b;
    });
    // The call's last note starts at 0.42 and ends at 0.64, while the chord enters at 0.58, so
    // there is no hole between them. Chord voices get 0.32 against 0.5 for the call because four
    // sound at once.
    fx.emplace_back("music/success.mp3", [] {
        Buffer b;  // fanfare: rising call, then the held chord
        const double call[4] = {67, 72, 76, 79};
        for (int i = 0; i < 4; ++i)
            b.Mix(Brass(call[i], 0.22), i * 0.14, 0.5);
        for (double n : {72.0, 76.0, 79.0, 84.0})
            b.Mix(Brass(n, 1.0), 0.58, 0.32);
        b.Mix(Arpeggio({84, 88, 91, 96}, 0.06, 1.0, 2.5), 0.6, 0.5);
        Reverb(b, 0.3);
        return b;
    });
    // The steps start 0.34 apart and last 0.32, leaving a short breath after each. The slide
    // enters at 1.02, after the same breath, and begins at 64, one semitone under the last step,
    // so it continues the fall before sagging to 58.
    fx.emplace_back("music/failure.mp3", [] {
        Buffer b;  // the sad trombone: three falling steps and a sagging slide
        const double steps[3] = {67, 66, 65};
        for (int i = 0; i < 3; ++i)
            b.Mix(Brass(steps[i], 0.32), i * 0.34, 0.6);
        Tone slide;
        slide.f0 = MidiToHz(64);
        slide.f1 = MidiToHz(58);
        slide.seconds = 0.9;
        slide.wave = Wave::Saw;
        slide.attack = 0.03;
        slide.decay = 1.5;
        slide.release = 0.2;
        slide.vibratoHz = 5;
        slide.vibratoDepth = 0.35;
        Buffer s = Render(slide);
        // The slide is filtered in its own buffer before mixing; filtering b instead would darken
        // the brass steps too.
        LowPass(s, 1500);
        b.Mix(s, 1.02, 0.6);
        Reverb(b, 0.25);
        return b;
    });
    fx.emplace_back("music/get_star.mp3", [] {
        Buffer b = Arpeggio({84, 88, 91}, 0.05, 0.6, 5, 3.0);
        b.Mix(Whoosh(3000, 7000, 0.25, 33), 0, 0.25);
        return b;
    });
    for (int i = 1; i <= 3; ++i) {
        fx.emplace_back("music/light_star" + std::to_string(i) + ".mp3", [i] {
            // Each star starts three semitones higher, at 76, 79 and 82, and plays a major chord
            // up to the octave. The thud below it rises as well, from 210 to 270.
            const double root = 76 + (i - 1) * 3;
            Buffer b = Arpeggio({root, root + 4, root + 7, root + 12}, 0.045, 0.9, 3, 3.0);
            b.Mix(Thud(180 + 30 * i, 0.12), 0, 0.35);
            Reverb(b, 0.3);
            return b;
        });
    }
    fx.emplace_back("music/last_bubble.mp3", [] {
        Buffer b;
        for (int i = 0; i < 2; ++i) {
            Tone beep;
            beep.f0 = beep.f1 = MidiToHz(81);
            beep.seconds = 0.12;
            beep.decay = 4;
            beep.wave = Wave::Triangle;
            b.Mix(Render(beep), i * 0.17, 0.7);
        }
        return b;
    });
    fx.emplace_back("music/using_shield.mp3", [] {
        Tone sweep;
        sweep.f0 = 300;
        sweep.f1 = 1200;
        sweep.seconds = 0.9;
        sweep.attack = 0.1;
        sweep.decay = 1.5;
        sweep.release = 0.2;
        sweep.wave = Wave::Triangle;
        sweep.vibratoHz = 16;
        sweep.vibratoDepth = 0.3;
        Buffer b = Render(sweep);
        b.Mix(Arpeggio({79, 83, 86, 91}, 0.12, 0.8, 3), 0.2, 0.5);
        Reverb(b, 0.35);
        return b;
    });
    // Shared by the three countdown sounds so they keep one timbre. The makers capture a copy of
    // this lambda, since they outlive the local variable.
    auto beep = [](double note, double seconds) {
        Tone t;
        t.f0 = t.f1 = MidiToHz(note);
        t.seconds = seconds;
        t.decay = 3;
        t.wave = Wave::Triangle;
        t.harmonics = 0.5;
        Buffer b = Render(t);
        b.Mix(Bell(MidiToHz(note + 12), seconds, 2.0, 1.0, 5), 0, 0.3);
        return b;
    };
    fx.emplace_back("music/ready.mp3", [beep] { return beep(72, 0.3); });
    fx.emplace_back("music/go.mp3", [beep] { return beep(79, 0.5); });
    // Two equal beeps and a third one an octave up, longer and a little louder. Starts are 0.45
    // apart and the first two last 0.25, which leaves 0.2 between beeps for the reverb to fill.
    fx.emplace_back("music/readygo.mp3", [beep] {
        Buffer b = beep(72, 0.25);
        b.Mix(beep(72, 0.25), 0.45, 1);
        b.Mix(beep(84, 0.6), 0.9, 1.1);
        Reverb(b, 0.25);
        return b;
    });
    fx.emplace_back("music/bubble_fall.mp3", [] {
        Buffer b;  // a patter of drops tumbling down
        const double notes[6] = {84, 81, 79, 76, 74, 72};
        for (int i = 0; i < 6; ++i)
            b.Mix(Bloop(MidiToHz(notes[i] - 12), 0.1, 0.7), i * 0.06, 0.5);
        return b;
    });
    return fx;
}

}  // namespace

// Turns each effect into a job that renders, finishes, encodes and writes one file. Path and maker
// are copied into the job because the list from Effects() is destroyed when the loop ends.
void AddSoundJobs(std::vector<Job>& jobs)
{
    for (auto& e : Effects()) {
        const std::string path = e.first;
        Maker make = e.second;
        jobs.push_back({path, {path}, [path, make](OutputDir& out) {
                            Buffer b = make();
                            // The order matters. Trimming comes first since it decides where the
                            // sound ends, and the fades come last so that they shape that final
                            // end; trimming later could cut the fade off and leave a click.
                            // Normalizing in between evens out the mixes above, whose gains are
                            // just relative and may add up to more than 1.
                            b.TrimTail(0.002);
                            b.Normalize(0.8);
                            b.EdgeFades(0.002, 0.01);
                            std::string error;
                            std::string mp3 = EncodeMp3(b.s, 1, 96, error);
                            // An empty result means the encoder failed. The job then reports the
                            // reason under its path and writes no file.
                            if (mp3.empty()) {
                                out.AddError(path + ": " + error);
                                return false;
                            }
                            return out.WriteFile(path, mp3);
                        }});
    }
}

}  // namespace assetgen
