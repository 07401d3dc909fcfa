/*
 * Builds a scene from the menu description. parseFile loads it, parseDict finds the entry whose
 * Name matches the scene name, and parseSceneDict adds that entry's background sprite. Layers are
 * made through the class registry and kept in _layers by name. They are added to the scene when
 * shown and taken out when hidden, but stay registered. Broadcasts walk a held snapshot, so a
 * layer created during one does not disturb the walk. onEnter records the scene as current.
 */
#include "GameEngineScene.h"

#include "CCLayer.h"
#include "CCSprite.h"
#include "ClassRegistry.h"
#include "GameEngineDevice.h"
#include "GameEngineMenuLayer.h"
#include "Log.h"

namespace {
// The menu description every scene and layer of the game is built from.
constexpr const char* kMenuFile = "menu";

WeakRef<GameEngineScene>& current() {
    static WeakRef<GameEngineScene> scene;
    return scene;
}
}  // namespace

GameEngineScene* GameEngineScene::currentScene() { return current().get(); }

GameEngineScene::GameEngineScene() { init(); }

// The name must be set before parsing, because parseDict matches entries by it. The registry is
// emptied so the scene starts with no layers.
GameEngineScene* GameEngineScene::initFromDict(const std::string& fileName, const std::string& sceneName) {
    _sceneName = sceneName;
    _layers.clear();
    parseFile(fileName);
    return this;
}

void GameEngineScene::parseFile(const std::string& fileName) {
    std::shared_ptr<const Value> root = GameEngineMenuLayer::menuDescription(fileName);
    if (!root) {
        VMLog("parseFile: invalid menudata file %s", _sceneName.c_str());
        return;
    }
    parseDict(root);
}

void GameEngineScene::parseDict(const std::shared_ptr<const Value>& root) {
    if (!root || !root->isDictionary()) return;
    // _description keeps the loaded tree owned, so the raw pointers _dictFile and _dictScene into
    // it stay valid while the scene holds it.
    _description = root;
    const Value* document = root->find("children");
    if (!document || !document->isDictionary()) return;
    _dictFile = document;
    // Scenes sit at root.children.children: a dictionary, then an array of entries.
    const Value* scenes = document->find("children");
    if (!scenes || !scenes->isArray()) return;
    for (const Value& scene : scenes->asArray()) {
        const Value* name = scene.find("Name");
        // The first entry with a matching Name wins. With none, _dictScene is left as it was and
        // no background is added.
        if (name && name->isString() && name->asString() == _sceneName) {
            _dictScene = &scene;
            parseSceneDict();
            return;
        }
    }
}

void GameEngineScene::parseSceneDict() {
    if (!_dictScene) return;
    const Value* image = _dictScene->find("backgroundImage");
    // Without a non-empty backgroundImage, _backgroundImage stays null and showMenuBackground does
    // nothing.
    if (!image || !image->isString() || image->asString().empty()) return;
    Ref<CCSprite> sprite = menuSpriteFromImage(menuImageName(image->asString()));
    if (!sprite) return;
    GameEngineDevice* device = GameEngineDevice::Instance();
    _backgroundImage = sprite;
    sprite->setPosition(device->logicalScreenCenter());
    sprite->setScale(device->backgroundImageScaleFactor());
    // At z 0 it sits behind layers added at higher z.
    addChild(sprite.get(), 0);
}

GameEngineMenuLayer* GameEngineScene::createLayer(const std::string& name) {
    // The layer's name doubles as its class name; an unknown name gives null and nothing is
    // registered.
    Ref<GameEngineMenuLayer> layer = ClassRegistry::createAs<GameEngineMenuLayer>(name);
    if (!layer) return nullptr;
    layer->initFromDict(kMenuFile, name);
    // Registered and told its scene before initLayer, so initLayer runs with both already in
    // place.
    _layers[name] = layer;
    layer->setSceneDelegate(this);
    layer->initLayer();
    return layer.get();
}

GameEngineMenuLayer* GameEngineScene::preLoadLayerWithName(const std::string& name) {
    if (GameEngineMenuLayer* layer = getLayerWithName(name)) return layer;
    return createLayer(name);
}

GameEngineMenuLayer* GameEngineScene::showLayerWithName(const std::string& name) {
    GameEngineMenuLayer* layer = preLoadLayerWithName(name);
    if (!layer) {
        VMLog("showLayer: layer '%s' not found", name.c_str());
        return nullptr;
    }
    // Held for the rest of the call while addChild and show run.
    Ref<GameEngineMenuLayer> hold(layer);
    // The isAdded flag keeps a layer from being added to the scene twice.
    if (!layer->isAdded()) {
        addChild(layer, layer->initialZOrder());
        layer->setIsAdded(true);
    }
    layer->show();
    return layer;
}

GameEngineMenuLayer* GameEngineScene::getLayerWithName(const std::string& name) const {
    auto it = _layers.find(name);
    return it == _layers.end() ? nullptr : it->second.get();
}

bool GameEngineScene::isLayerShown(const std::string& name) const {
    GameEngineMenuLayer* layer = getLayerWithName(name);
    return layer && layer->isAdded() && layer->visible();
}

GameEngineMenuLayer* GameEngineScene::showLayerWithNameHideLayersWithName(const std::string& name,
                                                                          const std::vector<std::string>& hide) {
    for (const std::string& other : hide) hideLayerWithName(other);
    return showLayerWithName(name);
}

void GameEngineScene::hideLayerWithName(const std::string& name) {
    GameEngineMenuLayer* layer = getLayerWithName(name);
    // An unknown name is created and registered first, and then hidden.
    if (!layer) layer = createLayer(name);
    if (!layer) {
        VMLog("hideLayer: layer '%s' not found", name.c_str());
        return;
    }
    Ref<GameEngineMenuLayer> hold(layer);
    layer->hide();
    if (layer->isAdded()) {
        layer->setIsAdded(false);
        // The layer stays in _layers, so a later show adds the same layer back without creating it
        // again.
        removeChild(layer, true);
    }
}

void GameEngineScene::hideLayerWithNameCreateIfNonExist(const std::string& name, bool create) {
    if (create || getLayerWithName(name)) hideLayerWithName(name);
}

std::vector<Ref<GameEngineMenuLayer>> GameEngineScene::layersSnapshot() const {
    std::vector<Ref<GameEngineMenuLayer>> out;
    out.reserve(_layers.size());
    for (const auto& [name, layer] : _layers) out.push_back(layer);
    return out;
}

void GameEngineScene::showMenu(const std::string& layerName) {
    _isMenuActive = true;
    // The flag is set first, then every layer is told, and the named layer is shown last.
    for (const Ref<GameEngineMenuLayer>& layer : layersSnapshot()) layer->onMenuShow(true);
    showLayerWithName(layerName);
}

void GameEngineScene::hideMenu() {
    _isMenuActive = false;
    for (const Ref<GameEngineMenuLayer>& layer : layersSnapshot()) layer->onMenuShow(false);
}

void GameEngineScene::pauseGame(const std::string& layerName) {
    _isPause = true;
    for (const Ref<GameEngineMenuLayer>& layer : layersSnapshot()) layer->onPause(true);
    showLayerWithName(layerName);
}

void GameEngineScene::resumeGame() {
    _isPause = false;
    for (const Ref<GameEngineMenuLayer>& layer : layersSnapshot()) layer->onPause(false);
}

void GameEngineScene::onApplicationSuspend() {
    for (const Ref<GameEngineMenuLayer>& layer : layersSnapshot()) layer->onApplicationSuspend();
}

void GameEngineScene::onApplicationResume() {
    for (const Ref<GameEngineMenuLayer>& layer : layersSnapshot()) layer->onApplicationResume();
}

// The new layer is not put in _layers, so it receives no broadcasts and cannot be found by name.
CCLayer* GameEngineScene::addLayerWithZ(int64_t z) {
    Ref<CCLayer> layer = CCLayer::node();
    addChild(layer.get(), z);
    return layer.get();
}

void GameEngineScene::showMenuBackground(bool show) {
    if (_backgroundImage) _backgroundImage->setVisible(show);
}

// The base onEnter runs first; then this scene becomes the one currentScene answers.
void GameEngineScene::onEnter() {
    CCScene::onEnter();
    current() = this;
}

// Releases the layers, background sprite and description that the scene holds.
GameEngineScene::~GameEngineScene() = default;
