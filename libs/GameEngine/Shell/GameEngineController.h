#pragma once
// Keeps the game's scenes by name and switches between them. A scene is made
// once, by class name, from the menu description, and stays for the whole
// process. The first scene shown with a transition comes through the splash;
// later ones fade through white.

#include <map>
#include <string>

#include "GameEngineScene.h"
#include "Ref.h"

class GameEngineController : public Object {
public:
    static GameEngineController* Instance();

    // Shows the scene of that name, making it on first use; logs and does
    // nothing when no scene class has the name.
    void showScene(const std::string& name, bool transition);
    // The registered scene or null; never makes one (the flag is not used).
    GameEngineScene* getSceneWithName(const std::string& name, bool create) const;

    const std::map<std::string, Ref<GameEngineScene>>& scenes() const { return _scenes; }

private:
    std::map<std::string, Ref<GameEngineScene>> _scenes;
};
