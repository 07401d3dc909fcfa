/*
 * Builds a black splash scene with two images placed for the running device, slides them off
 * screen once the scene is entered and, when a scene to run has been set, replaces itself with
 * that scene. The constructor chooses image files and positions. onEnter starts the moves and the
 * fade together. onExit stops the images' actions before the base class exits.
 */
#include "GameEngineSceneDefault.h"

#include "CCActionInterval.h"
#include "CCDirector.h"
#include "CCLayer.h"
#include "CCSprite.h"
#include "CCTransition.h"
#include "GameEngineDevice.h"
#include "Log.h"

GameEngineSceneDefault::GameEngineSceneDefault() {
    init();
    _background = CCLayerColor::layerWithColor(ccColor4B{0, 0, 0, 255});
    addChild(_background.get());

    GameEngineDevice* device = GameEngineDevice::Instance();
    const char* puzzleImage = "gameEngineDefaultScreenPuzzle_iPhoneLandscape.png";
    const char* textImage = "gameEngineDefaultScreenText_iPhoneLandscape.png";
    // Positions are for a landscape iPhone. A 4-inch device keeps the same images and shifts both
    // 44 points right (233.5 to 277.5, 240.5 to 284.5), while an iPad uses its own images and
    // positions.
    CGPoint puzzleAt{233.5, 175.5}, textAt{240.5, 60.5};
    if (device->isIPad()) {
        puzzleImage = "gameEngineDefaultScreenPuzzle_iPadLandscape.png";
        textImage = "gameEngineDefaultScreenText_iPadLandscape.png";
        puzzleAt = {261.0, 213.5};
        textAt = {256.0, 100.5};
    } else if (device->is4InchDevice()) {
        puzzleAt = {277.5, 175.5};
        textAt = {284.5, 60.5};
    }
    // A missing image leaves its place empty; the splash still runs.
    _puzzle = CCSprite::spriteWithFile(puzzleImage);
    _text = CCSprite::spriteWithFile(textImage);
    if (_puzzle) {
        _puzzle->setPosition(puzzleAt);
        addChild(_puzzle.get());
    }
    if (_text) {
        _text->setPosition(textAt);
        addChild(_text.get());
    }
    VMLog("Startup flicker code not implemented");
}

void GameEngineSceneDefault::onEnter() {
    CCScene::onEnter();
    if (_text) {
        // Using the puzzle's x when it exists makes both images leave in one column; the text
        // drops to y -100, below the screen.
        double x = _puzzle ? _puzzle->position().x : _text->position().x;
        _text->runAction(CCMoveTo::actionWithDuration(0.3, CGPoint{x, -100}).get());
    }
    if (_puzzle) {
        // The screen's logical height plus 100 puts the puzzle fully above the top edge whatever
        // the device.
        double top = GameEngineDevice::Instance()->logicalScreenSize().height + 100;
        _puzzle->runAction(CCMoveTo::actionWithDuration(0.3, CGPoint{_puzzle->position().x, top}).get());
    }
    // Without a scene to run the splash stays on screen once the images have left; with one, the
    // 0.3-second moves play during the 0.4-second fade.
    if (_runScene) {
        CCDirector::sharedDirector()->replaceScene(
            CCTransitionFade::transitionWithDuration(0.4, _runScene.get(), ccColor3B{255, 255, 255}).get());
    }
}

void GameEngineSceneDefault::onExit() {
    if (_puzzle) _puzzle->stopAllActions();
    if (_text) _text->stopAllActions();
    CCScene::onExit();
}

GameEngineSceneDefault::~GameEngineSceneDefault() = default;
