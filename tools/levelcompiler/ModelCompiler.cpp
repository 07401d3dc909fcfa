/*
 * Compiles the first source of a model into a Model data file: a dictionary holding "body",
 * "joint" and "image" arrays. compileModel walks the top-level entries in source order and hands
 * each one to compileBody, compileJoint or compileImage. Bodies and joints are numbered in
 * declaration order, and their names go into maps that later entries use to resolve references. A
 * joint or image can therefore name only bodies declared above it, and a gear can name only joints
 * declared above it. Each compiler checks arguments and ranges, fills defaults, and checks shape
 * geometry with GameEnginePhysicShapeValidator before it emits anything.
 */
#include "ModelCompiler.h"

#include <cmath>
#include <map>

#include "GameEnginePhysicShapeValidator.h"

namespace {

// Every 2D value in the output uses this {x, y} dictionary form.
Value point(double x, double y) { return Value::dictionary({{"x", x}, {"y", y}}); }

// For scalar keys: exactly one numeric argument.
double one(const SourceEntry& e) {
    e.expectArgs(1);
    return e.number(0);
}

Value pointOf(const SourceEntry& e) {
    e.expectArgs(2);
    return point(e.number(0), e.number(1));
}

bool flagOf(const SourceEntry& e) {
    e.expectArgs(1);
    return e.boolean(0);
}

// Arguments are flattened x y pairs, and the pair count n must lie in [low, high]. For example,
// "polygon 0 0 1 0 0 1" has 6 arguments, so n = 3, xs = [0,1,0] and ys = [0,0,1]. Float copies are
// appended to v for the validator, while the output keeps separate x and y arrays.
Value vertexList(const SourceEntry& e, size_t low, size_t high, std::vector<b2Vec2>& v) {
    if (e.argCount() % 2 != 0) e.fail("vertices come in x y pairs");
    const size_t n = e.argCount() / 2;
    if (n < low || n > high)
        e.fail(e.key + " needs " + std::to_string(low) + " to " + std::to_string(high) + " vertices, not " +
               std::to_string(n));
    Value xs = Value::array(), ys = Value::array();
    for (size_t i = 0; i < n; ++i) {
        const double x = e.number(2 * i), y = e.number(2 * i + 1);
        xs.push(x);
        ys.push(y);
        v.emplace_back(float(x), float(y));
    }
    return Value::dictionary({{"x", xs}, {"y", ys}});
}

Value compileFixture(const SourceEntry& f) {
    f.expectBlock();
    f.expectArgs(0, 1);
    Value out = Value::dictionary();
    if (f.argCount() == 1) out.set("name", f.text(0));
    // Each pair maps a source key to an output key; here the two are identical.
    const char* numbers[][2] = {{"density", "density"}, {"friction", "friction"}, {"restitution", "restitution"}};
    for (auto& [src, key] : numbers)
        if (const SourceEntry* e = f.optional(src)) out.set(key, one(*e));
    if (out["density"].doubleValue() < 0) f.fail("density must not be negative");
    if (const SourceEntry* e = f.optional("sensor")) out.set("sensor", flagOf(*e));
    if (const SourceEntry* e = f.optional("category")) {
        e->expectArgs(1);
        // Category and mask are unsigned 16-bit values; the group is signed 16-bit.
        out.set("filter-categoryBits", e->integer(0, 0, 0xFFFF));
    }
    if (const SourceEntry* e = f.optional("mask")) {
        e->expectArgs(1);
        out.set("filter-maskBits", e->integer(0, 0, 0xFFFF));
    }
    if (const SourceEntry* e = f.optional("group")) {
        e->expectArgs(1);
        out.set("filter-groupIndex", e->integer(0, -32768, 32767));
    }
    const SourceEntry* polygon = f.optional("polygon");
    const SourceEntry* circle = f.optional("circle");
    const SourceEntry* chain = f.optional("chain");
    // Exactly one shape kind is allowed (!! turns each pointer into a bool), so a fixture with
    // none or with two fails.
    if (int(!!polygon) + int(!!circle) + int(!!chain) != 1) f.fail("a fixture has one of polygon, circle or chain");
    const char* why = nullptr;
    if (polygon) {
        std::vector<b2Vec2> v;
        // Accepts 2 to 8 vertices; two vertices are checked as an edge and more as a polygon, but
        // both are written under "polygon".
        Value verts = vertexList(*polygon, 2, 8, v);
        const bool ok = v.size() == 2 ? GameEnginePhysicShapeValidator::checkEdge(v[0], v[1], &why)
                                      : GameEnginePhysicShapeValidator::checkPolygon(v.data(), int(v.size()), &why);
        if (!ok) polygon->fail(std::string("unusable polygon: ") + why);
        out.set("polygon", Value::dictionary({{"vertices", verts}}));
    } else if (circle) {
        // Takes either a radius alone, centred at (0, 0), or a radius plus a centre; two arguments
        // pass expectArgs(1, 3) and so must be rejected here. For example, "circle 0.5 1 2" gives
        // radius 0.5 at (1, 2).
        circle->expectArgs(1, 3);
        if (circle->argCount() == 2) circle->fail("circle RADIUS [X Y]");
        const double r = circle->number(0);
        if (r <= 0) circle->fail("radius must be above 0");
        Value c = Value::dictionary({{"radius", r}});
        c.set("center", circle->argCount() == 3 ? point(circle->number(1), circle->number(2)) : point(0, 0));
        out.set("circle", c);
    } else {
        std::vector<b2Vec2> v;
        Value verts = vertexList(*chain, 2, 65536, v);
        if (!GameEnginePhysicShapeValidator::checkChain(v.data(), int(v.size()), &why))
            chain->fail(std::string("unusable chain: ") + why);
        Value c = Value::dictionary({{"vertices", verts}});
        // The optional prev and next vertices extend the chain's ends; both has* flags are always
        // written, so a reader sees false when a vertex is absent.
        const SourceEntry* prev = f.optional("prev");
        const SourceEntry* next = f.optional("next");
        c.set("hasPrevVertex", prev != nullptr);
        c.set("hasNextVertex", next != nullptr);
        if (prev) c.set("prevVertex", pointOf(*prev));
        if (next) c.set("nextVertex", pointOf(*next));
        out.set("chain", c);
    }
    f.finish();
    return out;
}

Value compileBody(const SourceEntry& b) {
    b.expectBlock();
    b.expectArgs(1);
    Value out = Value::dictionary({{"name", b.text(0)}});
    const SourceEntry* type = b.optional("type");
    if (type) type->expectArgs(1);
    // The index follows the choice order (static 0, kinematic 1, dynamic 2); an omitted type means
    // 2, dynamic.
    out.set("type", type ? int64_t(type->choice(0, {"static", "kinematic", "dynamic"})) : int64_t(2));
    // Position is always present and defaults to the origin.
    out.set("position", point(0, 0));
    if (const SourceEntry* e = b.optional("position")) out.set("position", pointOf(*e));
    if (const SourceEntry* e = b.optional("linearVelocity")) out.set("linearVelocity", pointOf(*e));
    // Most names pass through unchanged; mass and inertia are renamed to the massData-* keys.
    const char* numbers[][2] = {{"angle", "angle"},
                                {"angularVelocity", "angularVelocity"},
                                {"linearDamping", "linearDamping"},
                                {"angularDamping", "angularDamping"},
                                {"gravityScale", "gravityScale"},
                                {"mass", "massData-mass"},
                                {"inertia", "massData-I"}};
    for (auto& [src, key] : numbers)
        if (const SourceEntry* e = b.optional(src)) out.set(key, one(*e));
    if (const SourceEntry* e = b.optional("massCenter")) out.set("massData-center", pointOf(*e));
    // Defaults to true; the flags loop below overwrites it if the source gives "awake".
    out.set("awake", true);
    const char* flags[] = {"awake", "allowSleep", "fixedRotation", "bullet", "active"};
    for (const char* key : flags)
        if (const SourceEntry* e = b.optional(key)) out.set(key, flagOf(*e));
    Value fixtures = Value::array();
    // Fixtures keep their source order; a body without fixtures gets an empty array.
    for (const SourceEntry* f : b.all("fixture")) fixtures.push(compileFixture(*f));
    out.set("fixture", fixtures);
    b.finish();
    return out;
}

// Lists, for each joint type, the optional keys it accepts; the map also serves as the set of
// known types and is built once.
const std::map<std::string, std::vector<std::string>>& jointKeys() {
    static const std::map<std::string, std::vector<std::string>> keys{
        {"revolute", {"anchorA", "anchorB", "refAngle", "limit", "motor"}},
        {"prismatic", {"anchorA", "anchorB", "axis", "refAngle", "limit", "motor"}},
        {"distance", {"anchorA", "anchorB", "length", "frequency", "dampingRatio"}},
        {"pulley", {"groundAnchorA", "groundAnchorB", "anchorA", "anchorB", "lengthA", "lengthB", "ratio"}},
        {"gear", {"joints", "ratio"}},
        {"wheel", {"anchorA", "anchorB", "axis", "motor", "frequency", "dampingRatio"}},
        {"weld", {"anchorA", "anchorB", "refAngle", "frequency", "dampingRatio"}},
        {"friction", {"anchorA", "anchorB", "maxForce", "maxTorque"}},
        {"rope", {"anchorA", "anchorB", "maxLength"}},
    };
    return keys;
}

// Arguments are NAME TYPE. bodies maps the names of bodies declared so far to their indices;
// joints maps joint names to (index, type).
Value compileJoint(const SourceEntry& j, const std::map<std::string, int>& bodies,
                   const std::map<std::string, std::pair<int, std::string>>& joints) {
    j.expectBlock();
    j.expectArgs(2);
    const std::string& type = j.text(1);
    auto allowed = jointKeys().find(type);
    if (allowed == jointKeys().end()) j.fail("unknown joint type \"" + type + "\"");
    Value out = Value::dictionary({{"name", j.text(0)}, {"type", type}});
    const SourceEntry& pair = j.require("bodies");
    pair.expectArgs(2);
    int index[2];
    for (int i = 0; i < 2; ++i) {
        auto it = bodies.find(pair.text(size_t(i)));
        if (it == bodies.end()) pair.fail("unknown body \"" + pair.text(size_t(i)) + "\"");
        index[i] = it->second;
    }
    // Both names have resolved to body indices; naming the same body twice is rejected.
    if (index[0] == index[1]) pair.fail("a joint joins two different bodies");
    out.set("bodyA", index[0]);
    out.set("bodyB", index[1]);
    if (const SourceEntry* e = j.optional("collideConnected")) out.set("collideConnected", flagOf(*e));
    auto has = [&](const std::string& k) {
        for (const auto& a : allowed->second)
            if (a == k) return true;
        return false;
    };
    // Each anchor the type accepts is always written, defaulting to (0, 0).
    for (const char* k : {"anchorA", "anchorB", "groundAnchorA", "groundAnchorB"})
        if (has(k)) {
            out.set(k, point(0, 0));
            if (const SourceEntry* e = j.optional(k)) out.set(k, pointOf(*e));
        }
    // The axis defaults to (1, 0); a zero vector is rejected because it has no direction.
    if (has("axis")) {
        out.set("localAxisA", point(1, 0));
        if (const SourceEntry* e = j.optional("axis")) {
            out.set("localAxisA", pointOf(*e));
            if (e->number(0) == 0 && e->number(1) == 0) e->fail("an axis needs a direction");
        }
    }
    // The ratio defaults to 1, and 0 is rejected.
    if (has("ratio")) {
        out.set("ratio", 1.0);
        if (const SourceEntry* e = j.optional("ratio")) {
            if (one(*e) == 0) e->fail("ratio must not be 0");
            out.set("ratio", one(*e));
        }
    }
    const bool wheel = type == "wheel";
    // Scalars are read only where the type allows them; negative values are rejected except for
    // refAngle. A wheel's spring settings are renamed, so "frequency 4" becomes springFrequency 4.
    for (const char* k : {"refAngle", "length", "frequency", "dampingRatio", "lengthA", "lengthB", "maxForce",
                          "maxTorque", "maxLength"}) {
        if (!has(k)) continue;
        if (const SourceEntry* e = j.optional(k)) {
            const double v = one(*e);
            if (v < 0 && std::string(k) != "refAngle") e->fail(std::string(k) + " must not be negative");
            std::string key = k;
            if (wheel && key == "frequency") key = "springFrequency";
            if (wheel && key == "dampingRatio") key = "springDampingRatio";
            out.set(key, v);
        }
    }
    // A rope must be given a maxLength above 0.
    if (type == "rope" && out["maxLength"].doubleValue() <= 0) j.fail("a rope needs a maxLength above 0");
    // Takes LOWER UPPER; giving a limit also sets enableLimit.
    if (has("limit")) {
        if (const SourceEntry* e = j.optional("limit")) {
            e->expectArgs(2);
            if (e->number(0) > e->number(1)) e->fail("limit: lower above upper");
            out.set("enableLimit", true);
            out.set("lowerLimit", e->number(0));
            out.set("upperLimit", e->number(1));
        }
    }
    // Takes SPEED MAX; MAX is stored as maxMotorForce for prismatic joints and as maxMotorTorque
    // otherwise. For example, revolute "motor 2 50" gives motorSpeed 2 and maxMotorTorque 50.
    if (has("motor")) {
        if (const SourceEntry* e = j.optional("motor")) {
            e->expectArgs(2);
            out.set("enableMotor", true);
            out.set("motorSpeed", e->number(0));
            out.set(type == "prismatic" ? "maxMotorForce" : "maxMotorTorque", e->number(1));
        }
    }
    // A gear names two joints declared earlier and stores their indices; both must be revolute or
    // prismatic, and they must be distinct.
    if (type == "gear") {
        const SourceEntry& js = j.require("joints");
        js.expectArgs(2);
        for (int i = 0; i < 2; ++i) {
            auto it = joints.find(js.text(size_t(i)));
            if (it == joints.end()) js.fail("unknown joint \"" + js.text(size_t(i)) + "\" (declare it first)");
            if (it->second.second != "revolute" && it->second.second != "prismatic")
                js.fail("a gear couples revolute or prismatic joints");
            out.set(i == 0 ? "joint1" : "joint2", it->second.first);
        }
        if (out["joint1"] == out["joint2"]) js.fail("a gear couples two different joints");
    }
    j.finish();
    return out;
}

// Takes no arguments; the required body name resolves to a body index, and a file is required.
Value compileImage(const SourceEntry& i, const std::map<std::string, int>& bodies) {
    i.expectBlock();
    i.expectArgs(0);
    const SourceEntry& b = i.require("body");
    b.expectArgs(1);
    auto it = bodies.find(b.text(0));
    if (it == bodies.end()) b.fail("unknown body \"" + b.text(0) + "\"");
    const SourceEntry& file = i.require("file");
    file.expectArgs(1);
    Value out = Value::dictionary({{"body", it->second}, {"file", file.text(0)}});
    if (const SourceEntry* e = i.optional("name")) {
        e->expectArgs(1);
        out.set("name", e->text(0));
    }
    if (const SourceEntry* e = i.optional("center")) out.set("center", pointOf(*e));
    if (const SourceEntry* e = i.optional("angle")) out.set("angle", one(*e));
    if (const SourceEntry* e = i.optional("opacity")) {
        // Opacity runs from 0 to 1 inclusive.
        if (one(*e) < 0 || one(*e) > 1) e->fail("opacity runs from 0 to 1");
        out.set("opacity", one(*e));
    }
    if (const SourceEntry* e = i.optional("renderOrder")) {
        e->expectArgs(1);
        out.set("renderOrder", e->integer(0, -1000, 1000));
    }
    i.finish();
    return out;
}

}  // namespace

// Only the first source file is compiled.
CompileOutput compileModel(const std::vector<SourceFile>& sources) {
    const SourceFile& file = sources.front();
    std::map<std::string, int> bodies;
    std::map<std::string, std::pair<int, std::string>> joints;
    Value bodyList = Value::array(), jointList = Value::array(), imageList = Value::array();
    // Source order matters, because each reference can see only the entries above it.
    for (const SourceEntry* e : file.root.every()) {
        if (e->key == "body") {
            e->expectArgs(1);
            if (bodies.count(e->text(0))) e->fail("body \"" + e->text(0) + "\" is declared twice");
            bodyList.push(compileBody(*e));
            // The right side is evaluated before operator[] inserts, so the index equals the count
            // so far: the first body gets 0 and the second gets 1, matching its position in
            // bodyList.
            bodies[e->text(0)] = int(bodies.size());
        } else if (e->key == "joint") {
            // The joint is compiled before its own name is recorded, so a gear can never reference
            // itself; its index follows the same counting as the bodies, and text(1) is its type.
            Value j = compileJoint(*e, bodies, joints);
            if (joints.count(e->text(0))) e->fail("joint \"" + e->text(0) + "\" is declared twice");
            joints[e->text(0)] = {int(joints.size()), e->text(1)};
            jointList.push(j);
        } else if (e->key == "image") {
            // Images are not named in any map, so nothing can refer to them.
            imageList.push(compileImage(*e, bodies));
        } else {
            e->fail("unknown key \"" + e->key + "\" (body, joint or image)");
        }
    }
    // A model needs at least one body; the joint and image arrays may be empty.
    if (bodyList.size() == 0) file.root.fail("a model has at least one body");
    return {Value::dictionary({{"body", bodyList}, {"joint", jointList}, {"image", imageList}}), DataFileType::Model};
}

// Registers this compiler under the name "model".
static const SourceCompilerRegistrar reg({"model", "one content/models/*.mdl -> .model", compileModel});
