#include "LevelCompilerSetup.h"

#include "GameClasses.h"

void levelCompilerSetup() { GameRegisterLevelClasses(); }
