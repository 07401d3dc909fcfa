// Characters: content/characters/<name>.anim (text) -> <name>.character.
//
//   animation {
//       length MS                   the animation's length in milliseconds
//       frameTime MS                milliseconds per keyframe slot
//       shapes FILE                 shape definitions for physics type 3 (optional)
//   }
//   component NAME {                the root component; children nest inside
//       id N                        unique id (optional)
//       zOrder Z                    among its parent's children
//       key SLOT { ... }            keyframe at slot 0-99, or
//       at MS { ... }               keyframe at a time (a multiple of frameTime)
//       component NAME { ... }      child component
//   }
//
// A keyframe: position X Y (points, relative to the parent's anchor),
// rotation DEG (counter-clockwise), scale SX SY, anchor X Y (points inside
// the image), image FRAME, user V1 V2, and physics: body circle|box|shape
// W H, density D, friction F, restitution R, joint [LOWER UPPER] (a limited
// joint in degrees when the limits are given), filter CATEGORY MASK GROUP.

#include <cmath>

#include "SourceCompilers.h"

namespace {

constexpr int kSlots = 100;
constexpr int kMaxDepth = 64;

Value compileKeyframe(const SourceEntry& k, int64_t slot) {
    k.expectBlock();
    Value d = Value::dictionary();
    d.set("index", Value(slot));
    auto pixels = [&](const SourceEntry& at, double v) { return Value(pointsToPixels(at, v)); };
    if (const SourceEntry* e = k.optional("position")) {
        e->expectArgs(2);
        d.set("position.x", pixels(*e, e->number(0)));
        d.set("position.y", pixels(*e, e->number(1)));
    } else {
        d.set("position.x", Value(int64_t(0)));
        d.set("position.y", Value(int64_t(0)));
    }
    double rotation = 0;
    if (const SourceEntry* e = k.optional("rotation")) {
        e->expectArgs(1);
        rotation = e->number(0);
    }
    d.set("rotation", Value(rotation));
    double sx = 1, sy = 1;
    if (const SourceEntry* e = k.optional("scale")) {
        e->expectArgs(2);
        sx = e->number(0);
        sy = e->number(1);
    }
    d.set("scale.x", Value(sx));
    d.set("scale.y", Value(sy));
    if (const SourceEntry* e = k.optional("anchor")) {
        e->expectArgs(2);
        d.set("anchorPoint.x", pixels(*e, e->number(0)));
        d.set("anchorPoint.y", pixels(*e, e->number(1)));
    }
    if (const SourceEntry* e = k.optional("image")) {
        e->expectArgs(1);
        if (e->text(0).size() < 2) e->fail("an image name has at least 2 characters");
        checkFrame(*e, e->text(0));
        d.set("relativeImagePath", e->text(0));
    }
    if (const SourceEntry* e = k.optional("user")) {
        e->expectArgs(2);
        d.set("userVal1", Value(e->number(0)));
        d.set("userVal2", Value(e->number(1)));
    }
    if (const SourceEntry* e = k.optional("body")) {
        e->expectArgs(1, 3);
        const size_t type = e->choice(0, {"none", "circle", "box", "shape"});
        d.set("physicType", Value(int64_t(type)));
        if (type == 1 || type == 2) {
            e->expectArgs(type == 1 ? 2 : 3);
            const double w = e->number(1), h = type == 2 ? e->number(2) : e->number(1);
            if (w <= 0 || h <= 0) e->fail("a body size must be above 0");
            d.set("physicSize.x", pixels(*e, w));
            d.set("physicSize.y", pixels(*e, h));
        }
    }
    for (const char* key : {"density", "friction", "restitution"})
        if (const SourceEntry* e = k.optional(key)) {
            e->expectArgs(1);
            if (e->number(0) < 0) e->fail(std::string("\"") + key + "\" must not be negative");
            d.set(key, Value(e->number(0)));
        }
    if (const SourceEntry* e = k.optional("joint")) {
        if (e->argCount() != 0) e->expectArgs(2);
        d.set("hasJoint", true);
        if (e->argCount() == 2) {
            const double lower = e->number(0), upper = e->number(1);
            if (lower > upper) e->fail("joint limits must be ordered (lower, upper)");
            d.set("hasLimit", true);
            // The file keeps the lower limit negated: the joint uses (-lower, upper).
            d.set("lowerLimit", Value(-lower));
            d.set("upperLimit", Value(upper));
        }
    }
    if (const SourceEntry* e = k.optional("filter")) {
        e->expectArgs(3);
        d.set("categoryBits", Value(e->integer(0, 0, 0xFFFF)));
        d.set("maskBits", Value(e->integer(1, 0, 0xFFFF)));
        d.set("groupIndex", Value(e->integer(2, -32768, 32767)));
    }
    k.finish();
    return d;
}

Value compileComponent(const SourceEntry& c, int64_t frameTime, int depth) {
    c.expectBlock();
    if (depth >= kMaxDepth) c.fail("components nested too deep");
    c.expectArgs(1);
    Value d = Value::dictionary();
    d.set("name", c.text(0));
    if (const SourceEntry* e = c.optional("id")) {
        e->expectArgs(1);
        d.set("uniqueId", Value(e->integer(0)));
    }
    if (const SourceEntry* e = c.optional("zOrder")) {
        e->expectArgs(1);
        d.set("zOrder", Value(e->integer(0)));
    }
    Value keyframes = Value::array();
    std::vector<bool> used(kSlots, false);
    for (const SourceEntry* e : c.every()) {
        if (e->key != "key" && e->key != "at") continue;
        e->expectArgs(1);
        int64_t slot;
        if (e->key == "key") {
            slot = e->integer(0, 0, kSlots - 1);
        } else {
            const int64_t ms = e->integer(0, 0, int64_t(kSlots - 1) * frameTime);
            if (ms % frameTime != 0) e->fail(std::to_string(ms) + " ms is not a multiple of the frame time");
            slot = ms / frameTime;
        }
        if (used[size_t(slot)]) e->fail("slot " + std::to_string(slot) + " is given twice");
        used[size_t(slot)] = true;
        keyframes.push(compileKeyframe(*e, slot));
    }
    d.set("keyframes", keyframes);
    Value children = Value::array();
    for (const SourceEntry* e : c.all("component"))
        children.push(Value::dictionary({{"component", compileComponent(*e, frameTime, depth + 1)}}));
    d.set("children", children);
    for (const SourceEntry& e : c.children)
        if (e.key != "key" && e.key != "at" && e.key != "component" && e.key != "id" && e.key != "zOrder")
            e.fail("unknown key \"" + e.key + "\" in a component");
    return d;
}

CompileOutput compileCharacter(const std::vector<SourceFile>& sources) {
    const SourceEntry& root = sources.front().root;
    const SourceEntry& animation = root.require("animation");
    animation.expectBlock();
    const SourceEntry& length = animation.require("length");
    length.expectArgs(1);
    const SourceEntry& frameTime = animation.require("frameTime");
    frameTime.expectArgs(1);
    Value out = Value::dictionary();
    const int64_t ft = frameTime.integer(0, 1, 100000);
    const int64_t len = length.integer(0, 0, 100000000);
    if (len >= kSlots * ft) length.fail("the length must stay below 100 x the frame time");
    out.set("AnimationTime", Value(len));
    out.set("FrameTime", Value(ft));
    if (const SourceEntry* s = animation.optional("shapes")) {
        s->expectArgs(1);
        checkBundleFile(*s, s->text(0), "shape-definition file");
        out.set("physicShapeDefitionFile", s->text(0));
    }
    animation.finish();
    out.set("component", compileComponent(root.require("component"), ft, 0));
    root.finish();
    return {out, DataFileType::Character};
}

const SourceCompilerRegistrar reg({"character", "one character source -> .character", compileCharacter, false});

}  // namespace
