#pragma once
// Registers the game's classes with the class registry (the engine object as
// "GameEngine", the scene "ScGame"), together with the engine's own.
void GameRegisterClasses();
// The game's level: the typed keys of a level's root "Keys" and the game's
// level-node classes. Part of GameRegisterClasses; the level compiler calls
// it alone.
void GameRegisterLevelClasses();
