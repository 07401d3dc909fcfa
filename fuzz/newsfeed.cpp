// The news feed's state file and the news-feed part of a configuration: the
// bytes read as "newsfeed.plist" (selection index and close time) and, when
// they read as a dictionary, as a configuration whose feeds, image names and
// touch areas are built.

#include <cstdint>

#include "FuzzSupport.h"
#include "GameEngineInterstitialNewsfeed.h"
#include "GameEngineInterstitialNewsfeedFeedAction.h"
#include "PropertyList.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::quietLogs();
    AppPaths::setDocumentsDirectory(fuzz::scratchDirectory());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::clearScratch();
    fuzz::writeInputFile(data, size, GameEngineInterstitialNewsfeed::kStorageFile);
    {
        auto news = makeRef<GameEngineInterstitialNewsfeed>();
        if (news->nextFeedIndex() < 0) std::abort();
        (void)news->dateLastShown();
    }

    std::optional<Value> root = PropertyList::parse(data, size);
    if (!root || !root->isDictionary()) return 0;
    const Value* news = root->find("Newsfeed");
    for (const Value* config : {static_cast<const Value*>(&*root), news}) {
        for (const Ref<GameEngineInterstitialNewsfeedFeed>& feed :
             GameEngineInterstitialNewsfeed::feedsFromConfiguration(config)) {
            // Image names are plain file names: never a path.
            if (feed->imageName() && feed->imageName()->find('/') != std::string::npos) std::abort();
            for (const auto& action : feed->actions()) (void)action->contains(CGPoint{10, 10});
        }
    }
    if (const Value* area = root->find("TouchArea"); area && area->isString())
        (void)GameEngineInterstitialNewsfeedFeedAction::parseRect(area->asString());
    return 0;
}
