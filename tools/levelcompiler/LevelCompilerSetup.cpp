#include "LevelCompilerSetup.h"

#include "LevelObjectClasses.h"

void levelCompilerSetup() {
    // The game's level objects, beside the engine's node kinds.
    LevelObjectClasses::registerClasses();
}
