/*
 * Reads a fixture entry into a Definition holding one checked shape (polygon, two-point edge,
 * circle or chain) plus material and filter, collecting log lines instead of failing. build logs
 * those lines and creates the Box2D fixture on the body when a shape survived. The wrapper exists
 * even when no fixture was made, and it is handed to the model by name either way.
 */
#include "GameEnginePhysicModelFixture.h"

#include <vector>

#include "GameEnginePhysicModel.h"
#include "GameEnginePhysicModelBody.h"
#include "GameEnginePhysicModelValues.h"
#include "GameEnginePhysicShapeValidator.h"
#include "GameEnginePhysicWorld.h"
#include "Log.h"

Ref<GameEnginePhysicModelFixture> GameEnginePhysicModelFixture::fixtureWithDefinition(const Value& entry,
                                                                                      GameEnginePhysicModelBody* body) {
    Definition definition;
    read(entry, definition);
    return fixtureWithDefinition(definition, body);
}

// Never null: the wrapper is returned whether or not build made a Box2D fixture.
Ref<GameEnginePhysicModelFixture> GameEnginePhysicModelFixture::fixtureWithDefinition(const Definition& definition,
                                                                                      GameEnginePhysicModelBody* body) {
    auto f = makeRef<GameEnginePhysicModelFixture>();
    f->build(definition, body);
    return f;
}

namespace {
void ignore(std::vector<std::string>& messages, const std::string& name, const char* why) {
    messages.push_back("GameEnginePhysicModelFixture: Ignoring fixture '" + name + "' (" + why + ")");
}
}  // namespace

// Material and filter are read first; badMaterial holds only their bad flag and the density check,
// and rejects an otherwise valid shape at the end. Filter numbers are cast to 16 bits, so 0x10001
// becomes category 1.
void GameEnginePhysicModelFixture::read(const Value& entry, Definition& out) {
    GameEnginePhysicModelValues in(entry);
    out.name = in.string("name");
    const std::string& name = out.name;
    std::vector<std::string>& log = out.messages;
    b2FixtureDef& def = out.def;
    def.restitution = in.number("restitution");
    def.friction = in.number("friction");
    def.density = in.number("density");
    def.isSensor = in.flag("sensor");
    def.filter.categoryBits = static_cast<uint16>(in.index("filter-categoryBits", 1));
    def.filter.maskBits = static_cast<uint16>(in.index("filter-maskBits", 0xFFFF));
    def.filter.groupIndex = static_cast<int16>(in.index("filter-groupIndex", 0));
    const bool badMaterial = in.bad() || !GameEnginePhysicShapeValidator::checkDensity(def.density);

    using Shape = Definition::Shape;
    Shape shape = Shape::None;
    const char* why = nullptr;

    // Only the first of polygon, circle and chain present is used, in that order.
    if (const Value* poly = entry.find("polygon")) {
        const Value& verts = (*poly)["vertices"];
        const Value& xs = verts["x"];
        const Value& ys = verts["y"];
        const size_t n = xs.isArray() ? xs.size() : 0;
        // The local array holds 8 points, so 9 or more are refused, as are fewer than two.
        if (n >= 9) {
            log.push_back("GameEnginePhysicModelFixture: Ignoring polygon fixture with too many vertices");
        } else if (n <= 1) {
            log.push_back("GameEnginePhysicModelFixture: Ignoring polygon fixture less than two vertices");
        } else {
            b2Vec2 v[8];
            bool finite = true;
            for (size_t i = 0; i < n; ++i) {
                v[i] = b2Vec2(xs[i].floatValue(), ys[i].floatValue());
                finite = finite && GameEnginePhysicShapeValidator::isFinite(v[i]);
            }
            // Two points become a two-sided edge, judged by checkEdge instead of the finite test.
            if (n == 2) {
                log.push_back("GameEnginePhysicModelFixture: Creating edge shape instead of polygon with two vertices");
                if (GameEnginePhysicShapeValidator::checkEdge(v[0], v[1], &why)) {
                    out.edge.SetTwoSided(v[0], v[1]);
                    shape = Shape::Edge;
                } else {
                    ignore(log, name, why);
                }
            } else if (!finite) {
                ignore(log, name, "non-finite point");
            } else if (GameEnginePhysicShapeValidator::makePolygon(out.polygon, v, static_cast<int>(n), &why)) {
                shape = Shape::Polygon;
            } else {
                ignore(log, name, why);
            }
        }
    } else if (const Value* c = entry.find("circle")) {
        GameEnginePhysicModelValues cv(*c);
        out.circle.m_radius = cv.number("radius");
        out.circle.m_p = cv.point("center");
        // The circle reader's bad flag is not consulted; checkCircle alone decides.
        if (GameEnginePhysicShapeValidator::checkCircle(out.circle.m_p, out.circle.m_radius, &why)) shape = Shape::Circle;
        else ignore(log, name, why);
    } else if (const Value* ch = entry.find("chain")) {
        GameEnginePhysicModelValues cv(*ch);
        const Value& verts = (*ch)["vertices"];
        const Value& xs = verts["x"];
        const Value& ys = verts["y"];
        const size_t n = xs.isArray() ? xs.size() : 0;
        // An overlong chain is refused before any point is copied.
        if (n > kMaxChainVertices) {
            ignore(log, name, "too many chain vertices");
        } else {
            std::vector<b2Vec2> v(n);
            for (size_t i = 0; i < n; ++i) v[i] = b2Vec2(xs[i].floatValue(), ys[i].floatValue());
            if (GameEnginePhysicShapeValidator::checkChain(v.data(), static_cast<int>(n), &why)) {
                // Without a ghost vertex the end segment is carried on straight.
                b2Vec2 prev = v[0] + (v[0] - v[1]);
                b2Vec2 next = v[n - 1] + (v[n - 1] - v[n - 2]);
                // File ghost vertices replace the extrapolated ones only when their has-flag is
                // set; otherwise points (0,0), (1,0) give prev (-1,0).
                if (cv.flag("hasPrevVertex")) prev = cv.point("prevVertex", prev);
                if (cv.flag("hasNextVertex")) next = cv.point("nextVertex", next);
                if (cv.bad() || !GameEnginePhysicShapeValidator::isFinite(prev) ||
                    !GameEnginePhysicShapeValidator::isFinite(next)) {
                    ignore(log, name, "non-finite ghost vertex");
                } else {
                    out.chain = std::move(v);
                    out.chainPrev = prev;
                    out.chainNext = next;
                    shape = Shape::Chain;
                }
            } else {
                ignore(log, name, why);
            }
        }
    } else {
        log.push_back("GameEnginePhysicModelFixture: Unsupported or Invalid fixture type");
    }

    // A shape rejected for its material still logs why, and None makes build skip the fixture.
    if (shape != Shape::None && badMaterial) {
        ignore(log, name, "bad density, friction or restitution");
        shape = Shape::None;
    }
    out.shape = shape;
}

// Messages are logged on every build of the definition, so a model parsed twice logs them twice.
// The chain is created here from the stored points; Box2D copies the shape into the fixture, so
// the local chain can end with this call.
void GameEnginePhysicModelFixture::build(const Definition& d, GameEnginePhysicModelBody* body) {
    _name = d.name;
    for (const std::string& line : d.messages) VMLogLine(line);
    b2ChainShape chain;
    const b2Shape* shape = nullptr;
    switch (d.shape) {
        case Definition::Shape::Polygon: shape = &d.polygon; break;
        case Definition::Shape::Edge: shape = &d.edge; break;
        case Definition::Shape::Circle: shape = &d.circle; break;
        case Definition::Shape::Chain:
            chain.CreateChain(d.chain.data(), static_cast<int32>(d.chain.size()), d.chainPrev, d.chainNext);
            shape = &chain;
            break;
        case Definition::Shape::None: break;
    }
    GameEnginePhysicModel* model = body ? body->model() : nullptr;
    if (shape && body && body->body() && model && model->world()) {
        b2FixtureDef def = d.def;
        def.shape = shape;
        _fixture = model->world()->createFixture(body->body(), def);
    }
    // Handed over even when no Box2D fixture was made, so a slot can hold a wrapper whose
    // fixture() is null.
    if (!_name.empty() && model) model->handOver(_name, this);
}
