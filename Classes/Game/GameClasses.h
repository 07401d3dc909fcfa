#pragma once
// Registers the game's classes with the class registry (the engine object as
// "GameEngine", the scene "ScGame"), together with the engine's own.
void GameRegisterClasses();
