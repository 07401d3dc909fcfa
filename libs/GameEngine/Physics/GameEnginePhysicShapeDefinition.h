#pragma once
// The collision outline of one image: its shapes in file order.

#include <string>
#include <vector>

#include "GameEnginePhysicShapeDefinitionShape.h"
#include "Ref.h"
#include "Value.h"

class GameEnginePhysicShapeDefinition : public Object {
public:
    // Most points a polygon entry may list; longer lists are refused unread.
    static constexpr size_t kMaxPolygonPoints = 8;

    // Reads the entry's "shapes" into shapes. Polygons outside 3 to 8 points
    // and shapes of unknown type are skipped with a log line.
    void parse();
    GameEnginePhysicShapeDefinitionShape* getShapeWithName(const std::string& name) const;

    const std::string& name() const { return _name; }
    void setName(const std::string& n) { _name = n; }
    const Value& dict() const { return _dict; }
    void setDict(Value d) { _dict = std::move(d); }
    const std::vector<Ref<GameEnginePhysicShapeDefinitionShape>>& shapes() const { return _shapes; }

    // The platform's point-string form "{x, y}"; (0, 0) when unreadable.
    static CGPoint pointFromString(const std::string& text);

private:
    std::string _name;
    Value _dict;
    std::vector<Ref<GameEnginePhysicShapeDefinitionShape>> _shapes;
};
