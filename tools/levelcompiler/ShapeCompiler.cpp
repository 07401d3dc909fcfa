/*
 * Compiles shape-definition sources into one XML property list. compileShapes takes each top-level
 * "image" entry of every source and turns each child of its block into a shape dictionary through
 * compileShape. It keeps the results in a map keyed by image name. compileShape picks the shape by
 * the child's key, validates its numbers and converts points to integer pixels with
 * pointsToPixels. It ends with finish(), so any child it did not read is an error. The compiler
 * registers itself at static initialisation as the "shapes" kind.
 */
#include "ShapeCompiler.h"

#include <map>
#include <set>

#include "GameEnginePhysicShapeValidator.h"

namespace {

// Formats a point as text in pixels; for example (16, 8.5) points gives "{32, 17}".
std::string pixelPoint(const SourceEntry& at, double x, double y) {
    return std::string("{").append(std::to_string(pointsToPixels(at, x))).append(", ").append(
        std::to_string(pointsToPixels(at, y))).append("}");
}

// Fails at the entry's own line unless it holds exactly two numbers, so callers never read a
// partial pair.
void pair(const SourceEntry& e, double& x, double& y) {
    e.expectArgs(2);
    x = e.number(0);
    y = e.number(1);
}

// The key names the shape and the optional single argument names it. A line shape never reads
// "tag", so a tag inside a line fails later at finish() as an unknown key.
Value compileShape(const SourceEntry& s) {
    s.expectBlock();
    s.expectArgs(0, 1);
    Value out = Value::dictionary();
    if (s.argCount() == 1) out.set("name", s.text(0));
    if (s.key != "line") {
        if (const SourceEntry* tag = s.optional("tag")) {
            tag->expectArgs(1);
            out.set("fixtureTag", tag->integer(0));
        }
    }
    if (s.key == "circle") {
        out.set("type", "circle");
        const SourceEntry& r = s.require("radius");
        r.expectArgs(1);
        // Checked in points before conversion: a radius of 0 or below fails at the radius line,
        // not at the shape's.
        if (r.number(0) <= 0) r.fail("radius must be above 0");
        out.set("radius", pointsToPixels(r, r.number(0)));
        double x = 0, y = 0;
        // Without a center entry the circle sits at 0 0.
        if (const SourceEntry* c = s.optional("center")) pair(*c, x, y);
        out.set("position.x", pointsToPixels(s, x));
        out.set("position.y", pointsToPixels(s, y));
    } else if (s.key == "rect") {
        out.set("type", "rect");
        double x = 0, y = 0, w = 0, h = 0;
        if (const SourceEntry* c = s.optional("center")) pair(*c, x, y);
        const SourceEntry& size = s.require("size");
        pair(size, w, h);
        if (w <= 0 || h <= 0) size.fail("size must be above 0");
        out.set("position.x", pointsToPixels(s, x));
        out.set("position.y", pointsToPixels(s, y));
        out.set("size.x", pointsToPixels(size, w));
        out.set("size.y", pointsToPixels(size, h));
        if (const SourceEntry* r = s.optional("rotation")) {
            r->expectArgs(1);
            out.set("rotation", r->integer(0, -360, 360));
        }
    } else if (s.key == "line") {
        out.set("type", "line");
        double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        pair(s.require("from"), x1, y1);
        pair(s.require("to"), x2, y2);
        out.set("p1.x", pointsToPixels(s, x1));
        out.set("p1.y", pointsToPixels(s, y1));
        out.set("p2.x", pointsToPixels(s, x2));
        out.set("p2.y", pointsToPixels(s, y2));
    } else if (s.key == "polygon") {
        out.set("type", "poly");
        const SourceEntry& pts = s.require("points");
        // An odd count fails here, so the loop below never reads past the last argument.
        if (pts.argCount() % 2 != 0) pts.fail("points come in x y pairs");
        const size_t n = pts.argCount() / 2;
        // The 3-to-8 bound also keeps the loop within the eight slots of v.
        if (n < 3 || n > 8) pts.fail("a polygon has 3 to 8 points, not " + std::to_string(n));
        // Checked as the game will build it: pixels halved, in metres.
        b2Vec2 v[8];
        Value list = Value::array();
        for (size_t i = 0; i < n; ++i) {
            const double x = pts.number(2 * i), y = pts.number(2 * i + 1);
            list.push(pixelPoint(pts, x, y));
            // Example: x = 32 points becomes 64 pixels, then 32 after halving, then 4.
            v[i] = b2Vec2(float(pointsToPixels(pts, x) * 0.5 * 0.125), float(pointsToPixels(pts, y) * 0.5 * 0.125));
        }
        const char* why = nullptr;
        // A polygon the validator rejects stops the compile at the points line, with the
        // validator's reason appended.
        if (!GameEnginePhysicShapeValidator::checkPolygon(v, int(n), &why))
            pts.fail(std::string("unusable polygon: ") + why);
        out.set("points", list);
    } else {
        s.fail("unknown shape \"" + s.key + "\" (circle, polygon, rect or line)");
    }
    // Runs after every optional and require above, so only entries no branch asked for are
    // reported.
    s.finish();
    return out;
}

}  // namespace

CompileOutput compileShapes(const std::vector<SourceFile>& sources) {
    // Images in name order, so the file does not depend on the sources' order.
    std::map<std::string, Value> images;
    for (const SourceFile& file : sources) {
        for (const SourceEntry* image : file.root.every()) {
            if (image->key != "image") image->fail("unknown key \"" + image->key + "\" (image)");
            image->expectArgs(1);
            image->expectBlock();
            const std::string& name = image->text(0);
            // The map spans all sources, so a name repeated in a second file also fails.
            if (images.count(name)) image->fail("image \"" + name + "\" is described twice");
            Value shapes = Value::array();
            for (const SourceEntry* s : image->every()) shapes.push(compileShape(*s));
            // An image block with no shape entries is rejected rather than written empty.
            if (shapes.size() == 0) image->fail("image \"" + name + "\" has no shapes");
            images[name] = Value::dictionary({{"image", name}, {"shapes", shapes}});
        }
    }
    Value list = Value::array();
    // Map iteration is in name order, so the list is sorted by image name.
    for (auto& [name, v] : images) list.push(v);
    // With no data-file type, compileSources writes this root as an XML plist.
    return {Value::dictionary({{"images", list}}), std::nullopt};
}

// The final true lets this kind take one or more source files.
static const SourceCompilerRegistrar reg({"shapes", "content/shapes/*.shapes -> one shape plist", compileShapes, true});
