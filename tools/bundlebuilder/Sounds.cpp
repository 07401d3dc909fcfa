// The bundle's sounds: one recipe per sound in CONTENT/sounds/*.plist, each a
// dictionary with
//   "file"       the sound's bundle name (".wav": 16-bit PCM mono 44.1 kHz;
//                ".mp3": MP3, mono for effects, stereo for music)
//   "generator"  which synthesiser voice renders it (see kGenerators)
//   "seed"       the noise seed
//   "duration"   seconds (a loop's length before it is fitted to whole cycles)
//   "peak"       the peak level in dBFS (default -1.5)
// and the generator's own numbers. Loops are rendered on a circle, so their
// end leads into their start.

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <thread>

#include "BundleBuilder.h"
#include "PropertyList.h"
#include "SoundRecipe.h"
#include "Synth.h"

using namespace synth;

namespace {

using Recipe = SoundRecipe;
using Rendered = RenderedSound;

// Standard MIDI tuning: note 69 is 440 Hz, and each 12 notes double the frequency, so note 81
// gives 880 Hz.
double midiToHz(double note) { return 440.0 * std::pow(2.0, (note - 69.0) / 12.0); }

// A loop length of whole periods of the rate: the number of samples and the
// rate that fits it exactly.
size_t fitLoop(double seconds, double& rate) {
    // Example: 2 s at 30.3 Hz is 60.6 cycles, rounded to 61. Then n = round(61·kRate/30.3), and
    // rate becomes 61·kRate/n, so the n samples hold exactly 61 periods.
    const double cycles = std::max(1.0, std::round(seconds * rate));
    const size_t n = size_t(std::round(cycles * kRate / rate));
    rate = cycles * kRate / double(n);
    return n;
}

// ---- engines ----

// A combustion engine: each firing is an exhaust pulse (a low thump, the
// exhaust's resonance and a breath of noise); the pulses of one cycle repeat
// at the fundamental, the cycle rate of the firing pattern.
Rendered engine(const Recipe& r) {
    Rng rng(r.seed());
    double f = r.need("fundamental");
    // fitLoop rewrites f in place, so every later use of the fundamental sees the fitted value.
    const size_t n = fitLoop(r.num("duration", 2.0), f);
    // The pulse positions are fractions of one cycle. The default is a single pulse at the cycle's
    // start, and {0, 0.5} fires twice per cycle.
    const std::vector<double> pulses = r.list("pulses", {0.0});
    const double period = 1.0 / f;
    const double res = r.num("resonance", 180), resDecay = r.num("resonanceDecay", 0.012);
    const double thump = r.num("thump", 1.0), thumpHz = r.num("thumpHz", 60), thumpDecay = r.num("thumpDecay", 0.02);
    const double noiseAmt = r.num("noise", 0.3), noiseDecay = r.num("noiseDecay", 0.01);
    const double jitter = r.num("jitter", 0.08), mech = r.num("mech", 0.0), drive = r.num("drive", 1.5);
    // A pulse is never longer than one cycle.
    const double pulseLen = std::min(period, r.num("pulseLength", 0.08));
    Buffer out(n, 0.0f);
    // This recovers the whole number of cycles that fitLoop chose, so the pulses repeat an exact
    // number of times around the loop.
    const size_t cycles = size_t(std::round(double(n) / kRate * f));
    // One shape per pulse position, so the pattern keeps its character.
    std::vector<Buffer> shapes;
    for (size_t p = 0; p < pulses.size(); ++p) {
        // Each pulse position rings 3% higher than the one before, so position 2 resonates at 1.06
        // times "resonance".
        Buffer s = ping(res * (1.0 + 0.03 * double(p)), resDecay, pulseLen);
        Buffer t = ping(thumpHz, thumpDecay, pulseLen, 0.0);
        for (size_t i = 0; i < s.size(); ++i) s[i] += float(thump) * t[i];
        shapes.push_back(std::move(s));
    }
    Biquad noiseBand = Biquad::bandpass(r.num("noiseHz", 900), 0.8);
    for (size_t c = 0; c < cycles; ++c) {
        for (size_t p = 0; p < pulses.size(); ++p) {
            // Pulse p of cycle c starts at (c + pulses[p]) periods, converted to samples.
            const long at = long(std::round((double(c) + pulses[p]) * period * kRate));
            // Each firing gets its own gaussian loudness spread, so the cycles are not identical
            // copies.
            const float amp = float(1.0 + jitter * rng.gauss());
            mixInto(out, shapes[p], at, amp, true);
            if (noiseAmt > 0) {
                // Resetting the filter makes each noise burst start from a silent filter state,
                // independent of the burst before it.
                noiseBand.reset();
                Buffer nb = burst(rng, pulseLen, 0.0005, noiseDecay, noiseBand);
                mixInto(out, nb, at, float(noiseAmt * 4.0), true);
            }
            if (mech > 0) {
                // Valve and chain ticks between the pulses.
                Buffer tick = ping(rng.range(2500, 3500), 0.0025, 0.01);
                // The tick falls half a pulse spacing after each pulse: with two pulses and a 0.1
                // s period, it falls 0.025 s later.
                mixInto(out, tick, at + long(0.5 * period * kRate / double(pulses.size())), float(mech), true);
            }
        }
    }
    const double clank = r.num("clank", 0.0);
    if (clank > 0) {
        // Track links: metal knocks at a steady rate that fits the loop.
        const size_t count = size_t(std::max(1.0, std::round(double(n) / kRate * r.num("clankHz", 4))));
        for (size_t j = 0; j < count; ++j) {
            Buffer k = ping(rng.range(650, 800), 0.02, 0.1, rng.range(0, kTwoPi));
            Buffer k2 = ping(rng.range(1700, 2100), 0.008, 0.1);
            mixInto(k, k2, 0, 0.6f, false);
            mixInto(out, k, long(j * n / count), float(clank * rng.range(0.7, 1.0)), true);
        }
    }
    // Drive into softClip saturates the mix before it is filtered.
    for (float& x : out) x = softClip(float(drive) * x);
    filterLoop(out, Biquad::lowpass(r.num("brightness", 3500), 0.7));
    filterLoop(out, Biquad::highpass(25, 0.7));
    return {{std::move(out)}};
}

// An electric motor or a turbine: a harmonic series on the fundamental, a
// high whine on one of its harmonics, and filtered noise (air, roar).
Rendered whine(const Recipe& r) {
    Rng rng(r.seed());
    double f = r.need("fundamental");
    const size_t n = fitLoop(r.num("duration", 2.0), f);
    const std::vector<double> harmonics = r.list("harmonics", {1.0, 0.5, 0.25});
    // Rounding makes the whine a true harmonic of the fitted fundamental, so it also completes
    // whole cycles over the loop.
    const double whineHarmonic = std::round(r.num("whineHarmonic", 12)), whineGain = r.num("whineGain", 0.2);
    const double wobble = r.num("wobble", 0.15);
    // The wobble is held to whole cycles over the loop: 3 Hz over 2 s gives 6.
    const int wobbleCycles = std::max(1, int(std::round(r.num("wobbleHz", 3.0) * double(n) / kRate)));
    Buffer out(n, 0.0f);
    for (size_t i = 0; i < n; ++i) {
        const double ph = kTwoPi * f * double(i) / kRate;
        double s = 0;
        // Harmonic k+1 has amplitude harmonics[k] and a fixed phase offset of 0.7·k radians.
        for (size_t k = 0; k < harmonics.size(); ++k) s += harmonics[k] * std::sin(double(k + 1) * ph + 0.7 * double(k));
        s += whineGain * std::sin(whineHarmonic * ph);
        // The amplitude varies by ±wobble, so 0.15 swings the level between 0.85 and 1.15.
        const double am = 1.0 + wobble * std::sin(kTwoPi * wobbleCycles * double(i) / double(n));
        out[i] = float(s * am);
    }
    const double roar = r.num("roar", 0.0);
    if (roar > 0) {
        Buffer nz = noise(rng, n);
        filterLoop(nz, Biquad::lowpass(r.num("roarHz", 1200), 0.6));
        filterLoop(nz, Biquad::highpass(80, 0.7));
        // The noise is first scaled to a peak of 1, then to "roar". The 1e-6 floor avoids dividing
        // by zero on silent noise.
        const float g = float(roar) / std::max(1e-6f, peak(nz));
        for (size_t i = 0; i < n; ++i) out[i] += g * nz[i];
    }
    filterLoop(out, Biquad::lowpass(r.num("brightness", 6000), 0.7));
    return {{std::move(out)}};
}

// ---- other loops ----

// Filtered noise with a slow swell, and optional grains (clicks, knocks,
// pebbles) at random places on the circle.
Rendered texture(const Recipe& r) {
    Rng rng(r.seed());
    // This texture is not fitted to any rate; the loop is exactly the given duration.
    const size_t n = samples(r.num("duration", 2.0));
    Buffer out(n, 0.0f);
    const double bed = r.num("bed", 1.0);
    if (bed > 0) {
        Buffer nz = noise(rng, n);
        filterLoop(nz, Biquad::bandpass(r.num("bandHz", 1000), r.num("bandQ", 0.7)));
        if (r.num("lowpass", 0) > 0) filterLoop(nz, Biquad::lowpass(r.num("lowpass", 0), 0.7));
        const Buffer swell = loopCurve(rng, n, {1, 2, 3, 5});
        const double depth = r.num("swell", 0.3);
        const float g = float(bed) / std::max(1e-6f, peak(nz));
        // The gain is 1 − depth + depth·swell, so with depth 0.3 a swell value of 0 keeps 70% of
        // the bed and a value of 1 keeps all of it.
        for (size_t i = 0; i < n; ++i) out[i] += g * nz[i] * float(1.0 - depth + depth * swell[i]);
    }
    const double grainRate = r.num("grains", 0);
    // "grains" is a rate per second, truncated to a count: 5 per second over 2 s gives 10 grains.
    const size_t count = size_t(grainRate * double(n) / kRate);
    const double gLo = r.num("grainLowHz", 1500), gHi = r.num("grainHighHz", 4000);
    const double gDecay = r.num("grainDecay", 0.004), gGain = r.num("grainGain", 0.5);
    const double gNoise = r.num("grainNoise", 0.5);
    for (size_t k = 0; k < count; ++k) {
        // Grains land anywhere in the loop. Like every loop generator, this one passes true to
        // mixInto, while every one-shot passes false.
        const long at = long(rng.uniform() * double(n));
        const double hz = rng.range(gLo, gHi);
        Buffer g = ping(hz, gDecay * rng.range(0.6, 1.4), gDecay * 8, rng.range(0, kTwoPi));
        if (gNoise > 0) {
            Buffer b = burst(rng, gDecay * 4, 0.0002, gDecay * 0.7, Biquad::bandpass(hz, 1.5));
            mixInto(g, b, 0, float(gNoise * 3), false);
        }
        mixInto(out, g, at, float(gGain * rng.range(0.3, 1.0)), true);
    }
    const double tone = r.num("toneHz", 0);
    if (tone > 0) {
        // A squeal: a tone of whole cycles with a vibrato of whole cycles.
        const double hz = std::max(1.0, std::round(tone * double(n) / kRate)) * kRate / double(n);
        const int vib = std::max(1, int(std::round(r.num("vibratoHz", 6) * double(n) / kRate)));
        const double depth = r.num("vibratoDepth", 0.01), toneGain = r.num("toneGain", 0.5);
        double phase = 0;
        // The phase of a vibrato with whole cycles returns to its start.
        for (size_t i = 0; i < n; ++i) {
            const double inst = hz * (1.0 + depth * std::sin(kTwoPi * vib * double(i) / double(n)));
            // The phase is accumulated sample by sample because the frequency changes. Whole
            // vibrato cycles keep the total phase advance a whole number of tone cycles.
            phase += kTwoPi * inst / kRate;
            out[i] += float(toneGain * (std::sin(phase) + 0.3 * std::sin(2 * phase) + 0.12 * std::sin(3 * phase)));
        }
    }
    if (r.num("highpass", 0) > 0) filterLoop(out, Biquad::highpass(r.num("highpass", 0), 0.7));
    return {{std::move(out)}};
}

// Stick-slip creaks: a train of pulses with a wandering rate through a bank
// of metal resonances.
Rendered creak(const Recipe& r) {
    Rng rng(r.seed());
    const size_t n = samples(r.num("duration", 2.0));
    Buffer exc(n, 0.0f);
    const Buffer rate = loopCurve(rng, n, {1, 2, 3});
    const double lo = r.num("rateLow", 20), hi = r.num("rateHigh", 70);
    // The first pulse is not at the loop's start, so the seam is no onset.
    double pos = rng.range(0.3, 0.7) * kRate / hi;
    while (pos < double(n)) {
        const size_t i = size_t(pos);
        // The curve value moves the pulse rate between rateLow and rateHigh. At 50 Hz the next
        // pulse comes kRate/50 samples later.
        const double hz = lo + (hi - lo) * rate[i];
        exc[i] += float(rng.range(0.5, 1.0));
        pos += kRate / hz;
    }
    Buffer out(n, 0.0f);
    const std::vector<double> modes = r.list("modes", {310, 523, 871, 1290});
    for (double m : modes) {
        Buffer b = exc;
        // A Q of 40 makes each mode a narrow ringing band, and the bands are summed.
        filterLoop(b, Biquad::bandpass(m, 40));
        for (size_t i = 0; i < n; ++i) out[i] += b[i];
    }
    // The creak swells and eases with the load.
    for (size_t i = 0; i < n; ++i) out[i] *= float(0.4 + 0.6 * rate[i]);
    return {{std::move(out)}};
}

// ---- one-shots ----

// A short tick.
Rendered click(const Recipe& r) {
    Rng rng(r.seed());
    // Starts from the tonal ping and then adds a high-passed noise tick and a lower body tone.
    Buffer out = ping(r.num("hz", 2200), r.num("decay", 0.006), r.num("duration", 0.05));
    Buffer b = burst(rng, 0.01, 0.0002, 0.0015, Biquad::highpass(3000, 0.7));
    mixInto(out, b, 0, 0.6f, false);
    Buffer body = ping(r.num("bodyHz", 900), 0.01, r.num("duration", 0.05));
    mixInto(out, body, 0, 0.5f, false);
    // A short fade at the end so the one-shot ends cleanly.
    fadeOut(out, 0.005);
    return {{std::move(out)}};
}

// A thud with a crunch: a falling low sweep, a noise burst and, for gravel,
// a spray of pebbles.
Rendered impact(const Recipe& r) {
    Rng rng(r.seed());
    const double len = r.num("duration", 0.4);
    Buffer out = sweep(r.num("thudHigh", 140), r.num("thudLow", 45), len, r.num("thudDecay", 0.07));
    Buffer b = burst(rng, len, 0.001, r.num("noiseDecay", 0.04),
                     Biquad::bandpass(r.num("noiseHz", 700), r.num("noiseQ", 0.8)));
    mixInto(out, b, 0, float(r.num("noise", 1.0) * 3), false);
    const int pebbles = int(r.num("pebbles", 0));
    for (int k = 0; k < pebbles; ++k) {
        // Raising to 1.7 bunches the pebbles toward the start, all within the first 60% of the
        // sound.
        const double t = std::pow(rng.uniform(), 1.7) * len * 0.6;
        Buffer p = ping(rng.range(1800, 5000), rng.range(0.002, 0.006), 0.03, rng.range(0, kTwoPi));
        mixInto(out, p, long(t * kRate), float(rng.range(0.1, 0.35)), false);
    }
    // One-shots use filter, not filterLoop.
    filter(out, Biquad::lowpass(r.num("brightness", 6000), 0.7));
    fadeOut(out, 0.03);
    return {{std::move(out)}};
}

// A metal crash: inharmonic modes of a struck frame, a noisy smash, a thud
// and rattling debris.
Rendered metal(const Recipe& r) {
    Rng rng(r.seed());
    const double len = r.num("duration", 1.2);
    const double base = r.num("baseHz", 420);
    Buffer out(samples(len), 0.0f);
    const int modes = int(r.num("modes", 9));
    for (int k = 0; k < modes; ++k) {
        // The mode ratios climb with k by random, non-integer steps, so the partials are
        // inharmonic.
        const double ratio = 1.0 + k * rng.range(0.55, 1.05) + rng.range(0, 0.3) * k * k * 0.1;
        // Higher modes decay faster: for the same random draw, mode 4 lasts half as long as mode
        // 0.
        Buffer m = ping(base * ratio, rng.range(0.12, 0.5) / (1.0 + 0.25 * k), len, rng.range(0, kTwoPi));
        mixInto(out, m, 0, float(rng.range(0.2, 0.6) / std::sqrt(1.0 + k)), false);
    }
    Buffer smash = burst(rng, len, 0.0005, r.num("smashDecay", 0.08), Biquad::highpass(1800, 0.6));
    mixInto(out, smash, 0, float(r.num("smash", 0.9) * 3), false);
    Buffer thud = sweep(110, 40, len, 0.09);
    mixInto(out, thud, 0, float(r.num("thud", 0.8)), false);
    const int debris = int(r.num("debris", 10));
    for (int k = 0; k < debris; ++k) {
        const double t = rng.range(0.05, len * 0.7);
        Buffer p = ping(rng.range(1500, 4200), rng.range(0.01, 0.04), 0.12, rng.range(0, kTwoPi));
        // The debris gets quieter in step with how late it falls.
        mixInto(out, p, long(t * kRate), float(rng.range(0.08, 0.25) * (1.0 - t / len)), false);
    }
    for (float& x : out) x = softClip(1.3f * x);
    filter(out, Biquad::lowpass(9000, 0.7));
    fadeOut(out, 0.08);
    return {{std::move(out)}};
}

// A bone crack: a few sharp snaps close together and a short crunch.
Rendered crack(const Recipe& r) {
    Rng rng(r.seed());
    const double len = r.num("duration", 0.3);
    Buffer out(samples(len), 0.0f);
    const int snaps = int(r.num("snaps", 3));
    // The first snap is 2 ms in. Each later snap follows after a random 8 ms up to "spacing".
    double t = 0.002;
    for (int k = 0; k < snaps; ++k) {
        Buffer s = burst(rng, 0.02, 0.0001, rng.range(0.0015, 0.004), Biquad::bandpass(rng.range(1800, 3500), 1.2));
        mixInto(out, s, long(t * kRate), float(rng.range(0.7, 1.0) * 4), false);
        Buffer body = ping(rng.range(350, 700), 0.012, 0.05, rng.range(0, kTwoPi));
        mixInto(out, body, long(t * kRate), 0.5f, false);
        t += rng.range(0.008, r.num("spacing", 0.03));
    }
    Buffer crunch = burst(rng, len, 0.002, r.num("crunchDecay", 0.05), Biquad::bandpass(1200, 0.9));
    mixInto(out, crunch, long(0.004 * kRate), float(r.num("crunch", 0.5) * 3), false);
    fadeOut(out, 0.02);
    return {{std::move(out)}};
}

// A voice: a pitched glottal source through vowel formants, sounded once or
// a few times (a crow's caws).
Rendered vocal(const Recipe& r) {
    Rng rng(r.seed());
    const std::vector<double> f = r.list("formants", {700, 1200, 2600});
    const std::vector<double> bw = r.list("bandwidths", {90, 110, 160});
    const std::vector<double> gains = r.list("formantGains", {1.0, 0.6, 0.25});
    std::vector<Formant> formants;
    for (size_t k = 0; k < f.size(); ++k)
        formants.push_back({f[k], k < bw.size() ? bw[k] : 120.0, k < gains.size() ? gains[k] : 0.3});
    const double len = r.num("duration", 0.45);
    const int repeats = std::max(1, int(r.num("repeats", 1)));
    const double gap = r.num("gap", 0.1);
    // The syllables share what the gaps leave: 0.45 s with 3 repeats and a 0.1 s gap gives (0.45 −
    // 0.2)/3, about 0.083 s each.
    const double syll = (len - gap * (repeats - 1)) / repeats;
    Buffer out(samples(len), 0.0f);
    for (int k = 0; k < repeats; ++k) {
        // Each later syllable is pitched 4% lower than the one before.
        Buffer v = voice(rng, syll, r.need("f0Start") * (1.0 - 0.04 * k), r.need("f0End") * (1.0 - 0.04 * k), formants,
                         r.num("breath", 0.15), r.num("vibratoHz", 5.5), r.num("vibratoDepth", 0.02));
        if (r.num("rasp", 0) > 0)
            for (float& x : v) x = softClip(float(1.0 + r.num("rasp", 0)) * x * 4.0f) * 0.3f;
        envelopeAD(v, r.num("attack", 0.03), syll * r.num("decayShare", 0.45));
        fadeOut(v, 0.03);
        // Syllable k starts at k·(syll + gap) seconds.
        mixInto(out, v, long((syll + gap) * k * kRate), 1.0f, false);
    }
    filter(out, Biquad::highpass(80, 0.7));
    return {{std::move(out)}};
}

// A sweep of tone and noise: charging up (rising) or a whoosh, sounded once
// or as repeated flaps, with a pop at the end when asked.
Rendered swoosh(const Recipe& r) {
    Rng rng(r.seed());
    const double len = r.num("duration", 0.8);
    const int repeats = std::max(1, int(r.num("repeats", 1)));
    // Each flap gets an equal slot of the duration, and "share" sets how much of its slot it
    // sounds.
    const double each = len / repeats;
    Buffer out(samples(len), 0.0f);
    const double f0 = r.num("fromHz", 300), f1 = r.num("toHz", 2400), toneGain = r.num("tone", 0.0);
    for (int k = 0; k < repeats; ++k) {
        const size_t m = samples(each * r.num("share", 1.0));
        Buffer nz = noise(rng, m);
        Buffer sh(m);
        Biquad band = Biquad::bandpass(f0, r.num("q", 1.5));
        double phase = 0;
        for (size_t i = 0; i < m; ++i) {
            const double u = double(i) / double(m);
            // The sweep is exponential: halfway through, from 300 to 2400 Hz, it is at about 848.5
            // Hz.
            const double hz = f0 * std::pow(f1 / f0, u);
            // Every 64 samples only the coefficients are replaced, so the filter keeps its state
            // and does not click.
            if (i % 64 == 0) {
                const Biquad next = Biquad::bandpass(hz, r.num("q", 1.5));
                band.b0 = next.b0, band.b1 = next.b1, band.b2 = next.b2, band.a1 = next.a1, band.a2 = next.a2;
            }
            phase += kTwoPi * hz / kRate;
            // The envelope sin(π·u^shape) is zero at both ends. A shape of 0.5 peaks at a quarter
            // of the way through.
            const double env = std::sin(kPi * std::pow(u, r.num("shape", 0.5)));
            sh[i] = float(env * (band.process(nz[i]) * 3.0 + toneGain * (std::sin(phase) + 0.3 * std::sin(2 * phase))));
        }
        // Each later flap is 15% quieter than the previous one.
        mixInto(out, sh, long(each * k * kRate), float(1.0 - 0.15 * k), false);
    }
    if (r.num("pop", 0) > 0) {
        Buffer p = sweep(180, 60, 0.2, 0.05);
        Buffer b = burst(rng, 0.2, 0.0005, 0.03, Biquad::bandpass(500, 0.7));
        mixInto(p, b, 0, 2.0f, false);
        // By default the pop sits at 55% of the duration.
        mixInto(out, p, long(r.num("popAt", len * 0.55) * kRate), float(r.num("pop", 0)), false);
    }
    fadeOut(out, 0.03);
    return {{std::move(out)}};
}

// Bell-like notes: an arpeggio, a chime, a fanfare; with sparkle on top.
Rendered chime(const Recipe& r) {
    Rng rng(r.seed());
    const double len = r.num("duration", 1.2);
    Buffer out(samples(len), 0.0f);
    const std::vector<double> notes = r.list("notes", {72, 76, 79, 84});  // midi
    const std::vector<double> times = r.list("times", {0, 0.1, 0.2, 0.3});
    const double decay = r.num("decay", 0.5);
    // Every note sounds five partials at these ratios, with falling amplitudes.
    const double ratios[] = {1.0, 2.0, 2.76, 4.07, 5.43};
    const double amps[] = {1.0, 0.45, 0.3, 0.18, 0.1};
    for (size_t k = 0; k < notes.size(); ++k) {
        const double hz = midiToHz(notes[k]);
        const double at = k < times.size() ? times[k] : 0.0;
        for (int p = 0; p < 5; ++p) {
            // Higher partials decay faster, as decay/(1 + 0.6·p). Each note runs to the end of the
            // buffer.
            Buffer b = ping(hz * ratios[p], decay / (1.0 + 0.6 * p), len - at, 0.3 * p);
            mixInto(out, b, long(at * kRate), float(amps[p]), false);
        }
    }
    const int sparkle = int(r.num("sparkle", 0));
    for (int k = 0; k < sparkle; ++k) {
        // The sparkles fall only in the first half.
        const double at = rng.range(0.0, len * 0.5);
        Buffer s = ping(rng.range(4000, 8000), rng.range(0.03, 0.1), 0.3, rng.range(0, kTwoPi));
        mixInto(out, s, long(at * kRate), float(rng.range(0.05, 0.15)), false);
    }
    if (r.num("impact", 0) > 0) {
        Buffer thud = sweep(160, 60, 0.25, 0.05);
        Buffer b = burst(rng, 0.2, 0.0003, 0.02, Biquad::bandpass(2500, 0.8));
        mixInto(thud, b, 0, 2.0f, false);
        mixInto(out, thud, 0, float(r.num("impact", 0)), false);
    }
    for (float& x : out) x = softClip(x * 0.8f);
    fadeOut(out, 0.1);
    return {{std::move(out)}};
}

// A crowd clapping and cheering.
Rendered applause(const Recipe& r) {
    Rng rng(r.seed());
    const double len = r.num("duration", 2.5);
    const size_t n = samples(len);
    Buffer out(n, 0.0f);
    const int claps = int(r.num("claps", 140));
    for (int k = 0; k < claps; ++k) {
        // The claps fall in the first 85%, leaving the tail to the fade.
        const double t = rng.uniform() * len * 0.85;
        Buffer c = burst(rng, 0.03, 0.0005, rng.range(0.004, 0.009), Biquad::bandpass(rng.range(900, 2200), 1.3));
        mixInto(out, c, long(t * kRate), float(rng.range(0.4, 1.0) * 3), false);
    }
    Buffer cheer = voice(rng, len, 260, 220, {{750, 150, 1.0}, {1150, 170, 0.5}, {2500, 250, 0.2}}, 0.8, 4, 0.04);
    Buffer crowd = noise(rng, n);
    filter(crowd, Biquad::bandpass(1100, 0.7));
    for (size_t i = 0; i < n; ++i) out[i] += 0.25f * cheer[i] + 0.3f * crowd[i];
    // The attack and decay envelope shapes the whole crowd, and the long fade ends it.
    envelopeAD(out, 0.05, len * 0.55);
    fadeOut(out, 0.4);
    return {{std::move(out)}};
}

// Water: a slap, a noisy spray and bubbles rising in pitch.
Rendered splash(const Recipe& r) {
    Rng rng(r.seed());
    const double len = r.num("duration", 0.9);
    // A long noise burst is the spray, tripled in level before the slap and bubbles are added.
    Buffer out = burst(rng, len, 0.003, 0.12, Biquad::bandpass(1300, 0.6));
    for (float& x : out) x *= 3;
    Buffer slap = sweep(220, 70, 0.3, 0.05);
    mixInto(out, slap, 0, 0.8f, false);
    const int bubbles = int(r.num("bubbles", 30));
    for (int k = 0; k < bubbles; ++k) {
        const double t = rng.range(0.03, len * 0.75);
        const double hz = rng.range(500, 1600);
        // Each bubble rises from hz to between 1.4 and 2.2 times hz.
        Buffer b = sweep(hz, hz * rng.range(1.4, 2.2), rng.range(0.02, 0.06), 0.015, 0.001);
        mixInto(out, b, long(t * kRate), float(rng.range(0.1, 0.3)), false);
    }
    filter(out, Biquad::lowpass(7000, 0.7));
    fadeOut(out, 0.1);
    return {{std::move(out)}};
}

// A refusal buzz: two short rasps of a square-ish low tone.
Rendered buzz(const Recipe& r) {
    const double len = r.num("duration", 0.35);
    const double hz = r.num("hz", 110);
    Buffer out(samples(len), 0.0f);
    const int pulses = int(r.num("pulses", 2));
    // Each pulse has an equal slot of the duration, and its tone fills 80% of the slot.
    const double each = len / pulses;
    for (int p = 0; p < pulses; ++p) {
        Buffer b(samples(each * 0.8));
        for (size_t i = 0; i < b.size(); ++i) {
            const double ph = kTwoPi * hz * double(i) / kRate;
            // Odd harmonics at 1/k amplitude, the first four terms of a square wave's series.
            b[i] = float(std::sin(ph) + std::sin(3 * ph) / 3 + std::sin(5 * ph) / 5 + std::sin(7 * ph) / 7);
        }
        fadeIn(b, 0.005);
        fadeOut(b, 0.02);
        mixInto(out, b, long(p * each * kRate), 1.0f, false);
    }
    filter(out, Biquad::lowpass(2500, 0.7));
    return {{std::move(out)}};
}

// Crumbling ground: pebbles falling in a thinning stream over a low rumble.
Rendered crumble(const Recipe& r) {
    Rng rng(r.seed());
    const double len = r.num("duration", 0.8);
    // The low rumble decays over about a third of the duration and is scaled by "rumble".
    Buffer out = burst(rng, len, 0.01, len * 0.35, Biquad::lowpass(300, 0.7));
    for (float& x : out) x *= float(r.num("rumble", 1.0) * 4);
    const int pebbles = int(r.num("pebbles", 40));
    for (int k = 0; k < pebbles; ++k) {
        // A power of 1.5 makes the pebble stream dense at first and thin later, all within the
        // first 80%.
        const double t = std::pow(rng.uniform(), 1.5) * len * 0.8;
        Buffer p = ping(rng.range(r.num("lowHz", 900), r.num("highHz", 3500)), rng.range(0.003, 0.012), 0.05,
                        rng.range(0, kTwoPi));
        mixInto(out, p, long(t * kRate), float(rng.range(0.2, 0.6)), false);
    }
    fadeOut(out, 0.1);
    return {{std::move(out)}};
}

}  // namespace

namespace {

// Maps each recipe's "generator" text to its render function; "voice" maps to vocal.
const std::map<std::string, std::function<Rendered(const Recipe&)>> kGenerators = {
    {"engine", engine},     {"whine", whine},     {"texture", texture}, {"creak", creak},
    {"click", click},       {"impact", impact},   {"metal", metal},     {"crack", crack},
    {"voice", vocal},       {"swoosh", swoosh},   {"chime", chime},     {"applause", applause},
    {"splash", splash},     {"buzz", buzz},       {"crumble", crumble}, {"soundtrack", renderSoundtrack},
    {"ambience", renderAmbience},
};

bool endsWith(const std::string& s, const std::string& end) {
    return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

// One sound to render. A worker thread fills error instead of throwing.
struct Job {
    std::string source;
    Value recipe;
    std::string file;
    std::string error;
};

// Every exception is caught and stored, because one escaping a std::thread would end the program.
void renderJob(Job& job, const std::string& outDir) {
    try {
        Recipe r{job.recipe, job.file};
        const Value& gen = job.recipe["generator"];
        if (!gen.isString()) throw BuildError("\"generator\" must be a text");
        auto it = kGenerators.find(gen.asString());
        if (it == kGenerators.end()) throw BuildError("unknown generator \"" + gen.asString() + "\"");
        Rendered out = it->second(r);
        const double peakDb = r.num("peak", -1.5);
        // The peak is checked only after rendering, so a bad value is reported as this source's
        // error.
        if (peakDb > -0.5 || peakDb < -12) throw BuildError("\"peak\" must be from -12 to -0.5 dBFS");
        // One gain for every channel keeps the stereo image.
        float p = 0;
        // A single gain for all channels, set by the loudest one.
        for (const Buffer& c : out.channels) p = std::max(p, peak(c));
        if (p <= 0) throw BuildError("the sound is silent");
        // Converts dBFS to a linear level and divides by the current peak: -1.5 dBFS is about
        // 0.841, so a peak of 2 is scaled by about 0.42.
        const float g = float(std::pow(10.0, peakDb / 20.0) / p);
        for (Buffer& c : out.channels)
            for (float& x : c) x *= g;
        const std::string path = outDir + "/" + job.file;
        if (endsWith(job.file, ".wav")) {
            // A .wav must hold one channel; an .mp3 may hold one or two.
            if (out.channels.size() != 1) throw BuildError("a .wav sound must be mono");
            writeWav(path, out.channels[0]);
        } else {
            std::vector<const Buffer*> channels;
            for (const Buffer& c : out.channels) channels.push_back(&c);
            writeMp3(path, channels);
        }
    } catch (const std::exception& e) {
        job.error = job.source + ": " + e.what();
    }
}

}  // namespace

std::vector<std::string> buildSounds(const std::string& sourceDir, const std::string& outDir) {
    std::vector<std::string> written;
    std::error_code ec;
    if (!std::filesystem::is_directory(sourceDir, ec)) return written;
    std::vector<std::string> sources;
    for (const auto& entry : std::filesystem::directory_iterator(sourceDir, ec))
        if (entry.path().extension() == ".plist") sources.push_back(entry.path().string());
    std::sort(sources.begin(), sources.end());

    std::vector<Job> jobs;
    std::set<std::string> names;
    for (const std::string& source : sources) {
        std::string error;
        std::optional<Value> recipe = PropertyList::readFile(source, &error);
        if (!recipe) throw BuildError(error);
        if (!recipe->isDictionary()) throw BuildError(source + ": the root is not a dictionary");
        const Value& file = (*recipe)["file"];
        if (!file.isString() || !isPlainFileName(file.asString()) ||
            !(endsWith(file.asString(), ".wav") || endsWith(file.asString(), ".mp3")))
            throw BuildError(source + ": \"file\" must be a plain .wav or .mp3 name");
        // The same output name from two recipes is refused before any rendering starts.
        if (!names.insert(file.asString()).second) throw BuildError(source + ": a second recipe for " + file.asString());
        jobs.push_back({source, std::move(*recipe), file.asString(), ""});
    }
    // The sounds are independent: render them on a few threads, long ones
    // (music) first.
    std::vector<size_t> order(jobs.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    // The comparison puts .mp3 jobs first, and the stable sort keeps name order within each group.
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        return endsWith(jobs[a].file, ".mp3") > endsWith(jobs[b].file, ".mp3");
    });
    std::atomic<size_t> next{0};
    // hardware_concurrency may report 0, so there is at least one worker and at most four.
    const unsigned workers = std::max(1u, std::min(4u, std::thread::hardware_concurrency()));
    std::vector<std::thread> threads;
    for (unsigned w = 0; w < workers; ++w)
        threads.emplace_back([&] {
            // fetch_add hands each index to exactly one worker, and each job writes only its own
            // Job, so the workers share nothing else.
            for (size_t k; (k = next.fetch_add(1)) < order.size();) renderJob(jobs[order[k]], outDir);
        });
    for (std::thread& t : threads) t.join();
    // Errors are raised only after every thread has joined, the first in source order. Files from
    // the jobs that succeeded remain written.
    for (const Job& job : jobs) {
        if (!job.error.empty()) throw BuildError(job.error);
        written.push_back(outDir + "/" + job.file);
    }
    return written;
}
