#pragma once
// Registers the game's level-object classes with the level loader, each with
// the kind of node dictionary it reads and its typed "Keys".
class LevelObjectClasses {
public:
    static void registerClasses();
};
