#pragma once
// A contact record, built on demand by a collision handler from the raw
// b2Contact it was given: the point count, the first world contact point and
// normal (in points) and the relative normal speed. It is a plain value read
// at once inside the handler; the b2Contact belongs to Box2D.

#include <box2d/box2d.h>

#include "Geometry.h"

class GameEnginePhysicContact {
public:
    static GameEnginePhysicContact contactFromContact(b2Contact* contact, bool isSensorInvolved) {
        return GameEnginePhysicContact(contact, isSensorInvolved);
    }
    GameEnginePhysicContact(b2Contact* contact, bool isSensorInvolved);

    int contactPoints() const { return _contactPoints; }
    // Element 0: the first world point x 8; element 1 stays (0, 0).
    const CGPoint* points() const { return _points; }
    // Element 0: the world normal (from fixture A towards B) x 8.
    const CGPoint* normals() const { return _normals; }
    // Relative speed of B against A along the normal at the first point, m/s;
    // negative while they approach.
    float impactForce() const { return _impactForce; }
    b2Contact* contact() const { return _contact; }

    // Degrees: the contact edge seen from the fixture's body.
    static float getContactEdgeAngleForFixture(b2Fixture* fixture, b2Contact* contact);
    // The same for the record's own contact, without the body's angle.
    float getContactEdgeAngleForFixture(b2Fixture* fixture) const;

private:
    int _contactPoints = 0;
    CGPoint _points[2];
    CGPoint _normals[2];
    float _impactForce = 0;
    b2Contact* _contact = nullptr;
};
