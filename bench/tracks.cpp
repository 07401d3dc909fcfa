// Every track of the table that has a level in the default bundle: its load
// and its busiest race frame on the autopilot's run.
//
// Each track runs in a process of its own (as the trackbot rides them), so
// no track inherits another's bodies, pools or random state. The game
// starts offscreen as the program does; then, RIDES times over:
//   load: the track is selected and menu mode left as the track selection
//         does; the frame that builds the race (level file, nodes, terrain
//         bodies, bike, rider) is timed;
//   ride: the standard autopilot rides it to the goal (undrawn frames, the
//         race layer's tick with its physics sub-steps, level objects, bike,
//         effects and camera), each racing frame timed; the frame that ends
//         the run (the result saved, the finish sounds) is not a race frame.
// The load figure is the least of a process's loads and a frame's figure the
// least it took over the process's rides (the rides follow the same run, so
// the least time is the work itself without the machine's noise); the
// busiest frame is the largest of those. Only the frames every ride reached
// count: the first ride of a process can end a few frames after the others,
// and its last frames, timed once, would carry the machine's noise. The
// result and race time are the first ride's.
//
// The whole list runs ROUNDS times over, a process per track each round,
// and a track's rides are merged across processes: each frame's least time
// over every ride, and the least load. The machine's speed drifts over
// minutes (by a fifth and more on a shared host) and one process can run
// slower throughout than another of the same track, so a figure resting on
// one process keeps that process's noise; the busiest of some 80 tracks,
// and its busiest frame, pick up whatever noise one track's least times
// keep (on a busy machine a round's own frame ratio, from its 5 rides
// alone, ranged from 1.6 to 2.4).
// The two ratios (the slowest track's load over the median track's, held to
// 3; the busiest frame over the median track's busiest frame, held to 2)
// are therefore worked out ROUNDS times, each time from every round but one
// merged, and held to their limits by the median of those figures; the
// least and greatest show how much one round's processes move a figure
// (the figures share most of their rides, so their spread is narrower than
// that of independent runs). Each round's own ratios are printed beside
// them, for comparison.
// The table's per-track rows show each track's figures merged over all
// rounds; the exit status is 1 when a median ratio is over its limit.
//
// Environment: VM_BUNDLE the default bundle folder (default: the build's),
// VM_BENCH_ROUNDS the rounds (default 5), VM_BENCH_RIDES the rides per track
// and round (default 3), VM_BENCH_TRACKS a comma-separated list of level
// files to limit the run to.

#include <benchmark/benchmark.h>

#include <SDL.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "AppPaths.h"
#include "BenchSupport.h"
#include "Bike.h"
#include "BikeInfoManager.h"
#include "CCDirector.h"
#include "CCDisplayLink.h"
#include "CCScheduler.h"
#include "Clock.h"
#include "GameClasses.h"
#include "GameEngineAppDelegate.h"
#include "GameEngineGameController.h"
#include "GameEnginePhysicWorld.h"
#include "GameHelper.h"
#include "GameTestDriver.h"
#include "Landscape.h"
#include "Log.h"
#include "LrGame.h"
#include "ScGame.h"
#include "TaskQueue.h"
#include "Track.h"
#include "TrackManager.h"
#include "TrackPack.h"
#include "TrackPilot.h"

namespace {

using Clk = std::chrono::steady_clock;
constexpr double kStep = 1.0 / 60.0;
constexpr int kStartFrames = 3000;
constexpr int kSettleFrames = 120;
// A ride that has not finished by then stops (a track without star times).
constexpr double kRideLimit = 180;

double us(Clk::duration d) { return std::chrono::duration<double, std::micro>(d).count(); }

std::string bundleDir() {
    if (const char* env = std::getenv("VM_BUNDLE")) return env;
    return VM_BUNDLE;
}

int countFromEnv(const char* name, int fallback) {
    const char* env = std::getenv(name);
    const int n = env ? std::atoi(env) : fallback;
    return n > 0 ? n : fallback;
}

int rides() { return countFromEnv("VM_BENCH_RIDES", 3); }
int rounds() { return countFromEnv("VM_BENCH_ROUNDS", 5); }

struct Entry {
    std::string pack, file;
};

// What a track's processes report, and what their reports add up to.
struct Figures {
    std::string result = "no-result";
    double loadUs = 0;           // least of the loads
    std::vector<double> frameUs; // each race frame's least time
    double busiestUs = 0;        // the largest per-frame least time
    double medianFrameUs = 0;    // the median per-frame least time
    int busiestFrame = -1;
    int frames = 0;
    double raceSeconds = 0;
};

// The busiest and the median of the per-frame least times.
void summarizeFrames(Figures& f) {
    f.frames = int(f.frameUs.size());
    if (f.frameUs.empty()) return;
    const auto busiest = std::max_element(f.frameUs.begin(), f.frameUs.end());
    f.busiestUs = *busiest;
    f.busiestFrame = int(busiest - f.frameUs.begin());
    std::vector<double> sorted = f.frameUs;
    std::sort(sorted.begin(), sorted.end());
    f.medianFrameUs = sorted[sorted.size() / 2];
}

// Adds a later round's report to the figures so far: the least load, each
// frame's least time over the frames both reached; the result stays the
// first round's.
void merge(Figures& into, const Figures& round) {
    if (round.frameUs.empty()) return;
    into.loadUs = std::min(into.loadUs, round.loadUs);
    const size_t common = std::min(into.frameUs.size(), round.frameUs.size());
    into.frameUs.resize(common);
    for (size_t i = 0; i < common; ++i) into.frameUs[i] = std::min(into.frameUs[i], round.frameUs[i]);
}

ScGame* gameScene() { return dynamic_cast<ScGame*>(CCDirector::sharedDirector()->runningScene()); }

// One undrawn frame of the program's loop.
void step() {
    MainThreadQueue::shared().drain();
    Clock::advance(kStep);
    CCDirector::sharedDirector()->scheduler()->update(kStep);
}

void backToMenu() {
    ScGame* scene = gameScene();
    if (!scene) return;
    if (scene->getLayerWithName("LrSummary")) scene->hideLayerWithName("LrSummary");
    if (!scene->isMenuActive()) scene->showMenu("LrMenu");
    step();
}

// In the track's own process: starts the game and measures the track.
Figures measure(const Entry& entry) {
    Figures f;
    setLogSink([](const std::string& line) {
        if (line.find("Unable") != std::string::npos || line.find("not found") != std::string::npos)
            fprintf(stderr, "%s\n", line.c_str());
    });
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        f.result = "no-video";
        return f;
    }
    GameRegisterClasses();
    Ref<GameEngineAppDelegate> app = makeRef<GameEngineAppDelegate>();
    if (!app->applicationDidFinishLaunching()) {
        f.result = "no-gl";
        return f;
    }
    for (int i = 0; i < kStartFrames && !gameScene(); ++i) {
        MainThreadQueue::shared().drain();
        Clock::advance(kStep);
        if (CCDisplayLink* link = CCDisplayLink::active()) link->fire(Clock::now());
    }
    if (!gameScene() || !LrGame::current()) {
        f.result = "no-game-scene";
        return f;
    }
    GameEngineGameController* keys = GameEngineGameController::Instance();
    keys->setConnectedController(kGameEngineControllerPlatform);

    TrackManager* manager = TrackManager::Instance();
    std::vector<double> loads;
    std::vector<double> frameUs;
    size_t commonFrames = SIZE_MAX;
    for (int rep = 0; rep < rides(); ++rep) {
        if (!manager->setCurrentPack(entry.pack, entry.file)) {
            f.result = "not-in-table";
            return f;
        }
        Track* track = manager->selectedTrack();
        TrackPack* pack = track->trackPack();
        const std::string bikeName = pack && !pack->requiredBike().empty() ? pack->requiredBike() : "Dirt Bike";
        BikeInfoManager* bikes = BikeInfoManager::Instance();
        if (BikeInfo* bike = bikes->getBikeWithName(bikeName)) bikes->setSelectedBike(bike);
        GameTestDriver::seed(1);
        ScGame* scene = gameScene();
        LrGame* game = LrGame::current();
        if (!scene->isMenuActive()) backToMenu();

        // The load: the frame that leaves menu mode builds the race.
        const auto t0 = Clk::now();
        scene->hideLayerWithNameCreateIfNonExist("LrMenu", false);
        scene->hideMenu();
        step();
        loads.push_back(us(Clk::now() - t0));
        Landscape* level = game->landscape();
        if (!level || level->nodesDict().empty()) {
            f.result = "unloadable";
            return f;
        }
        GameHelper* gh = game->gh();
        for (int i = 0; i < kSettleFrames && (!game->bike() || game->bike()->state() == 0); ++i) step();
        if (!game->bike() || game->bike()->state() == 0) {
            f.result = "unsettled";
            return f;
        }

        PilotKeys held;
        auto apply = [&](const PilotKeys& want) {
            auto change = [&](int code, bool now, bool before) {
                if (now != before) keys->notifyKeyEvent(code, now);
            };
            change(1, want.throttle, held.throttle);
            change(2, want.brake, held.brake);
            change(11, want.leanBack, held.leanBack);
            change(14, want.leanFore, held.leanFore);
            held = want;
        };
        PilotKeys go;
        go.throttle = true;
        apply(go);
        step();
        TrackPilot pilot(PilotMode::Standard, TrackPilot::tuningFor(PilotMode::Standard, 0));
        pilot.learnLevel(*level);
        b2World* world = GameEnginePhysicWorld::Instance()->world();
        const double limit = gh->time1Stars() > 0 ? 1.5 * gh->time1Stars() : kRideLimit;
        size_t frame = 0;
        while (game->gameState() == LrGame::kStateRacing && gh->currentTime() < limit && game->bike()) {
            apply(pilot.decide(game->bike(), world, kStep));
            const auto a = Clk::now();
            step();
            const double t = us(Clk::now() - a);
            if (game->gameState() != LrGame::kStateRacing) break;
            if (frame < frameUs.size()) frameUs[frame] = std::min(frameUs[frame], t);
            else frameUs.push_back(t);
            ++frame;
        }
        apply(PilotKeys{});
        commonFrames = std::min(commonFrames, frame);
        if (rep == 0) {
            f.raceSeconds = gh->currentTime();
            f.result = gh->deathReason() == GameHelper::kDeathGoal ? "finished"
                       : gh->deathReason() == GameHelper::kDeathCrash ? "crashed"
                       : gh->deathReason() == GameHelper::kDeathFellOut ? "fell"
                                                                       : "timeout";
        }
        for (int i = 0; i < 60 && game->gameState() != LrGame::kStateSummary; ++i) step();
        backToMenu();
    }
    f.loadUs = *std::min_element(loads.begin(), loads.end());
    if (frameUs.size() > commonFrames) frameUs.resize(commonFrames);
    f.frameUs = std::move(frameUs);
    for (int key : {1, 2, 11, 14}) keys->notifyKeyEvent(key, false);
    app->applicationWillTerminate();
    CCDirector::sharedDirector()->end();
    SDL_Quit();
    return f;
}

// Runs `measure` in a child process and reads its figures: a line with the
// result, the load, the race time and the frame count, then the frames.
Figures measureApart(const Entry& entry) {
    Figures f;
    int fds[2];
    if (pipe(fds) != 0) {
        f.result = "no-pipe";
        return f;
    }
    fflush(stdout);
    fflush(stderr);
    const pid_t pid = fork();
    if (pid < 0) {
        close(fds[0]);
        close(fds[1]);
        f.result = "no-fork";
        return f;
    }
    if (pid == 0) {
        close(fds[0]);
        const Figures c = measure(entry);
        std::string text = c.result + " " + std::to_string(c.loadUs) + " " + std::to_string(c.raceSeconds) + " " +
                           std::to_string(c.frameUs.size()) + "\n";
        char number[32];
        for (double t : c.frameUs) text.append(number, size_t(snprintf(number, sizeof number, "%.3f\n", t)));
        for (size_t done = 0; done < text.size();) {
            const ssize_t n = write(fds[1], text.data() + done, text.size() - done);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) _exit(2);
            done += size_t(n);
        }
        close(fds[1]);
        _exit(0);
    }
    close(fds[1]);
    std::string text;
    char buffer[4096];
    for (;;) {
        const ssize_t n = read(fds[0], buffer, sizeof buffer);
        if (n > 0) text.append(buffer, size_t(n));
        else if (n == 0 || errno != EINTR) break;
    }
    close(fds[0]);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    std::istringstream in(text);
    size_t frames = 0;
    bool ok = bool(in >> f.result >> f.loadUs >> f.raceSeconds >> frames);
    f.frameUs.resize(ok ? frames : 0);
    for (double& t : f.frameUs) ok = ok && bool(in >> t);
    if (!ok) {
        f = Figures{};
        f.result = WIFSIGNALED(status) ? "signal-" + std::to_string(WTERMSIG(status)) : "no-result";
    }
    return f;
}

// Each round's own figures, by level file.
using Round = std::map<std::string, Figures>;

// Each track's figures merged over the rounds, by level file.
Round& results() {
    static Round r;
    return r;
}

std::vector<Round>& roundResults() {
    static std::vector<Round> r;
    return r;
}

Round mergedWithout(size_t left);

// Measures every track, a round at a time, into `roundResults`, and merges
// every round into `results`.
void measureRounds(const std::vector<Entry>& list) {
    for (int round = 0; round < rounds(); ++round) {
        fprintf(stderr, "tracks: round %d of %d\n", round + 1, rounds());
        Round& measured = roundResults().emplace_back();
        for (const Entry& e : list) measured[e.file] = measureApart(e);
    }
    results() = mergedWithout(roundResults().size());
}

// Reports one track's merged figures.
void BM_Track(benchmark::State& state, Entry entry) {
    const Figures& f = results()[entry.file];
    for (auto _ : state) state.SetIterationTime(f.loadUs / 1e6);
    if (f.result != "finished" && f.result != "timeout" && f.result != "crashed" && f.result != "fell") {
        state.SkipWithError(("the track did not load or ride: " + f.result).c_str());
        return;
    }
    state.SetLabel(f.result);
    state.counters["load_ms"] = f.loadUs / 1e3;
    state.counters["busiest_frame_us"] = f.busiestUs;
    state.counters["median_frame_us"] = f.medianFrameUs;
    state.counters["busiest_at_frame"] = f.busiestFrame;
    state.counters["frames"] = f.frames;
    state.counters["race_s"] = f.raceSeconds;
}

// The table's level files in the bundle, each once (in its first entry).
std::vector<Entry> entries() {
    std::vector<Entry> out;
    std::vector<std::string> only;
    if (const char* env = std::getenv("VM_BENCH_TRACKS")) {
        std::stringstream list(env);
        for (std::string item; std::getline(list, item, ',');)
            if (!item.empty()) only.push_back(item);
    }
    for (const Ref<TrackPack>& pack : TrackManager::Instance()->trackPacks())
        for (const Ref<Track>& track : pack->tracks()) {
            const std::string file = track->landscapePath();
            if (!std::filesystem::exists(bundleDir() + "/" + file + ".landscape")) continue;
            if (!only.empty() && std::find(only.begin(), only.end(), file) == only.end()) continue;
            if (std::any_of(out.begin(), out.end(), [&](const Entry& e) { return e.file == file; })) continue;
            out.push_back({pack->name(), file});
        }
    return out;
}

// One round's two ratios: its slowest load and its busiest frame, each over
// the median track's.
struct RoundRatios {
    size_t tracks = 0;
    double medianLoadUs = 0, slowestLoadUs = 0, medianBusiestUs = 0, busiestUs = 0;
    std::string slowestTrack, busiestTrack;
    double load() const { return slowestLoadUs / medianLoadUs; }
    double frame() const { return busiestUs / medianBusiestUs; }
};

RoundRatios ratiosOf(const Round& round) {
    RoundRatios r;
    std::vector<double> loads, busiest;
    for (const auto& [file, f] : round) {
        if (f.frames == 0) continue;
        loads.push_back(f.loadUs);
        busiest.push_back(f.busiestUs);
        if (f.loadUs > r.slowestLoadUs) r.slowestLoadUs = f.loadUs, r.slowestTrack = file;
        if (f.busiestUs > r.busiestUs) r.busiestUs = f.busiestUs, r.busiestTrack = file;
    }
    r.tracks = loads.size();
    r.medianLoadUs = bench::median(loads);
    r.medianBusiestUs = bench::median(busiest);
    return r;
}

// Every track's figures over the rounds but `left` (none left out when there
// is only one round, or `left` names none): each track's least load and each
// frame's least time.
Round mergedWithout(size_t left) {
    Round merged;
    const std::vector<Round>& all = roundResults();
    for (size_t i = 0; i < all.size(); ++i) {
        if (i == left && all.size() > 1) continue;
        for (const auto& [file, f] : all[i]) {
            auto it = merged.find(file);
            // A process that failed counts only while no other has measured the track.
            if (it == merged.end() || (it->second.frameUs.empty() && !f.frameUs.empty())) merged[file] = f;
            else merge(it->second, f);
        }
    }
    for (auto& [file, f] : merged) summarizeFrames(f);
    return merged;
}

// The two ratios from every round but one, once for each round left out,
// and their medians; false when a median is over its limit or no track was
// measured.
bool summary() {
    std::vector<double> loadRatios, frameRatios;
    printf("\ntracks: %d round(s) of %d ride(s) per track\n", rounds(), rides());
    for (size_t i = 0; i < roundResults().size(); ++i) {
        const RoundRatios r = ratiosOf(mergedWithout(i));
        if (r.tracks == 0) {
            printf("tracks: without round %zu: no track measured\n", i + 1);
            continue;
        }
        printf("tracks: without round %zu (%zu tracks): slowest load %.2f ms (%s) / median %.2f ms = %.2f; "
               "busiest frame %.0f us (%s) / median %.0f us = %.2f\n",
               i + 1, r.tracks, r.slowestLoadUs / 1e3, r.slowestTrack.c_str(), r.medianLoadUs / 1e3, r.load(),
               r.busiestUs, r.busiestTrack.c_str(), r.medianBusiestUs, r.frame());
        loadRatios.push_back(r.load());
        frameRatios.push_back(r.frame());
    }
    // For comparison, not held to the limits: each round's own ratios, from
    // one process per track.
    for (size_t i = 0; i < roundResults().size() && roundResults().size() > 1; ++i) {
        Round own = roundResults()[i];
        for (auto& [file, f] : own) summarizeFrames(f);
        if (const RoundRatios r = ratiosOf(own); r.tracks)
            printf("tracks: round %zu alone: slowest load / median %.2f; busiest frame / median %.2f\n", i + 1,
                   r.load(), r.frame());
    }
    bench::limit("tracks: slowest load / median", loadRatios, 3.0);
    bench::limit("tracks: busiest frame / median", frameRatios, 2.0);
    if (loadRatios.empty()) {
        printf("tracks: no track measured\n");
        return false;
    }
    const bool ok = bench::median(loadRatios) <= 3 && bench::median(frameRatios) <= 2;
    printf("tracks: %s\n", ok ? "within the limits" : "OVER A LIMIT");
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("ALSOFT_DRIVERS", "null", 0);
    if (!std::filesystem::is_directory(bundleDir())) {
        fprintf(stderr, "tracks: no bundle folder %s (set VM_BUNDLE)\n", bundleDir().c_str());
        return 1;
    }
    AppPaths::setBundleDirectory(bundleDir());
    char pattern[] = "/tmp/vmbench-tracks-XXXXXX";
    const char* documents = mkdtemp(pattern);
    if (!documents) return 1;
    AppPaths::setDocumentsDirectory(documents);
    Clock::setManual();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    const std::vector<Entry> list = entries();
    measureRounds(list);
    for (const Entry& e : list)
        benchmark::RegisterBenchmark(("BM_Track/" + e.file).c_str(), BM_Track, e)
            ->Iterations(1)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    const bool ok = summary();
    std::error_code ec;
    std::filesystem::remove_all(documents, ec);
    return ok ? 0 : 1;
}
