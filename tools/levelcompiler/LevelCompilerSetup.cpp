#include "LevelCompilerSetup.h"

void levelCompilerSetup() {
    // The level-node classes register themselves here once the loader's
    // registry exists.
}
