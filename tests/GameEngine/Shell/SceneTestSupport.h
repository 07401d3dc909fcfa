#pragma once
// Helpers of the scene and menu-layer tests: a bundle folder holding a menu
// description, and layers that write the messages they receive to a journal.

#include <string>
#include <vector>

#include "AppPaths.h"
#include "CCFileUtils.h"
#include "ClassRegistry.h"
#include "GameEngineClasses.h"
#include "GameEngineMenuLayer.h"
#include "GameEngineScene.h"
#include "PropertyList.h"
#include "TestSupport.h"

inline std::vector<std::string>& layerJournal() {
    static std::vector<std::string> journal;
    return journal;
}

// A layer that journals "<name>.<message>" for each scene message. It can
// run a hook inside its menu-mode broadcast.
class JournalLayer : public GameEngineMenuLayer {
public:
    GameEngineMenuLayer* initFromDict(const std::string& file, const std::string& name) override {
        GameEngineMenuLayer::initFromDict(file, name);
        note("initFromDict(" + file + ")");
        return this;
    }
    void initLayer() override { note(std::string("initLayer scene=") + (sceneDelegate() ? "set" : "none")); }
    void show() override {
        GameEngineMenuLayer::show();
        note("show");
    }
    void hide() override {
        GameEngineMenuLayer::hide();
        note("hide");
    }
    void onMenuShow(bool on) override {
        note(std::string("onMenuShow ") + (on ? "YES" : "NO") + " flag=" +
             (sceneDelegate()->isMenuActive() ? "YES" : "NO"));
        if (onMenuShowHook) onMenuShowHook(this);
    }
    void onPause(bool on) override {
        note(std::string("onPause ") + (on ? "YES" : "NO") + " flag=" + (sceneDelegate()->isPause() ? "YES" : "NO"));
    }
    void onApplicationSuspend() override { note("suspend"); }
    bool onControllerKeyDown(int key) override {
        note("key " + std::to_string(key));
        return takesKeys && visible();
    }
    void gameControllerConnectionChanged() override { note("connection"); }
    bool takesKeys = false;
    void onApplicationResume() override { note("resume"); }

    static inline void (*onMenuShowHook)(JournalLayer*) = nullptr;

private:
    void note(const std::string& message) { layerJournal().push_back(layerName() + "." + message); }
};

// Registers the engine classes and three journal layers, LayerA, LayerB
// and LayerC, and a bundle whose "menu" describes the scene "TestScene".
class SceneFixture {
public:
    SceneFixture() {
        GameEngineRegisterClasses();
        for (const char* name : {"LayerA", "LayerB", "LayerC"}) ClassRegistry::registerClass<JournalLayer>(name);
        ClassRegistry::registerClass<GameEngineScene>("TestScene");
        AppPaths::setBundleDirectory(bundle.path());
        CCFileUtils::sharedFileUtils()->purgeCachedEntries();
        layerJournal().clear();
        JournalLayer::onMenuShowHook = nullptr;
    }
    ~SceneFixture() { JournalLayer::onMenuShowHook = nullptr; }

    // Writes "menu.menudata" with the root given.
    void writeMenu(const Value& root) { PropertyList::writeXMLFile(bundle.file("menu.menudata"), root); }
    // The usual description: scene "TestScene" with LayerA (z 5), LayerB (z 7).
    void writeDefaultMenu() {
        writeMenu(menuWithScenes(Value::array({sceneEntry(
            "TestScene", Value::array({layerEntry("LayerA", 5), layerEntry("LayerB", 7)}))})));
    }
    static Value menuWithScenes(Value scenes) {
        return Value::dictionary({{"children", Value::dictionary({{"children", std::move(scenes)}})}});
    }
    static Value sceneEntry(const std::string& name, Value layers) {
        return Value::dictionary({{"Name", name}, {"children", std::move(layers)}});
    }
    static Value layerEntry(const std::string& name, int z) {
        return Value::dictionary({{"Name", name}, {"z", z}, {"children", Value::array()}});
    }

    Ref<GameEngineScene> makeScene(const std::string& name = "TestScene") {
        Ref<GameEngineScene> scene = ClassRegistry::createAs<GameEngineScene>(name);
        scene->initFromDict("menu", name);
        return scene;
    }

    TempDir bundle;
};

// The journal's entries that start with the prefix.
inline std::vector<std::string> journalOf(const std::string& prefix) {
    std::vector<std::string> out;
    for (const std::string& line : layerJournal())
        if (line.rfind(prefix, 0) == 0) out.push_back(line);
    return out;
}
