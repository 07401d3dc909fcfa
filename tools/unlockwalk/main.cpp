// unlockwalk: from a fresh store, plays every open track of every open pack
// (cups only once their bike is open), gives each its result, wins the stunt
// counters whose spot lies in an open pack, and repeats until nothing more
// opens; prints what opens in which round. The game's own `PackUnlock`,
// `TrackPack`, `BikeInfo` and `Track update` decide; nothing is mocked.
//
//   unlockwalk [--stars N] [--results FILE] [--stunt COUNTER:PACK]...
//              [--no-stunts] [--bundle DIR]
//     --stars N        stars of a played track without a result (default 2)
//     --results FILE   trackbot output: each finished ride's stars and time
//     --stunt C:P      the store counter C (e.g. BackFlip360) is won once
//                      the pack P is open; replaces the built-in spots
//     --no-stunts      no stunt counters at all
//     --bundle DIR     where "unlockDescription.plist" is read (default: the
//                      build's bundle)
//
// Exit status 0 when every pack, track and bike opened; 1 naming what never
// opened and its condition; 2 on a usage error.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "AppPaths.h"
#include "BikeInfo.h"
#include "BikeInfoManager.h"
#include "GameEngineStorage.h"
#include "PackUnlock.h"
#include "Track.h"
#include "TrackManager.h"
#include "TrackPack.h"

namespace {

int usage(const std::string& message) {
    fprintf(stderr, "unlockwalk: %s\n", message.c_str());
    fprintf(stderr, "usage: unlockwalk [--stars N] [--results FILE] [--stunt COUNTER:PACK]... [--no-stunts] "
                    "[--bundle DIR]\n");
    return 2;
}

struct Result {
    int stars = 0;
    float time = -1;
};

// "key=value" fields of a trackbot line.
std::map<std::string, std::string> fields(const std::string& line) {
    std::map<std::string, std::string> out;
    std::istringstream in(line);
    std::string field;
    while (std::getline(in, field, '\t')) {
        const size_t eq = field.find('=');
        if (eq != std::string::npos) out[field.substr(0, eq)] = field.substr(eq + 1);
    }
    return out;
}

// Why a locked pack or bike stays locked: the texts of its unmet conditions.
std::string unmet(std::initializer_list<const PackUnlock*> conditions) {
    std::string out;
    for (const PackUnlock* c : conditions) {
        if (!c) continue;
        bool met = false;
        std::optional<std::string> text = c->getUnlockText(&met);
        if (met) continue;
        if (!out.empty()) out += "; ";
        out += text ? *text : "?";
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    int defaultStars = 2;
    std::string resultsFile, bundle;
    bool stuntsGiven = false, noStunts = false;
    std::vector<std::pair<std::string, std::string>> stunts;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto next = [&](std::string& out) {
            if (i + 1 >= argc) return false;
            out = argv[++i];
            return true;
        };
        std::string v;
        if (arg == "--stars") {
            if (!next(v)) return usage("--stars needs a number");
            char* end = nullptr;
            const long n = strtol(v.c_str(), &end, 10);
            if (v.empty() || *end || n < 0 || n > 3) return usage("bad star count \"" + v + "\"");
            defaultStars = int(n);
        } else if (arg == "--results") {
            if (!next(resultsFile)) return usage("--results needs a file");
        } else if (arg == "--stunt") {
            if (!next(v) || v.find(':') == std::string::npos) return usage("--stunt needs COUNTER:PACK");
            stunts.emplace_back(v.substr(0, v.find(':')), v.substr(v.find(':') + 1));
            stuntsGiven = true;
        } else if (arg == "--no-stunts") {
            noStunts = true;
        } else if (arg == "--bundle") {
            if (!next(bundle)) return usage("--bundle needs a folder");
        } else {
            return usage("unknown option \"" + arg + "\"");
        }
    }
    // The stunt spots of the table: the packs whose tracks hold them.
    if (!stuntsGiven)
        stunts = {{"Wheelie50", "Average"},     {"FrontFlip360", "Average"}, {"BackFlip360", "Average"},
                  {"Wheelie100", "Master"},     {"FrontFlip720", "Pro"},     {"BackFlip720", "Rampage"},
                  {"Wheelie200", "Rampage"}};
    if (noStunts) stunts.clear();

    if (bundle.empty()) {
        std::error_code ec;
        const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
        bundle = (self.parent_path().parent_path().parent_path() / "app" / "bundle").string();
    }
    if (!std::filesystem::exists(bundle + "/unlockDescription.plist"))
        return usage("no \"unlockDescription.plist\" in \"" + bundle + "\"");
    AppPaths::setBundleDirectory(bundle);
    char pattern[] = "/tmp/unlockwalk-XXXXXX";
    if (!mkdtemp(pattern)) return usage("cannot make a documents folder");
    const std::string documents = pattern;
    AppPaths::setDocumentsDirectory(documents);

    std::map<std::string, Result> results;
    if (!resultsFile.empty()) {
        std::ifstream in(resultsFile);
        if (!in) return usage("cannot read \"" + resultsFile + "\"");
        std::string line;
        while (std::getline(in, line)) {
            if (line.rfind("track\t", 0) != 0) continue;
            auto f = fields(line);
            if (f["result"] != "finished") {
                results[f["pack"] + ":" + f["file"]] = Result{0, -1};
                continue;
            }
            results[f["pack"] + ":" + f["file"]] = Result{atoi(f["stars"].c_str()), float(atof(f["time"].c_str()))};
        }
    }

    TrackManager* manager = TrackManager::Instance();
    BikeInfoManager* bikes = BikeInfoManager::Instance();
    GameEngineStorage* store = GameEngineStorage::Instance();
    std::set<const TrackPack*> openPacks;
    std::set<const BikeInfo*> openBikes;
    std::set<const Track*> played;
    std::set<std::string> won;
    auto report = [&](int round) {
        std::string line;
        for (const Ref<TrackPack>& p : manager->trackPacks())
            if (p->isUnlocked() && openPacks.insert(p.get()).second) line += " pack \"" + p->name() + "\";";
        for (const Ref<BikeInfo>& b : bikes->bikes())
            if (b->isUnlocked() && openBikes.insert(b.get()).second) line += " bike \"" + b->name() + "\";";
        if (!line.empty())
            printf("round %d (%d stars): opens%s\n", round, manager->totalCollectedStars(), line.c_str());
        return !line.empty();
    };
    report(0);
    for (int round = 1;; ++round) {
        bool changed = false;
        for (const Ref<TrackPack>& p : manager->trackPacks()) {
            if (!openPacks.count(p.get())) continue;
            if (!p->requiredBike().empty()) {
                BikeInfo* bike = bikes->getBikeWithName(p->requiredBike());
                if (!bike || !openBikes.count(bike)) continue;
            }
            for (const Ref<Track>& t : p->tracks()) {
                if (!played.insert(t.get()).second) continue;
                auto it = results.find(p->name() + ":" + t->landscapePath());
                const Result r = it != results.end() ? it->second : Result{defaultStars, 60.0f};
                t->setStars(r.stars);
                t->setTime(r.stars > 0 ? r.time : -1.0f);
                t->update();
                changed = true;
            }
        }
        for (const auto& [counter, packName] : stunts) {
            if (won.count(counter)) continue;
            for (const TrackPack* p : openPacks)
                if (p->name() == packName) {
                    store->setValueForKeyIntValue(counter, 1);
                    won.insert(counter);
                    printf("round %d: stunt %s won in \"%s\"\n", round, counter.c_str(), packName.c_str());
                    changed = true;
                }
        }
        changed = report(round) || changed;
        if (!changed) break;
    }

    int tracksOpen = 0, tracks = 0;
    for (const Ref<TrackPack>& p : manager->trackPacks()) {
        tracks += int(p->tracks().size());
        if (openPacks.count(p.get())) tracksOpen += int(p->tracks().size());
    }
    printf("opened %zu of %zu packs, %d of %d tracks, %zu of %zu bikes; %d stars\n", openPacks.size(),
           manager->trackPacks().size(), tracksOpen, tracks, openBikes.size(), bikes->bikes().size(),
           manager->totalCollectedStars());
    int locked = 0;
    for (const Ref<TrackPack>& p : manager->trackPacks())
        if (!openPacks.count(p.get())) {
            fprintf(stderr, "unlockwalk: the pack \"%s\" never opens: %s\n", p->name().c_str(),
                    unmet({p->unlock1(), p->unlock2()}).c_str());
            ++locked;
        }
    for (const Ref<BikeInfo>& b : bikes->bikes())
        if (!openBikes.count(b.get())) {
            fprintf(stderr, "unlockwalk: the bike \"%s\" never opens: %s\n", b->name().c_str(),
                    unmet({b->unlock1().get(), b->unlock2().get(), b->unlock3().get()}).c_str());
            ++locked;
        }
    std::error_code ec;
    std::filesystem::remove_all(documents, ec);
    return locked == 0 ? 0 : 1;
}
