// The character file reader: a .character file's bytes loaded into an
// animation (component tree, keyframes), played on a character for a few
// ticks.

#include <cstdint>

#include "FuzzSupport.h"
#include "GameEngineAnimatedCharacter.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::quietLogs();
    fuzz::openGLView();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto character = GameEngineAnimatedCharacter::character();
    auto animation =
        GameEngineAnimatedCharacterAnimation::animationWithData(Bytes(data, data + size), "fuzz", character.get());
    if (!animation) return 0;
    character->addAnimation(animation.get());
    character->playAnimation("fuzz");
    for (int i = 0; i < 4; ++i) character->tick(0.25);
    character->blendAnimationBy("fuzz", 0.1);
    character->tick(0.05);
    return 0;
}
