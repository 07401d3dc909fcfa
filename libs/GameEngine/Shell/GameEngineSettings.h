#pragma once
// Build constants of the game: the engine version the game was made for, its
// name and its store application id. Later services add their addresses and
// ids here.

// The engine's own version and the version these settings were written for;
// the start-up compares them.
#define GAME_ENGINE_VERSION "1.2"
#define kGameEngineSettingsVersion "1.2"

// The game's display title.
#define kGameName "Velmoratrix"
// The game's numeric id in the application store.
#define kAppStoreId 1483920617
// The application version, as the bundle's information list carries it.
#define kAppVersion "1.0"
