// The level loader: a level file's bytes (scrambled, compressed plist) loaded
// into a landscape, which makes its nodes, terrain and bodies, then one frame
// of the node manager and a reset, with the game's level objects known.

#include <cstdint>

#include "CCLayer.h"
#include "FuzzSupport.h"
#include "GameEngineLandscape.h"
#include "LevelObjectClasses.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::quietLogs();
    fuzz::openGLView();
    // The game's level objects, so levels naming them build them.
    LevelObjectClasses::registerClasses();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto layer = CCLayer::node();
    auto landscape = GameEngineLandscape::landscape();
    landscape->setLayer(layer.get());
    landscape->setBezierBaseZOrder(3);
    landscape->setPhysicType(3);
    landscape->setPhysicFilterGroupIndex(-7);
    landscape->setData(Bytes(data, data + size));
    landscape->load();
    landscape->tick(double(1.0f / 60.0f));
    landscape->reset();
    return 0;
}
