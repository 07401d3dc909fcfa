#pragma once
// Holds the director as the window's root and starts the game: when the
// director first sets its projection with no scene running, the engine
// starts and runs the game's first scene.

#include <functional>

#include "CCDirector.h"
#include "Ref.h"

class CCScene;

class GameEngineRootViewController : public Object, public CCDirectorDelegate, public CCDirectorReshapeObserver {
public:
    // Makes the first scene in place of the game's own (the program's test
    // scenes); empty: the game runs.
    using FirstSceneMaker = std::function<Ref<CCScene>()>;
    void setFirstSceneMaker(FirstSceneMaker maker) { _firstSceneMaker = std::move(maker); }

    // The window turns only between the two landscape sides.
    bool shouldAutorotate() const { return true; }
    bool prefersStatusBarHidden() const { return true; }

    void directorDidReshapeProjection(CCDirector* director) override;

private:
    FirstSceneMaker _firstSceneMaker;
    bool _started = false;
};
