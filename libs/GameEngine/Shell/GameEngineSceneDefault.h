#pragma once
// The splash that runs before the first scene: the start images on black,
// which slide away as a fade through white brings in the scene to run.

#include "CCScene.h"
#include "Ref.h"

class CCLayerColor;
class CCSprite;

class GameEngineSceneDefault : public CCScene {
public:
    // Builds the splash for the running device.
    GameEngineSceneDefault();
    ~GameEngineSceneDefault() override;

    void onEnter() override;
    // Stops the images' moves (over by then, unless the program ends during
    // the fade), so that nothing keeps the splash alive.
    void onExit() override;

    CCScene* runScene() const { return _runScene.get(); }
    void setRunScene(CCScene* scene) { _runScene = scene; }
    CCLayerColor* background() const { return _background.get(); }
    CCSprite* puzzle() const { return _puzzle.get(); }
    CCSprite* text() const { return _text.get(); }

private:
    Ref<CCLayerColor> _background;
    Ref<CCSprite> _puzzle;
    Ref<CCSprite> _text;
    Ref<CCScene> _runScene;
};
