/*
 * Turns a Box2D contact into a contact record: the world manifold, the first point and normal in
 * points, and the relative normal speed at that point. It also computes contact edge angles in
 * degrees.
 */
#include "GameEnginePhysicContact.h"

#include <cmath>

#include "GameEngineMath.h"

namespace {
constexpr float kRadToDeg = 57.29578f;

void worldManifoldOf(b2Contact* c, const b2Manifold* m, b2WorldManifold* wm) {
    const b2Fixture* fa = c->GetFixtureA();
    const b2Fixture* fb = c->GetFixtureB();
    wm->Initialize(m, fa->GetBody()->GetTransform(), fa->GetShape()->m_radius, fb->GetBody()->GetTransform(),
                   fb->GetShape()->m_radius);
}

// Rotates the world normal into the body's frame with the inverse rotation, then takes its angle
// in degrees minus 90. For example, an unrotated body and normal (0, 1) give 90 - 90 = 0.
float localEdgeAngle(const b2Body* body, const b2Vec2& n) {
    const b2Rot& q = body->GetTransform().q;
    const float s = q.s, k = q.c;
    const float lx = k * n.x + s * n.y;
    const float ly = k * n.y - s * n.x;
    return std::atan2(ly, lx) * kRadToDeg + (-90.0f);
}
}  // namespace

GameEnginePhysicContact::GameEnginePhysicContact(b2Contact* c, bool isSensorInvolved) : _contact(c) {
    if (!c) return;
    b2Fixture* fa = c->GetFixtureA();
    b2Fixture* fb = c->GetFixtureB();
    b2Body* ba = fa->GetBody();
    b2Body* bb = fb->GetBody();
    b2Manifold fresh;
    const b2Manifold* m = c->GetManifold();
    if (isSensorInvolved) {
        // Box2D keeps no points for contacts with a sensor; evaluate afresh.
        c->Evaluate(&fresh, ba->GetTransform(), bb->GetTransform());
        m = &fresh;
    }
    b2WorldManifold wm;
    worldManifoldOf(c, m, &wm);
    // With no points the record keeps zero points and zero impact speed, and its arrays stay at
    // the zero point.
    _contactPoints = m->pointCount;
    if (_contactPoints == 0) return;
    const b2Vec2 n = wm.normal;
    _normals[0] = CGPoint{double(n.x) * 8.0, double(n.y) * 8.0};
    const b2Vec2 p = wm.points[0];
    const b2Vec2 ca = ba->GetWorldCenter(), cb = bb->GetWorldCenter();
    const b2Vec2 va = ba->GetLinearVelocity(), vb = bb->GetLinearVelocity();
    const float wa = ba->GetAngularVelocity(), wb = bb->GetAngularVelocity();
    // The velocity of each body at the contact point is its linear velocity plus the angular
    // velocity crossed with the offset from its centre of mass.
    const b2Vec2 velA(va.x - wa * (p.y - ca.y), va.y + wa * (p.x - ca.x));
    const b2Vec2 velB(vb.x - wb * (p.y - cb.y), vb.y + wb * (p.x - cb.x));
    const b2Vec2 d = velB - velA;
    // Dot product of the relative velocity with the normal. For example, A at rest, B moving at
    // (0, -2) and normal (0, 1) give -2.
    _impactForce = d.x * n.x + d.y * n.y;
    _points[0] = CGPoint{double(p.x) * 8.0, double(p.y) * 8.0};
}

float GameEnginePhysicContact::getContactEdgeAngleForFixture(b2Fixture* fixture, b2Contact* contact) {
    b2WorldManifold wm;
    worldManifoldOf(contact, contact->GetManifold(), &wm);
    const b2Body* body = fixture->GetBody();
    float a = localEdgeAngle(body, wm.normal);
    // Adding the body's own angle turns the local edge angle back into world terms before
    // normalizing.
    a += body->GetAngle() * kRadToDeg;
    return GameEngineMath::Instance()->normalizeAngleToNodeFormat(a);
}

float GameEnginePhysicContact::getContactEdgeAngleForFixture(b2Fixture* fixture) const {
    // A record built from a null contact answers 0.
    if (!_contact) return 0;
    b2WorldManifold wm;
    worldManifoldOf(_contact, _contact->GetManifold(), &wm);
    return GameEngineMath::Instance()->normalizeAngleToNodeFormat(localEdgeAngle(fixture->GetBody(), wm.normal));
}
