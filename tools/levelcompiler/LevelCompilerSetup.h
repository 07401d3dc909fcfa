#pragma once
// Registers the engine's and the game's level classes, so the compilers can
// check class names and typed "Keys" against what the loader will accept.
void levelCompilerSetup();
