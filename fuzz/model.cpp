// The physics-model reader: unpacked like a model file, then built into a
// physics world (bodies, fixtures, joints) and stepped.

#include <cstdint>

#include "FuzzSupport.h"
#include "GameEngineDataFile.h"
#include "GameEnginePhysicModel.h"
#include "GameEnginePhysicWorld.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::quietLogs();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Ref<GameEnginePhysicWorld> world = [] {
        auto w = GameEnginePhysicWorld::worldWithGravity(CGPoint{0, -50});
        w->setStepsPerTick(3);
        return w;
    }();
    std::optional<Value> root = GameEngineDataFile::unpack(Bytes(data, data + size), DataFileType::Model);
    if (!root) return 0;
    // Images dress bodies with sprites, which need a GL view; the reader of
    // the image entries is only their frame names.
    root->erase("image");
    auto model = makeRef<GameEnginePhysicModel>();
    model->setWorld(world);
    if (model->initWithData(*root)) {
        for (int i = 0; i < 2; ++i) world->tick(GameEnginePhysicWorld::kFixedStep);
    }
    return 0;
}
