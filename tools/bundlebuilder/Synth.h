#pragma once
// The small synthesiser behind the bundle's sounds: seeded noise, oscillators,
// filters, envelopes and the loop helpers. Loops are rendered on a circle:
// everything written past the end of a loop buffer wraps to its start, and
// filters run over the circle until their state repeats, so a loop's last
// sample leads into its first like any other pair.

#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace synth {

constexpr int kRate = 44100;
constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoPi = 2.0 * kPi;

using Buffer = std::vector<float>;

// splitmix64: the same sequence for the same seed on every machine.
class Rng {
public:
    explicit Rng(uint64_t seed) : _state(seed * 0x9E3779B97F4A7C15ull + 0x2545F4914F6CDD1Dull) {}
    uint64_t next();
    // Uniform in [0, 1).
    double uniform() { return double(next() >> 11) * (1.0 / 9007199254740992.0); }
    // Uniform in [lo, hi).
    double range(double lo, double hi) { return lo + (hi - lo) * uniform(); }
    // Uniform in [-1, 1).
    float bipolar() { return float(uniform() * 2.0 - 1.0); }
    // Roughly normal (sum of four uniforms), mean 0, deviation about 1.
    double gauss();

private:
    uint64_t _state;
};

// RBJ biquad sections.
class Biquad {
public:
    static Biquad lowpass(double freq, double q);
    static Biquad highpass(double freq, double q);
    static Biquad bandpass(double freq, double q);  // peak gain 1
    static Biquad peaking(double freq, double q, double gainDb);
    float process(float x) {
        const double y = b0 * x + z1;
        z1 = b1 * x - a1 * y + z2;
        z2 = b2 * x - a2 * y;
        return float(y);
    }
    void reset() { z1 = z2 = 0.0; }

    double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
    double z1 = 0, z2 = 0;
};

// Runs a filter over a buffer once, from its start.
void filter(Buffer& buf, Biquad f);
// Runs a filter over a loop: the state after a lead-in pass over the circle
// is where the real pass starts, so the end meets the start.
void filterLoop(Buffer& buf, Biquad f);

// A periodic random curve on a loop of n samples: a sum of sines with those
// whole numbers of cycles over the loop, scaled to 0...1.
Buffer loopCurve(Rng& rng, size_t n, std::initializer_list<int> cycles);
// White noise of that length.
Buffer noise(Rng& rng, size_t length);
// Adds src into dst from the offset, with gain; wraps around when loop.
void mixInto(Buffer& dst, const Buffer& src, long offset, float gain, bool loop);

// A damped sinusoid: amplitude * exp(-t / decay) * sin(2 pi f t + phase).
Buffer ping(double freq, double decay, double length, double phase = 0.0);
// A sine sweep from f0 to f1 (exponential) over the length, with an
// exponential decay and a short attack.
Buffer sweep(double f0, double f1, double length, double decay, double attack = 0.002);
// A noise burst shaped by attack and decay, filtered by the band.
Buffer burst(Rng& rng, double length, double attack, double decay, Biquad band);

// Shapes.
void fadeIn(Buffer& buf, double seconds);
void fadeOut(Buffer& buf, double seconds);
void envelopeAD(Buffer& buf, double attack, double decay);
float peak(const Buffer& buf);
// Scales to a peak of that many dBFS (negative); silence stays silent.
void normalize(Buffer& buf, double peakDb);
// Soft saturation, for drive and grit.
inline float softClip(float x) { return std::tanh(x); }

size_t samples(double seconds);

// Voice: a glottal pulse train through vowel formants.
struct Formant {
    double freq, bandwidth, gain;
};
// Pitch follows f0(t) = f0Start -> f0End with vibrato; breath adds noise.
Buffer voice(Rng& rng, double length, double f0Start, double f0End, const std::vector<Formant>& formants,
             double breath, double vibratoHz, double vibratoDepth);

// Writers (libsndfile): 16-bit PCM mono WAV at 44.1 kHz, and MP3 mono or
// stereo (LAME through libsndfile, with its gapless header). They throw
// BuildError on failure.
void writeWav(const std::string& path, const Buffer& mono);
void writeMp3(const std::string& path, const std::vector<const Buffer*>& channels);

}  // namespace synth
