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
    auto f = makeRef<GameEnginePhysicModelFixture>();
    f->build(entry, body);
    return f;
}

namespace {
void ignore(const std::string& name, const char* why) {
    VMLog("GameEnginePhysicModelFixture: Ignoring fixture '%s' (%s)", name.c_str(), why);
}
}  // namespace

void GameEnginePhysicModelFixture::build(const Value& entry, GameEnginePhysicModelBody* body) {
    GameEnginePhysicModelValues in(entry);
    _name = in.string("name");
    b2FixtureDef def;
    def.restitution = in.number("restitution");
    def.friction = in.number("friction");
    def.density = in.number("density");
    def.isSensor = in.flag("sensor");
    def.filter.categoryBits = static_cast<uint16>(in.index("filter-categoryBits", 1));
    def.filter.maskBits = static_cast<uint16>(in.index("filter-maskBits", 0xFFFF));
    def.filter.groupIndex = static_cast<int16>(in.index("filter-groupIndex", 0));
    const bool badMaterial = in.bad() || !GameEnginePhysicShapeValidator::checkDensity(def.density);

    b2PolygonShape polygon;
    b2EdgeShape edge;
    b2CircleShape circle;
    b2ChainShape chain;
    const b2Shape* shape = nullptr;
    const char* why = nullptr;

    if (const Value* poly = entry.find("polygon")) {
        const Value& verts = (*poly)["vertices"];
        const Value& xs = verts["x"];
        const Value& ys = verts["y"];
        const size_t n = xs.isArray() ? xs.size() : 0;
        if (n >= 9) {
            VMLog("GameEnginePhysicModelFixture: Ignoring polygon fixture with too many vertices");
        } else if (n <= 1) {
            VMLog("GameEnginePhysicModelFixture: Ignoring polygon fixture less than two vertices");
        } else {
            b2Vec2 v[8];
            bool finite = true;
            for (size_t i = 0; i < n; ++i) {
                v[i] = b2Vec2(xs[i].floatValue(), ys[i].floatValue());
                finite = finite && GameEnginePhysicShapeValidator::isFinite(v[i]);
            }
            if (n == 2) {
                VMLog("GameEnginePhysicModelFixture: Creating edge shape instead of polygon with two vertices");
                if (GameEnginePhysicShapeValidator::checkEdge(v[0], v[1], &why)) {
                    edge.SetTwoSided(v[0], v[1]);
                    shape = &edge;
                } else {
                    ignore(_name, why);
                }
            } else if (!finite) {
                ignore(_name, "non-finite point");
            } else if (GameEnginePhysicShapeValidator::makePolygon(polygon, v, static_cast<int>(n), &why)) {
                shape = &polygon;
            } else {
                ignore(_name, why);
            }
        }
    } else if (const Value* c = entry.find("circle")) {
        GameEnginePhysicModelValues cv(*c);
        circle.m_radius = cv.number("radius");
        circle.m_p = cv.point("center");
        if (GameEnginePhysicShapeValidator::checkCircle(circle.m_p, circle.m_radius, &why)) shape = &circle;
        else ignore(_name, why);
    } else if (const Value* ch = entry.find("chain")) {
        GameEnginePhysicModelValues cv(*ch);
        const Value& verts = (*ch)["vertices"];
        const Value& xs = verts["x"];
        const Value& ys = verts["y"];
        const size_t n = xs.isArray() ? xs.size() : 0;
        if (n > kMaxChainVertices) {
            ignore(_name, "too many chain vertices");
        } else {
            std::vector<b2Vec2> v(n);
            for (size_t i = 0; i < n; ++i) v[i] = b2Vec2(xs[i].floatValue(), ys[i].floatValue());
            if (GameEnginePhysicShapeValidator::checkChain(v.data(), static_cast<int>(n), &why)) {
                // Without a ghost vertex the end segment is carried on straight.
                b2Vec2 prev = v[0] + (v[0] - v[1]);
                b2Vec2 next = v[n - 1] + (v[n - 1] - v[n - 2]);
                if (cv.flag("hasPrevVertex")) prev = cv.point("prevVertex", prev);
                if (cv.flag("hasNextVertex")) next = cv.point("nextVertex", next);
                if (cv.bad() || !GameEnginePhysicShapeValidator::isFinite(prev) ||
                    !GameEnginePhysicShapeValidator::isFinite(next)) {
                    ignore(_name, "non-finite ghost vertex");
                } else {
                    chain.CreateChain(v.data(), static_cast<int32>(n), prev, next);
                    shape = &chain;
                }
            } else {
                ignore(_name, why);
            }
        }
    } else {
        VMLog("GameEnginePhysicModelFixture: Unsupported or Invalid fixture type");
    }

    if (shape && badMaterial) {
        ignore(_name, "bad density, friction or restitution");
        shape = nullptr;
    }
    GameEnginePhysicModel* model = body ? body->model() : nullptr;
    if (shape && body && body->body() && model && model->world()) {
        def.shape = shape;
        _fixture = model->world()->createFixture(body->body(), def);
    }
    if (!_name.empty() && model) model->handOver(_name, this);
}
