// The settings store's file: opened from the documents folder, read through
// the typed getters, saved and opened again (a save must always read back).

#include <cstdint>
#include <cstdlib>

#include "AppPaths.h"
#include "FuzzSupport.h"
#include "GameEngineStorage.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::quietLogs();
    AppPaths::setDocumentsDirectory(fuzz::scratchDirectory());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Removes whatever an earlier run's save or reader left in the scratch folder, so only this
    // input's file is there to open.
    fuzz::clearScratch();
    fuzz::writeInputFile(data, size, "gamedata.plist");
    auto store = makeRef<GameEngineStorage>();
    // Opened by bare name; Initialize pointed the documents folder at the scratch folder, where
    // the input was just written.
    store->initWithFile("gamedata.plist");
    (void)store->getBoolValueForKey("music");
    (void)store->getIntValueForKey("level", 3);
    (void)store->getFloatValueForKey("volume", 0.5f);
    (void)store->getDoubleValueForKey("time");
    (void)store->getStringValueForKey("name");
    (void)store->getDateValueForKey("date");
    (void)store->getDictValueForKey("tracks");
    (void)store->getPreferredOnlineService();
    store->addToValueForKeyAddInt("runs", 1);
    store->updateValueIfGreaterForKeyFloatValue("best", 12.5f);
    store->setValueForKeyDict("tracks", Value::dictionary(), true);
    store->save();

    auto again = makeRef<GameEngineStorage>();
    again->initWithFile("gamedata.plist");
    // Only "runs" is compared: it was changed before the save, so the reopened file must give the
    // same count, and a mismatch aborts to flag it.
    if (again->getIntValueForKey("runs") != store->getIntValueForKey("runs")) std::abort();
    return 0;
}
