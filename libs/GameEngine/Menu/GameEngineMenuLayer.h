#pragma once
// The layer every game screen is made from. A layer is built from its named
// entry in the menu description (the bundle resource "menu" of type
// "menudata"): its background image, its z order in the scene and its nodes.
// The scene it belongs to creates it by class name, shows and hides it, and
// tells it of menu mode, pause and application suspension through the hooks
// below; the game controller offers it keys.
//
// Parsed descriptions are cached by file name for the whole process, so each
// description file is read once; scenes read theirs through the same cache.

#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "CCLayer.h"
#include "GameEngineGameController.h"
#include "Selectors.h"
#include "Value.h"

class CCSprite;
class GameEngineMenuLayer;
class GameEngineScene;

// The named members of a screen class: a node of the description is stored
// into the member of its name when the node is of the member's kind (a
// button member takes only a button, a node-protocol member a label, sprite
// or button). Members are plain links: the layer's node lists own the nodes.
//
//   void LrMenu::setProperty(const std::string& name, CCNode* node) {
//       static const GameEngineMenuMembers members{menuMember("btnPlay", &LrMenu::btnPlay)};
//       if (!members.bind(*this, name, node)) LrBase::setProperty(name, node);
//   }
class GameEngineMenuMembers {
public:
    using Binder = std::function<void(GameEngineMenuLayer&, CCNode*)>;
    GameEngineMenuMembers(std::initializer_list<std::pair<const char*, Binder>> members) {
        for (const auto& [name, binder] : members) _members.emplace(name, binder);
    }
    // True when the class has a member of that name (bound or, for a node
    // of another kind, left as it was).
    bool bind(GameEngineMenuLayer& layer, const std::string& name, CCNode* node) const {
        auto it = _members.find(name);
        if (it == _members.end()) return false;
        it->second(layer, node);
        return true;
    }

private:
    std::unordered_map<std::string, Binder> _members;
};

// One entry of a member table: the member's name and the member itself.
template <class L, class N>
std::pair<const char*, GameEngineMenuMembers::Binder> menuMember(const char* name, N* L::*member) {
    return {name, [member](GameEngineMenuLayer& layer, CCNode* node) {
                L* self = dynamic_cast<L*>(&layer);
                N* typed = dynamic_cast<N*>(node);
                if (self && typed) self->*member = typed;
            }};
}

class GameEngineMenuLayer : public CCLayer,
                            public GameEngineGameControllerDelegate,
                            public CCTouchOneByOneMoved,
                            public CCTouchOneByOneEnded {
public:
    // Creates, once, the description cache and the shared layer.
    static GameEngineMenuLayer* Instance();

    // The parsed description of that file (root dictionary), read from the
    // bundle and cached on first use; null when the file is missing or its
    // root is not a dictionary (nothing is cached then, so a later call tries
    // again).
    static std::shared_ptr<const Value> menuDescription(const std::string& fileName);
    // The cache itself: file name to parsed description.
    static std::map<std::string, std::shared_ptr<const Value>>& menuDescriptionCache();

    GameEngineMenuLayer();
    ~GameEngineMenuLayer() override;

    // Base initialisation, then the description's layer entry of that name.
    // The layer is usable even when the file or its entry is missing.
    virtual GameEngineMenuLayer* initFromDict(const std::string& fileName, const std::string& layerName);
    // Called once after the scene delegate is set; empty here.
    virtual void initLayer() {}

    void parseFile(const std::string& fileName);
    void parseDict(const std::shared_ptr<const Value>& root);
    void parseLayerDict();

    // Binds a node to the layer member of the node's name; the base layer has
    // no named members, so nothing is bound. Screens answer from their
    // member table (GameEngineMenuMembers) and pass other names to the base.
    virtual void setProperty(const std::string& name, CCNode* node) { (void)name, (void)node; }

    // The layer's click handler of that method name ("btnPlayClicked:"), or
    // null when the layer does not implement it. Screens answer from their
    // handler table (a SelectorTable) and pass other names to the base.
    virtual SEL_CallFuncO clickHandler(std::string_view selector) const { (void)selector; return nullptr; }
    bool implementsHandler(std::string_view selector) const { return clickHandler(selector) != nullptr; }
    // Calls the handler with the sender; false when there is none.
    bool performHandler(std::string_view selector, Object* sender);
    // The first node whose current name equals the text exactly, or null.
    CCNode* getNodeWithName(const std::string& name) const;
    // The current name of one of the layer's nodes, or "".
    std::string nameOfNode(const CCNode* node) const;

    // Visible, every node back to its initial place and scale and shown.
    virtual void show();
    // Invisible; the nodes keep their own visibility.
    virtual void hide();

    void registerWithTouchDispatcher() override;
    bool ccTouchBegan(CCTouch* touch, CCEvent* event) override;
    void ccTouchMoved(CCTouch* touch, CCEvent* event) override;
    void ccTouchEnded(CCTouch* touch, CCEvent* event) override;
    // A touch at a logical point; YES claims it. NO while invisible.
    virtual bool ccDown(const CGPoint& point);
    virtual void ccUp(const CGPoint& point) { (void)point; }
    virtual void ccMove(const CGPoint& point) { (void)point; }
    virtual void ccWheel(float delta) { (void)delta; }

    // Hooks of the scene.
    virtual void onMenuShow(bool show) { (void)show; }
    virtual void onPause(bool pause) { (void)pause; }
    virtual void onApplicationSuspend() {}
    virtual void onApplicationResume() {}
    // Hooks of the game controller. A key is offered to the buttons while
    // the layer is visible.
    bool onControllerKeyDown(int key) override;
    bool onControllerKeyUp(int key) override { (void)key; return false; }
    void gameControllerConnectionChanged() override {}

    // What the layer does with the back key; NO: not used.
    virtual bool onBackKey() { return false; }

    const std::string& layerName() const { return _layerName; }
    void setLayerName(const std::string& name) { _layerName = name; }
    GameEngineScene* sceneDelegate() const { return _sceneDelegate; }
    void setSceneDelegate(GameEngineScene* scene) { _sceneDelegate = scene; }
    int64_t initialZOrder() const { return _initialZOrder; }
    void setInitialZOrder(int64_t z) { _initialZOrder = z; }
    bool isAdded() const { return _isAdded; }
    void setIsAdded(bool added) { _isAdded = added; }
    // The description's top "children" dictionary and this layer's entry, or
    // null; valid while the description stays cached.
    const Value* dictFile() const { return _dictFile; }
    const Value* dictLayer() const { return _dictLayer; }
    CCSprite* backgroundImage() const { return _backgroundImage.get(); }
    const std::vector<Ref<CCNode>>& nodes() const { return _nodes; }
    const std::vector<Ref<CCNode>>& nodeButtons() const { return _nodeButtons; }
    const std::vector<Ref<CCNode>>& nodeLabels() const { return _nodeLabels; }
    const std::vector<Ref<CCNode>>& nodeSprites() const { return _nodeSprites; }
    double eventTimeStamp() const { return _eventTimeStamp; }

protected:
    // Adds a made node to the lists and binds it.
    void addNode(CCNode* node, const std::string& name, std::vector<Ref<CCNode>>& kindList);

    std::string _layerName;
    GameEngineScene* _sceneDelegate = nullptr;
    int64_t _initialZOrder = 0;
    bool _isAdded = false;
    std::shared_ptr<const Value> _description;
    const Value* _dictFile = nullptr;
    const Value* _dictLayer = nullptr;
    Ref<CCSprite> _backgroundImage;
    std::vector<Ref<CCNode>> _nodes, _nodeButtons, _nodeLabels, _nodeSprites;
    double _eventTimeStamp = 0;
};

// Reads an image path of a description as the file lookup wants it: every
// "-hd" removed and only the last path component kept.
std::string menuImageName(const std::string& path);
// A sprite of the image with ".png" replaced by ".pvr", else of the image
// itself; null when neither loads.
Ref<CCSprite> menuSpriteFromImage(const std::string& name);
// The value as a description integer (a number or a numeric text); absent
// for any other type.
std::optional<int64_t> menuInteger(const Value& value);
