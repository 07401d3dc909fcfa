// trackbot: rides tracks of the game's table headless, as a player with a
// connected controller would, and prints per track whether the bike reached
// the goal, the time, the stars and the longest air.
//
//   trackbot [options] [PACK:FILE | FILE]...
//     --all               every track of the table
//     --pack NAME         every track of the pack NAME (repeatable)
//     --existing          with --all or --pack: only tracks whose level is in
//                         the bundle
//     --mode MODE         standard (default), fast (best of its variants),
//                         careful or stunt
//     --bike NAME         the bike on tracks of packs without a required bike
//                         (default "Dirt Bike"); cups ride their own bike
//     --bundle DIR        the resource folder (default: the build's bundle)
//     --documents DIR     the folder for results (default: a fresh one)
//     --device NAME       iphone5 (default), iphone4 or ipad
//     --draw              draw every frame (slower; same results)
//     --screenshot SEC FILE  with --draw: save the frame at SEC race seconds
//
// One line per ride, tab-separated key=value fields; the exit status is 0
// when every ride reached the goal, 1 otherwise, 2 on a usage error.
// TRACKBOT_DEBUG=1 in the environment prints what the pilot sees on the
// ground, every tick, on stderr.

#include <SDL.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "AppPaths.h"
#include "Clock.h"
#include "DeviceProfile.h"
#include "GameClasses.h"
#include "TrackBot.h"
#include "TrackManager.h"
#include "TrackPack.h"
#include "Track.h"

namespace {

int usage(const std::string& message) {
    fprintf(stderr, "trackbot: %s\n", message.c_str());
    fprintf(stderr, "usage: trackbot [--all | --pack NAME]... [--existing] [--mode standard|fast|careful|stunt] [--bike NAME]\n"
                    "                [--bundle DIR] [--documents DIR] [--device NAME] [--draw]\n"
                    "                [--screenshot SECONDS FILE] [PACK:FILE | FILE]...\n");
    return 2;
}

std::string defaultBundle() {
    std::error_code ec;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return "";
    return (self.parent_path().parent_path().parent_path() / "app" / "bundle").string();
}

}  // namespace

int main(int argc, char** argv) {
    TrackBotOptions options;
    bool all = false, existing = false;
    std::string bundle, documents, device = "iphone5";
    std::vector<std::string> wanted, packs;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto next = [&](std::string& out) {
            if (i + 1 >= argc) return false;
            out = argv[++i];
            return true;
        };
        std::string v;
        if (arg == "--all") all = true;
        else if (arg == "--existing") existing = true;
        else if (arg == "--pack") {
            if (!next(v) || v.empty()) return usage("--pack needs a name");
            packs.push_back(v);
        }
        else if (arg == "--draw") options.draw = true;
        else if (arg == "--mode") {
            if (!next(v)) return usage("--mode needs a name");
            if (v == "standard") options.mode = PilotMode::Standard;
            else if (v == "fast") options.mode = PilotMode::Fast;
            else if (v == "careful") options.mode = PilotMode::Careful;
            else if (v == "stunt") options.mode = PilotMode::Stunt;
            else return usage("unknown mode \"" + v + "\"");
        } else if (arg == "--bike") {
            if (!next(options.bike) || options.bike.empty()) return usage("--bike needs a name");
        } else if (arg == "--bundle") {
            if (!next(bundle)) return usage("--bundle needs a folder");
        } else if (arg == "--documents") {
            if (!next(documents)) return usage("--documents needs a folder");
        } else if (arg == "--device") {
            if (!next(device) || !DeviceProfile::named(device)) return usage("unknown device \"" + device + "\"");
        } else if (arg == "--screenshot") {
            std::string seconds;
            if (!next(seconds) || !next(options.screenshotFile)) return usage("--screenshot needs SECONDS FILE");
            char* end = nullptr;
            options.screenshotAt = strtod(seconds.c_str(), &end);
            if (seconds.empty() || *end || options.screenshotAt < 0) return usage("bad seconds \"" + seconds + "\"");
        } else if (!arg.empty() && arg[0] == '-') {
            return usage("unknown option \"" + arg + "\"");
        } else {
            wanted.push_back(arg);
        }
    }
    if (!all && wanted.empty() && packs.empty()) return usage("name tracks or give --all or --pack");
    if (bundle.empty()) bundle = defaultBundle();
    if (!std::filesystem::is_directory(bundle)) return usage("no bundle folder \"" + bundle + "\"");
    AppPaths::setBundleDirectory(bundle);
    std::string scratch;
    if (documents.empty()) {
        char pattern[] = "/tmp/trackbot-XXXXXX";
        if (!mkdtemp(pattern)) return usage("cannot make a documents folder");
        documents = scratch = pattern;
    }
    AppPaths::setDocumentsDirectory(documents);
    DeviceProfile::setCurrent(device);
    Clock::setManual();

    // The rides: table entries as PACK:FILE (a FILE alone: its first pack).
    std::vector<std::pair<std::string, std::string>> rides;
    TrackManager* manager = TrackManager::Instance();
    for (const std::string& name : packs) {
        bool known = false;
        for (const Ref<TrackPack>& pack : manager->trackPacks()) known = known || pack->name() == name;
        if (!known) return usage("no pack \"" + name + "\" in the table");
    }
    if (all || !packs.empty()) {
        for (const Ref<TrackPack>& pack : manager->trackPacks()) {
            if (!all && std::find(packs.begin(), packs.end(), pack->name()) == packs.end()) continue;
            for (const Ref<Track>& track : pack->tracks()) {
                if (existing && !std::filesystem::exists(bundle + "/" + track->landscapePath() + ".landscape")) continue;
                rides.emplace_back(pack->name(), track->landscapePath());
            }
        }
    }
    for (const std::string& w : wanted) {
        const size_t colon = w.rfind(':');
        if (colon != std::string::npos) {
            rides.emplace_back(w.substr(0, colon), w.substr(colon + 1));
            continue;
        }
        std::string pack;
        for (const Ref<Track>& track : manager->tracks())
            if (track->landscapePath() == w && track->trackPack()) {
                pack = track->trackPack()->name();
                break;
            }
        rides.emplace_back(pack, w);
    }

    // Each ride runs in a process of its own, started from this one before
    // the game is, so no ride leaves anything (bodies, pools, random state)
    // to the next: a track rides the same alone or among others.
    int failed = 0;
    for (const auto& [pack, file] : rides) {
        fflush(stdout);
        fflush(stderr);
        const pid_t pid = fork();
        if (pid < 0) {
            fprintf(stderr, "trackbot: cannot start a ride: %s\n", strerror(errno));
            return 1;
        }
        if (pid == 0) {
            TrackBot bot(options);
            std::string error;
            if (!bot.start(error)) {
                fprintf(stderr, "trackbot: %s\n", error.c_str());
                printf("track\tpack=%s\tnumber=\tfile=%s\tbike=\tmode=%s\tresult=unloadable\ttime=-1\tstars=0\tair=0"
                       "\ts3=0\ts2=0\ts1=0\tbackflips=0\tcounters=\tframes=0\tproblem=%s\n",
                       pack.c_str(), file.c_str(), modeName(options.mode), error.c_str());
                fflush(stdout);
                _exit(1);
            }
            const TrackBotResult r = bot.ride(pack, file);
            printf("track\tpack=%s\tnumber=%s\tfile=%s\tbike=%s\tmode=%s\tresult=%s\ttime=%.3f\tstars=%d\tair=%.2f"
                   "\ts3=%g\ts2=%g\ts1=%g\tbackflips=%d\tcounters=%s\tframes=%d%s%s\n",
                   pack.c_str(), r.number.c_str(), file.c_str(), r.bike.c_str(), modeName(options.mode),
                   r.result.c_str(), r.time, r.stars, r.longestAir, r.seconds3, r.seconds2, r.seconds1, r.backFlips,
                   r.counters.c_str(), r.frames, r.problem.empty() ? "" : "\tproblem=", r.problem.c_str());
            fflush(stdout);
            bot.stop();
            fflush(stdout);
            fflush(stderr);
            _exit(r.result == "finished" ? 0 : 1);
        }
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            ++failed;
            if (WIFSIGNALED(status))
                printf("track\tpack=%s\tnumber=\tfile=%s\tbike=\tmode=%s\tresult=crashed-tool\ttime=-1\tstars=0\tair=0"
                       "\ts3=0\ts2=0\ts1=0\tbackflips=0\tcounters=\tframes=0\tproblem=signal %d\n",
                       pack.c_str(), file.c_str(), modeName(options.mode), WTERMSIG(status));
        }
    }
    if (!scratch.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(scratch, ec);
    }
    return failed == 0 ? 0 : 1;
}
