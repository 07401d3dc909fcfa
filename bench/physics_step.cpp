// One race frame of physics: a long terrain of about 8,000 edge points plus
// 60 awake bodies (boxes, circles, shape-definition polygons and two
// ragdolls), each body with a sprite and a delegate that builds a contact
// record on every begin-contact. Ours: GameEnginePhysicWorld::tick (3 x 1/180
// s, 5/8 iterations, contact dispatch, sprite sync). The floor: raw Box2D
// stepping an identical world built with b2World calls, in the same run.
//
// Heap allocations per tick are counted at malloc (so Box2D's own allocator
// counts too, as does operator new) after 300 warm-up ticks.
//
// The ratio of ours to the floor is measured in 5 repetitions of at least a
// second each and held to its limit by its median over them.

#include <benchmark/benchmark.h>

#include <dlfcn.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "BenchSupport.h"
#include "CCSprite.h"
#include "GameEngineCharacterRagdollDetailed.h"
#include "GameEngineCharacterRagdollSimple.h"
#include "GameEnginePhysicContact.h"
#include "GameEnginePhysicObject.h"
#include "GameEnginePhysicObjectDelegate.h"
#include "GameEnginePhysicShapeDefinitionStorage.h"
#include "GameEnginePhysicWorld.h"
#include "Log.h"

// --- every malloc of the process, counted ---
extern "C" void* __libc_malloc(size_t);
extern "C" void* __libc_calloc(size_t, size_t);
extern "C" void* __libc_realloc(void*, size_t);
namespace {
std::atomic<uint64_t> gMallocs{0};
}
extern "C" void* malloc(size_t n) {
    gMallocs.fetch_add(1, std::memory_order_relaxed);
    return __libc_malloc(n);
}
extern "C" void* calloc(size_t n, size_t m) {
    gMallocs.fetch_add(1, std::memory_order_relaxed);
    return __libc_calloc(n, m);
}
extern "C" void* realloc(void* p, size_t n) {
    gMallocs.fetch_add(1, std::memory_order_relaxed);
    return __libc_realloc(p, n);
}

namespace {

constexpr int kTerrainPoints = 8000;
constexpr double kTerrainStep = 2.5;  // points: 20,000 points wide

double terrainY(double x) { return 120 + 60 * std::sin(x / 300.0) + 15 * std::sin(x / 41.0); }

struct RecordingDelegate : Object, GameEnginePhysicCollisionDelegate {
    float sink = 0;
    uint64_t records = 0;
    void collisionWith(GameEnginePhysicObject*, b2Contact* contact) override {
        GameEnginePhysicContact c(contact, false);
        if (c.contactPoints() > 0) sink += c.impactForce() + float(c.points()[0].x);
        ++records;
    }
};

// Our world and everything in it.
struct OurScene {
    Ref<GameEnginePhysicWorld> world;
    Ref<GameEnginePhysicObject> terrain;
    std::vector<Ref<GameEnginePhysicObject>> objects;
    Ref<GameEngineCharacterRagdoll> ragdolls[2];
    Ref<RecordingDelegate> delegate = makeRef<RecordingDelegate>();
    Ref<GameEnginePhysicShapeDefinitionStorage> shapes = makeRef<GameEnginePhysicShapeDefinitionStorage>();

    OurScene() {
        world = GameEnginePhysicWorld::worldWithGravity(CGPoint{0, -50});
        world->setStepsPerTick(3);
        world->setVelocityIterations(5);
        world->setPositionIterations(8);
        world->world()->SetWarmStarting(true);
        world->world()->SetContinuousPhysics(false);
        terrain = GameEnginePhysicObject::objectWithDelegate(delegate);
        terrain->createRawBodyInWorld(world, CGPointZero);
        for (int i = 0; i + 1 < kTerrainPoints; ++i) {
            const double x0 = i * kTerrainStep, x1 = (i + 1) * kTerrainStep;
            terrain->addEdgeFrom(CGPoint{x0, terrainY(x0)}, CGPoint{x1, terrainY(x1)}, false, 0, 0.7f, 0, false, -7);
        }
        shapes->loadFromValue(Value::dictionary(
            {{"images", Value::array({Value::dictionary(
                            {{"image", "rock.png"},
                             {"shapes", Value::array({Value::dictionary(
                                            {{"type", "poly"},
                                             {"points", Value::array({"{4, 0}", "{76, 0}", "{80, 20}", "{60, 52}",
                                                                      "{24, 56}", "{0, 24}"})}})})}})})}}));
        for (int i = 0; i < 31; ++i) {
            auto o = GameEnginePhysicObject::objectWithDelegate(delegate);
            const CGPoint at{200.0 + i * 60, 400.0 + (i % 5) * 30};
            if (i < 11) o->createBoxBody(world, at, 8, 8, 1, 0.6f, 0.1f, false, false);
            else if (i < 21) o->createCircleBody(world, at, 8, 1, 0.6f, 0.2f, false, false);
            else o->createFromDefintion(shapes, "rock.png", world, at, CGPoint{-20, -14}, CGPoint{1, 1}, 1, 0.6f, 0, false, false);
            o->setSprite(makeRef<CCSprite>());
            objects.push_back(o);
        }
        ragdolls[0] = Ref<GameEngineCharacterRagdoll>(GameEngineCharacterRagdollSimple::ragdollWithWorld(world, CGPoint{2200, 500}, 1));
        ragdolls[1] =
            Ref<GameEngineCharacterRagdoll>(GameEngineCharacterRagdollDetailed::ragdollWithWorld(world, CGPoint{2500, 500}, 1));
        for (auto& r : ragdolls)
            for (auto& o : r->physicObjects()) {
                o->setDelegate(delegate);
                if (!o->sprite()) o->setSprite(makeRef<CCSprite>());
            }
        for (b2Body* b = world->world()->GetBodyList(); b; b = b->GetNext())
            if (b->GetType() == b2_dynamicBody) b->SetSleepingAllowed(false);
    }
    int dynamicBodies() const {
        int n = 0;
        for (b2Body* b = world->world()->GetBodyList(); b; b = b->GetNext()) n += b->GetType() == b2_dynamicBody;
        return n;
    }
    void tick() { world->tick(GameEnginePhysicWorld::kFixedStep); }
};

// The same bodies, fixtures and joints copied into a bare b2World.
struct RawScene {
    std::unique_ptr<b2World> world;
    explicit RawScene(b2World* from) {
        world = std::make_unique<b2World>(from->GetGravity());
        world->SetWarmStarting(true);
        world->SetContinuousPhysics(false);
        std::vector<std::pair<b2Body*, b2Body*>> map;
        // Bodies are listed newest first; rebuild them oldest first.
        std::vector<b2Body*> bodies;
        for (b2Body* b = from->GetBodyList(); b; b = b->GetNext()) bodies.insert(bodies.begin(), b);
        for (b2Body* b : bodies) {
            b2BodyDef d;
            d.type = b->GetType();
            d.position = b->GetPosition();
            d.angle = b->GetAngle();
            d.allowSleep = b->IsSleepingAllowed();
            b2Body* c = world->CreateBody(&d);
            std::vector<b2Fixture*> fixtures;
            for (b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext()) fixtures.insert(fixtures.begin(), f);
            for (b2Fixture* f : fixtures) {
                b2FixtureDef fd;
                fd.shape = f->GetShape();
                fd.density = f->GetDensity();
                fd.friction = f->GetFriction();
                fd.restitution = f->GetRestitution();
                fd.isSensor = f->IsSensor();
                fd.filter = f->GetFilterData();
                c->CreateFixture(&fd);
            }
            map.emplace_back(b, c);
        }
        auto twin = [&](b2Body* b) {
            for (auto& [o, c] : map)
                if (o == b) return c;
            return static_cast<b2Body*>(nullptr);
        };
        for (b2Joint* j = from->GetJointList(); j; j = j->GetNext()) {
            auto* r = static_cast<b2RevoluteJoint*>(j);
            b2RevoluteJointDef d;
            d.bodyA = twin(r->GetBodyA());
            d.bodyB = twin(r->GetBodyB());
            d.localAnchorA = r->GetLocalAnchorA();
            d.localAnchorB = r->GetLocalAnchorB();
            d.referenceAngle = r->GetReferenceAngle();
            d.enableLimit = r->IsLimitEnabled();
            d.lowerAngle = r->GetLowerLimit();
            d.upperAngle = r->GetUpperLimit();
            world->CreateJoint(&d);
        }
    }
    void tick() {
        for (int i = 0; i < 3; ++i) world->Step(static_cast<float>(GameEnginePhysicWorld::kFixedStep / 3), 5, 8);
    }
};

struct Scenes {
    OurScene ours;
    RawScene raw{ours.world->world()};
    Scenes() {
        for (int i = 0; i < 300; ++i) {
            ours.tick();
            raw.tick();
        }
    }
};

Scenes& scenes() {
    static Scenes s = [] {
        setLogSink([](const std::string&) {});
        bench::engineView();  // the ragdolls ask the default sprite sheet for frames
        return Scenes();
    }();
    return s;
}

void BM_PhysicsTickOurs(benchmark::State& state) {
    Scenes& s = scenes();
    const uint64_t before = gMallocs.load();
    uint64_t ticks = 0;
    for (auto _ : state) {
        s.ours.tick();
        ++ticks;
    }
    state.counters["allocs_per_tick"] = double(gMallocs.load() - before) / double(ticks);
    state.counters["bodies"] = s.ours.dynamicBodies();
    state.counters["terrain_edges"] = kTerrainPoints - 1;
}
BENCHMARK(BM_PhysicsTickOurs)->Unit(benchmark::kMicrosecond);

void BM_PhysicsTickRawBox2D(benchmark::State& state) {
    Scenes& s = scenes();
    const uint64_t before = gMallocs.load();
    uint64_t ticks = 0;
    for (auto _ : state) {
        s.raw.tick();
        ++ticks;
    }
    state.counters["allocs_per_tick"] = double(gMallocs.load() - before) / double(ticks);
}
BENCHMARK(BM_PhysicsTickRawBox2D)->Unit(benchmark::kMicrosecond);

// Both in alternation, tick for tick: the ratio of our time to the floor's.
void BM_PhysicsTickRatio(benchmark::State& state) {
    Scenes& s = scenes();
    using Clock = std::chrono::steady_clock;
    Clock::duration ours{}, raw{};
    for (auto _ : state) {
        const auto t0 = Clock::now();
        s.ours.tick();
        const auto t1 = Clock::now();
        s.raw.tick();
        const auto t2 = Clock::now();
        ours += t1 - t0;
        raw += t2 - t1;
    }
    state.counters["ours_over_raw"] = double(ours.count()) / double(raw.count());
    state.counters["records"] = double(s.ours.delegate->records);
    // Shows the count is live: every allocation of the set-up was seen.
    state.counters["mallocs_total"] = double(gMallocs.load());
}
BENCHMARK(BM_PhysicsTickRatio)->Unit(benchmark::kMicrosecond)->MinTime(1.0)->Repetitions(5);

}  // namespace

int main(int argc, char** argv) {
    return bench::runAndCheck(argc, argv, [](const bench::Results& r) {
        bench::limit("physics tick / raw Box2D", r.counter("BM_PhysicsTickRatio", "ours_over_raw"), 1.10);
    });
}
