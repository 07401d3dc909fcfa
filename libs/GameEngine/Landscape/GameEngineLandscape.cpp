/*
 * Loads a level from preset bytes or a bundle file into a physics body, a list of node
 * dictionaries and the nodes made from them, then runs those nodes on each tick. load streams the
 * dictionaries to a GameEngineLandscapeTerrainAhead that prepares the leading terrain while the
 * file is still being parsed. This thread finishes each shape, makes bodiless nodes while it
 * waits, and leaves the rest to createNodesFrom. activateNode and deactivateNode keep _activeNodes
 * and the counters in step, and tick applies the camera rule that calls them. _nodes owns every
 * node for the landscape's life, while _activeNodes holds raw pointers into it.
 */
#include "GameEngineLandscape.h"
#include "Prefetch.h"

#include <algorithm>

#include "CCFileUtils.h"
#include "GameEngineCamera.h"
#include "GameEngineDataFile.h"
#include "GameEngineDevice.h"
#include "GameEngineLandscapeClasses.h"
#include "GameEngineLandscapeShapeBezier.h"
#include "GameEngineLandscapeTerrainAhead.h"
#include "GameEngineLandscapeSprite.h"
#include "GameEngineMath.h"
#include "GameEnginePhysicObject.h"
#include "GameEnginePhysicShapeDefinitionStorage.h"
#include "GameEnginePhysicWorld.h"
#include "GameEngineTriangulator.h"
#include "Log.h"

namespace {

// Returns the text after the last '/', or the whole path when there is none: "a/b/c.plist" gives
// "c.plist", and a trailing slash gives "".
std::string lastPathComponent(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

Ref<GameEngineLandscape> GameEngineLandscape::landscape() { return makeRef<GameEngineLandscape>(); }

GameEngineLandscape::GameEngineLandscape() = default;

// Every node is deactivated before its onDestroy, so onRemove and applyPersistantData still run;
// the nodes are then released from the last to the first.
GameEngineLandscape::~GameEngineLandscape() {
    for (const auto& node : _nodes) {
        deactivateNode(node.get());
        node->onDestroy();
    }
    while (!_nodes.empty()) _nodes.pop_back();
    _nodesDict.clear();
    _physicObject = nullptr;
}

// The two terrain counters are zeroed even when the read then fails.
void GameEngineLandscape::load() {
    _triangularPointsFrame = 0;
    _triangularPoints = 0;

    Bytes bytes;
    if (!_data.empty()) {
        bytes = _data;
    } else {
        const std::string path = CCFileUtils::sharedFileUtils()->pathForResource(_filePath, "landscape", "");
        std::string error;
        // An empty path skips the read. The limit is 64 << 20 = 67,108,864 bytes.
        std::optional<Bytes> read = path.empty() ? std::nullopt : readFileBytes(path, &error, size_t(64) << 20);
        if (!read) {
            VMLog("GameEngineLandscape: Unable to load level '%s'", _filePath.c_str());
            return;
        }
        bytes = std::move(*read);
    }
    // The level's body comes first: terrain made while the file is read
    // hangs from it. A level that cannot be read leaves the previous one.
    const Ref<GameEnginePhysicObject> previousBody = _physicObject;
    // The new body is made in the world singleton at the origin with the current physic type,
    // replacing the old one only once parsing succeeds.
    _physicObject = GameEnginePhysicObject::objectWithDelegate(this);
    _physicObject->setPhysicType(_physicType);
    _physicObject->createRawBodyInWorld(GameEnginePhysicWorld::Instance(), CGPoint{0, 0});

    // The node dictionaries are taken from the reader one by one, so the
    // terrain at their head is made while the rest of the file is read.
    std::optional<GameEngineLandscapeTerrainAhead> ahead;
    ahead.emplace(*this, _createNodesOnLoad);
    size_t offered = 0;
    // The first callback takes each dictionary in turn and counts all of them, but passes on only
    // the first kMaxNodes. The second runs when the reader starts the array over, resetting the
    // count and restarting ahead, so no dictionary is counted twice.
    const PropertyList::StreamedArray nodes{"nodes",
                                            [&](Value&& dict) {
                                                if (offered++ < kMaxNodes) ahead->add(std::move(dict));
                                            },
                                            [&] {
                                                offered = 0;
                                                ahead->restart();
                                            }};
    std::string error;
    std::optional<Value> root;
    try {
        root = GameEngineDataFile::unpack(bytes, DataFileType::Landscape, &error, nodes);
    } catch (...) {
        // ahead is dropped and the previous body put back before the error passes to the caller.
        ahead.reset();
        _physicObject = previousBody;
        throw;
    }
    // A missing or non-dictionary root undoes the load the same way, but logs instead of throwing.
    if (!root || !root->isDictionary()) {
        ahead.reset();
        _physicObject = previousBody;
        VMLog("GameEngineLandscape: Invalid level '%s'", _filePath.c_str());
        return;
    }

    // Every field is halved: a levelSize.width of 2048 gives 1024.
    _landscapeSize = CGRect{{(*root)["levelSize.x"].floatValue() * 0.5f, (*root)["levelSize.y"].floatValue() * 0.5f},
                            {(*root)["levelSize.width"].floatValue() * 0.5f,
                             (*root)["levelSize.height"].floatValue() * 0.5f}};

    // A level that names no shape-definition file has no image bodies to
    // shape: it gets an empty storage of its own, kept out of the cache.
    const Value& shapeFile = (*root)["physicShapeDefitionFile"];
    // Only the file name is passed on; any folders in the stored path are dropped.
    if (shapeFile.isString() && !shapeFile.asString().empty())
        _physicShapeDefinitionStorage =
            GameEnginePhysicShapeDefinitionStorage::definitionFromFile(lastPathComponent(shapeFile.asString()));
    else
        _physicShapeDefinitionStorage = makeRef<GameEnginePhysicShapeDefinitionStorage>();

    // offered holds the full count even past the cap, so the log shows how many were left out.
    if (offered > kMaxNodes)
        VMLog("GameEngineLandscape: Level '%s' has %zu nodes, only the first %zu are made", _filePath.c_str(), offered,
              kMaxNodes);
    // These lists are emptied here, not deactivated.
    _nodes.clear();
    _nodesDict.clear();
    if (_createNodesOnLoad) {
        const GameEngineTriangulator::RepeatScope repeats;
        // The terrain made ahead first, each shape as soon as it is ready
        // (its drawing, and its activation when persistent, are made on
        // this thread), then the rest of the level. While the body
        // thread is still at work, the image, text and object nodes
        // after the terrain are made here already (their dictionaries
        // alone: they touch the physics world only when activated).
        using Take = GameEngineLandscapeTerrainAhead::Take;
        // early becomes the index of the first dictionary that is not a curve shape: [curve,
        // curve, sprite, label, curve] gives 2.
        const size_t count = ahead->dictCount();
        size_t early = 0;
        while (early < count && GameEngineLandscapeTerrainAhead::isCurveShape(ahead->dictAt(early))) ++early;
        const size_t earlyFrom = early;
        std::vector<Ref<GameEngineLandscapeNode>> madeEarly;
        size_t taken = 0;
        Ref<GameEngineLandscapeNode> node;
        std::unique_ptr<GameEngineLandscapeShapeBezierGeometry> worked;
        const Value* dict = nullptr;
        for (;;) {
            // When the next dictionary makes no body, this thread has other work, and takeNext's
            // last argument says so. On NotReady that work is done: the bodiless node is made
            // without activation and kept for createNodesFrom.
            const bool canMakeEarly = early < count && makesNoBody(ahead->dictAt(early));
            const Take take = ahead->takeNext(node, worked, dict, !canMakeEarly);
            if (take == Take::Done) break;
            if (take == Take::NotReady) {
                madeEarly.push_back(makeNode(ahead->dictAt(early++)));
                continue;
            }
            // taken counts every dictionary handed over, including those that gave no node, so
            // createNodesFrom resumes right after them.
            ++taken;
            if (!node) continue;
            auto* shape = dynamic_cast<GameEngineLandscapeShapeBezier*>(node.get());
            // A shape whose drawing is still pending is finished here with its dictionary and the
            // geometry worked out for it.
            if (shape && shape->drawingPending()) shape->finishDrawing(*dict, std::move(worked));
            if (node->persistant()) activateNode(node.get());
            _nodes.push_back(node);
        }
        _nodesDict = ahead->finish();
        // With taken=2, earlyFrom=2 and three early nodes, dictionaries 2 to 4 reuse those nodes
        // and the rest are made fresh.
        createNodesFrom(taken, madeEarly, earlyFrom);
    } else {
        // The dictionaries are kept for createAllNodes or createNodeWithIndex later.
        _nodesDict = ahead->finish();
    }

    // Keys are applied after the nodes are made, so a createNodesOnLoad key only changes the next
    // load.
    levelParameters().apply(*this, (*root)["Keys"]);
}

const LandscapeParameterTable& GameEngineLandscape::levelParameters() const { return landscapeParameters(); }

const LandscapeParameterTable& GameEngineLandscape::landscapeParameters() {
    using T = GameEngineLandscape;
    using P = LandscapeParameterType;
    using Table = LandscapeParameterTable;
    // Built once, on the first call; each entry pairs a key and its type with a setter that
    // converts the value.
    static const Table table(
        nullptr,
        {
            {"visible", P::Boolean, Table::setter<T>([](T& l, const Value& v) { l.setVisible(v.boolValue()); })},
            {"debugShowBoundingBoxes", P::Boolean,
             Table::setter<T>([](T& l, const Value& v) { l.setDebugShowBoundingBoxes(v.boolValue()); })},
            {"debugShowStatistics", P::Boolean,
             Table::setter<T>([](T& l, const Value& v) { l.setDebugShowStatistics(v.boolValue()); })},
            {"bezierBaseZOrder", P::Integer,
             Table::setter<T>([](T& l, const Value& v) { l.setBezierBaseZOrder(int32_t(v.intValue())); })},
            {"bezierMinimumFriction", P::Float,
             Table::setter<T>([](T& l, const Value& v) { l.setBezierMinimumFriction(v.floatValue()); })},
            {"bezierMaximumRestitution", P::Float,
             Table::setter<T>([](T& l, const Value& v) { l.setBezierMaximumRestitution(v.floatValue()); })},
            {"minimumSpritePhysicsFriction", P::Float,
             Table::setter<T>([](T& l, const Value& v) { l.setMinimumSpritePhysicsFriction(v.floatValue()); })},
            {"minimumSpritePhysicsDensity", P::Float,
             Table::setter<T>([](T& l, const Value& v) { l.setMinimumSpritePhysicsDensity(v.floatValue()); })},
            {"triangularPointsFrame", P::Integer,
             Table::setter<T>([](T& l, const Value& v) { l.setTriangularPointsFrame(int32_t(v.intValue())); })},
            {"triangularPoints", P::Integer,
             Table::setter<T>([](T& l, const Value& v) { l.setTriangularPoints(int32_t(v.intValue())); })},
            {"physicType", P::Integer,
             Table::setter<T>([](T& l, const Value& v) { l.setPhysicType(int32_t(v.intValue())); })},
            {"physicFilterGroupIndex", P::Integer,
             Table::setter<T>([](T& l, const Value& v) { l.setPhysicFilterGroupIndex(int32_t(v.intValue())); })},
            {"createNodesOnLoad", P::Boolean,
             Table::setter<T>([](T& l, const Value& v) { l.setCreateNodesOnLoad(v.boolValue()); })},
        });
    return table;
}

// Makes every dictionary's node from index 0, with none made beforehand.
void GameEngineLandscape::createAllNodes() { createNodesFrom(0, {}, 0); }

bool GameEngineLandscape::makesNoBody(const Value& dict) {
    // A non-dictionary counts as making a body, so it is never made early.
    if (!dict.isDictionary()) return false;
    const std::string name = nodeClassName(dict);
    return name == "GameEngineLandscapeSprite" || name == "GameEngineLandscapeLabel" ||
           name == "GameEngineLandscapeGameObject" || name == "GameEngineLandscapeCamera";
}

void GameEngineLandscape::createNodesFrom(size_t first, const std::vector<Ref<GameEngineLandscapeNode>>& made,
                                          size_t madeFrom) {
    // The min keeps the reserve from going negative when first is past the end.
    _nodes.reserve(_nodes.size() + _nodesDict.size() - std::min(first, _nodesDict.size()));
    _activeNodes.reserve(_nodesDict.size());
    for (size_t i = first; i < _nodesDict.size(); ++i) {
        Ref<GameEngineLandscapeNode> node;
        // A node made early is used in place of a new one. Its activation, held back until now,
        // happens here when it is persistent, so activations follow dictionary order.
        if (i >= madeFrom && i - madeFrom < made.size()) {
            node = made[i - madeFrom];
            if (node && node->persistant()) activateNode(node.get());
        } else {
            node = createNode(_nodesDict[i]);
        }
        if (node) _nodes.push_back(node);
    }
    // Every node, not only those made here, gets onLandscapeReady and then onLandscapeReset,
    // before the boxes are sorted.
    for (const auto& node : _nodes) {
        node->onLandscapeReady();
        node->onLandscapeReset();
    }
    sortBoundingBoxes();
}

std::string GameEngineLandscape::nodeClassName(const Value& dict) {
    const Value& type = dict["Type"];
    const Value& className = dict["className"];
    // A non-empty className wins over Type, which is mapped through the class table.
    if (className.isString() && !className.asString().empty()) return className.asString();
    if (type.isString()) return GameEngineLandscapeClasses::classForType(type.asString());
    return {};
}

Ref<GameEngineLandscapeNode> GameEngineLandscape::createNode(const Value& dict) {
    Ref<GameEngineLandscapeNode> node = makeNode(dict);
    if (node && node->persistant()) activateNode(node.get());
    return node;
}

Ref<GameEngineLandscapeNode> GameEngineLandscape::makeNode(const Value& dict) {
    if (!dict.isDictionary()) {
        VMLog("GameEngineLandscape: Unable to instance class %s", "(null)");
        return {};
    }
    const uint32_t level = GameEngineDevice::Instance()->devicePerformance();
    // Each performance level checks only its own key. A missing key means enabled, so a node is
    // dropped, silently, only when its key is present and false.
    if ((level == 1 && dict.contains("enableIPhone3GS") && !dict["enableIPhone3GS"].boolValue()) ||
        (level == 2 && dict.contains("enableIPhone4") && !dict["enableIPhone4"].boolValue()) ||
        (level == 3 && dict.contains("enableIPhone5") && !dict["enableIPhone5"].boolValue()))
        return {};

    const std::string name = nodeClassName(dict);
    Ref<GameEngineLandscapeNode> node;
    // Only level-node classes are made by name.
    if (const GameEngineLandscapeClasses::Info* info = GameEngineLandscapeClasses::find(name))
        node = info->factory(dict, this);
    if (!node) {
        VMLog("GameEngineLandscape: Unable to instance class %s", name.empty() ? "(null)" : name.c_str());
        return {};
    }
    // Marked before any activation; deactivateNode later calls applyPersistantData.
    node->markPersistantData();
    node->setClassName(name);
    return node;
}

Ref<GameEngineLandscapeNode> GameEngineLandscape::createNodeWithIndex(int index) {
    // Negative or out-of-range indexes give null.
    if (index < 0 || size_t(index) >= _nodesDict.size()) return {};
    return createNode(_nodesDict[size_t(index)]);
}

std::vector<Ref<GameEngineLandscapeNode>> GameEngineLandscape::createAndReturnAdditionalNodes(const Value& dicts) {
    std::vector<Ref<GameEngineLandscapeNode>> made;
    if (!dicts.isArray()) return made;
    for (const Value& d : dicts.asArray()) {
        // Stops once the landscape holds kMaxNodes; dictionaries that make no node are skipped.
        if (_nodes.size() >= kMaxNodes) break;
        if (Ref<GameEngineLandscapeNode> node = createNode(d)) {
            _nodes.push_back(node);
            made.push_back(node);
        }
    }
    // Only the new nodes are made ready and reset, and the boxes are not sorted here.
    for (const auto& node : made) {
        node->onLandscapeReady();
        node->onLandscapeReset();
    }
    return made;
}

void GameEngineLandscape::createAdditionalNodes(const Value& dicts, bool) {
    // A non-array or empty list returns before any sort.
    if (!dicts.isArray() || dicts.size() == 0) return;
    createAndReturnAdditionalNodes(dicts);
    sortBoundingBoxes();
}

VM_TICK_CODE void GameEngineLandscape::activateNode(GameEngineLandscapeNode* node) {
    // Activating twice does nothing. The node's onCreate runs before the landscape's hook, and the
    // lock time starts at kDeactivateLockTime.
    if (!node || node->active()) return;
    node->setActive(true);
    node->onCreate();
    onCreate(node);
    node->setDeactivateLockTime(kDeactivateLockTime);
    ++_activeObjects;
    ++_createdObjects;
    _activeNodes.push_back(node);
    // mostActiveObjects keeps the peak across runs; reset does not clear it.
    _mostActiveObjects = std::max(_mostActiveObjects, _activeObjects);
}

void GameEngineLandscape::deactivateNode(GameEngineLandscapeNode* node) {
    if (!node || !node->active()) return;
    node->setActive(false);
    // The order is the reverse of activation: the landscape's hook first, then the node's. The
    // erase keeps the other active nodes in order.
    onRemove(node);
    node->onRemove();
    node->applyPersistantData();
    --_activeObjects;
    auto it = std::find(_activeNodes.begin(), _activeNodes.end(), node);
    if (it != _activeNodes.end()) _activeNodes.erase(it);
}

VM_TICK_CODE void GameEngineLandscape::tick(double dt) {
    const CGRect r = GameEngineCamera::Instance()->rect();
    // A camera at (0,0,480,320) gives (-160,-160,800,640).
    _nearScreenRect = CGRect{{r.origin.x - kNearScreenMargin, r.origin.y - kNearScreenMargin},
                             {r.size.width + 2 * kNearScreenMargin, r.size.height + 2 * kNearScreenMargin}};
    // The nodes are cold after a draw: each is fetched a few nodes ahead of
    // its tick, so their memory loads overlap instead of queueing one by one.
    // What a node points to is fetched later, once the node has arrived.
    constexpr size_t kAhead = 8, kPartsAhead = 4;
    // These prime the first windows; the loop then keeps fetching 8 and 4 nodes ahead.
    for (size_t i = 0; i < kAhead && i < _nodes.size(); ++i) _nodes[i]->prefetchForTick();
    for (size_t i = 0; i < kPartsAhead && i < _nodes.size(); ++i) _nodes[i]->prefetchParts();
    for (size_t i = 0; i < _nodes.size(); ++i) {
        if (i + kAhead < _nodes.size()) _nodes[i + kAhead]->prefetchForTick();
        if (i + kPartsAhead < _nodes.size()) _nodes[i + kPartsAhead]->prefetchParts();
        GameEngineLandscapeNode* n = _nodes[i].get();
        // Manual nodes and persistent nodes are left to their owners. The lock time is reset only
        // by activation, so time spent outside adds up across visits while a node stays active; at
        // dt = 1/60 that is 30 ticks outside.
        if (!n->persistant()) {
            const bool free = !n->manualCreate() && !n->manual();
            if (free && CGRectIntersectsRect(r, n->virtualBoundingBox())) {
                activateNode(n);
            } else if (n->active() && free && n->allowedToRemove()) {
                n->setDeactivateLockTime(n->deactivateLockTime() - dt);
                // deactivateNode edits _activeNodes only, so this index walk over _nodes is
                // unaffected.
                if (n->deactivateLockTime() < 0) deactivateNode(n);
            }
        }
        // Nodes that are neither active nor persistent skip their tick.
        if (n->active() || n->persistant()) n->tick(dt);
    }
}

bool GameEngineLandscape::isNearScreen(const CGRect& box) const { return CGRectIntersectsRect(_nearScreenRect, box); }

void GameEngineLandscape::reset() {
    // Deactivation brings activeObjects back to 0 before the persistent nodes return.
    for (const auto& node : _nodes) {
        deactivateNode(node.get());
        node->onLandscapeReset();
    }
    _createdObjects = 0;
    // A persistent node is never activated by the camera rule, so it is
    // activated again here and starts the run like the others.
    for (const auto& node : _nodes)
        if (node->persistant()) activateNode(node.get());
}

// Nodes without a name never match, so an empty name gives null; the first match in load order
// wins.
GameEngineLandscapeNode* GameEngineLandscape::getNodeWithName(const std::string& name) const {
    for (const auto& n : _nodes)
        if (!n->name().empty() && n->name() == name) return n.get();
    return nullptr;
}

std::vector<GameEngineLandscapeNode*> GameEngineLandscape::getNodeArrayWithNodesOfClass(
    const std::string& className) const {
    std::vector<GameEngineLandscapeNode*> out;
    for (const auto& n : _nodes)
        if (n->className() == className) out.push_back(n.get());
    return out;
}

GameEngineLandscapeNode* GameEngineLandscape::getFirstNodeOfClass(const std::string& className) const {
    for (const auto& n : _nodes)
        if (n->className() == className) return n.get();
    return nullptr;
}

// Any result other than 2 counts as near.
bool GameEngineLandscape::isNodeNear(GameEngineLandscapeNode* node, const CGPoint& point, int32_t tolerance) {
    const float t = float(tolerance);
    return GameEngineMath::Instance()->rectContainsPointToleranceHorizontal(node->virtualBoundingBox(), point, t, t) !=
           2;
}

GameEngineLandscapeNode* GameEngineLandscape::getActiveNodeAt(const CGPoint& point, int32_t type, float rotation,
                                                              int32_t distanceTolerance, bool excludePhysics) const {
    for (GameEngineLandscapeNode* n : _activeNodes) {
        // Rotation must match exactly, as a float compare.
        if (n->type() != type || n->rotation() != rotation || (excludePhysics && n->enablePhysics())) continue;
        if (isNodeNear(n, point, distanceTolerance)) return n;
    }
    return nullptr;
}

GameEnginePhysicObject* GameEngineLandscape::spritePhysicObject(GameEngineLandscapeNode* node) {
    // The cheap type and flag checks run before the cast.
    if (node->type() != kLandscapeNodeTypeSprite || !node->enablePhysics()) return nullptr;
    auto* sprite = dynamic_cast<GameEngineLandscapeSprite*>(node);
    return sprite ? sprite->physicObject() : nullptr;
}

std::vector<GameEngineLandscapeNode*> GameEngineLandscape::getActiveSpriteNodeWithPhysicsEnabled() const {
    std::vector<GameEngineLandscapeNode*> out;
    for (GameEngineLandscapeNode* n : _activeNodes)
        if (spritePhysicObject(n)) out.push_back(n);
    return out;
}

GameEngineLandscapeNode* GameEngineLandscape::getActiveSpriteNodeWithPhysicsEnabledAt(const CGPoint& point) const {
    for (GameEngineLandscapeNode* n : _activeNodes)
        if (GameEnginePhysicObject* o = spritePhysicObject(n); o && o->containsWorldPoint(point)) return n;
    return nullptr;
}

GameEngineSpriteSheet* GameEngineLandscape::spriteSheetForIndex(int index) const {
    // An empty list gives null without a log.
    if (_spriteSheets.empty()) return nullptr;
    if (index < 0 || size_t(index) >= _spriteSheets.size()) {
        VMLog("GameEngineLandscape: Sprite sheet index %d out of bound, using sheet 0", index);
        return _spriteSheets[0].get();
    }
    return _spriteSheets[size_t(index)].get();
}

void GameEngineLandscape::setVisible(bool v) {
    // An unchanged value does nothing. Only active nodes get the new visibility.
    if (v == _visible) return;
    _visible = v;
    updateVisability();
}

void GameEngineLandscape::updateVisability() {
    for (GameEngineLandscapeNode* n : _activeNodes) n->setVisible(_visible);
}

void GameEngineLandscape::setPhysicType(int32_t t) {
    _physicType = t;
    // Before load there is no body and the type is only stored; load applies it to the new body.
    if (_physicObject) _physicObject->setPhysicType(t);
}
