// The shape-definition reader: a property list read into definitions, then
// every definition built as a body in a physics world at two mirrorings.

#include <cstdint>

#include "FuzzSupport.h"
#include "GameEnginePhysicObject.h"
#include "GameEnginePhysicShapeDefinitionStorage.h"
#include "GameEnginePhysicWorld.h"
#include "PropertyList.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::quietLogs();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Made on the first input and kept for the process, so every input builds into the same world.
    static Ref<GameEnginePhysicWorld> world = GameEnginePhysicWorld::worldWithGravity(CGPoint{0, -50});
    std::optional<Value> root = PropertyList::parse(data, size);
    if (!root) return 0;
    auto storage = makeRef<GameEnginePhysicShapeDefinitionStorage>();
    storage->loadFromValue(*root);
    int built = 0;
    for (const auto& [name, def] : storage->definitions()) {
        // At most 64 definitions are built per input; the 65th ends the loop, so an input with
        // many definitions can't make one run long.
        if (++built > 64) break;
        // Each definition is built as given and mirrored across x, so both scale signs reach the
        // builder.
        for (const CGPoint& scale : {CGPoint{1, 1}, CGPoint{-1, 1}}) {
            auto o = GameEnginePhysicObject::objectWithDelegate(nullptr);
            o->createFromDefintion(storage, name, world, CGPointZero, CGPoint{-8, -8}, scale, 1, 0.5f, 0, false,
                                   false, 1);
        }
    }
    world->tick(GameEnginePhysicWorld::kFixedStep);
    return 0;
}
