/*
 * Turns one image's property-list entry into shape objects and finds them by name. parse walks the
 * "shapes" array in file order, halves every length it reads and appends one shape per usable
 * entry, so a second call appends duplicates. Polygon points arrive as "{x, y}" strings read by
 * pointFromString. getShapeWithName searches the parsed list in the same order.
 */
#include "GameEnginePhysicShapeDefinition.h"

#include <cmath>
#include <cstdint>

#include "Log.h"

// Reads the number after the first '{' and the number after the first comma that follows it:
// "{12.5, -4}" gives (12.5, -4). With no brace or no comma the result is (0, 0).
CGPoint GameEnginePhysicShapeDefinition::pointFromString(const std::string& text) {
    const size_t open = text.find('{');
    if (open == std::string::npos) return CGPointZero;
    const size_t comma = text.find(',', open + 1);
    if (comma == std::string::npos) return CGPointZero;
    CGPoint p{leadingDouble(std::string_view(text).substr(open + 1)),
              leadingDouble(std::string_view(text).substr(comma + 1))};
    return p;
}

void GameEnginePhysicShapeDefinition::parse() {
    const Value& shapes = _dict["shapes"];
    // A "shapes" value that is not an array ends the loop at once.
    for (size_t i = 0; i < shapes.size() && shapes.isArray(); ++i) {
        const Value& e = shapes[i];
        if (!e.isDictionary()) continue;
        auto shape = makeRef<GameEnginePhysicShapeDefinitionShape>();
        shape->setName(e["name"].stringValue());
        const std::string type = e["type"].stringValue();
        // Each value read through this is halved: a radius of 40 is stored as 20.
        auto half = [&](const char* key) { return e[key].floatValue() * 0.5f; };
        if (type == "circle") {
            shape->setType(GameEnginePhysicShapeDefinitionShape::kCircle);
            shape->setRadius(half("radius"));
            shape->setPosition(CGPoint{half("position.x"), half("position.y")});
        } else if (type == "rect") {
            shape->setType(GameEnginePhysicShapeDefinitionShape::kRectangle);
            shape->setSize(CGPoint{half("size.x"), half("size.y")});
            shape->setPosition(CGPoint{half("position.x"), half("position.y")});
            const float r = e["rotation"].floatValue();
            // The rotation is truncated to an int; non-finite values and those beyond ±1e9 become
            // 0, so the cast stays in range.
            shape->setRotation(std::isfinite(r) && r > -1e9f && r < 1e9f ? static_cast<int>(r) : 0);
        } else if (type == "line") {
            shape->setType(GameEnginePhysicShapeDefinitionShape::kLine);
            shape->setP1(CGPoint{half("p1.x"), half("p1.y")});
            shape->setP2(CGPoint{half("p2.x"), half("p2.y")});
        } else if (type == "poly") {
            shape->setType(GameEnginePhysicShapeDefinitionShape::kPolygon);
            const Value& pts = e["points"];
            const size_t n = pts.isArray() ? pts.size() : 0;
            // Polygons of fewer than 3 or more than kMaxPolygonPoints points are logged and left
            // out of the list.
            if (n < 3 || n > kMaxPolygonPoints) {
                VMLog("GameEnginePhysicShapeDefinition: Ignoring polygon '%s' of %zu points in '%s'",
                      shape->name().c_str(), n, _name.c_str());
                continue;
            }
            std::vector<CGPoint> points;
            points.reserve(n);
            for (size_t k = 0; k < n; ++k) {
                const CGPoint p = pointFromString(pts[k].stringValue());
                // Points are halved like every other length: "{10, 20}" is stored as (5, 10).
                points.push_back(CGPoint{p.x * 0.5, p.y * 0.5});
            }
            shape->setPoints(std::move(points));
        } else {
            VMLog("GameEnginePhysicShapeDefinition: Ignoring shape '%s' of unknown type '%s' in '%s'",
                  shape->name().c_str(), type.c_str(), _name.c_str());
            continue;
        }
        // Lines keep a fixture tag of 0.
        if (type != "line") {
            const int64_t tag = e["fixtureTag"].intValue();
            // Tags outside the int range become 0 instead of wrapping.
            shape->setFixtureTag(tag > INT32_MAX || tag < INT32_MIN ? 0 : static_cast<int>(tag));
        }
        _shapes.push_back(std::move(shape));
    }
}

// Returns the first shape of that name in file order, so later duplicates are never found; null
// when none matches.
GameEnginePhysicShapeDefinitionShape* GameEnginePhysicShapeDefinition::getShapeWithName(const std::string& name) const {
    for (const auto& s : _shapes)
        if (s->name() == name) return s.get();
    return nullptr;
}
