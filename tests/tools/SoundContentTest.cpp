// The bundle's sounds, as the game's readers decode them: formats, levels,
// lengths by kind, seamless loops, engine pitches and that no two are alike.

#include <gtest/gtest.h>

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>

#include "CDAudioFileReaders.h"
#include "PropertyList.h"
#include "TestPaths.h"
#include "TestSupport.h"

namespace fs = std::filesystem;

namespace {

// One bundle sound with its recipe. samples holds one vector per channel, each of the same length.
struct Sound {
    std::string file;
    Value recipe;
    int channels = 0;
    int rate = 0;
    std::vector<std::vector<float>> samples;  // per channel, -1...1

    // Without a string "kind" this returns "", which LevelsAndLengthsFitTheirKind reports as an
    // unknown kind.
    std::string kind() const { return recipe["kind"].isString() ? recipe["kind"].asString() : ""; }
    // Counts frames from the first channel; it is zero for a sound that didn't decode.
    size_t frames() const { return samples.empty() ? 0 : samples[0].size(); }
    // A rate of zero means the sound didn't decode, and the check avoids dividing by it.
    double seconds() const { return rate ? double(frames()) / rate : 0.0; }
    // Averages the channels: a stereo frame of 0.5 and -0.5 gives 0.
    std::vector<float> mono() const {
        std::vector<float> m(frames(), 0.0f);
        for (const auto& c : samples)
            for (size_t i = 0; i < m.size(); ++i) m[i] += c[i] / float(samples.size());
        return m;
    }
};

// Every fixed sound of the game.
const std::vector<std::string> kSoundNames = {
    "soundtrack.mp3", "ambience_wind.mp3", "ambience_woods.mp3", "ambience_night.mp3", "click.wav", "onGravel.wav",
    "brake1.wav", "air2.wav", "snowScrape.wav", "rocketLoad.wav", "rocket.wav", "impactGravel.wav",
    "metalCrash1.wav", "metalCrash2.wav", "metalCrash3.wav", "softIdle.wav", "motor.wav", "motor125ccmIdle.wav",
    "motor125ccm.wav", "vintage2.wav", "motorIdle002.wav", "motor2.wav", "quad2000x.wav", "harley_idle.wav",
    "harley_loop.wav", "futureIdle03.wav", "futureBikeMotor.wav", "tankIdle.wav", "tank7.wav",
    "speedbike_idle1.wav", "engineSpeed.wav", "rocketIdle04.wav", "bodyImpact1.wav", "bodyImpact2.wav",
    "bodyImpact3.wav", "bodyImpact4.wav", "bones1.wav", "bones2.wav", "bones3.wav", "bones4.wav", "bones5.wav",
    "grunt1.wav", "grunt2.wav", "grunt3.wav", "grunt4.wav", "femalePain1.wav", "femalePain2.wav",
    "femalePain3.wav", "metalstress.wav", "flap.mp3", "birdshred.wav", "crow.wav", "splash.mp3", "woodRattle.wav",
    "parachuteOpen.wav", "finished.wav", "applauseGoal.wav", "gravel1.wav", "gravel2.wav", "buzz.wav",
    "starSmash.wav", "unlockBike.wav"};

// Sounds the test levels' objects name (a trigger's, a dropping stone's, a
// sound source's), made by the same recipes.
const std::vector<std::string> kLevelSoundNames = {"rumble.wav", "rockLoose.wav", "waterfall.wav"};

// Decodes the bundle's sounds once for the whole suite.
class SoundContentTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Reads each plist in the content sounds folder and skips files that don't parse. Each
        // recipe's "file" names the bundle file to decode. The map is keyed by that name, so two
        // recipes naming one file leave only the last.
        sounds = new std::map<std::string, Sound>();
        for (const auto& entry : fs::directory_iterator(std::string(VM_CONTENT_DIR) + "/sounds")) {
            std::optional<Value> recipe = PropertyList::readFile(entry.path().string());
            if (!recipe) continue;
            Sound s;
            s.file = (*recipe)["file"].asString();
            s.recipe = *recipe;
            uint32_t size = 0;
            int format = 0;
            auto data = readAudioFileForOpenAL(std::string(VM_BUNDLE_DIR) + "/" + s.file, size, format, s.rate);
            if (data) {
                // Any other format gives 0 channels and no samples, which the first test reports
                // as "does not decode".
                s.channels = format == kCDFormatStereo16 ? 2 : format == kCDFormatMono16 ? 1 : 0;
                const auto* pcm = reinterpret_cast<const int16_t*>(data.get());
                // size counts bytes of interleaved 16-bit PCM: bytes / 2 gives samples, and /
                // channels gives frames. For example, 88200 mono bytes make 44100 frames, one
                // second.
                const size_t frames = s.channels ? size / 2 / size_t(s.channels) : 0;
                s.samples.assign(size_t(s.channels), std::vector<float>(frames));
                for (size_t i = 0; i < frames; ++i)
                    for (int c = 0; c < s.channels; ++c)
                        s.samples[size_t(c)][i] = pcm[i * size_t(s.channels) + size_t(c)] / 32768.0f;
            }
            (*sounds)[s.file] = std::move(s);
        }
    }
    static void TearDownTestSuite() {
        delete sounds;
        sounds = nullptr;
    }
    static std::map<std::string, Sound>* sounds;
};
// Filled once in SetUpTestSuite and shared by every test of the suite.
std::map<std::string, Sound>* SoundContentTest::sounds = nullptr;

// Amplitude in decibels; the 1e-9 floor turns silence into -180 dB instead of minus infinity.
double dbfs(double v) { return 20.0 * std::log10(std::max(v, 1e-9)); }

// The period of a repeating signal, in seconds, near the expected one: the
// shortest lag whose autocorrelation comes close to the best in range.
double measuredFundamental(const std::vector<float>& x, int rate, double expected) {
    // Averaging blocks keeps about 200 samples per period.
    const int block = std::max(1, int(rate / (expected * 200)));
    // For example, rate 44100 and expected 50 Hz give block = int(44100 / 10000) = 4, so d runs at
    // 11025 per second with about 220 samples per period. A tail too short for a full block is
    // dropped.
    std::vector<double> d(x.size() / size_t(block));
    for (size_t i = 0; i < d.size(); ++i) {
        double s = 0;
        for (int k = 0; k < block; ++k) s += x[i * size_t(block) + size_t(k)];
        d[i] = s / block;
    }
    const double r = double(rate) / block;
    // Searches periods for frequencies from expected * 2.5 down to expected / 2.5: at r 11025 and
    // 50 Hz, lo = 88 and hi = 551. hi is capped at half of d, so every lag compares at least half
    // the data.
    const size_t lo = size_t(r / (expected * 2.5)), hi = std::min(d.size() / 2, size_t(r / (expected / 2.5)));
    // Sized hi + 2 so that the refinement below can read corr[lag + 1] when lag is hi.
    std::vector<double> corr(hi + 2, 0.0);
    double best = 0;
    // Computes one lag past hi for that neighbour, but takes best only over lo…hi.
    for (size_t lag = lo; lag <= hi + 1; ++lag) {
        double s = 0, e1 = 0, e2 = 0;
        for (size_t i = 0; i + lag < d.size(); ++i) {
            s += d[i] * d[i + lag];
            e1 += d[i] * d[i];
            e2 += d[i + lag] * d[i + lag];
        }
        // Normalised to -1…1; the 1e-12 keeps silent blocks from dividing by zero.
        corr[lag] = s / std::sqrt(e1 * e2 + 1e-12);
        if (lag <= hi) best = std::max(best, corr[lag]);
    }
    // The first lag that comes close to the best starts the period's peak;
    // ripples of high partials make local maxima just before it, so the
    // peak is the best lag within a tenth of a period from there.
    size_t first = lo;
    while (first <= hi && corr[first] < 0.85 * best) ++first;
    // No lag reaches 85% of the best, for instance when every correlation is negative and best
    // stays 0.
    if (first > hi) return 0.0;
    size_t lag = first;
    // Looks up to a tenth past first, capped at hi: first 200 searches 200…220.
    for (size_t l = first; l <= std::min(hi, first + first / 10); ++l)
        if (corr[l] > corr[lag]) lag = l;
    // Lag lo has no lower neighbour in the range, so it is returned unrefined.
    if (lag <= lo) return r / double(lag);
    // Parabolic refinement of the peak.
    const double a = corr[lag - 1], b = corr[lag], c = corr[lag + 1];
    // Vertex of the parabola through the three points. For a = 0.8, b = 1, c = 0.9: shift = 0.5 *
    // -0.1 / -0.3 ≈ 0.17, toward c. A flat triple has a zero denominator and gets no shift.
    const double shift = (a - 2 * b + c) != 0 ? 0.5 * (a - c) / (a - 2 * b + c) : 0.0;
    return r / (double(lag) + shift);
}

}  // namespace

TEST_F(SoundContentTest, EveryFixedSoundHasOneRecipeAndDecodesThroughOurReaders) {
    std::set<std::string> expected(kSoundNames.begin(), kSoundNames.end()), found;
    expected.insert(kLevelSoundNames.begin(), kLevelSoundNames.end());
    for (const auto& [file, s] : *sounds) found.insert(file);
    // A set would swallow a name repeated in kSoundNames, so the list's own size is checked too.
    EXPECT_EQ(found, expected);
    EXPECT_EQ(kSoundNames.size(), 62u);
    for (const auto& [file, s] : *sounds) {
        SCOPED_TRACE(file);
        // The ASSERT ends the whole test at the first sound that doesn't decode, not just this
        // iteration.
        ASSERT_FALSE(s.samples.empty()) << "does not decode";
        EXPECT_EQ(s.rate, 44100);
        const bool music = s.kind() == "music";
        EXPECT_EQ(s.channels, music ? 2 : 1);
        // The container is what the name says: 16-bit PCM WAV, or MP3.
        SF_INFO info{};
        // Opens the file with libsndfile, apart from the game's reader, to check the container
        // itself.
        SNDFILE* f = sf_open((std::string(VM_BUNDLE_DIR) + "/" + file).c_str(), SFM_READ, &info);
        ASSERT_TRUE(f);
        sf_close(f);
        if (file.ends_with(".wav")) {
            EXPECT_EQ(info.format, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
        } else {
            EXPECT_EQ(info.format & SF_FORMAT_TYPEMASK, SF_FORMAT_MPEG);
            // The encoder's gapless header: a decoder trims the encoder's
            // delay and padding, so a loop decodes to its exact length.
            const std::optional<Bytes> bytes = readFileBytes(std::string(VM_BUNDLE_DIR) + "/" + file);
            ASSERT_TRUE(bytes);
            // Copies at most 512 bytes, or the whole file if it is shorter, before searching for
            // the header tags.
            const std::string head(bytes->begin(), bytes->begin() + std::min<size_t>(bytes->size(), 512));
            EXPECT_NE(head.find("Info"), std::string::npos);
            EXPECT_NE(head.find("LAME"), std::string::npos);
        }
        if (music) {
            const Value& r = s.recipe;
            // Without "duration", bars * 4 beats * 60 / bpm: 32 bars at 120 bpm give 64 s, so the
            // test expects 2,822,400 frames.
            const double seconds = r["duration"].isNumber()
                                       ? r["duration"].doubleValue()
                                       : r["bars"].doubleValue() * 4 * 60 / r["bpm"].doubleValue();
            EXPECT_EQ(s.frames(), size_t(std::lround(seconds * 44100)));
        }
    }
}

TEST_F(SoundContentTest, LevelsAndLengthsFitTheirKind) {
    for (const auto& [file, s] : *sounds) {
        SCOPED_TRACE(file);
        float peak = 0;
        size_t fullScale = 0;
        for (const auto& c : s.samples)
            for (float x : c) {
                peak = std::max(peak, std::fabs(x));
                // The threshold catches the three extreme codes: 32767, -32767 and -32768.
                if (std::fabs(x) >= 32767.0f / 32768.0f) ++fullScale;
            }
        // -12 to -0.5 dBFS is a peak between about 0.25 and 0.944.
        EXPECT_GE(dbfs(peak), -12.0);
        EXPECT_LE(dbfs(peak), -0.5);
        EXPECT_EQ(fullScale, 0u) << "clipped";

        const double t = s.seconds();
        const std::string kind = s.kind();
        if (file == "click.wav") {
            // click.wav gets a tighter limit on top of its kind's range.
            EXPECT_LE(t, 0.1);
        }
        if (kind == "oneshot") {
            EXPECT_GT(t, 0.02);
            EXPECT_LE(t, 3.0);
        } else if (kind == "engine") {
            EXPECT_GE(t, 1.0);
            EXPECT_LE(t, 3.0);
        } else if (kind == "loop") {
            EXPECT_GE(t, 0.5);
            EXPECT_LE(t, 4.0);
        } else if (kind == "music") {
            EXPECT_GE(t, 45.0);
            EXPECT_LE(t, 120.0);
        } else {
            // A recipe with no kind or an unlisted one fails here.
            ADD_FAILURE() << "unknown kind " << kind;
        }
    }
}

TEST_F(SoundContentTest, LoopsAreSeamlessAndEnginesHoldTheirPitch) {
    for (const auto& [file, s] : *sounds) {
        const std::string kind = s.kind();
        if (kind == "oneshot") continue;
        SCOPED_TRACE(file);
        for (const auto& c : s.samples) {
            // Needs over 100 samples, so the step list isn't empty and the percentile means
            // something.
            ASSERT_GT(c.size(), 100u);
            std::vector<float> steps(c.size() - 1);
            for (size_t i = 0; i + 1 < c.size(); ++i) steps[i] = std::fabs(c[i + 1] - c[i]);
            // Partially sorts the absolute steps to find the 99th percentile: 100,000 samples give
            // 99,999 steps, and index 98,999 is used.
            std::nth_element(steps.begin(), steps.begin() + long(steps.size() * 99 / 100), steps.end());
            const float p99 = steps[steps.size() * 99 / 100];
            // When the sound loops, the jump from the last sample back to the first is one more
            // step, and it may not exceed that percentile.
            EXPECT_LE(std::fabs(c.front() - c.back()), p99) << "the seam jumps";
        }
        if (kind == "engine") {
            const double expected = s.recipe["fundamental"].doubleValue();
            const double f = measuredFundamental(s.mono(), s.rate, expected);
            // The measured pitch must be within 5% of the recipe's "fundamental".
            EXPECT_NEAR(f, expected, expected * 0.05);
            // Whole firing cycles: the loop holds a whole number of periods.
            const double cycles = s.seconds() * expected;
            // Uses the expected pitch, not the measured one: 2 s at 45 Hz is 90 cycles, and it may
            // be off by 0.05 of a cycle.
            EXPECT_NEAR(cycles, std::round(cycles), 0.05 * 1);
        }
    }
}

TEST_F(SoundContentTest, NoTwoSoundsAreAlike) {
    std::vector<const Sound*> list;
    std::vector<std::vector<float>> monos;
    for (const auto& [file, s] : *sounds) {
        // The pointers stay valid because the static map isn't changed during the test.
        list.push_back(&s);
        monos.push_back(s.mono());
    }
    // Zero-lag correlation over the shorter length, for every pair: 65 sounds make 2080 pairs. A
    // copy, or a copy with its sign flipped, reaches 1 and fails.
    for (size_t a = 0; a < list.size(); ++a)
        for (size_t b = a + 1; b < list.size(); ++b) {
            const auto& x = monos[a];
            const auto& y = monos[b];
            const size_t n = std::min(x.size(), y.size());
            double s = 0, ex = 0, ey = 0;
            for (size_t i = 0; i < n; ++i) {
                s += double(x[i]) * y[i];
                ex += double(x[i]) * x[i];
                ey += double(y[i]) * y[i];
            }
            EXPECT_LT(std::fabs(s) / std::sqrt(ex * ey + 1e-12), 0.9) << list[a]->file << " and " << list[b]->file;
        }
}

namespace {

std::string recipe(const std::string& body) {
    // Wraps a dict body into a whole plist document.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>" + body + "</dict></plist>\n";
}

}  // namespace

TEST(SoundRecipes, BadRecipesFailTheBuildWithTheReason) {
    const std::string click = "<key>file</key><string>click.wav</string><key>generator</key><string>click</string>";
    struct Case {
        const char* name;
        std::vector<std::string> recipes;
        const char* reason;
    } cases[] = {
        {"unknown generator", {"<key>file</key><string>a.wav</string><key>generator</key><string>kazoo</string>"},
         "unknown generator \"kazoo\""},
        {"folder in the name", {"<key>file</key><string>../a.wav</string><key>generator</key><string>click</string>"},
         "\"file\" must be a plain .wav or .mp3 name"},
        {"other type", {"<key>file</key><string>a.ogg</string><key>generator</key><string>click</string>"},
         "\"file\" must be a plain .wav or .mp3 name"},
        {"two recipes for one file", {click, click}, "a second recipe for click.wav"},
        {"peak above -0.5 dBFS", {click + "<key>peak</key><real>0</real>"}, "\"peak\" must be from -12 to -0.5 dBFS"},
        {"stereo as wave", {"<key>file</key><string>w.wav</string><key>generator</key><string>ambience</string>"
                            "<key>scene</key><string>wind</string><key>duration</key><real>1</real>"},
         "a .wav sound must be mono"},
        {"engine without its pitch", {"<key>file</key><string>e.wav</string><key>generator</key><string>engine</string>"},
         "\"fundamental\" must be a number"},
        {"not a dictionary", {"<array/>"}, "the root is not a dictionary"},
    };
    // Each case writes a minimal fonts.plist and its recipes to a fresh content folder. It then
    // runs the bundle builder without art and expects exit code 1 with the reason in the output.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir content, out;
        writeText(content.file("fonts.plist"),
                  recipe("<key>characters</key><array><array><integer>65</integer><integer>66</integer></array>"
                         "</array><key>bitmapFonts</key><array/>"));
        fs::create_directories(content.file("sounds"));
        for (size_t i = 0; i < c.recipes.size(); ++i) {
            // The "<array/>" case is written as a whole plist whose root is an array, not wrapped
            // in a dict.
            const std::string text = c.recipes[i] == "<array/>"
                                         ? "<?xml version=\"1.0\"?><plist version=\"1.0\"><array/></plist>"
                                         : recipe(c.recipes[i]);
            // Recipe files are named r0, r1 and so on, so the duplicate case gets two files that
            // both name click.wav.
            writeText(content.file("sounds/r" + std::to_string(i) + ".plist"), text);
        }
        CommandResult run = runCommand({VM_BUNDLEBUILDER, "--no-art", content.path(), out.path()});
        EXPECT_EQ(run.exitCode, 1) << run.output;
        EXPECT_NE(run.output.find(c.reason), std::string::npos) << run.output;
    }

    // A good recipe makes its sound.
    TempDir content, out;
    writeText(content.file("fonts.plist"),
              recipe("<key>characters</key><array><array><integer>65</integer><integer>66</integer></array>"
                     "</array><key>bitmapFonts</key><array/>"));
    fs::create_directories(content.file("sounds"));
    writeText(content.file("sounds/click.plist"), recipe(click));
    // The same minimal folder with one good recipe must build, and its click.wav must decode as
    // mono 16-bit at 44100 Hz.
    CommandResult run = runCommand({VM_BUNDLEBUILDER, "--no-art", content.path(), out.path()});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    uint32_t size = 0;
    int format = 0, rate = 0;
    EXPECT_TRUE(readAudioFileForOpenAL(out.file("click.wav"), size, format, rate));
    EXPECT_EQ(format, kCDFormatMono16);
    EXPECT_EQ(rate, 44100);
}
