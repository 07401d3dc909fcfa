/*
 * Builds one Box2D joint from a model file's joint entry and keeps it in a named wrapper along
 * with its spring settings. jointWithDefinition reads the entry through a
 * GameEnginePhysicModelValues reader and resolves the two body indices against the model's built
 * bodies. It then picks one of nine kinds by matching "type" against kTypeNames, fills and checks
 * that kind's Box2D definition, and asks the model's world to create the joint. Every rejection
 * goes through refuse. The file's frequency and damping ratio stay on the wrapper, so
 * setFrequencyHz and setDampingRatio can later recompute Box2D stiffness and damping through
 * applySpring.
 */
#include "GameEnginePhysicModelJoint.h"

#include <cmath>
#include <cstring>

#include "GameEnginePhysicModel.h"
#include "GameEnginePhysicModelValues.h"
#include "GameEnginePhysicWorld.h"
#include "Log.h"

namespace {
// Logs why a joint entry is dropped and returns null, so each check in jointWithDefinition can end
// with a single return refuse(...).
Ref<GameEnginePhysicModelJoint> refuse(const std::string& name, const char* why) {
    VMLog("GameEnginePhysicModelJoint: Ignoring joint '%s' (%s)", name.c_str(), why);
    return nullptr;
}
}  // namespace

Ref<GameEnginePhysicModelJoint> GameEnginePhysicModelJoint::jointWithDefinition(const Value& entry,
                                                                                GameEnginePhysicModel* model) {
    // The reader sets its bad flag when any number or point it reads is not finite, so later steps
    // test in.bad() once instead of checking each value.
    GameEnginePhysicModelValues in(entry);
    const std::string name = in.string("name");
    if (!model) return nullptr;
    // index() falls back to 0 when a key is absent, so an entry without "bodyA" or "bodyB" joins
    // to the file's first body.
    const int64_t indexA = in.index("bodyA"), indexB = in.index("bodyB");
    // A joint naming a body the file does not have is left out without a word.
    const int64_t count = model->bodyEntryCount();
    if (indexA < 0 || indexA >= count || indexB < 0 || indexB >= count) return nullptr;
    GameEnginePhysicModelBody* mbA = model->bodyForEntry(indexA);
    GameEnginePhysicModelBody* mbB = model->bodyForEntry(indexB);
    // A body entry that was skipped or failed leaves a null wrapper or a wrapper without a body,
    // and a Box2D joint needs two live bodies.
    if (!mbA || !mbB || !mbA->body() || !mbB->body()) return refuse(name, "its body was not built");
    b2Body* bodyA = mbA->body();
    b2Body* bodyB = mbB->body();
    // An entry such as bodyA 3, bodyB 3 would ask Box2D to join a body to itself.
    if (bodyA == bodyB) return refuse(name, "bodyA is bodyB");

    auto j = makeRef<GameEnginePhysicModelJoint>();
    j->_name = name;
    const std::string type = in.string("type");
    // kind ends as the index into kTypeNames (0 revolute through 8 rope), which is the number the
    // switch below uses; an unmatched type leaves it at -1.
    int kind = -1;
    for (int i = 0; i < 9; ++i)
        if (type == kTypeNames[i]) kind = i;
    // Such a wrapper has a name but no _type and no joint, and it is never handed to the model.
    if (kind < 0) return j;  // kept without a Box2D joint
    j->_type = type;
    const bool collide = in.flag("collideConnected");
    // With no world, finish leaves made null and the entry is refused as "not created".
    GameEnginePhysicWorld* world = model->world();
    b2Joint* made = nullptr;

    // Each case calls this last, after filling its own fields. It writes the fields every
    // b2JointDef shares, or returns false without creating anything if any value read so far was
    // not finite, which becomes the "non-finite value" refusal below.
    auto finish = [&](b2JointDef& def) -> bool {
        if (in.bad()) return false;
        def.bodyA = bodyA;
        def.bodyB = bodyB;
        def.collideConnected = collide;
        made = world ? world->createJoint(def) : nullptr;
        return true;
    };
    bool ok = true;
    const char* why = "non-finite value";
    switch (kind) {
        case 0: {
            b2RevoluteJointDef d;
            d.localAnchorA = in.point("anchorA");
            d.localAnchorB = in.point("anchorB");
            d.referenceAngle = in.number("refAngle");
            d.enableLimit = in.flag("enableLimit");
            d.lowerAngle = in.number("lowerLimit");
            d.upperAngle = in.number("upperLimit");
            d.enableMotor = in.flag("enableMotor");
            d.motorSpeed = in.number("motorSpeed");
            d.maxMotorTorque = in.number("maxMotorTorque");
            // The order check runs only on finite values; a non-finite one gets its message from
            // finish instead.
            if (!in.bad() && d.lowerAngle > d.upperAngle) return refuse(name, "limits out of order");
            ok = finish(d);
            break;
        }
        case 1: {
            b2PrismaticJointDef d;
            d.localAnchorA = in.point("anchorA");
            d.localAnchorB = in.point("anchorB");
            // "localAxisA" is used when it is a dictionary with an x; otherwise "localAxis1" is
            // read, and if that is missing too the axis is the zero vector.
            d.localAxisA = in.hasPoint("localAxisA") ? in.point("localAxisA") : in.point("localAxis1");
            d.referenceAngle = in.number("refAngle");
            d.enableLimit = in.flag("enableLimit");
            d.lowerTranslation = in.number("lowerLimit");
            d.upperTranslation = in.number("upperLimit");
            d.enableMotor = in.flag("enableMotor");
            d.motorSpeed = in.number("motorSpeed");
            d.maxMotorForce = in.number("maxMotorForce");
            if (!in.bad() && d.lowerTranslation > d.upperTranslation) return refuse(name, "limits out of order");
            ok = finish(d);
            break;
        }
        case 2:
        case 8: {
            b2DistanceJointDef d;
            d.localAnchorA = in.point("anchorA");
            d.localAnchorB = in.point("anchorB");
            if (kind == 8) {
                // A rope: slack up to its length, no spring.
                d.maxLength = in.number("maxLength");
                d.minLength = 0;
                d.length = d.maxLength;
                d.stiffness = 0;
                d.damping = 0;
                // With minLength 0 and length equal to maxLength, the bodies may come closer but
                // never farther apart, so a maxLength of 0 or less leaves nothing to hold.
                if (!in.bad() && d.maxLength <= 0) return refuse(name, "no length");
            } else {
                d.length = in.number("length");
                j->_frequencyHz = in.number("frequency");
                j->_dampingRatio = in.number("dampingRatio");
                // The length, frequency and ratio are kept so applySpring can rebuild the same
                // limits later. A frequency of 0 or less makes a rigid rod with min and max both
                // equal to length.
                j->_length = d.length;
                if (!in.bad() && d.length < 0) return refuse(name, "negative length");
                d.minLength = d.maxLength = d.length;
                // A positive frequency turns the rod into a spring. The limits open to
                // 0..b2_maxFloat and b2LinearStiffness derives stiffness and damping from
                // frequency, ratio and both bodies' masses. For example, length 2 at frequency 4
                // rests at 2 with no hard stop.
                if (j->_frequencyHz > 0) {
                    d.minLength = 0;
                    d.maxLength = b2_maxFloat;
                    b2LinearStiffness(d.stiffness, d.damping, j->_frequencyHz, j->_dampingRatio, bodyA, bodyB);
                }
            }
            ok = finish(d);
            break;
        }
        case 3: {
            b2PulleyJointDef d;
            d.groundAnchorA = in.point("groundAnchorA");
            d.groundAnchorB = in.point("groundAnchorB");
            d.localAnchorA = in.point("anchorA");
            d.localAnchorB = in.point("anchorB");
            d.lengthA = in.number("lengthA");
            d.lengthB = in.number("lengthB");
            d.ratio = in.number("ratio");
            // Box2D's pulley expects a ratio away from zero, so any value within b2_epsilon of it
            // is refused.
            if (!in.bad() && std::fabs(d.ratio) <= b2_epsilon) return refuse(name, "pulley ratio 0");
            if (!in.bad() && (d.lengthA < 0 || d.lengthB < 0)) return refuse(name, "negative length");
            ok = finish(d);
            break;
        }
        case 4: {
            b2GearJointDef d;
            // Gear entries name two other joint entries by index, and jointForEntry gives null for
            // an index with no joint. Those joints therefore have to exist in the model when this
            // entry is built.
            GameEnginePhysicModelJoint* j1 = model->jointForEntry(in.index("joint1"));
            GameEnginePhysicModelJoint* j2 = model->jointForEntry(in.index("joint2"));
            d.ratio = in.number("ratio");
            if (!j1 || !j2 || !j1->joint() || !j2->joint()) return refuse(name, "gear joint index out of range");
            // A Box2D gear can only couple revolute or prismatic joints.
            for (b2Joint* g : {j1->joint(), j2->joint()})
                if (g->GetType() != e_revoluteJoint && g->GetType() != e_prismaticJoint)
                    return refuse(name, "gear over a joint that is neither revolute nor prismatic");
            if (j1 == j2) return refuse(name, "gear over one joint");
            if (!in.bad() && std::fabs(d.ratio) <= b2_epsilon) return refuse(name, "gear ratio 0");
            d.joint1 = j1->joint();
            d.joint2 = j2->joint();
            // The gear moves the second bodies of its two joints.
            bodyA = d.joint1->GetBodyB();
            bodyB = d.joint2->GetBodyB();
            // If both joints share their second body, for example two joints on one wheel, the
            // gear would act between a body and itself.
            if (bodyA == bodyB) return refuse(name, "bodyA is bodyB");
            // Box2D's gear moves the second bodies of its joints: they must be dynamic.
            if (bodyA->GetType() != b2_dynamicBody || bodyB->GetType() != b2_dynamicBody)
                return refuse(name, "gear over a joint whose second body is not dynamic");
            ok = finish(d);
            break;
        }
        case 5: {
            b2WheelJointDef d;
            d.localAnchorA = in.point("anchorA");
            d.localAnchorB = in.point("anchorB");
            d.localAxisA = in.point("localAxisA");
            d.enableMotor = in.flag("enableMotor");
            d.motorSpeed = in.number("motorSpeed");
            d.maxMotorTorque = in.number("maxMotorTorque");
            j->_frequencyHz = in.number("springFrequency");
            j->_dampingRatio = in.number("springDampingRatio");
            // The suspension is always derived here, so a frequency of 0 gives stiffness and
            // damping of 0.
            if (!in.bad()) b2LinearStiffness(d.stiffness, d.damping, j->_frequencyHz, j->_dampingRatio, bodyA, bodyB);
            ok = finish(d);
            break;
        }
        case 6: {
            b2WeldJointDef d;
            d.localAnchorA = in.point("anchorA");
            d.localAnchorB = in.point("anchorB");
            d.referenceAngle = in.number("refAngle");
            j->_frequencyHz = in.number("frequency");
            j->_dampingRatio = in.number("dampingRatio");
            // Frequency 0 yields stiffness 0, which Box2D's weld treats as rigid rather than soft.
            if (!in.bad()) b2AngularStiffness(d.stiffness, d.damping, j->_frequencyHz, j->_dampingRatio, bodyA, bodyB);
            ok = finish(d);
            break;
        }
        case 7: {
            b2FrictionJointDef d;
            d.localAnchorA = in.point("anchorA");
            d.localAnchorB = in.point("anchorB");
            d.maxForce = in.number("maxForce");
            d.maxTorque = in.number("maxTorque");
            // Negative maximum force or torque is refused; zero is allowed.
            if (!in.bad() && (d.maxForce < 0 || d.maxTorque < 0)) return refuse(name, "negative force");
            ok = finish(d);
            break;
        }
    }
    // ok is false only when finish saw a non-finite value, which is the only message why ever
    // holds.
    if (!ok) return refuse(name, why);
    // The world returned null, or the model has no world.
    if (!made) return refuse(name, "not created");
    j->_joint = made;
    // Only named joints are handed to the model; an unnamed one is reachable only through the
    // returned wrapper.
    if (!name.empty()) model->handOver(name, j.get());
    return j;
}

// Non-finite input is ignored so it never reaches the stiffness formulas, and a finite one is
// applied at once.
void GameEnginePhysicModelJoint::setFrequencyHz(float hz) {
    if (!std::isfinite(hz)) return;
    _frequencyHz = hz;
    applySpring();
}

void GameEnginePhysicModelJoint::setDampingRatio(float ratio) {
    if (!std::isfinite(ratio)) return;
    _dampingRatio = ratio;
    applySpring();
}

// Recomputes Box2D stiffness and damping from the stored frequency and ratio for the joint's
// current type. Other types, and a wrapper whose joint is gone, are left untouched.
void GameEnginePhysicModelJoint::applySpring() {
    b2Joint* j = _joint.get();
    if (!j) return;
    float stiffness = 0, damping = 0;
    switch (j->GetType()) {
        case e_distanceJoint: {
            // Ropes share Box2D's distance type, but their limits (min 0, max length) and zero
            // spring must not be rebuilt as a rod or a spring.
            if (_type == "rope") return;
            auto* d = static_cast<b2DistanceJoint*>(j);
            // This is the same rule used at build time. A positive frequency gives a spring with
            // open limits; otherwise the rod is restored at _length with stiffness and damping
            // left at 0.
            if (_frequencyHz > 0) {
                b2LinearStiffness(stiffness, damping, _frequencyHz, _dampingRatio, j->GetBodyA(), j->GetBodyB());
                d->SetMinLength(0);
                d->SetMaxLength(b2_maxFloat);
            } else {
                d->SetMinLength(_length);
                d->SetMaxLength(_length);
            }
            d->SetStiffness(stiffness);
            d->SetDamping(damping);
            break;
        }
        // Wheel springs are always recomputed, so setting the frequency to 0 frees the axis.
        case e_wheelJoint: {
            auto* w = static_cast<b2WheelJoint*>(j);
            b2LinearStiffness(stiffness, damping, _frequencyHz, _dampingRatio, j->GetBodyA(), j->GetBodyB());
            w->SetStiffness(stiffness);
            w->SetDamping(damping);
            break;
        }
        case e_weldJoint: {
            auto* w = static_cast<b2WeldJoint*>(j);
            b2AngularStiffness(stiffness, damping, _frequencyHz, _dampingRatio, j->GetBodyA(), j->GetBodyB());
            w->SetStiffness(stiffness);
            w->SetDamping(damping);
            break;
        }
        default: break;
    }
}
