#pragma once
// The game's one scene. It hosts the race layer "LrGame" and, as further
// layers, every menu screen. Beyond the engine scene it owns a fixed
// particle layer (screen coordinates, for effects that must not move with
// the camera), the track's background chosen by theme, and the control
// tutorial overlay shown while a race waits for its start: four touch areas
// in touch-area mode ("Lean" YES), tilt and the two screen halves in tilt
// mode.

#include <string>

#include "CCLayer.h"
#include "CCSprite.h"
#include "GameEngineBackground.h"
#include "GameEngineScene.h"

class LrGame;

class ScGame : public GameEngineScene {
public:
    ScGame();
    ~ScGame() override;

    GameEngineScene* initFromDict(const std::string& fileName, const std::string& sceneName) override;
    void onEnter() override;
    // An empty hook.
    void applyBackground() {}
    // Visible YES builds the selected track's theme background when it
    // differs from the current one; then the background takes the visibility.
    void resetBackground(bool visible);

    void showTutorial();
    void fadeOutTutorial();
    void hideTutorial();
    void tutorialVisability(bool visible);
    // Sends `reset` to the `lrGame` field, which nothing sets.
    void reset();

    CCLayer* fixedParticleLayer() const { return _fixedParticleLayer.get(); }
    bool inMainMenu() const { return _inMainMenu; }
    void setInMainMenu(bool v) { _inMainMenu = v; }
    CCSprite* spBack() const { return _spBack.get(); }
    void setSpBack(CCSprite* s) { _spBack = s; }
    GameEngineBackground* background() const { return _background.get(); }
    const std::string& prevBackground() const { return _prevBackground; }
    void setPrevBackground(const std::string& v) { _prevBackground = v; }
    CCSprite* spTilt() const { return _spTilt.get(); }
    CCSprite* spBrake() const { return _spBrake.get(); }
    CCSprite* spAccel() const { return _spAccel.get(); }
    CCSprite* spLeanBrake() const { return _spLeanBrake.get(); }
    CCSprite* spLeanAccel() const { return _spLeanAccel.get(); }
    CCSprite* spLeanFore() const { return _spLeanFore.get(); }
    CCSprite* spLeanBack() const { return _spLeanBack.get(); }
    CCSprite* spButtonHintBrake() const { return _spButtonHintBrake.get(); }
    CCSprite* spButtonHintAccel() const { return _spButtonHintAccel.get(); }
    CCSprite* spButtonHintFore() const { return _spButtonHintFore.get(); }
    CCSprite* spButtonHintBack() const { return _spButtonHintBack.get(); }
    bool tutorialShowing() const { return _tutorialShowing; }
    int controlLean() const { return _controlLean; }

private:
    // The images of the mode in force, present ones only.
    std::vector<CCSprite*> tutorialImages() const;

    LrGame* _lrGame = nullptr;
    Ref<CCLayer> _fixedParticleLayer;
    bool _inMainMenu = false;
    Ref<CCSprite> _spBack;
    Ref<GameEngineBackground> _background;
    std::string _prevBackground;
    Ref<CCSprite> _spTilt, _spBrake, _spAccel;
    Ref<CCSprite> _spLeanBrake, _spLeanAccel, _spLeanFore, _spLeanBack;
    Ref<CCSprite> _spButtonHintBrake, _spButtonHintAccel, _spButtonHintFore, _spButtonHintBack;
    bool _tutorialShowing = false;
    int _controlLean = 0;
};
