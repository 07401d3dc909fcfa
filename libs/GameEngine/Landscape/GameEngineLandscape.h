#pragma once
// One loaded level: reads the level file, makes one node per node dictionary
// (by "Type" or "className", from the level-node classes only), keeps the
// nodes near the camera active (activation in the first frame a node's box
// meets the camera rectangle, retirement after half a second outside),
// resets every node for a new run and finds nodes by name or class.

#include <string>
#include <vector>

#include "CCLayer.h"
#include "FileIO.h"
#include "GameEngineLandscapeNode.h"
#include "GameEngineLandscapeParameters.h"
#include "GameEngineSpriteSheet.h"
#include "Geometry.h"
#include "Ref.h"
#include "Value.h"

class GameEngineLandscapeTerrainAhead;
class GameEnginePhysicObject;
class GameEnginePhysicShapeDefinitionStorage;

class GameEngineLandscape : public Object {
public:
    static Ref<GameEngineLandscape> landscape();
    GameEngineLandscape();
    ~GameEngineLandscape() override;

    // Most nodes a level may hold; the rest of a longer list is left out.
    static constexpr size_t kMaxNodes = 100000;
    // Time a node may spend outside the camera rectangle before retirement.
    static constexpr double kDeactivateLockTime = 0.5;

    void load();
    void createAllNodes();
    Ref<GameEngineLandscapeNode> createNode(const Value& dict);
    Ref<GameEngineLandscapeNode> createNodeWithIndex(int index);
    void createAdditionalNodes(const Value& dicts, bool sortBoundingBoxes);
    std::vector<Ref<GameEngineLandscapeNode>> createAndReturnAdditionalNodes(const Value& dicts);

    void tick(double dt);
    // Whether a box (level points) meets the camera rectangle of the current
    // tick widened by kNearScreenMargin on every side: objects whose look is
    // a pure function of time may skip redrawing themselves elsewhere. Before
    // the first tick every box is near the screen.
    bool isNearScreen(const CGRect& box) const;
    // The widening: more than the camera moves between a tick and the draw.
    static constexpr double kNearScreenMargin = 160;
    void reset();
    void activateNode(GameEngineLandscapeNode* node);
    void deactivateNode(GameEngineLandscapeNode* node);

    GameEngineLandscapeNode* getNodeWithName(const std::string& name) const;
    std::vector<GameEngineLandscapeNode*> getNodeArrayWithNodesOfClass(const std::string& className) const;
    GameEngineLandscapeNode* getFirstNodeOfClass(const std::string& className) const;
    // Active nodes near a point: a node is near when its virtual bounding
    // box, grown by the tolerance on every side, holds the point. The first
    // such node of the kind whose rotation equals the rotation exactly,
    // skipping nodes with physics when excludePhysics is set.
    GameEngineLandscapeNode* getActiveNodeAt(const CGPoint& point, int32_t type, float rotation,
                                             int32_t distanceTolerance, bool excludePhysics) const;
    // The active nodes of class T or a class derived from it near the point,
    // in activation order; empty when none.
    template <class T>
    std::vector<T*> getActiveNodesAt(const CGPoint& point, int32_t distanceTolerance) const {
        std::vector<T*> out;
        for (GameEngineLandscapeNode* n : _activeNodes)
            if (T* t = dynamic_cast<T*>(n); t && isNodeNear(n, point, distanceTolerance)) out.push_back(t);
        return out;
    }
    // The active nodes of class T or a class derived from it; empty when none.
    template <class T>
    std::vector<T*> getActiveNodesWithlass() const {
        std::vector<T*> out;
        for (GameEngineLandscapeNode* n : _activeNodes)
            if (T* t = dynamic_cast<T*>(n)) out.push_back(t);
        return out;
    }
    // The active image and text nodes with physics enabled and a physic
    // object; empty when none.
    std::vector<GameEngineLandscapeNode*> getActiveSpriteNodeWithPhysicsEnabled() const;
    // The first of those whose body holds the point (level points), or null.
    GameEngineLandscapeNode* getActiveSpriteNodeWithPhysicsEnabledAt(const CGPoint& point) const;
    // The sheet at the index; an index outside the list logs and gives sheet 0
    // (null when there is none).
    GameEngineSpriteSheet* spriteSheetForIndex(int index) const;
    int count() const { return int(_nodesDict.size()); }

    bool visible() const { return _visible; }
    void setVisible(bool v);
    void updateVisability();
    int32_t physicType() const { return _physicType; }
    void setPhysicType(int32_t t);

    virtual void onCreate(GameEngineLandscapeNode* node) { (void)node; }
    virtual void onRemove(GameEngineLandscapeNode* node) { (void)node; }
    virtual void sortBoundingBoxes() {}
    // The nodes draw themselves through the layer: nothing to draw here.
    virtual void draw() {}

    // The parameters a level's root "Keys" may set: a subclass adds its own
    // to the landscape's.
    virtual const LandscapeParameterTable& levelParameters() const;
    // The landscape's own: its visibility, debug flags, terrain and image
    // material bounds, z order base, physic type and filter group and the
    // diagnostic counts of terrain vertices. The counters of active nodes,
    // the file path and the object-valued fields are the landscape's own
    // bookkeeping and are not set from a level.
    static const LandscapeParameterTable& landscapeParameters();

    // Accessors.
    const std::vector<Ref<GameEngineLandscapeNode>>& nodes() const { return _nodes; }
    const std::vector<Value>& nodesDict() const { return _nodesDict; }
    const std::vector<GameEngineLandscapeNode*>& activeNodes() const { return _activeNodes; }
    GameEnginePhysicObject* physicObject() const { return _physicObject.get(); }
    CGRect landscapeSize() const { return _landscapeSize; }
    int32_t activeObjects() const { return _activeObjects; }
    int32_t createdObjects() const { return _createdObjects; }
    int32_t mostActiveObjects() const { return _mostActiveObjects; }
    const std::string& filePath() const { return _filePath; }
    void setFilePath(const std::string& p) { _filePath = p; }
    // The level's file bytes, read instead of the bundle file when set.
    const Bytes& data() const { return _data; }
    void setData(const Bytes& d) { _data = d; }
    // The layer the nodes draw in. It owns the level, so the level keeps a
    // weak link back: null once the layer is gone.
    CCLayer* layer() const { return _layer.get(); }
    void setLayer(CCLayer* l) { _layer = l; }
    std::vector<Ref<GameEngineSpriteSheet>>& spriteSheets() { return _spriteSheets; }
    int32_t bezierBaseZOrder() const { return _bezierBaseZOrder; }
    void setBezierBaseZOrder(int32_t z) { _bezierBaseZOrder = z; }
    float bezierMinimumFriction() const { return _bezierMinimumFriction; }
    void setBezierMinimumFriction(float f) { _bezierMinimumFriction = f; }
    float bezierMaximumRestitution() const { return _bezierMaximumRestitution; }
    void setBezierMaximumRestitution(float r) { _bezierMaximumRestitution = r; }
    float minimumSpritePhysicsFriction() const { return _minimumSpritePhysicsFriction; }
    void setMinimumSpritePhysicsFriction(float f) { _minimumSpritePhysicsFriction = f; }
    float minimumSpritePhysicsDensity() const { return _minimumSpritePhysicsDensity; }
    void setMinimumSpritePhysicsDensity(float d) { _minimumSpritePhysicsDensity = d; }
    int32_t triangularPointsFrame() const { return _triangularPointsFrame; }
    void setTriangularPointsFrame(int32_t n) { _triangularPointsFrame = n; }
    int32_t triangularPoints() const { return _triangularPoints; }
    void setTriangularPoints(int32_t n) { _triangularPoints = n; }
    int32_t physicFilterGroupIndex() const { return _physicFilterGroupIndex; }
    void setPhysicFilterGroupIndex(int32_t g) { _physicFilterGroupIndex = g; }
    GameEnginePhysicShapeDefinitionStorage* physicShapeDefinitionStorage() const {
        return _physicShapeDefinitionStorage.get();
    }
    // The class a node dictionary names by "className" or, failing that, by
    // "Type"; "" for neither.
    static std::string nodeClassName(const Value& dict);
    bool createNodesOnLoad() const { return _createNodesOnLoad; }
    void setCreateNodesOnLoad(bool c) { _createNodesOnLoad = c; }
    bool debugShowBoundingBoxes() const { return _debugShowBoundingBoxes; }
    void setDebugShowBoundingBoxes(bool b) { _debugShowBoundingBoxes = b; }
    bool debugShowStatistics() const { return _debugShowStatistics; }
    void setDebugShowStatistics(bool b) { _debugShowStatistics = b; }

private:
    friend class GameEngineLandscapeTerrainAhead;
    // createNode without the activation of a persistent node.
    Ref<GameEngineLandscapeNode> makeNode(const Value& dict);
    // createAllNodes for the dictionaries from first on (those before are
    // made already); made holds the nodes of the dictionaries from madeFrom
    // on that are made but not activated. Every node is then made ready and
    // reset.
    void createNodesFrom(size_t first, const std::vector<Ref<GameEngineLandscapeNode>>& made, size_t madeFrom);
    // Whether a dictionary names one of the engine's image, text, object
    // and camera classes, whose nodes touch the physics world only when
    // activated.
    static bool makesNoBody(const Value& dict);

    static bool isNodeNear(GameEngineLandscapeNode* node, const CGPoint& point, int32_t distanceTolerance);
    // The physic object of an active image or text node with physics, or null.
    static GameEnginePhysicObject* spritePhysicObject(GameEngineLandscapeNode* node);

    std::vector<Ref<GameEngineLandscapeNode>> _nodes;
    std::vector<Value> _nodesDict;
    Ref<GameEnginePhysicObject> _physicObject;
    bool _visible = true;
    CGRect _landscapeSize{};
    bool _debugShowBoundingBoxes = false, _debugShowStatistics = false;
    int32_t _activeObjects = 0, _createdObjects = 0, _mostActiveObjects = 0;
    std::string _filePath;
    Bytes _data;
    WeakRef<CCLayer> _layer;
    std::vector<Ref<GameEngineSpriteSheet>> _spriteSheets;
    int32_t _bezierBaseZOrder = 0;
    float _bezierMinimumFriction = 0, _bezierMaximumRestitution = 0;
    float _minimumSpritePhysicsFriction = 0, _minimumSpritePhysicsDensity = 0;
    int32_t _triangularPointsFrame = 0, _triangularPoints = 0;
    int32_t _physicType = 0;
    int32_t _physicFilterGroupIndex = 0;
    Ref<GameEnginePhysicShapeDefinitionStorage> _physicShapeDefinitionStorage;
    std::vector<GameEngineLandscapeNode*> _activeNodes;
    bool _createNodesOnLoad = true;
    // The camera rectangle of the last tick, widened; infinite before it.
    CGRect _nearScreenRect{{-1e300, -1e300}, {2e300, 2e300}};
};
