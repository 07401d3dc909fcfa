#include "LevelCompilerSetup.h"

#include "GameClasses.h"

// The game's level keys and level objects, beside the engine's node kinds.
void levelCompilerSetup() { GameRegisterLevelClasses(); }
