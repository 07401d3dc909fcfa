// Engine ".particle" files: an emitter over the default sheet, emitting and
// ticking for a few frames.

#include <cstdint>

#include "CCSpriteFrameCache.h"
#include "FuzzSupport.h"
#include "GameEngineParticleEmitter.h"
#include "GameEngineSpriteSheet.h"
#include "PropertyList.h"

// Runs once before any input: it quiets logs, opens a GL view, and writes a 16x16 PNG with a plist
// beside it as the default sprite sheet that emitters draw from.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::quietLogs();
    fuzz::openGLView();
    fuzz::writeScratchPNG("gameEngineSpriteSheetDefault.png", 16, 16);
    // The sheet's only frame is "dot.png", a 4x4 rectangle at the origin, under metadata format 2.
    Value list = Value::dictionary(
        {{"frames", Value::dictionary({{"dot.png", Value::dictionary({{"frame", Value("{{0,0},{4,4}}")}})}})},
         {"metadata", Value::dictionary({{"format", Value(int64_t(2))}})}});
    const std::string xml = PropertyList::toXML(list);
    fuzz::writeInputFile(reinterpret_cast<const uint8_t*>(xml.data()), xml.size(), "gameEngineSpriteSheetDefault.plist");
    return GameEngineSpriteSheet::defaultSpriteSheet() ? 0 : 1;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::writeInputFile(data, size, "input.particle");
    // The input is written as "input.particle" but opened by the name "input", without its
    // extension; a file that does not load gives no emitter and nothing more runs.
    Ref<GameEngineParticleEmitter> emitter = GameEngineParticleEmitter::particleEmitterWithFile("input", CGPointZero);
    if (emitter) {
        emitter->startEmit();
        // Eight ticks of a sixtieth of a second each, about 0.13 s of emission after startEmit.
        for (int i = 0; i < 8; ++i) emitter->tick(1.0 / 60);
    }
    return 0;
}
