// The menu music and the three theme ambiences: stereo loops of about 48 s,
// rendered on a circle so that their end leads straight into their start.

#include <algorithm>
#include <cmath>

#include "SoundRecipe.h"

using namespace synth;

namespace {

struct Stereo {
    Buffer l, r;
    explicit Stereo(size_t n) : l(n, 0.0f), r(n, 0.0f) {}
    // Adds a mono sound at a place on the circle, panned (-1 left ... 1 right).
    void add(const Buffer& src, long at, float gain, float pan) {
        const float gl = gain * std::sqrt(0.5f * (1.0f - pan)), gr = gain * std::sqrt(0.5f * (1.0f + pan));
        mixInto(l, src, at, gl, true);
        mixInto(r, src, at, gr, true);
    }
};

double midiHz(double note) { return 440.0 * std::pow(2.0, (note - 69.0) / 12.0); }

// A band-limited saw (polyBLEP), with an attack-decay-sustain-release shape.
Buffer saw(double hz, double length, double attack, double decay, double sustain, double release) {
    const size_t n = samples(length + release);
    Buffer b(n);
    const double dt = hz / kRate;
    double phase = 0;
    for (size_t i = 0; i < n; ++i) {
        double v = 2.0 * phase - 1.0;
        if (phase < dt) {
            const double t = phase / dt;
            v -= t + t - t * t - 1.0;
        } else if (phase > 1.0 - dt) {
            const double t = (phase - 1.0) / dt;
            v -= t * t + t + t + 1.0;
        }
        phase += dt;
        if (phase >= 1.0) phase -= 1.0;
        const double t = double(i) / kRate;
        double env;
        if (t < attack) env = t / attack;
        else if (t < length) env = sustain + (1.0 - sustain) * std::exp(-(t - attack) / decay);
        else env = (sustain + (1.0 - sustain) * std::exp(-(length - attack) / decay)) * (1.0 - (t - length) / release);
        b[i] = float(v * std::max(0.0, env));
    }
    return b;
}

// A soft square-ish lead: odd harmonics with vibrato after the onset.
Buffer lead(double hz, double length) {
    const size_t n = samples(length + 0.08);
    Buffer b(n);
    double phase = 0;
    for (size_t i = 0; i < n; ++i) {
        const double t = double(i) / kRate;
        const double vib = t > 0.15 ? 0.006 * std::sin(kTwoPi * 5.5 * t) : 0.0;
        phase += kTwoPi * hz * (1.0 + vib) / kRate;
        double v = 0;
        for (int k = 1; k <= 9; k += 2) {
            if (hz * k > 9000) break;
            v += std::sin(k * phase) / k;
        }
        const double env = std::min(1.0, t / 0.01) * (t < length ? 0.75 + 0.25 * std::exp(-t / 0.1)
                                                                 : 0.75 * (1.0 - (t - length) / 0.08));
        b[i] = float(v * std::max(0.0, env));
    }
    return b;
}

Buffer kick() {
    Buffer k = sweep(150, 45, 0.35, 0.12, 0.001);
    Buffer c = ping(1800, 0.002, 0.01);
    mixInto(k, c, 0, 0.3f, false);
    return k;
}

Buffer snare(Rng& rng) {
    Buffer s = burst(rng, 0.25, 0.0005, 0.09, Biquad::bandpass(2200, 0.7));
    for (float& x : s) x *= 2.5f;
    Buffer t = ping(185, 0.05, 0.25);
    mixInto(s, t, 0, 0.6f, false);
    return s;
}

Buffer hat(Rng& rng, double decay) { return burst(rng, decay * 5, 0.0003, decay, Biquad::highpass(7500, 0.7)); }

}  // namespace

// 120 beats a minute, 24 bars of 4/4: Am F C G | Am F G E, three times: the
// groove, the tune on top, then driven power chords under the tune an octave
// down, with a fill that leads back to the start.
RenderedSound renderSoundtrack(const SoundRecipe& r) {
    Rng rng(r.seed());
    const double bpm = r.num("bpm", 120);
    const int bars = int(r.num("bars", 24));
    const double beat = 60.0 / bpm;
    const size_t n = samples(bars * 4 * beat);
    Stereo mix(n);
    auto at = [&](double beats) { return long(std::round(beats * beat * kRate)); };

    const int roots[8] = {45, 41, 48, 43, 45, 41, 43, 40};
    const int chords[8][3] = {{57, 60, 64}, {53, 57, 60}, {55, 60, 64}, {55, 59, 62},
                              {57, 60, 64}, {53, 57, 60}, {55, 59, 62}, {52, 56, 59}};
    struct Note {
        double beat, length;
        int midi;
    };
    const std::vector<Note> tune[8] = {
        {{0, 1, 76}, {1, 0.5, 72}, {1.5, 0.5, 74}, {2, 1.5, 76}},
        {{0, 1, 81}, {1, 0.5, 79}, {1.5, 0.5, 77}, {2, 1, 76}, {3, 0.5, 72}, {3.5, 0.5, 74}},
        {{0, 1.5, 76}, {1.5, 0.5, 79}, {2, 1, 76}, {3, 1, 74}},
        {{0, 1, 74}, {1, 1, 71}, {2, 1, 67}, {3, 1, 71}},
        {{0, 0.5, 76}, {0.5, 0.5, 76}, {1, 1, 81}, {2, 0.5, 79}, {2.5, 0.5, 76}, {3, 1, 74}},
        {{0, 1, 72}, {1, 1, 69}, {2, 0.5, 72}, {2.5, 0.5, 74}, {3, 1, 77}},
        {{0, 1.5, 74}, {1.5, 0.5, 76}, {2, 0.5, 74}, {2.5, 0.5, 71}, {3, 1, 67}},
        {{0, 1, 68}, {1, 1, 71}, {2, 2, 76}},
    };

    const Buffer kickSound = kick();
    for (int bar = 0; bar < bars; ++bar) {
        const int section = bar / 8, k = bar % 8;
        const double b0 = bar * 4.0;
        // Drums.
        for (int q = 0; q < 4; ++q) {
            if (section > 0 || q % 2 == 0) mix.add(kickSound, at(b0 + q), 0.9f, 0.0f);
            if (q % 2 == 1) mix.add(snare(rng), at(b0 + q), 0.55f, 0.05f);
        }
        if (section == 2 && k % 2 == 1) mix.add(kickSound, at(b0 + 3.5), 0.6f, 0.0f);
        for (int e = 0; e < 8; ++e) {
            const bool open = e % 4 == 3 && section > 0;
            mix.add(hat(rng, open ? 0.12 : 0.025), at(b0 + e * 0.5), e % 2 ? 0.22f : 0.3f, 0.35f);
        }
        if (bar == bars - 1)
            for (int s = 0; s < 4; ++s) mix.add(snare(rng), at(b0 + 3 + s * 0.25), 0.25f + 0.08f * s, -0.1f);
        // Bass: eighths on the root with octave jumps.
        const int pattern[8] = {0, 0, 12, 0, 0, 7, 12, 0};
        for (int e = 0; e < 8; ++e) {
            Buffer b = saw(midiHz(roots[k] + pattern[e]), 0.22, 0.004, 0.12, 0.5, 0.03);
            filter(b, Biquad::lowpass(section == 2 ? 1100 : 800, 1.0));
            mix.add(b, at(b0 + e * 0.5), 0.42f, 0.0f);
        }
        // Pad: the chord, held for the bar, slightly detuned left and right.
        for (int v = 0; v < 3; ++v) {
            for (int side = 0; side < 2; ++side) {
                const double cents = side ? 6.0 : -6.0;
                Buffer p = saw(midiHz(chords[k][v] + cents / 100.0), 4 * beat, 0.25, 1.0, 0.7, 0.35);
                filter(p, Biquad::lowpass(1600, 0.7));
                mix.add(p, at(b0), section == 2 ? 0.07f : 0.1f, side ? 0.7f : -0.7f);
            }
        }
        // Power chords in the last section.
        if (section == 2) {
            for (int e = 0; e < 8; ++e) {
                Buffer pc = saw(midiHz(roots[k] + 12), 0.2, 0.003, 0.1, 0.6, 0.03);
                Buffer fifth = saw(midiHz(roots[k] + 19), 0.2, 0.003, 0.1, 0.6, 0.03);
                for (size_t i = 0; i < pc.size(); ++i) pc[i] = softClip(2.5f * (pc[i] + 0.8f * fifth[i]));
                filter(pc, Biquad::lowpass(2400, 0.8));
                mix.add(pc, at(b0 + e * 0.5), 0.16f, e % 2 ? 0.45f : -0.45f);
            }
        }
        // The tune, with an echo three eighths later on the other side.
        if (section > 0) {
            const int shift = section == 2 ? -12 : 0;
            for (const Note& note : tune[k]) {
                Buffer l = lead(midiHz(note.midi + shift), note.length * beat * 0.92);
                filter(l, Biquad::lowpass(section == 2 ? 2500 : 3800, 0.7));
                mix.add(l, at(b0 + note.beat), 0.2f, -0.2f);
                mix.add(l, at(b0 + note.beat + 1.5), 0.07f, 0.6f);
            }
        }
    }
    for (Buffer* c : {&mix.l, &mix.r}) {
        filterLoop(*c, Biquad::highpass(30, 0.7));
        const float p = std::max(peak(mix.l), peak(mix.r));
        for (float& x : *c) x = softClip(1.4f * x / p);
    }
    return {{std::move(mix.l), std::move(mix.r)}};
}

namespace {

// Gusts: a low rush and a whistle that rise and fall together.
void wind(Rng& rng, Stereo& out, double level) {
    const size_t n = out.l.size();
    const Buffer gust = loopCurve(rng, n, {2, 3, 5, 7, 11, 13});
    for (Buffer* c : {&out.l, &out.r}) {
        Buffer low = noise(rng, n), whistle = noise(rng, n);
        filterLoop(low, Biquad::bandpass(380, 0.6));
        filterLoop(whistle, Biquad::bandpass(950, 5));
        for (size_t i = 0; i < n; ++i) {
            const float g = 0.2f + 0.8f * std::pow(gust[i], 1.5f);
            (*c)[i] += float(level) * (2.0f * g * low[i] + 2.5f * g * g * g * whistle[i]);
        }
    }
}

}  // namespace

namespace {

// Leaves: high rustling that comes in breaths, denser when the air moves.
void leaves(Rng& rng, Stereo& out, double level) {
    const size_t n = out.l.size();
    const Buffer breeze = loopCurve(rng, n, {3, 4, 7, 9, 15});
    for (Buffer* c : {&out.l, &out.r}) {
        Buffer rustle = noise(rng, n), flutter = noise(rng, n);
        filterLoop(rustle, Biquad::highpass(1800, 0.7));
        filterLoop(rustle, Biquad::lowpass(7000, 0.7));
        // A quick random flutter of the leaves (a few times a second).
        filterLoop(flutter, Biquad::lowpass(7, 0.7));
        const float fp = std::max(1e-6f, peak(flutter));
        for (size_t i = 0; i < n; ++i) {
            const float f = std::fabs(flutter[i]) / fp;
            (*c)[i] += float(level) * rustle[i] * (0.15f + breeze[i] * (0.3f + 0.9f * f * f));
        }
    }
}

// A bird call: a few quick whistled syllables.
void birds(Rng& rng, Stereo& out, int calls, double level) {
    const size_t n = out.l.size();
    for (int c = 0; c < calls; ++c) {
        const long start = long(rng.uniform() * double(n));
        const int syllables = 2 + int(rng.uniform() * 5);
        const double base = rng.range(2400, 4200);
        const float pan = float(rng.range(-0.8, 0.8)), gain = float(level * rng.range(0.4, 1.0));
        const bool falling = rng.uniform() < 0.5;
        long t = start;
        for (int s = 0; s < syllables; ++s) {
            const double len = rng.range(0.04, 0.11);
            const double f0 = base * rng.range(0.9, 1.1), f1 = f0 * (falling ? rng.range(0.6, 0.8) : rng.range(1.2, 1.5));
            Buffer chirp = sweep(f0, f1, len, 1.0, 0.004);
            Buffer over = sweep(2 * f0, 2 * f1, len, 1.0, 0.004);
            for (size_t i = 0; i < chirp.size(); ++i) {
                const double w = std::sin(kPi * double(i) / double(chirp.size()));
                chirp[i] = float(w * (chirp[i] + 0.15 * over[i]));
            }
            out.add(chirp, t, gain, pan);
            t += long((len + rng.range(0.03, 0.09)) * kRate);
        }
    }
}

// Crickets: each sings chirps of a few pulses on its own carrier, at its own
// steady pace that fits the loop a whole number of times.
void crickets(Rng& rng, Stereo& out, double level) {
    const size_t n = out.l.size();
    const double carriers[] = {4300, 4750, 5200, 3900};
    for (int k = 0; k < 4; ++k) {
        const double pace = double(n) / std::round(double(n) / (rng.range(0.45, 0.8) * kRate));
        const double pulseRate = rng.range(24, 32);
        const int pulses = 3 + int(rng.uniform() * 3);
        const float pan = float(rng.range(-0.9, 0.9)), gain = float(level * (k == 3 ? 0.35 : rng.range(0.6, 1.0)));
        const size_t pulseLen = samples(0.45 / pulseRate);
        Buffer pulse(pulseLen);
        for (size_t i = 0; i < pulseLen; ++i)
            pulse[i] = float(std::sin(kPi * double(i) / double(pulseLen)) *
                             std::sin(kTwoPi * carriers[k] * double(i) / kRate));
        const double offset = rng.uniform() * pace;
        for (double chirp = offset; chirp < double(n) + offset; chirp += pace)
            for (int p = 0; p < pulses; ++p) out.add(pulse, long(chirp + p * kRate / pulseRate), gain, pan);
    }
}

// A soft night breeze under the crickets.
void hush(Rng& rng, Stereo& out, double level) {
    const size_t n = out.l.size();
    const Buffer swell = loopCurve(rng, n, {2, 3, 5});
    for (Buffer* c : {&out.l, &out.r}) {
        Buffer b = noise(rng, n);
        filterLoop(b, Biquad::lowpass(500, 0.7));
        for (size_t i = 0; i < n; ++i) (*c)[i] += float(level) * b[i] * (0.4f + 0.6f * swell[i]);
    }
}

}  // namespace

// "scene": "wind" (gusts), "woods" (leaves and birds) or "night" (crickets).
RenderedSound renderAmbience(const SoundRecipe& r) {
    Rng rng(r.seed());
    const size_t n = samples(r.num("duration", 48));
    Stereo out(n);
    const Value& scene = r.v["scene"];
    const std::string name = scene.isString() ? scene.asString() : "";
    if (name == "wind") {
        wind(rng, out, 1.0);
    } else if (name == "woods") {
        leaves(rng, out, 1.0);
        birds(rng, out, int(r.num("calls", 26)), 0.35);
    } else if (name == "night") {
        hush(rng, out, 0.5);
        crickets(rng, out, 0.3);
    } else {
        throw BuildError("\"scene\" must be wind, woods or night");
    }
    return {{std::move(out.l), std::move(out.r)}};
}
