// Start-up of the program, headless with a fixed step, measured by the
// program itself at its last frame (time since the process started and peak
// resident memory): the bare engine with a test scene (the baseline), the
// game's first frame (the splash) and the game up to the first frame of its
// scene. Medians of 5 runs; the targets are checked at the end.

#include <benchmark/benchmark.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "BenchSupport.h"

namespace {

struct Sample {
    double seconds = -1;
    double rssKB = -1;
};

std::map<std::string, std::vector<Sample>>& samples() {
    static std::map<std::string, std::vector<Sample>> s;
    return s;
}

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

void runCase(benchmark::State& state, const std::string& name, const std::vector<std::string>& args) {
    for (auto _ : state) {
        Sample s = runOnce(args);
        if (s.seconds < 0) {
            state.SkipWithError("the program did not report its last frame");
            return;
        }
        state.SetIterationTime(s.seconds);
        state.counters["peak_RSS_kB"] = s.rssKB;
        samples()[name].push_back(s);
    }
}

void BM_Baseline(benchmark::State& state) { runCase(state, "baseline", {"--scene", "layers", "--frames", "1"}); }
void BM_Splash(benchmark::State& state) { runCase(state, "splash", {"--frames", "1"}); }
void BM_Game(benchmark::State& state) { runCase(state, "game", {"--exit-at-scene", "ScGame", "--frames", "300"}); }

BENCHMARK(BM_Baseline)->UseManualTime()->Iterations(1)->Repetitions(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Splash)->UseManualTime()->Iterations(1)->Repetitions(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Game)->UseManualTime()->Iterations(1)->Repetitions(5)->Unit(benchmark::kMillisecond);

double median(std::vector<double> v) {
    if (v.empty()) return -1;
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

double medianOf(const std::string& name, double Sample::*field) {
    std::vector<double> v;
    for (const Sample& s : samples()[name]) v.push_back(s.*field);
    return median(v);
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    double base = medianOf("baseline", &Sample::seconds);
    double splash = medianOf("splash", &Sample::seconds);
    double game = medianOf("game", &Sample::seconds);
    double baseRSS = medianOf("baseline", &Sample::rssKB);
    double gameRSS = medianOf("game", &Sample::rssKB);
    if (base <= 0 || splash <= 0 || game <= 0) {  // a filtered or failed run
        bench::limit("start-up: splash / baseline", std::nan(""), 2.0);
        bench::limit("start-up: game / baseline", std::nan(""), 3.0);
        return 0;
    }
    bool ok = splash <= 2 * base && game <= 3 * base && gameRSS <= 2 * baseRSS;
    printf("startup medians: baseline %.3f s, splash %.3f s (%.2f x, target <= 2), game %.3f s (%.2f x, target <= 3)\n",
           base, splash, splash / base, game, game / base);
    printf("peak RSS medians: baseline %.0f kB, game %.0f kB (%.2f x, target <= 2)\n", baseRSS, gameRSS,
           gameRSS / baseRSS);
    printf("startup targets: %s\n", ok ? "met" : "MISSED");
    bench::limit("start-up: splash / baseline", splash / base, 2.0);
    bench::limit("start-up: game / baseline", game / base, 3.0);
    bench::limit("start-up: game peak RSS / baseline", gameRSS / baseRSS, 2.0);
    return 0;
}
