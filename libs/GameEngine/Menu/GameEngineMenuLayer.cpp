/*
 * Builds menu layers from "menudata" property-list descriptions, which are cached by file name. It
 * finds the layer with the requested name among the document's scenes and creates its background
 * and its button, label and sprite nodes. Each node goes into one list of all nodes and one list
 * for its kind. Touches are converted to logical coordinates and offered to the buttons in
 * description order, as are controller keys. Showing the layer resets every node to its initial
 * position and scale before showing it.
 */
#include "GameEngineMenuLayer.h"

#include "CCDirector.h"
#include "CCFileUtils.h"
#include "CCSprite.h"
#include "CCTouch.h"
#include "CCTouchDispatcher.h"
#include "EngineSingleton.h"
#include "ClassRegistry.h"
#include "GameEngineDevice.h"
#include "GameEngineImageButton.h"
#include "GameEngineLabel.h"
#include "GameEngineNodeProtocol.h"
#include "GameEngineSprite.h"
#include "Log.h"
#include "PropertyList.h"
#include "Singletons.h"

namespace {
// The reset hook is registered once, on the first call, and empties the shared descriptions.
std::map<std::string, std::shared_ptr<const Value>>& cache() {
    static std::map<std::string, std::shared_ptr<const Value>> descriptions;
    static bool registered = [] {
        Singletons::registerReset("GameEngineMenuLayer.cache", [] { descriptions.clear(); });
        return true;
    }();
    (void)registered;
    return descriptions;
}

void replaceAll(std::string& text, const std::string& what) {
    // The search resumes at the same index because the erased text has moved the rest forward, so
    // "a-hd-hd.png" becomes "a.png".
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at)) text.erase(at, what.size());
}
}  // namespace

// Removes every "-hd" and then any directory: "menus/play-hd.png" becomes "play.png".
std::string menuImageName(const std::string& path) {
    std::string name = path;
    replaceAll(name, "-hd");
    size_t slash = name.rfind('/');
    return slash == std::string::npos ? name : name.substr(slash + 1);
}

Ref<CCSprite> menuSpriteFromImage(const std::string& name) {
    if (name.empty()) return {};
    std::string pvr = name;
    // A .pvr image is tried only for names ending in ".png" and only if that file resolves. If it
    // does not load, the .png is used.
    if (size_t at = pvr.rfind(".png"); at != std::string::npos && at + 4 == pvr.size()) {
        pvr.replace(at, 4, ".pvr");
        if (!CCFileUtils::sharedFileUtils()->fullPathForFilename(pvr).empty()) {
            if (Ref<CCSprite> sprite = CCSprite::spriteWithFile(pvr)) return sprite;
        }
    }
    return CCSprite::spriteWithFile(name);
}

std::optional<int64_t> menuInteger(const Value& value) {
    // Numbers, booleans and strings convert; any other value, such as an array or dictionary,
    // gives no value.
    if (value.isNumber() || value.isBoolean() || value.isString()) return value.intValue();
    return std::nullopt;
}

GameEngineMenuLayer* GameEngineMenuLayer::Instance() {
    // Touches the cache first so that its reset hook is registered before the singleton is made.
    cache();
    return EngineSingleton<GameEngineMenuLayer>::instance("GameEngineMenuLayer");
}

std::map<std::string, std::shared_ptr<const Value>>& GameEngineMenuLayer::menuDescriptionCache() { return cache(); }

std::shared_ptr<const Value> GameEngineMenuLayer::menuDescription(const std::string& fileName) {
    auto it = cache().find(fileName);
    // Lookups that fail are not cached, so a missing file is searched for again on every call.
    if (it != cache().end()) return it->second;
    if (fileName.empty()) return nullptr;
    std::string path = CCFileUtils::sharedFileUtils()->pathForResource(fileName, "menudata", "");
    if (path.empty()) return nullptr;
    std::optional<Value> root = PropertyList::readFile(path);
    if (!root || !root->isDictionary()) return nullptr;
    auto description = std::make_shared<const Value>(std::move(*root));
    cache()[fileName] = description;
    return description;
}

GameEngineMenuLayer::GameEngineMenuLayer() { init(); }

GameEngineMenuLayer* GameEngineMenuLayer::initFromDict(const std::string& fileName, const std::string& layerName) {
    _initialZOrder = 0;
    setTouchEnabled(true);
    // The layer name must be set before parsing, because the layer lookup matches on it.
    _layerName = layerName;
    setVisible(false);
    _nodes.clear();
    _nodeButtons.clear();
    _nodeLabels.clear();
    _nodeSprites.clear();
    parseFile(fileName);
    return this;
}

void GameEngineMenuLayer::parseFile(const std::string& fileName) {
    std::shared_ptr<const Value> root = menuDescription(fileName);
    if (!root) {
        VMLog("initLayerFrom: invalid menudata file %s", _layerName.c_str());
        return;
    }
    parseDict(root);
}

void GameEngineMenuLayer::parseDict(const std::shared_ptr<const Value>& root) {
    if (!root || !root->isDictionary()) return;
    // Held here because the pointers kept into the description stay valid only while it is alive.
    _description = root;
    const Value* document = root->find("children");
    if (!document || !document->isDictionary()) return;
    _dictFile = document;
    // The expected shape is root.children (a dictionary), then its "children" array of scenes,
    // each with a "children" array of layers.
    const Value* scenes = document->find("children");
    if (!scenes || !scenes->isArray()) return;
    for (const Value& scene : scenes->asArray()) {
        const Value* layers = scene.find("children");
        if (!layers || !layers->isArray()) continue;
        for (const Value& layer : layers->asArray()) {
            const Value* name = layer.find("Name");
            // The first layer, in scene order, whose Name matches is used; later duplicates are
            // ignored.
            if (name && name->isString() && name->asString() == _layerName) {
                _dictLayer = &layer;
                parseLayerDict();
                return;
            }
        }
    }
}

void GameEngineMenuLayer::parseLayerDict() {
    if (!_dictLayer || !_dictLayer->isDictionary()) return;
    const Value& layer = *_dictLayer;
    GameEngineDevice* device = GameEngineDevice::Instance();

    // Background: the device's own image at scale 1, else the phone image at
    // the device's background scale.
    const Value* image = nullptr;
    float scale = 1.0f;
    if (device->isIPad()) image = layer.find("backgroundImageIPad");
    else if (device->is4InchDevice()) image = layer.find("backgroundImageIPhone5");
    // Without a string image for this device, the phone image is used at the device's background
    // scale. For example, an iPad with "backgroundImageIPad" uses scale 1.
    if (!image || !image->isString()) {
        image = layer.find("backgroundImageIPhone");
        scale = device->backgroundImageScaleFactor();
    }
    const Value* editorOnly = layer.find("editorOnly");
    // Layers flagged editorOnly get no background image.
    bool editor = editorOnly && menuInteger(*editorOnly).value_or(0) != 0;
    if (image && image->isString() && !image->asString().empty() && !editor) {
        if (Ref<CCSprite> sprite = menuSpriteFromImage(menuImageName(image->asString()))) {
            _backgroundImage = sprite;
            // Horizontally centred, with the sprite's centre at half its unscaled height.
            sprite->setPosition(CGPoint{device->logicalScreenCenter().x, sprite->contentSize().height / 2});
            addChild(sprite.get(), 0);
            sprite->setScale(scale);
        }
    }

    if (const Value* z = layer.find("z")) {
        if (std::optional<int64_t> value = menuInteger(*z)) _initialZOrder = *value;
    }

    const Value* children = layer.find("children");
    if (!children || !children->isArray()) return;
    for (const Value& node : children->asArray()) {
        if (!node.isDictionary()) continue;
        const Value* nameValue = node.find("Name");
        std::string name = nameValue && nameValue->isString() ? nameValue->asString() : std::string();
        const Value* typeValue = node.find("Type");
        // A node with no Type is a button. A non-string or unknown Type matches no kind and the
        // node is skipped.
        std::string type = !typeValue ? "Button" : (typeValue->isString() ? typeValue->asString() : std::string());
        if (type == "Button") {
            // A button of the class the node names, else the image button.
            const Value* classValue = node.find("class");
            std::string className = classValue && classValue->isString() ? classValue->asString() : std::string();
            Ref<GameEngineImageButton> button;
            if (className.empty()) {
                button = makeRef<GameEngineImageButton>();
            } else {
                button = ClassRegistry::createAs<GameEngineImageButton>(className);
            }
            // A class that cannot be created as an image button, or a node that fails to
            // initialise, is dropped.
            if (!button || !button->initFromDict(node, this)) continue;
            button->setName(name);
            addNode(button.get(), name, _nodeButtons);
        } else if (type == "Label") {
            Ref<GameEngineLabel> label = GameEngineLabel::labelFromDict(node, this);
            if (!label) continue;
            label->setName(name);
            addNode(label.get(), name, _nodeLabels);
        } else if (type == "Sprite") {
            Ref<GameEngineSprite> sprite = GameEngineSprite::spriteFromDict(node, this);
            if (!sprite) continue;
            sprite->setName(name);
            addNode(sprite.get(), name, _nodeSprites);
        }
    }
}

void GameEngineMenuLayer::addNode(CCNode* node, const std::string& name, std::vector<Ref<CCNode>>& kindList) {
    if (!node) return;
    _nodes.emplace_back(node);
    kindList.emplace_back(node);
    // The node is also set as a property under its description name.
    setProperty(name, node);
}

CCNode* GameEngineMenuLayer::getNodeWithName(const std::string& name) const {
    // Each node's name as it is now: a screen may rename a node after loading.
    for (const Ref<CCNode>& node : _nodes) {
        // The first matching node in description order is returned.
        if (auto* menuNode = dynamic_cast<GameEngineNodeProtocol*>(node.get()); menuNode && menuNode->name() == name)
            return node.get();
    }
    return nullptr;
}

std::string GameEngineMenuLayer::nameOfNode(const CCNode* node) const {
    for (const Ref<CCNode>& own : _nodes) {
        if (own.get() != node) continue;
        if (auto* menuNode = dynamic_cast<GameEngineNodeProtocol*>(own.get())) return menuNode->name();
    }
    // An empty name means the node does not belong to this layer.
    return {};
}

void GameEngineMenuLayer::show() {
    setVisible(true);
    // Iterates over a copy, so the loop is unaffected if showing a node changes the node list.
    for (const Ref<CCNode>& node : std::vector<Ref<CCNode>>(_nodes)) {
        auto* menuNode = dynamic_cast<GameEngineNodeProtocol*>(node.get());
        if (!menuNode) continue;
        node->setPosition(menuNode->initialPosition());
        node->setScale(menuNode->initialScale());
        menuNode->show();
    }
}

// Only the layer is hidden; the nodes keep their own visibility until the next show resets them.
void GameEngineMenuLayer::hide() { setVisible(false); }

void GameEngineMenuLayer::registerWithTouchDispatcher() {
    if (CCTouchDispatcher* dispatcher = CCDirector::sharedDirector()->touchDispatcher())
        dispatcher->addTargetedDelegate(this, 0, true);
}

bool GameEngineMenuLayer::ccTouchBegan(CCTouch* touch, CCEvent* event) {
    if (event) _eventTimeStamp = event->timestamp();
    return ccDown(GameEngineDevice::Instance()->convertTouchToLogical(touch->locationInView()));
}

void GameEngineMenuLayer::ccTouchMoved(CCTouch* touch, CCEvent* event) {
    if (event) _eventTimeStamp = event->timestamp();
    ccMove(GameEngineDevice::Instance()->convertTouchToLogical(touch->locationInView()));
}

void GameEngineMenuLayer::ccTouchEnded(CCTouch* touch, CCEvent* event) {
    if (event) _eventTimeStamp = event->timestamp();
    ccUp(GameEngineDevice::Instance()->convertTouchToLogical(touch->locationInView()));
}

bool GameEngineMenuLayer::ccDown(const CGPoint& point) {
    // A hidden layer claims no touch, so the touch can reach other delegates.
    if (!visible()) return false;
    // In description order: of two overlapping buttons the first one takes
    // the touch, whatever their z order.
    for (const Ref<CCNode>& node : std::vector<Ref<CCNode>>(_nodeButtons)) {
        if (auto* button = dynamic_cast<GameEngineImageButton*>(node.get()); button && button->isPressed(point))
            return true;
    }
    return false;
}

bool GameEngineMenuLayer::performHandler(std::string_view selector, Object* sender) {
    SEL_CallFuncO handler = clickHandler(selector);
    if (!handler) return false;
    // Keeps the layer alive while the handler runs, even if the handler removes it from the scene.
    Ref<GameEngineMenuLayer> hold(this);
    (this->*handler)(sender);
    return true;
}

bool GameEngineMenuLayer::onControllerKeyDown(int key) {
    if (!visible()) return false;
    for (const Ref<CCNode>& button : std::vector<Ref<CCNode>>(_nodeButtons)) {
        // The first button that handles the key consumes it; the rest are not asked.
        if (auto* delegate = dynamic_cast<GameEngineGameControllerDelegate*>(button.get());
            delegate && delegate->onControllerKeyDown(key))
            return true;
    }
    return false;
}

GameEngineMenuLayer::~GameEngineMenuLayer() = default;
