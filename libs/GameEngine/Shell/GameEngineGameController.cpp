#include "GameEngineGameController.h"
#include "Prefetch.h"

#include <vector>

#include "CCArray.h"
#include "CCDirector.h"
#include "CCScene.h"
#include "CCSprite.h"
#include "GameEngineMenuLayer.h"
#include "GameEngineScene.h"
#include "Log.h"
#include "EngineSingleton.h"

namespace {
// The delegates among the running scene's children, held for the walk so a
// layer that leaves the scene in its handler does not end it early.
std::vector<Ref<Object>> sceneDelegates(CCScene* scene) {
    std::vector<Ref<Object>> out;
    if (CCArray* children = scene->children()) {
        for (Object* child : *children) {
            if (dynamic_cast<GameEngineGameControllerDelegate*>(child)) out.emplace_back(child);
        }
    }
    return out;
}

const char* buttonName(int code) {
    switch (code) {
        case 1: return "A";
        case 2: return "B";
        case 3: return "X";
        case 4: return "Y";
        case 5: return "R1";
        case 6: return "R2";
        case 7: return "L1";
        case 8: return "L2";
        case 9: return "Start";
        case 10: return "Select";
        case 11: return "Left";
        case 12: return "Up";
        case 13: return "Down";
        case 14: return "Right";
        case 19:
        case 20: return "Stick";
        default: return nullptr;
    }
}
}  // namespace

VM_TICK_CODE GameEngineGameController* GameEngineGameController::Instance() {
    return EngineSingleton<GameEngineGameController>::instance("GameEngineGameController");
}

GameEngineGameController::GameEngineGameController() {
    VMLog("GameEngineGameController: Init....");
    // Controllers on this platform come through SDL, which is always there.
    _controllerSupportAvailable = true;
    configureConnectedControllers();
}

void GameEngineGameController::gameControllerDidConnect(int64_t controllerId) {
    std::erase(_connectedIds, controllerId);
    _connectedIds.push_back(controllerId);
    _controllerId = controllerId;
    _connectedController = kGameEngineControllerPlatform;
    notifyControllerChange();
}

void GameEngineGameController::gameControllerDidDisconnect(int64_t controllerId) {
    // Keys still marked down stay marked. While another controller is still
    // plugged in it goes on working and takes the kept place, so the screens
    // keep its button images and the lean keeps its stick.
    std::erase(_connectedIds, controllerId);
    if (_connectedIds.empty()) {
        _controllerId = 0;
        _connectedController = kGameEngineControllerNone;
    } else if (_controllerId != _connectedIds.back()) {
        _controllerId = _connectedIds.back();
        _leftStickX = _leftStickY = 0;  // the next reading comes from the new one
    }
    notifyControllerChange();
}

namespace {
GameEngineGameControllerDelegate*& modalKeyDelegate() {
    static GameEngineGameControllerDelegate* delegate = nullptr;
    return delegate;
}
}  // namespace

void GameEngineGameController::setModalDelegate(GameEngineGameControllerDelegate* delegate) {
    modalKeyDelegate() = delegate;
}

GameEngineGameControllerDelegate* GameEngineGameController::modalDelegate() { return modalKeyDelegate(); }

void GameEngineGameController::notifyKeyEvent(int code, bool down) {
    CCScene* scene = CCDirector::sharedDirector()->runningScene();
    if (!scene) return;
    if (down) {
        if (!_keysDown.insert(code).second) return;  // a repeat
    } else {
        _keysDown.erase(code);
    }
    if (GameEngineGameControllerDelegate* modal = modalKeyDelegate()) {
        down ? modal->onControllerKeyDown(code) : modal->onControllerKeyUp(code);
        return;
    }
    // An engine scene offers the key to every layer it has made, shown or
    // not (a hidden layer declines), until one takes it. Other scenes offer
    // it to their children that take keys.
    std::vector<Ref<Object>> delegates;
    if (auto* engineScene = dynamic_cast<GameEngineScene*>(scene)) {
        for (const Ref<GameEngineMenuLayer>& layer : engineScene->layersSnapshot()) delegates.emplace_back(layer.get());
    } else {
        delegates = sceneDelegates(scene);
    }
    for (const Ref<Object>& child : delegates) {
        auto* delegate = dynamic_cast<GameEngineGameControllerDelegate*>(child.get());
        if (down ? delegate->onControllerKeyDown(code) : delegate->onControllerKeyUp(code)) break;
    }
}

void GameEngineGameController::notifyControllerChange() {
    VMLog("GameEngineGameController: New controller connection : %d", _connectedController);
    bool changed = (_connectedControllerLast == 0) != (_connectedController == 0);
    CCScene* scene = CCDirector::sharedDirector()->runningScene();
    if (auto* engineScene = dynamic_cast<GameEngineScene*>(scene)) {
        // Visible layers hear of a change of the connected state; their
        // buttons hear of every connection change.
        for (const Ref<GameEngineMenuLayer>& layer : engineScene->layersSnapshot()) {
            if (!layer->visible()) continue;
            if (changed) layer->gameControllerConnectionChanged();
            for (const Ref<CCNode>& button : std::vector<Ref<CCNode>>(layer->nodeButtons())) {
                if (auto* delegate = dynamic_cast<GameEngineGameControllerDelegate*>(button.get()))
                    delegate->gameControllerConnectionChanged();
            }
        }
    } else if (scene && changed) {
        for (const Ref<Object>& child : sceneDelegates(scene)) {
            dynamic_cast<GameEngineGameControllerDelegate*>(child.get())->gameControllerConnectionChanged();
        }
    }
    _connectedControllerLast = _connectedController;
}

std::string GameEngineGameController::imageNameForButton(int code, int family) {
    const char* name = buttonName(code);
    if (!name) return {};
    switch (family) {
        case kGameEngineControllerMoga:
        case kGameEngineControllerMogaPro: return std::string("button") + name + "_Moga.png";
        case kGameEngineControllerASB: return std::string("button") + name + "_ASB.png";
        case kGameEngineControllerPlatform:
            if (code == 10) return {};
            if (code == 7) return "buttonL1_iOSa.png";
            if (code == 9) return "buttonPause_iOS.png";
            return std::string("button") + name + "_iOS.png";
        default: return {};
    }
}

Ref<CCSprite> GameEngineGameController::getImageForButton(int code) const {
    std::string name = imageNameForButton(code, _connectedController);
    if (name.empty()) return {};
    return CCSprite::spriteWithFile(name);
}
