// The local game service's file and the more-games entries of a
// configuration: the bytes read as "LocalGameService.plist" (ranked boards,
// achievements, friends) and as a configuration's "MoreGames" list.

#include <cstdint>

#include "FuzzSupport.h"
#include "GameEngineMoreGamesManager.h"
#include "LocalGameService.h"
#include "PropertyList.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::quietLogs();
    AppPaths::setDocumentsDirectory(fuzz::scratchDirectory());
    AppPaths::setBundleDirectory(fuzz::scratchDirectory());
    std::string defs = PropertyList::toXML(Value::dictionary(
        {{"Leaderboards", Value::dictionary({{"b", Value::dictionary({{"Order", "LowFirst"}, {"Format", "Hundredths"}})},
                                             {"c", Value::dictionary()}})},
         {"Achievements", Value::dictionary({{"a", Value::dictionary({{"Title", "A"}})}})}}));
    std::vector<uint8_t> bytes(defs.begin(), defs.end());
    fuzz::writeInputFile(bytes.data(), bytes.size(), LocalGameService::kDefinitionsFile);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::writeInputFile(data, size, LocalGameService::kFileName);
    auto service = makeRef<LocalGameService>();
    for (const char* board : {"b", "c", "missing"}) (void)service->rankedScores(board);
    (void)service->achievement("a");
    (void)service->friends();
    // A damaged file is kept aside under a new name each time: drop those.
    std::error_code ec;
    for (const auto& f : std::filesystem::directory_iterator(fuzz::scratchDirectory(), ec))
        if (f.path().filename().string().find(".damaged-") != std::string::npos) std::filesystem::remove(f.path(), ec);

    if (std::optional<Value> config = PropertyList::parse(data, size); config && config->isDictionary()) {
        auto manager = makeRef<GameEngineMoreGamesManager>();
        manager->updateNodesFrom((*config)["MoreGames"].find("Nodes"), false);
        manager->updateNodesFrom(config->find("Nodes"), true);
    }
    return 0;
}
