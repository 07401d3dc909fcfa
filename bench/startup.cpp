// Start-up of the program, headless with a fixed step, measured by the
// program itself at its last frame (time since the process started and peak
// resident memory): the bare engine with a test scene (the baseline), the
// game's first frame (the splash) and the game up to the first frame of its
// scene. Each runs 5 times, one run per repetition (the baseline's five,
// then the splash's, then the game's); repetition i of the splash or the
// game over repetition i of the baseline is one measurement of a ratio, and
// the median of the 5 is held to the limit.

#include <benchmark/benchmark.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "BenchSupport.h"

namespace {

struct Sample {
    double seconds = -1;
    double rssKB = -1;
};

// Runs the program with the arguments and reads its last-frame line.
Sample runOnce(const std::vector<std::string>& args) {
    std::string documents = (std::filesystem::temp_directory_path() / "vm-bench-startup-XXXXXX").string();
    if (!mkdtemp(documents.data())) return {};
    int fds[2];
    if (pipe(fds) != 0) return {};
    pid_t pid = fork();
    if (pid == 0) {
        dup2(fds[1], 1);
        dup2(fds[1], 2);
        close(fds[0]);
        close(fds[1]);
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("ALSOFT_DRIVERS", "null", 1);
        std::vector<std::string> all{VM_PROGRAM, "--fixed-step", "--documents", documents};
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (std::string& a : all) argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    close(fds[1]);
    std::string output;
    char buffer[4096];
    ssize_t n;
    while ((n = read(fds[0], buffer, sizeof buffer)) > 0) output.append(buffer, size_t(n));
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    std::error_code ec;
    std::filesystem::remove_all(documents, ec);
    Sample sample;
    size_t at = output.find("velmoratrix: last frame ");
    if (at == std::string::npos || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return sample;
    unsigned long long frame = 0;
    long rss = 0;
    double seconds = 0;
    if (sscanf(output.c_str() + at, "velmoratrix: last frame %llu, %lf s since start, peak RSS %ld kB", &frame,
               &seconds, &rss) == 3) {
        sample.seconds = seconds;
        sample.rssKB = double(rss);
    }
    return sample;
}

// One run of the program: its time since the start as the iteration's time,
// its peak resident memory as a counter.
void runCase(benchmark::State& state, const std::vector<std::string>& args) {
    for (auto _ : state) {
        Sample s = runOnce(args);
        if (s.seconds < 0) {
            state.SkipWithError("the program did not report its last frame");
            return;
        }
        state.SetIterationTime(s.seconds);
        state.counters["peak_RSS_kB"] = s.rssKB;
    }
}

void BM_Baseline(benchmark::State& state) { runCase(state, {"--scene", "layers", "--frames", "1"}); }
void BM_Splash(benchmark::State& state) { runCase(state, {"--frames", "1"}); }
void BM_Game(benchmark::State& state) { runCase(state, {"--exit-at-scene", "ScGame", "--frames", "300"}); }

BENCHMARK(BM_Baseline)->UseManualTime()->Iterations(1)->Repetitions(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Splash)->UseManualTime()->Iterations(1)->Repetitions(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Game)->UseManualTime()->Iterations(1)->Repetitions(5)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return bench::runAndCheck(argc, argv, [](const bench::Results& r) {
        const std::vector<double> base = r.realMs("BM_Baseline"), splash = r.realMs("BM_Splash"),
                                  game = r.realMs("BM_Game");
        const std::vector<double> baseRSS = r.counter("BM_Baseline", "peak_RSS_kB"),
                                  gameRSS = r.counter("BM_Game", "peak_RSS_kB");
        printf("startup medians: baseline %.3f s, splash %.3f s, game %.3f s\n", bench::median(base) / 1e3,
               bench::median(splash) / 1e3, bench::median(game) / 1e3);
        printf("peak RSS medians: baseline %.0f kB, game %.0f kB\n", bench::median(baseRSS), bench::median(gameRSS));
        bench::limit("start-up: splash / baseline", bench::pairedRatios(splash, base), 2.0);
        bench::limit("start-up: game / baseline", bench::pairedRatios(game, base), 3.0);
        bench::limit("start-up: game peak RSS / baseline", bench::pairedRatios(gameRSS, baseRSS), 2.0);
    });
}
