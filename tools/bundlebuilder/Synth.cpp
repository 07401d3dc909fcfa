/*
 * Implements the synthesiser. A splitmix-style generator supplies noise and random parameters, and
 * biquads built from normalised coefficients run one sample at a time. Oscillator, envelope and
 * mixing helpers produce and reshape float buffers at kRate. Loop rendering depends on mixInto
 * wrapping indices modulo the destination length and on filterLoop warming a filter over the whole
 * buffer before its kept pass. The writers clamp and interleave channels, then encode them with
 * libsndfile into a growing in-memory file through virtual I/O callbacks, passing the bytes on
 * only after every frame was written and the file closed cleanly.
 */
#include "Synth.h"

#include <sndfile.h>

#include <algorithm>
#include <cstring>

#include "BundleBuilder.h"

namespace synth {

// Adds a fixed odd increment to the state, wrapping modulo 2^64, then scrambles a copy with two
// xor-shift-multiply rounds and a final xor-shift, so neighbouring states still give unrelated
// outputs.
uint64_t Rng::next() {
    uint64_t z = (_state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// Four uniforms sum to mean 2 with variance 4/12; subtracting 2 centres the sum, and the factor
// lifts its deviation from about 0.577 to about 1, so results stay within about ±3.46.
double Rng::gauss() { return (uniform() + uniform() + uniform() + uniform() - 2.0) * 1.7320508; }

namespace {
struct Coeffs {
    double w, cw, sw, alpha;
};
// Clamps to 1 Hz … 0.49·kRate (21609 Hz) so w stays inside (0, π) and sin(w) is positive; 1000 Hz
// with q 0.7071 gives w ≈ 0.1425 and alpha ≈ 0.1004.
Coeffs coeffs(double freq, double q) {
    freq = std::clamp(freq, 1.0, kRate * 0.49);
    Coeffs c;
    c.w = kTwoPi * freq / kRate;
    c.cw = std::cos(c.w);
    c.sw = std::sin(c.w);
    c.alpha = c.sw / (2.0 * q);
    return c;
}
Biquad make(double b0, double b1, double b2, double a0, double a1, double a2) {
    Biquad f;
    f.b0 = b0 / a0;
    f.b1 = b1 / a0;
    f.b2 = b2 / a0;
    f.a1 = a1 / a0;
    f.a2 = a2 / a0;
    return f;
}
}  // namespace

Biquad Biquad::lowpass(double freq, double q) {
    const Coeffs c = coeffs(freq, q);
    return make((1 - c.cw) / 2, 1 - c.cw, (1 - c.cw) / 2, 1 + c.alpha, -2 * c.cw, 1 - c.alpha);
}

Biquad Biquad::highpass(double freq, double q) {
    const Coeffs c = coeffs(freq, q);
    return make((1 + c.cw) / 2, -(1 + c.cw), (1 + c.cw) / 2, 1 + c.alpha, -2 * c.cw, 1 - c.alpha);
}

// The alpha, 0, -alpha numerator puts zeros at DC and Nyquist and gives unity gain at the centre
// frequency whatever q is.
Biquad Biquad::bandpass(double freq, double q) {
    const Coeffs c = coeffs(freq, q);
    return make(c.alpha, 0, -c.alpha, 1 + c.alpha, -2 * c.cw, 1 - c.alpha);
}

// a = 10^(gainDb/40) is the square root of the linear gain, so the centre is scaled by a²: 6 dB
// gives a ≈ 1.413 and about ×2, while 0 dB makes numerator equal denominator and passes input
// unchanged.
Biquad Biquad::peaking(double freq, double q, double gainDb) {
    const Coeffs c = coeffs(freq, q);
    const double a = std::pow(10.0, gainDb / 40.0);
    return make(1 + c.alpha * a, -2 * c.cw, 1 - c.alpha * a, 1 + c.alpha / a, -2 * c.cw, 1 - c.alpha / a);
}

void filter(Buffer& buf, Biquad f) {
    for (float& x : buf) x = f.process(x);
}

void filterLoop(Buffer& buf, Biquad f) {
    // Lead-in passes settle the state on the circle; the kept pass starts
    // from the state the end leaves.
    for (int pass = 0; pass < 2; ++pass)
        for (float x : buf) f.process(x);
    // This pass continues from the state the lead-in left at the buffer's end, so buf[0] is
    // filtered as if the last sample came just before it.
    for (float& x : buf) x = f.process(x);
}

Buffer noise(Rng& rng, size_t length) {
    Buffer b(length);
    for (float& x : b) x = rng.bipolar();
    return b;
}

// Each k adds a sine with exactly k cycles over n samples at a random phase, its amplitude drawn
// from [0.5, 1) and divided by √k; for {1, 4} the 4-cycle term gets an amplitude in [0.25, 0.5).
Buffer loopCurve(Rng& rng, size_t n, std::initializer_list<int> cycles) {
    Buffer c(n, 0.0f);
    for (int k : cycles) {
        const double phase = rng.range(0, kTwoPi), amp = rng.range(0.5, 1.0) / std::sqrt(double(k));
        for (size_t i = 0; i < n; ++i) c[i] += float(amp * std::sin(kTwoPi * k * double(i) / double(n) + phase));
    }
    // Min-max scaling maps the sum onto 0…1; a flat sum becomes 0.5 everywhere, and for n = 0 the
    // guards keep the empty range from being dereferenced.
    const auto [lo, hi] = std::minmax_element(c.begin(), c.end());
    const float low = n ? *lo : 0.0f, high = n ? *hi : 0.0f;
    for (float& x : c) x = high > low ? (x - low) / (high - low) : 0.5f;
    return c;
}

// With loop, indices are reduced modulo dst's size and negative remainders shifted up, so offset
// -3 into 10 samples puts src[0] at 7, and a source longer than dst wraps onto itself. Without
// loop, out-of-range samples are skipped. An empty dst returns before the modulo.
void mixInto(Buffer& dst, const Buffer& src, long offset, float gain, bool loop) {
    const long n = long(dst.size());
    if (n == 0) return;
    for (size_t i = 0; i < src.size(); ++i) {
        long j = offset + long(i);
        if (loop) {
            j %= n;
            if (j < 0) j += n;
        } else if (j < 0 || j >= n) {
            continue;
        }
        dst[size_t(j)] += gain * src[i];
    }
}

// Rounds to the nearest sample and floors at zero: 0.5 s gives 22050, and a negative time gives 0.
size_t samples(double seconds) { return size_t(std::max(0.0, std::round(seconds * kRate))); }

Buffer ping(double freq, double decay, double length, double phase) {
    Buffer b(samples(length));
    for (size_t i = 0; i < b.size(); ++i) {
        const double t = double(i) / kRate;
        b[i] = float(std::exp(-t / decay) * std::sin(kTwoPi * freq * t + phase));
    }
    return b;
}

// Frequency moves exponentially, f0·(f1/f0)^(t/length), and phase is accumulated per sample rather
// than computed from t, so the wave stays continuous while f changes; 100→400 Hz over 1 s passes
// 200 Hz at 0.5 s.
Buffer sweep(double f0, double f1, double length, double decay, double attack) {
    Buffer b(samples(length));
    double phase = 0;
    for (size_t i = 0; i < b.size(); ++i) {
        const double t = double(i) / kRate;
        const double f = f0 * std::pow(f1 / f0, t / length);
        phase += kTwoPi * f / kRate;
        const double env = std::min(1.0, t / std::max(attack, 1e-6)) * std::exp(-t / decay);
        b[i] = float(env * std::sin(phase));
    }
    return b;
}

Buffer burst(Rng& rng, double length, double attack, double decay, Biquad band) {
    Buffer b = noise(rng, samples(length));
    filter(b, band);
    envelopeAD(b, attack, decay);
    return b;
}

void fadeIn(Buffer& buf, double seconds) {
    const size_t n = std::min(buf.size(), samples(seconds));
    for (size_t i = 0; i < n; ++i) buf[i] *= float(i) / float(n);
}

void fadeOut(Buffer& buf, double seconds) {
    const size_t n = std::min(buf.size(), samples(seconds));
    for (size_t i = 0; i < n; ++i) buf[buf.size() - 1 - i] *= float(i) / float(n);
}

void envelopeAD(Buffer& buf, double attack, double decay) {
    for (size_t i = 0; i < buf.size(); ++i) {
        const double t = double(i) / kRate;
        const double a = attack > 0 ? std::min(1.0, t / attack) : 1.0;
        buf[i] *= float(a * std::exp(-t / decay));
    }
}

float peak(const Buffer& buf) {
    float p = 0;
    for (float x : buf) p = std::max(p, std::fabs(x));
    return p;
}

// Gain is 10^(dB/20)/peak: a peak of 0.5 normalised to -6 dB gets g ≈ 1.002 and ends near 0.501.
void normalize(Buffer& buf, double peakDb) {
    const float p = peak(buf);
    if (p <= 0) return;
    const float g = float(std::pow(10.0, peakDb / 20.0) / p);
    for (float& x : buf) x *= g;
}

Buffer voice(Rng& rng, double length, double f0Start, double f0End, const std::vector<Formant>& formants,
             double breath, double vibratoHz, double vibratoDepth) {
    const size_t n = samples(length);
    Buffer source(n);
    double phase = 0;
    for (size_t i = 0; i < n; ++i) {
        const double t = double(i) / kRate;
        const double u = t / length;
        double f0 = f0Start * std::pow(f0End / f0Start, u);
        f0 *= 1.0 + vibratoDepth * std::sin(kTwoPi * vibratoHz * t) + 0.004 * rng.gauss();
        phase += f0 / kRate;
        phase -= std::floor(phase);
        // A glottal pulse: a quick rise and a sharper closing.
        const double g = phase < 0.6 ? 0.5 - 0.5 * std::cos(kPi * phase / 0.6)
                                     : std::cos(kPi * 0.5 * (phase - 0.6) / 0.4);
        source[i] = float(g - 0.35 + breath * rng.bipolar());
    }
    Buffer out(n, 0.0f);
    for (const Formant& f : formants) {
        Buffer band = source;
        // q is freq/bandwidth, so a 700 Hz formant 100 Hz wide gets q = 7.
        filter(band, Biquad::bandpass(f.freq, f.freq / f.bandwidth));
        for (size_t i = 0; i < n; ++i) out[i] += float(f.gain) * band[i];
    }
    return out;
}

namespace {

// libsndfile writes into memory; the bundle's atomic write puts the bytes in
// place.
struct MemoryFile {
    Bytes bytes;
    sf_count_t pos = 0;
};
sf_count_t memLength(void* user) { return sf_count_t(static_cast<MemoryFile*>(user)->bytes.size()); }
// Any whence other than SEEK_CUR and SEEK_END counts from 0; results below 0 clamp to 0, and a
// position past the end is kept for the next write to grow the bytes up to.
sf_count_t memSeek(sf_count_t offset, int whence, void* user) {
    auto* m = static_cast<MemoryFile*>(user);
    sf_count_t base = whence == SEEK_CUR ? m->pos : whence == SEEK_END ? sf_count_t(m->bytes.size()) : 0;
    m->pos = std::max<sf_count_t>(0, base + offset);
    return m->pos;
}
sf_count_t memRead(void* ptr, sf_count_t count, void* user) {
    auto* m = static_cast<MemoryFile*>(user);
    const sf_count_t avail = std::max<sf_count_t>(0, sf_count_t(m->bytes.size()) - m->pos);
    const sf_count_t n = std::min(count, avail);
    if (n > 0) std::memcpy(ptr, m->bytes.data() + m->pos, size_t(n));
    m->pos += n;
    return n;
}
// Grows the bytes to pos + count when needed and overwrites in place, so a header rewritten after
// seeking back replaces the earlier one.
sf_count_t memWrite(const void* ptr, sf_count_t count, void* user) {
    auto* m = static_cast<MemoryFile*>(user);
    if (size_t(m->pos + count) > m->bytes.size()) m->bytes.resize(size_t(m->pos + count));
    std::memcpy(m->bytes.data() + m->pos, ptr, size_t(count));
    m->pos += count;
    return count;
}
sf_count_t memTell(void* user) { return static_cast<MemoryFile*>(user)->pos; }

void writeSound(const std::string& path, const std::vector<const Buffer*>& channels, int format) {
    if (channels.empty()) throw BuildError(path + ": no channels");
    const size_t frames = channels[0]->size();
    SF_INFO info{};
    info.samplerate = kRate;
    info.channels = int(channels.size());
    info.format = format;
    if (!sf_format_check(&info)) throw BuildError(path + ": libsndfile cannot write this format");
    MemoryFile memory;
    SF_VIRTUAL_IO io{memLength, memSeek, memRead, memWrite, memTell};
    SNDFILE* file = sf_open_virtual(&io, SFM_WRITE, &info, &memory);
    if (!file) throw BuildError(path + ": " + sf_strerror(nullptr));
    if ((format & SF_FORMAT_TYPEMASK) == SF_FORMAT_MPEG) {
        // Constant bit rate at the compression level's middle: 0 best, 1 smallest.
        int mode = SF_BITRATE_MODE_CONSTANT;
        sf_command(file, SFC_SET_BITRATE_MODE, &mode, sizeof(mode));
        double level = 0.4;
        sf_command(file, SFC_SET_COMPRESSION_LEVEL, &level, sizeof(level));
    }
    const size_t width = channels.size();
    sf_count_t written;
    if ((format & SF_FORMAT_TYPEMASK) == SF_FORMAT_MPEG) {
        // The MPEG writer takes floats: its 16-bit path mixes up stereo.
        std::vector<float> pcm(frames * width);
        for (size_t i = 0; i < frames; ++i)
            for (size_t c = 0; c < width; ++c) pcm[i * width + c] = std::clamp((*channels[c])[i], -1.0f, 1.0f);
        written = sf_writef_float(file, pcm.data(), sf_count_t(frames));
    } else {
        std::vector<short> pcm(frames * width);
        for (size_t i = 0; i < frames; ++i)
            for (size_t c = 0; c < width; ++c) {
                const float x = std::clamp((*channels[c])[i], -1.0f, 1.0f);
                // Clamped, scaled by 32767 and rounded half away from zero: 1.0 → 32767, -1.0 →
                // -32767, 0.5 → 16384.
                pcm[i * width + c] = short(std::lround(x * 32767.0f));
            }
        written = sf_writef_short(file, pcm.data(), sf_count_t(frames));
    }
    // Closing comes before the check so the handle is released even after a short write; both the
    // written count and the close result must succeed before any bytes reach the output.
    const int closed = sf_close(file);
    if (written != sf_count_t(frames) || closed != 0) throw BuildError(path + ": writing the sound failed");
    writeOutput(path, memory.bytes);
}

}  // namespace

void writeWav(const std::string& path, const Buffer& mono) {
    writeSound(path, {&mono}, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
}

void writeMp3(const std::string& path, const std::vector<const Buffer*>& channels) {
    writeSound(path, channels, SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III);
}

}  // namespace synth
