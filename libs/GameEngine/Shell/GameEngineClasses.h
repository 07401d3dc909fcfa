#pragma once
// Registers the engine's classes that descriptions name, so that the class
// registry can make them by name (scenes, layers). Safe to call repeatedly.
void GameEngineRegisterClasses();
