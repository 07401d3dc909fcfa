#pragma once
// A scene of the game, built from its entry in the menu description. It
// creates its layers by class name on first use (a layer's name is its class
// name), shows and hides them by name, and carries the flags the game's
// layers share: menu mode, pause, and the restart and new-level requests.
// Broadcasts (menu mode, pause, suspension) reach every layer the scene has
// created, shown or not, in no defined order.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "CCScene.h"
#include "Value.h"

class CCLayer;
class CCSprite;
class GameEngineMenuLayer;

class GameEngineScene : public CCScene {
public:
    // The scene that most recently entered the stage, or null.
    static GameEngineScene* currentScene();

    GameEngineScene();
    ~GameEngineScene() override;

    // Names the scene and reads its entry from the description file.
    virtual GameEngineScene* initFromDict(const std::string& fileName, const std::string& sceneName);
    void parseFile(const std::string& fileName);
    void parseDict(const std::shared_ptr<const Value>& root);
    void parseSceneDict();

    // The registered layer, else a new one of the class of that name
    // (registered, told its scene, initialised); null when no layer class
    // has the name.
    GameEngineMenuLayer* preLoadLayerWithName(const std::string& name);
    // Puts the layer in the scene (once) and shows it; null with a log line
    // when no layer class has the name.
    GameEngineMenuLayer* showLayerWithName(const std::string& name);
    // The registered layer or null; creates nothing.
    GameEngineMenuLayer* getLayerWithName(const std::string& name) const;
    bool isLayerShown(const std::string& name) const;
    // Hides each listed layer in order, then shows the named one.
    GameEngineMenuLayer* showLayerWithNameHideLayersWithName(const std::string& name,
                                                             const std::vector<std::string>& hide);
    // Hides the layer (taking it out of the scene), creating it first when
    // needed.
    void hideLayerWithName(const std::string& name);
    // Hides it only when it exists or when asked to create it.
    void hideLayerWithNameCreateIfNonExist(const std::string& name, bool create);

    // Menu mode and pause: the flag changes first, then every layer is told,
    // then (when entering) the named layer is shown.
    void showMenu(const std::string& layerName);
    void hideMenu();
    void pauseGame(const std::string& layerName);
    void resumeGame();
    void onApplicationSuspend();
    void onApplicationResume();

    // A new empty layer in the scene at that z.
    CCLayer* addLayerWithZ(int64_t z);
    void showMenuBackground(bool show);

    void onEnter() override;

    const std::string& sceneName() const { return _sceneName; }
    void setSceneName(const std::string& name) { _sceneName = name; }
    const Value* dictScene() const { return _dictScene; }
    const Value* dictFile() const { return _dictFile; }
    CCSprite* backgroundImage() const { return _backgroundImage.get(); }
    const std::map<std::string, Ref<GameEngineMenuLayer>>& layers() const { return _layers; }
    // The registered layers, held, for a walk during which layers may be added.
    std::vector<Ref<GameEngineMenuLayer>> layersSnapshot() const;

    bool isMenuActive() const { return _isMenuActive; }
    void setIsMenuActive(bool v) { _isMenuActive = v; }
    bool isPause() const { return _isPause; }
    void setIsPause(bool v) { _isPause = v; }
    bool isTutorialActive() const { return _isTutorialActive; }
    void setIsTutorialActive(bool v) { _isTutorialActive = v; }
    bool isRestartRequested() const { return _isRestartRequested; }
    void setIsRestartRequested(bool v) { _isRestartRequested = v; }
    bool isNewLevelRequested() const { return _isNewLevelRequested; }
    void setIsNewLevelRequested(bool v) { _isNewLevelRequested = v; }

private:
    // A new registered layer of that class, or null.
    GameEngineMenuLayer* createLayer(const std::string& name);

    std::string _sceneName;
    std::shared_ptr<const Value> _description;
    const Value* _dictScene = nullptr;
    const Value* _dictFile = nullptr;
    Ref<CCSprite> _backgroundImage;
    std::map<std::string, Ref<GameEngineMenuLayer>> _layers;
    bool _isMenuActive = false;
    bool _isPause = false;
    bool _isTutorialActive = false;
    bool _isRestartRequested = false;
    bool _isNewLevelRequested = false;
};
