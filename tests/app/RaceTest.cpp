// Whole races run headless from the command line: `--level`, `--bike` and
// `--seed` start a race at once, a script holds the keys, and the log, the
// store and the track's result file tell how the run went.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "TestPaths.h"
#include "TestSupport.h"

namespace {

struct RaceRun {
    int exitCode = 0;
    std::string output;
    std::vector<int> states;     // the race states in the order logged
    int deathReason = -1;        // of the run's end, -1 when none
    double time = -1;            // of the run's end
    double summaryAfter = -1;    // seconds from the run's end to the summary, -1 when none
};

// Writes the script, runs the game on the test bundle and reads its log.
RaceRun runRace(const TempDir& dir, const std::string& level, const std::string& bike,
                const std::vector<std::string>& script, int frames, const std::string& documents = "",
                const std::string& bundle = VM_TEST_BUNDLE) {
    const std::string scriptFile = dir.file("script-" + level + ".txt");
    std::string text;
    for (const std::string& line : script) text += line + "\n";
    writeText(scriptFile, text);
    CommandResult r = runCommand({VM_PROGRAM, "--fixed-step", "--seed", "1", "--level", level, "--bike", bike, "--input",
                                  scriptFile, "--frames", std::to_string(frames), "--bundle", bundle,
                                  "--documents", documents.empty() ? dir.path() : documents});
    RaceRun run;
    run.exitCode = r.exitCode;
    run.output = r.output;
    // States from the race start (the track's level being built) on.
    bool started = false;
    size_t pos = 0;
    while (pos < r.output.size()) {
        size_t eol = r.output.find('\n', pos);
        if (eol == std::string::npos) eol = r.output.size();
        const std::string line = r.output.substr(pos, eol - pos);
        pos = eol + 1;
        int value = 0;
        double seconds = 0;
        if (size_t at = line.find("race: state "); at != std::string::npos &&
                                                  sscanf(line.c_str() + at, "race: state %d", &value) == 1) {
            if (value == 0) started = true;
            if (started) run.states.push_back(value);
        } else if (size_t at = line.find("race: run ended, death reason "); at != std::string::npos &&
                   sscanf(line.c_str() + at, "race: run ended, death reason %d, time %lf", &value, &seconds) == 2) {
            run.deathReason = value;
            run.time = seconds;
        } else if (size_t at = line.find("race: summary after "); at != std::string::npos &&
                   sscanf(line.c_str() + at, "race: summary after %lf", &seconds) == 1) {
            run.summaryAfter = seconds;
        }
    }
    return run;
}

std::string plistValue(const std::string& file, const std::string& expression) {
    CommandResult r = runPython("import plistlib,sys\nd=plistlib.load(open(sys.argv[1],'rb'))\nprint(" + expression + ")",
                                {file});
    EXPECT_EQ(r.exitCode, 0) << r.output;
    return r.output.substr(0, r.output.find('\n'));
}

// Holds Up (throttle) from the frame on; the bike settles on the start first.
std::vector<std::string> holdUp(int frame) { return {std::to_string(frame) + " key-down Up"}; }

// A whole run to the goal: ready, racing, ended at the goal, and the summary
// on its own once more than 0.75 s passed.
void expectGoalRun(const RaceRun& run) {
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(run.states, (std::vector<int>{0, 1, 3, 4, 6})) << run.output;
    ASSERT_EQ(run.deathReason, 6) << run.output;
    EXPECT_GT(run.time, 0);
    EXPECT_GT(run.summaryAfter, 0.75 - 1e-9);
}

TEST(Race, RidingK01ToTheGoalStoresItsTime) {
    TempDir dir;
    RaceRun run = runRace(dir, "k01", "Dirt Bike", holdUp(90), 1440);
    ASSERT_NO_FATAL_FAILURE(expectGoalRun(run));
    EXPECT_LT(run.summaryAfter, 0.75 + 1.0 / 60);

    const double best = std::stod(plistValue(dir.file("gamedata.plist"), "d['01_best']"));
    EXPECT_NEAR(best, run.time, 1e-3);
    EXPECT_EQ(plistValue(dir.file("gamedata.plist"), "type(d['01_best']).__name__"), "float");
    EXPECT_EQ(plistValue(dir.file("k01.data"), "type(d['bestStars']).__name__"), "int");
    EXPECT_NEAR(std::stod(plistValue(dir.file("k01.data"), "d['bestTime']")), run.time, 1e-3);

    // A slower run (braking on the way) leaves the best time alone.
    std::vector<std::string> slower = holdUp(90);
    slower.push_back("200 key-down Down");
    slower.push_back("230 key-up Down");
    RaceRun third = runRace(dir, "k01", "Dirt Bike", slower, 1540);
    ASSERT_EQ(third.deathReason, 6) << third.output;
    EXPECT_GT(third.time, run.time);
    EXPECT_NEAR(std::stod(plistValue(dir.file("gamedata.plist"), "d['01_best']")), run.time, 1e-3);
}

// A keyboard player holds Up while the track loads: the bike takes no
// throttle while it settles on the start, and the held key starts the run
// once the bike is ready, timed and summed up as any other run.
TEST(Race, AKeyHeldBeforeTheBikeIsReadyStartsTheRunWhenItIs) {
    TempDir dir;
    RaceRun run = runRace(dir, "k01", "Dirt Bike", holdUp(1), 1440);
    ASSERT_NO_FATAL_FAILURE(expectGoalRun(run));
    EXPECT_GT(run.time, 15) << "the clock ran from the start";
    EXPECT_NEAR(std::stod(plistValue(dir.file("gamedata.plist"), "d['01_best']")), run.time, 1e-3);
    EXPECT_NEAR(std::stod(plistValue(dir.file("k01.data"), "d['bestTime']")), run.time, 1e-3);
    EXPECT_GT(std::stoi(plistValue(dir.file("k01.data"), "d['bestStars']")), 0);

    // On k23 the held key used to flip the waiting bike before any run began.
    TempDir steep;
    RaceRun k23 = runRace(steep, "k23", "Dirt Bike", holdUp(1), 240);
    ASSERT_GE(k23.states.size(), 3u) << k23.output;
    EXPECT_EQ(std::vector<int>(k23.states.begin(), k23.states.begin() + 3), (std::vector<int>{0, 1, 3})) << k23.output;

    // A touch held from the first frame (on the throttle half) was taken
    // while the bike settled: it starts nothing and holds nothing.
    TempDir touched;
    RaceRun held = runRace(touched, "k01", "Dirt Bike", {"1 touch-begin 500 300"}, 300);
    ASSERT_EQ(held.exitCode, 0) << held.output;
    EXPECT_EQ(held.states, (std::vector<int>{0, 1})) << held.output;
    EXPECT_EQ(held.deathReason, -1) << held.output;
}

// "wait-racing" holds the script's clock until the run's clock counts: a
// dump 60 frames later shows the HUD's race time at 1.01 s (the frame that
// started the run counted its own tick), however many frames the bike took
// to settle on the start; without the line the frames count from the
// script's start, settling included.
TEST(Race, AScriptCanCountItsFramesFromTheRunsStart) {
    const struct {
        const char* what;
        std::vector<std::string> lines;
        const char* shown;
    } cases[] = {
        {"from the run's start", {"1 key-down Up", "2 wait-racing"}, "1.01"},
        {"from the script's start", {"1 key-down Up"}, "0.95"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        std::vector<std::string> script = c.lines;
        script.push_back("62 dump " + dir.file("hud.txt"));
        RaceRun run = runRace(dir, "k01", "Dirt Bike", script, 70);
        ASSERT_EQ(run.exitCode, 0) << run.output;
        const std::string dump = readText(dir.file("hud.txt"));
        const size_t stats = dump.find("LrStats \"LrStats\"");
        ASSERT_NE(stats, std::string::npos) << dump;
        const size_t label = dump.find("GameEngineScoreLabelBMFont", stats);
        ASSERT_NE(label, std::string::npos) << dump;
        const std::string line = dump.substr(label, dump.find('\n', label) - label);
        EXPECT_NE(line.find(std::string("text=\"") + c.shown + "\""), std::string::npos) << line;
    }
}

TEST(Race, ACrashWaitsForAKeyFromThreeTenthsOfASecond) {
    TempDir dir;
    // Hold the throttle into the wall and tap Enter every 6 frames (0.1 s)
    // from then on: only a tap at least 0.3 s after the crash shows the
    // summary.
    std::vector<std::string> script = holdUp(90);
    for (int frame = 100; frame < 600; frame += 6) {
        script.push_back(std::to_string(frame) + " key-down Return");
        script.push_back(std::to_string(frame + 1) + " key-up Return");
    }
    RaceRun run = runRace(dir, "raceCrash", "Dirt Bike", script, 600);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(run.deathReason, 1) << run.output;
    EXPECT_GE(run.summaryAfter, 0.3) << run.output;
    EXPECT_LT(run.summaryAfter, 0.4 + 1e-6) << run.output;
    // The taps after the summary retry the track; the run itself went 0, 1, 3, 4, 6.
    ASSERT_GE(run.states.size(), 5u) << run.output;
    EXPECT_EQ(std::vector<int>(run.states.begin(), run.states.begin() + 5), (std::vector<int>{0, 1, 3, 4, 6}));
    // A run off the goal stores no best time, and the result file has none.
    EXPECT_EQ(plistValue(dir.file("raceCrash.data"), "d['bestTime']"), "-1.0");
}

TEST(Race, FallingOutOfTheLevelShowsTheSummaryOnItsOwn) {
    TempDir dir;
    RaceRun run = runRace(dir, "raceFall", "Dirt Bike", holdUp(90), 600);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(run.deathReason, 7) << run.output;
    EXPECT_EQ(run.states, (std::vector<int>{0, 1, 3, 4, 6})) << run.output;
    EXPECT_GT(run.summaryAfter, 0.75);
    EXPECT_LT(run.summaryAfter, 0.8);
    // The same run again, from fresh documents, ends at the same time.
    TempDir again;
    EXPECT_EQ(runRace(again, "raceFall", "Dirt Bike", holdUp(90), 600).time, run.time);
}

TEST(Race, AStuntRunCountsABackFlipAndAWheelie) {
    TempDir dir;
    // Off the kicker leaning back for 130 frames: one back flip, landed on
    // the slope behind the lip. Then off the throttle, lean back into a
    // wheelie and hold it with the lean key (6 frames off, 11 on), and let go
    // after more than 50 metres.
    std::vector<std::string> script = {"90 key-down Up", "345 key-down Left", "475 key-up Left", "495 key-up Up",
                                       "500 key-down Left"};
    int frame = 580;
    for (; frame < 740; frame += 17) {
        script.push_back(std::to_string(frame) + " key-up Left");
        script.push_back(std::to_string(frame + 6) + " key-down Left");
    }
    script.push_back(std::to_string(frame) + " key-up Left");
    RaceRun run = runRace(dir, "raceStunt", "Dirt Bike", script, 800);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(run.deathReason, -1) << "the run goes on\n" << run.output;
    const std::string store = dir.file("gamedata.plist");
    EXPECT_EQ(plistValue(store, "d.get('BackFlip360')"), "1");
    EXPECT_EQ(plistValue(store, "d.get('Wheelie50')"), "1");
    EXPECT_EQ(plistValue(store, "[k for k in ('FrontFlip360', 'BackFlip720', 'Wheelie100') if k in d]"), "[]");
    EXPECT_NE(run.output.find("achievement com.vlq.Velmoratrix.UnlockBack360"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("achievement com.vlq.Velmoratrix.UnlockWheelie50"), std::string::npos) << run.output;
}

// A track of the table whose level file the bundle lacks: the start accepts
// the track, the load says the file is missing.
TEST(Race, AMissingLevelFileIsLoggedAndTheBikeFallsOut) {
    TempDir dir;
    const std::filesystem::path bundle = std::filesystem::path(dir.path()) / "bundle";
    std::filesystem::create_directories(bundle);
    for (const auto& entry : std::filesystem::directory_iterator(VM_TEST_BUNDLE))
        if (entry.path().filename() != "k01.landscape")
            std::filesystem::create_symlink(entry.path(), bundle / entry.path().filename());
    RaceRun run = runRace(dir, "k01", "Dirt Bike", holdUp(30), 240, "", bundle.string());
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("Unable to load level 'k01'"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("race: the level \"k01\" has no nodes"), std::string::npos) << run.output;
    // The bike starts at (100, 280) over nothing and never stands ready: it
    // falls out of the level, and the run ends with the fall's instant summary.
    EXPECT_EQ(run.deathReason, 7) << run.output;
    EXPECT_EQ(run.time, 0) << run.output;
    EXPECT_EQ(run.states, (std::vector<int>{0, 1, 4, 6})) << run.output;
    EXPECT_GT(run.summaryAfter, 0.75);
    EXPECT_LT(run.summaryAfter, 0.8);
}

}  // namespace
