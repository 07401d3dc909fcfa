// Tracks: content/tracks/<name>.track -> <name>.landscape.
//
//   level {
//       rect X Y WIDTH HEIGHT          level rectangle (points)
//       shapes FILE                    shape-definition file of the level
//       keys { NAME VALUE ... }        level-wide typed keys
//   }
//   terrain NAME { ... }               Bezier terrain
//   image NAME { ... }                 sprite-sheet image
//   object NAME { ... }                object (class, position, size, keys)
//   camera NAME { ... }                camera framing
//   text NAME { ... }                  bitmap-font text
//   tunnel NAME { ... }                a roof over a stretch of a terrain
//   line NAME { ... }                  an upper or lower line along a terrain
//                                      (compileLine below)
//
// Every node block takes the common entries: class NAME, zOrder Z,
// margin LEFT BOTTOM RIGHT TOP, persistant, manual, sheet INDEX,
// friction F, restitution R, density D, fixtureTag T, sensor, dynamic,
// physicType N, physics (yes/no), devices LEVEL... (the performance levels
// 1-3 the node is made on; default all) and keys { NAME VALUE ... }.
//
// Terrain: segments S, fill TEXTURE, strip INDEX TEXTURE HEIGHT OFFSET
// (height in points, offset along the normal in points), open (the outline
// is closed by default), then its points in order:
//   point X Y [smooth | c1 X Y c2 X Y] [strips I...]
//   piece KIND NUMBERS... [strips I...]   (named pieces: TrackPieces.h)
// c1/c2 are the control points of the curve that ends at this point; a
// point without them ends a straight segment; smooth derives both handles
// from the neighbours. Closed outlines run clockwise (y up) so strips lie on
// the surface, must not cross themselves, and end on their first point.
// A `piece bridge` also adds a Bridge object named TERRAIN"Bridge"N over its
// pit, lip to lip.
//
// Image: frame NAME, position X Y, size W H, scale SX SY, anchor AX AY,
// rotation DEG (counter-clockwise), opacity O. An image is drawn in its
// sheet's batch, ordered by zOrder among that sheet's sprites: sheet 0 (the
// default) is the shared sheet drawn in front of the terrain, with the bike's
// parts at zOrder 0 and up, so what the bike rides past takes a negative
// zOrder; sheet 1 is the scenery sheet the race draws behind the terrain and
// the level's texts.
// Object/camera: position, size, rotation, opacity, moveDuration (camera).
// Text: font FILE, text "LINE\nLINE", position, size, rotation, opacity,
// color RRGGBB.
//
// Sources are in level points, y up, counter-clockwise degrees; the file holds
// pixels (twice the points) as integers.

#include <cmath>
#include <filesystem>
#include <map>
#include <optional>
#include <set>

#include "GameEngineLandscapeClasses.h"
#include "GameEngineLandscapeShapeBezier.h"
#include "SourceCompilers.h"
#include "TrackManager.h"
#include "TrackPieces.h"

namespace {

using Kind = GameEngineLandscapeClasses::Kind;

constexpr int kDefaultTerrainZOrder = -3;
// The race gives a level two sheets: 0 in front of the terrain, 1 behind it.
constexpr int64_t kLastSheetIndex = 1;

Value pixels(const SourceEntry& at, double points) { return Value(pointsToPixels(at, points)); }

// A typed "keys" block checked against a parameter table.
Value compileKeys(const SourceEntry* block, const LandscapeParameterTable& table, const std::string& owner) {
    Value keys = Value::array();
    if (!block) return keys;
    block->expectArgs(0);
    block->expectBlock();
    Value dict = Value::dictionary();
    for (const SourceEntry* e : block->every()) {
        const LandscapeParameterTable::Entry* decl = table.find(e->key);
        if (!decl) e->fail("unknown key \"" + e->key + "\" for " + owner);
        if (dict.contains(e->key)) e->fail("key \"" + e->key + "\" is given twice");
        e->expectArgs(1);
        e->expectBlock(false);
        switch (decl->type) {
            case LandscapeParameterType::Integer: dict.set(e->key, Value(e->integer(0))); break;
            case LandscapeParameterType::Float: dict.set(e->key, Value(e->number(0))); break;
            case LandscapeParameterType::Boolean: dict.set(e->key, Value(e->boolean(0))); break;
            case LandscapeParameterType::String: dict.set(e->key, Value(e->text(0))); break;
        }
    }
    keys.push(dict);
    return keys;
}

struct Point {
    double x, y;
};

double number(const SourceEntry& block, const char* key, double fallback) {
    const SourceEntry* e = block.optional(key);
    if (!e) return fallback;
    e->expectArgs(1);
    return e->number(0);
}

bool flag(const SourceEntry& block, const char* key, bool fallback) {
    const SourceEntry* e = block.optional(key);
    if (!e) return fallback;
    e->expectArgs(0, 1);
    return e->argCount() == 0 ? true : e->boolean(0);
}

Point pair(const SourceEntry& block, const char* key, Point fallback, bool required = false) {
    const SourceEntry* e = required ? &block.require(key) : block.optional(key);
    if (!e) return fallback;
    e->expectArgs(2);
    return {e->number(0), e->number(1)};
}

// The common node entries; returns the class the node is made of.
std::string compileCommon(const SourceEntry& node, Kind kind, Value& dict) {
    dict.set("Type", GameEngineLandscapeClasses::typeForKind(kind));
    if (node.argCount() > 1) node.fail("a node takes at most a name");
    if (node.argCount() == 1) dict.set("Name", node.text(0));
    std::string className;
    static const std::map<Kind, const char*> engineClass{
        {Kind::Shape, "GameEngineLandscapeShapeBezier"}, {Kind::Sprite, "GameEngineLandscapeSprite"},
        {Kind::Label, "GameEngineLandscapeLabel"},       {Kind::Object, "GameEngineLandscapeGameObject"},
        {Kind::Camera, "GameEngineLandscapeCamera"},
    };
    className = engineClass.at(kind);
    if (const SourceEntry* c = node.optional("class")) {
        c->expectArgs(1);
        const GameEngineLandscapeClasses::Info* info = GameEngineLandscapeClasses::find(c->text(0));
        if (!info) c->fail("unknown class \"" + c->text(0) + "\"");
        if (info->kind != kind && !(kind == Kind::Object && info->kind == Kind::Camera))
            c->fail("class \"" + c->text(0) + "\" is not a " + node.key + " class");
        className = c->text(0);
        dict.set("className", className);
    }
    if (const SourceEntry* m = node.optional("margin")) {
        m->expectArgs(4);
        dict.set("margin.left", pixels(*m, m->number(0)));
        dict.set("margin.bottom", pixels(*m, m->number(1)));
        dict.set("margin.right", pixels(*m, m->number(2)));
        dict.set("margin.top", pixels(*m, m->number(3)));
    }
    if (const SourceEntry* z = node.optional("zOrder")) {
        z->expectArgs(1);
        dict.set("zOrder", Value(z->integer(0)));
    } else if (kind == Kind::Shape) {
        dict.set("zOrder", Value(int64_t(kDefaultTerrainZOrder)));
    }
    if (flag(node, "persistant", false)) dict.set("persistant", true);
    if (flag(node, "manual", false)) dict.set("manual", true);
    if (const SourceEntry* s = node.optional("sheet")) {
        s->expectArgs(1);
        dict.set("spriteSheetIndex", Value(s->integer(0, 0, kLastSheetIndex)));
    }
    for (const char* key : {"friction", "restitution", "density"})
        if (const SourceEntry* e = node.optional(key)) {
            e->expectArgs(1);
            const double v = e->number(0);
            if (v < 0) e->fail(std::string("\"") + key + "\" must not be negative");
            dict.set(key, Value(v));
        }
    if (const SourceEntry* e = node.optional("fixtureTag")) {
        e->expectArgs(1);
        dict.set("fixtureTag", Value(e->integer(0)));
    }
    if (const SourceEntry* e = node.optional("physicType")) {
        e->expectArgs(1);
        dict.set("physicType", Value(e->integer(0)));
    }
    if (flag(node, "sensor", false)) dict.set("isSensor", true);
    if (flag(node, "dynamic", false)) dict.set("isDynamic", true);
    if (const SourceEntry* e = node.optional("physics")) {
        e->expectArgs(0, 1);
        dict.set("enablePhysics", e->argCount() == 0 ? true : e->boolean(0));
    }
    if (const SourceEntry* d = node.optional("devices")) {
        std::set<int64_t> levels;
        for (size_t i = 0; i < d->argCount(); ++i) levels.insert(d->integer(i, 1, 3));
        static const char* keys[] = {"enableIPhone3GS", "enableIPhone4", "enableIPhone5"};
        for (int64_t l = 1; l <= 3; ++l) dict.set(keys[l - 1], Value(levels.count(l) != 0));
    }
    const GameEngineLandscapeClasses::Info* info = GameEngineLandscapeClasses::find(className);
    dict.set("Keys", compileKeys(node.optional("keys"), *info->parameters, "class " + className));
    return className;
}

void compilePositionSizeRotation(const SourceEntry& node, Value& dict, const char* sizeX, const char* sizeY) {
    const Point p = pair(node, "position", {0, 0}, true);
    dict.set("position.x", pixels(node, p.x));
    dict.set("position.y", pixels(node, p.y));
    const Point s = pair(node, "size", {0, 0});
    if (s.x < 0 || s.y < 0) node.fail("a size must not be negative");
    dict.set(sizeX, pixels(node, s.x));
    dict.set(sizeY, pixels(node, s.y));
    dict.set("rotation", Value(number(node, "rotation", 0)));
}

void compileOpacity(const SourceEntry& node, Value& dict) {
    if (const SourceEntry* e = node.optional("opacity")) {
        e->expectArgs(1);
        dict.set("opacity", Value(e->integer(0, 0, 255)));
    } else {
        dict.set("opacity", Value(int64_t(255)));
    }
}

// Segments a and b (a0-a1, b0-b1) cross or touch.
bool segmentsCross(const CGPoint& a0, const CGPoint& a1, const CGPoint& b0, const CGPoint& b1) {
    auto orient = [](const CGPoint& p, const CGPoint& q, const CGPoint& r) {
        const double v = (q.x - p.x) * (r.y - p.y) - (q.y - p.y) * (r.x - p.x);
        return (v > 1e-9) - (v < -1e-9);
    };
    auto onSegment = [](const CGPoint& p, const CGPoint& q, const CGPoint& r) {
        return std::min(p.x, q.x) - 1e-9 <= r.x && r.x <= std::max(p.x, q.x) + 1e-9 &&
               std::min(p.y, q.y) - 1e-9 <= r.y && r.y <= std::max(p.y, q.y) + 1e-9;
    };
    const int o1 = orient(a0, a1, b0), o2 = orient(a0, a1, b1), o3 = orient(b0, b1, a0), o4 = orient(b0, b1, a1);
    if (o1 * o2 < 0 && o3 * o4 < 0) return true;
    return (o1 == 0 && onSegment(a0, a1, b0)) || (o2 == 0 && onSegment(a0, a1, b1)) ||
           (o3 == 0 && onSegment(b0, b1, a0)) || (o4 == 0 && onSegment(b0, b1, a1));
}

// The planks a Bridge lays over a span of width w with planks pw wide: whole
// planks, one more when the rest is at least half a plank.
int bridgePlanks(double w, double pw) {
    int n = int(w / pw);
    const int u = int(pw * n);
    if (int(w - u) >= pw / 2) ++n;
    return n;
}

// The Bridge object over a bridge piece's span, as an object block makes it.
Value bridgeObject(const SourceEntry& at, const std::string& name, const PieceSpan& span) {
    const double pw = frameSize("bridgePart.png").value_or(std::make_pair(30.0, 8.0)).first;
    const double w = std::hypot(span.x1 - span.x0, span.y1 - span.y0);
    const int planks = bridgePlanks(w, pw);
    if (planks < 2) at.fail("a bridge spans at least two planks (" + std::to_string(int(std::ceil(pw * 1.5))) + " points)");
    if (planks > 256) at.fail("a bridge spans at most 256 planks");
    Value d = Value::dictionary();
    d.set("Type", GameEngineLandscapeClasses::typeForKind(Kind::Object));
    d.set("Name", name);
    d.set("className", "Bridge");
    d.set("Keys", Value::array());
    d.set("position.x", pixels(at, (span.x0 + span.x1) / 2));
    d.set("position.y", pixels(at, (span.y0 + span.y1) / 2));
    d.set("size.x", pixels(at, w));
    d.set("size.y", pixels(at, 8));
    d.set("rotation", Value(std::atan2(span.y1 - span.y0, span.x1 - span.x0) * 180 / 3.14159265358979323846));
    d.set("opacity", Value(int64_t(255)));
    return d;
}

Value compileTerrain(const SourceEntry& node, std::vector<CGPoint>* sampled = nullptr,
                     std::vector<Value>* objects = nullptr) {
    Value dict = Value::dictionary();
    compileCommon(node, Kind::Shape, dict);
    if (!dict.contains("enablePhysics")) dict.set("enablePhysics", true);
    const SourceEntry* seg = node.optional("segments");
    int64_t segments = 8;
    if (seg) {
        seg->expectArgs(1);
        segments = seg->integer(0, 1, 256);
    }
    dict.set("segments", Value(segments));
    if (const SourceEntry* fill = node.optional("fill")) {
        fill->expectArgs(1);
        checkBundleFile(*fill, fill->text(0), "texture");
        dict.set("image", fill->text(0));
    }
    for (int i = 0; i < 3; ++i) {
        const std::string k = "frame" + std::to_string(i);
        dict.set(k, "");
        dict.set(k + ".textureHeight", Value(int64_t(0)));
        dict.set(k + ".offsetUp", Value(int64_t(0)));
    }
    std::set<int64_t> strips;
    for (const SourceEntry* s : node.all("strip")) {
        s->expectArgs(4);
        const int64_t index = s->integer(0, 0, 2);
        if (!strips.insert(index).second) s->fail("strip " + std::to_string(index) + " is given twice");
        checkBundleFile(*s, s->text(1), "texture");
        const std::string k = "frame" + std::to_string(index);
        dict.set(k, s->text(1));
        const double height = s->number(2);
        if (height <= 0) s->fail("a strip height must be above 0");
        dict.set(k + ".textureHeight", pixels(*s, height));
        dict.set(k + ".offsetUp", Value(s->integer(3, -1000, 1000)));
    }
    const bool closed = !flag(node, "open", false);

    struct Src {
        const SourceEntry* at;
        Point main;
        bool smooth = false, explicitControls = false;
        Point c1{}, c2{};
        bool frames[3] = {false, false, false};
    };
    std::vector<Src> pts;
    std::vector<std::pair<const SourceEntry*, PieceSpan>> bridges;
    // Points and named pieces, in the order written.
    for (const SourceEntry& child : node.children) {
        if (child.key != "point" && child.key != "piece") continue;
        child.markTaken();
        const SourceEntry* e = &child;
        e->expectBlock(false);
        if (child.key == "piece") {
            if (pts.empty()) e->fail("a piece continues from a point before it");
            size_t used = 0;
            const Src& before = pts.back();
            PieceSpan span{};
            const std::vector<PiecePoint> added = expandPiece(*e, before.main.x, before.main.y, used, &span);
            if (e->text(0) == "bridge") bridges.push_back({e, span});
            bool frames[3] = {before.frames[0], before.frames[1], before.frames[2]};
            if (used < e->argCount()) {
                if (e->text(used) != "strips") e->fail("unknown piece word \"" + e->text(used) + "\" (strips)");
                for (bool& f : frames) f = false;
                for (size_t i = used + 1; i < e->argCount(); ++i) frames[e->integer(i, 0, 2)] = true;
            }
            for (const PiecePoint& a : added) {
                Src p;
                p.at = e;
                p.main = {a.x, a.y};
                p.explicitControls = true;
                p.c1 = {a.c1x, a.c1y};
                p.c2 = {a.c2x, a.c2y};
                for (int f = 0; f < 3; ++f) p.frames[f] = frames[f];
                pts.push_back(p);
            }
            continue;
        }
        Src p;
        p.at = e;
        p.main = {e->number(0), e->number(1)};
        size_t i = 2;
        while (i < e->argCount()) {
            const std::string& w = e->text(i);
            if (w == "smooth") {
                p.smooth = true;
                ++i;
            } else if (w == "c1" || w == "c2") {
                Point& c = w == "c1" ? p.c1 : p.c2;
                c = {e->number(i + 1), e->number(i + 2)};
                p.explicitControls = true;
                i += 3;
            } else if (w == "strips") {
                ++i;
                while (i < e->argCount()) p.frames[e->integer(i++, 0, 2)] = true;
            } else {
                e->fail("unknown point word \"" + w + "\" (smooth, c1, c2, strips)");
            }
        }
        if (p.smooth && p.explicitControls) e->fail("a point is smooth or has control points, not both");
        pts.push_back(p);
    }
    if (pts.size() < 2) node.fail("a terrain needs at least 2 points");
    if (closed) {
        Src first = pts.front();
        first.at = pts.back().at;
        first.explicitControls = false;
        for (bool& f : first.frames) f = false;
        if (pts.back().main.x != first.main.x || pts.back().main.y != first.main.y) pts.push_back(first);
    }
    for (size_t k = 1; k < pts.size(); ++k)
        if (pts[k].main.x == pts[k - 1].main.x && pts[k].main.y == pts[k - 1].main.y)
            pts[k].at->fail("a point repeats the one before it (an edge of no length)");
    const size_t n = pts.size();
    if (int64_t(n - 1) * segments + 1 > GameEngineLandscapeShapeBezier::kMaxOutlinePoints)
        node.fail("the outline has more than " + std::to_string(GameEngineLandscapeShapeBezier::kMaxOutlinePoints) +
                  " points");
    // Handles: straight segments keep their controls on the main points;
    // smooth points take a tangent from their neighbours.
    auto tangent = [&](size_t k) -> Point {
        size_t prev = k > 0 ? k - 1 : (closed ? n - 2 : k);
        size_t next = k + 1 < n ? k + 1 : (closed ? 1 : k);
        return {(pts[next].main.x - pts[prev].main.x) / 6.0, (pts[next].main.y - pts[prev].main.y) / 6.0};
    };
    Value points = Value::array();
    std::vector<CGPoint> outline;
    for (size_t k = 0; k < n; ++k) {
        Src& p = pts[k];
        if (k > 0 && !p.explicitControls) {
            const Src& q = pts[k - 1];
            const bool smoothStart = q.smooth || (closed && k - 1 == 0 && pts[n - 1].smooth);
            const bool smoothEnd = p.smooth || (closed && k == n - 1 && pts[0].smooth);
            Point t0 = smoothStart ? tangent(k - 1) : Point{0, 0};
            Point t1 = smoothEnd ? tangent(k) : Point{0, 0};
            p.c1 = {q.main.x + t0.x, q.main.y + t0.y};
            p.c2 = {p.main.x - t1.x, p.main.y - t1.y};
        }
        if (k == 0 && !p.explicitControls) p.c1 = p.c2 = p.main;
        Value d = Value::dictionary();
        d.set("mainPoint.x", pixels(*p.at, p.main.x));
        d.set("mainPoint.y", pixels(*p.at, p.main.y));
        d.set("controlPoint1.x", pixels(*p.at, p.c1.x));
        d.set("controlPoint1.y", pixels(*p.at, p.c1.y));
        d.set("controlPoint2.x", pixels(*p.at, p.c2.x));
        d.set("controlPoint2.y", pixels(*p.at, p.c2.y));
        for (int f = 0; f < 3; ++f) d.set("hasFrame" + std::to_string(f), Value(int64_t(p.frames[f] ? 1 : 0)));
        points.push(d);
        // The outline as the game will sample it, from the written pixels.
        auto half = [](const Value& v) { return double(v.intValue() / 2); };
        const CGPoint m{half(d["mainPoint.x"]), half(d["mainPoint.y"])};
        if (k > 0) {
            const CGPoint c1{half(d["controlPoint1.x"]), half(d["controlPoint1.y"])};
            const CGPoint c2{half(d["controlPoint2.x"]), half(d["controlPoint2.y"])};
            const CGPoint start = outline.back();
            outline.pop_back();
            GameEngineLandscapeShapeBezier::sampleSegment(start, c1, c2, m, int(segments), outline);
        } else {
            outline.push_back(m);
        }
    }
    dict.set("Points", points);
    if (closed) {
        double area = 0;
        for (size_t i = 0; i + 1 < outline.size(); ++i)
            area += outline[i].x * outline[i + 1].y - outline[i + 1].x * outline[i].y;
        if (area >= 0) node.fail("a closed outline must run clockwise (y up) so strips lie on its surface");
        // Crossing check on the sampled outline, neighbours excluded; boxes
        // prune the pairs.
        const size_t m = outline.size() - 1;
        for (size_t i = 0; i < m; ++i) {
            const CGPoint& a0 = outline[i];
            const CGPoint& a1 = outline[i + 1];
            const double ax0 = std::min(a0.x, a1.x), ax1 = std::max(a0.x, a1.x);
            const double ay0 = std::min(a0.y, a1.y), ay1 = std::max(a0.y, a1.y);
            for (size_t j = i + 2; j < m; ++j) {
                if (i == 0 && j == m - 1) continue;
                const CGPoint& b0 = outline[j];
                const CGPoint& b1 = outline[j + 1];
                if (std::max(b0.x, b1.x) < ax0 || std::min(b0.x, b1.x) > ax1 || std::max(b0.y, b1.y) < ay0 ||
                    std::min(b0.y, b1.y) > ay1)
                    continue;
                if (segmentsCross(a0, a1, b0, b1)) {
                    const size_t at = std::min(n - 1, j / size_t(segments) + 1);
                    pts[at].at->fail("the outline crosses itself");
                }
            }
        }
    }
    node.finish();
    if (sampled) *sampled = outline;
    const std::string base = node.argCount() == 1 ? node.text(0) : std::string("terrain");
    for (size_t k = 0; k < bridges.size(); ++k) {
        Value bridge = bridgeObject(*bridges[k].first, base + "Bridge" + std::to_string(k + 1), bridges[k].second);
        if (objects) objects->push_back(std::move(bridge));
    }
    return dict;
}

// The highest crossing of the outline at x, or nothing when x is outside it.
std::optional<double> surfaceAt(const std::vector<CGPoint>& outline, double x) {
    std::optional<double> best;
    for (size_t i = 0; i + 1 < outline.size(); ++i) {
        const CGPoint& a = outline[i];
        const CGPoint& b = outline[i + 1];
        if (x < std::min(a.x, b.x) || x > std::max(a.x, b.x)) continue;
        const double y = a.x == b.x ? std::max(a.y, b.y) : a.y + (b.y - a.y) * (x - a.x) / (b.x - a.x);
        if (!best || y > *best) best = y;
    }
    return best;
}

// A tunnel: a roof terrain over a stretch of an earlier terrain, its
// underside `clearance` points above that ground and `thickness` thick.
//
//   tunnel NAME {
//       ground TERRAIN     the terrain (written before) it spans
//       from X             where the roof starts and ends
//       to X
//       clearance H        headroom over the ground
//       thickness T
//       fill, strip, zOrder, friction ... as a terrain takes them
//   }
Value compileTunnel(const SourceEntry& node, const std::map<std::string, std::vector<CGPoint>>& outlines) {
    const SourceEntry& ground = node.require("ground");
    ground.expectArgs(1);
    auto it = outlines.find(ground.text(0));
    if (it == outlines.end()) ground.fail("no terrain \"" + ground.text(0) + "\" before this tunnel");
    const SourceEntry& fromE = node.require("from");
    const SourceEntry& toE = node.require("to");
    const SourceEntry& clearE = node.require("clearance");
    const SourceEntry& thickE = node.require("thickness");
    for (const SourceEntry* e : {&fromE, &toE, &clearE, &thickE}) e->expectArgs(1);
    const double from = fromE.number(0), to = toE.number(0);
    const double clearance = clearE.number(0), thickness = thickE.number(0);
    if (to - from < 50) toE.fail("a tunnel is at least 50 points long");
    if (clearance < 60) clearE.fail("a tunnel's clearance must be at least 60 points");
    if (thickness < 10) thickE.fail("a tunnel's thickness must be at least 10 points");
    // The roof as a terrain block: every other entry passes through.
    SourceEntry roof = node;
    roof.key = "terrain";
    roof.children.clear();
    for (const SourceEntry& c : node.children)
        if (c.key != "ground" && c.key != "from" && c.key != "to" && c.key != "clearance" && c.key != "thickness")
            roof.children.push_back(c);
    const int steps = std::max(1, int(std::ceil((to - from) / 40.0)));
    std::vector<double> xs;
    for (int i = 0; i <= steps; ++i) xs.push_back(std::round(from + (to - from) * i / steps));
    std::vector<double> under;
    for (double x : xs) {
        std::optional<double> g = surfaceAt(it->second, x);
        if (!g) node.fail("the tunnel runs past the end of \"" + ground.text(0) + "\"");
        under.push_back(std::round(*g + clearance));
    }
    auto point = [&](double x, double y, bool strip) {
        SourceEntry p;
        p.key = "point";
        p.file = node.file;
        p.line = node.line;
        p.args = {{std::to_string(int64_t(x))}, {std::to_string(int64_t(y))}};
        if (strip) p.args.insert(p.args.end(), {{"strips"}, {"0"}});
        roof.children.push_back(p);
    };
    // Clockwise (y up): the top left to right, the underside back.
    for (size_t i = 0; i < xs.size(); ++i) point(xs[i], under[i] + thickness, true);
    for (size_t i = xs.size(); i-- > 0;) point(xs[i], under[i], false);
    for (const SourceEntry& c : node.children) c.markTaken();
    return compileTerrain(roof);
}

// The lowest crossing of the outline at x (the underside of a deck).
std::optional<double> undersideAt(const std::vector<CGPoint>& outline, double x) {
    std::optional<double> best;
    for (size_t i = 0; i + 1 < outline.size(); ++i) {
        const CGPoint& a = outline[i];
        const CGPoint& b = outline[i + 1];
        if (x < std::min(a.x, b.x) || x > std::max(a.x, b.x)) continue;
        const double y = a.x == b.x ? std::min(a.y, b.y) : a.y + (b.y - a.y) * (x - a.x) / (b.x - a.x);
        if (!best || y < *best) best = y;
    }
    return best;
}

// An upper or lower line: a second terrain riding parallel to a stretch of
// an earlier one, so the rider picks a route.
//
//   line NAME {
//       ground TERRAIN     the terrain (written before) it runs along
//       from X             where the line starts and ends
//       to X
//       above H            its surface H points over the ground's surface
//       below H            (or) its surface H points under it
//       thickness T        the line's own depth
//       level              (optional) the line runs level at its start's
//                          height instead of following the ground
//       fill, strip, zOrder, friction ... as a terrain takes them
//   }
//
// Both ends taper to a thin lip, to be landed on from a jump (a kicker
// before an upper line, the end of a deck before a lower one) and ridden
// off. Whichever line a rider takes, the other keeps at least 60 points of
// headroom: an upper line's underside over the ground, a lower line's
// surface under the ground's underside. A line takes strip 0 on its top.
Value compileLine(const SourceEntry& node, const std::map<std::string, std::vector<CGPoint>>& outlines,
                  std::vector<CGPoint>* sampled) {
    constexpr double kHeadroom = 60;
    const SourceEntry& ground = node.require("ground");
    ground.expectArgs(1);
    auto it = outlines.find(ground.text(0));
    if (it == outlines.end()) ground.fail("no terrain \"" + ground.text(0) + "\" before this line");
    const SourceEntry& fromE = node.require("from");
    const SourceEntry& toE = node.require("to");
    const SourceEntry& thickE = node.require("thickness");
    const SourceEntry* aboveE = node.optional("above");
    const SourceEntry* belowE = node.optional("below");
    if ((aboveE != nullptr) == (belowE != nullptr)) node.fail("a line is either above or below its ground");
    const SourceEntry& offE = aboveE ? *aboveE : *belowE;
    for (const SourceEntry* e : {&fromE, &toE, &thickE, &offE}) e->expectArgs(1);
    const double from = fromE.number(0), to = toE.number(0);
    const double thickness = thickE.number(0), offset = offE.number(0);
    if (to - from < 100) toE.fail("a line is at least 100 points long");
    if (thickness < 10) thickE.fail("a line's thickness must be at least 10 points");
    if (offset <= 0) offE.fail("a line's offset must be above 0");
    SourceEntry deck = node;
    deck.key = "terrain";
    deck.children.clear();
    for (const SourceEntry& c : node.children)
        if (c.key != "ground" && c.key != "from" && c.key != "to" && c.key != "thickness" && c.key != "above" &&
            c.key != "below" && c.key != "level")
            deck.children.push_back(c);
    const bool level = flag(node, "level", false);
    const int steps = std::max(2, int(std::ceil((to - from) / 40.0)));
    std::vector<double> xs, top;
    for (int i = 0; i <= steps; ++i) {
        const double x = std::round(from + (to - from) * i / steps);
        std::optional<double> g = surfaceAt(it->second, x);
        if (!g) node.fail("the line runs past the end of \"" + ground.text(0) + "\"");
        const double base = level && !top.empty() ? (aboveE ? top.front() - offset : top.front() + offset) : *g;
        const double y = std::round(aboveE ? base + offset : base - offset);
        if (aboveE && y - thickness - *g < kHeadroom)
            offE.fail("an upper line leaves at least 60 points of headroom over its ground (above >= thickness + 60)");
        if (belowE && *undersideAt(it->second, x) - y < kHeadroom)
            offE.fail("a lower line leaves at least 60 points of headroom under its ground");
        xs.push_back(x);
        top.push_back(y);
    }
    auto point = [&](double x, double y, bool strip) {
        SourceEntry p;
        p.key = "point";
        p.file = node.file;
        p.line = node.line;
        p.args = {{std::to_string(int64_t(x))}, {std::to_string(int64_t(y))}};
        if (strip) p.args.insert(p.args.end(), {{"strips"}, {"0"}});
        deck.children.push_back(p);
    };
    // Clockwise (y up): the top left to right, the underside back without
    // its two ends, so each end is a lip.
    for (size_t i = 0; i < xs.size(); ++i) point(xs[i], top[i], i + 1 < xs.size());
    for (size_t i = xs.size() - 1; i-- > 1;) point(xs[i], top[i] - thickness, false);
    for (const SourceEntry& c : node.children) c.markTaken();
    return compileTerrain(deck, sampled);
}

Value compileImage(const SourceEntry& node) {
    Value dict = Value::dictionary();
    compileCommon(node, Kind::Sprite, dict);
    const SourceEntry& frame = node.require("frame");
    frame.expectArgs(1);
    checkFrame(frame, frame.text(0));
    dict.set("image", frame.text(0));
    compilePositionSizeRotation(node, dict, "size.width", "size.height");
    const Point scale = pair(node, "scale", {1, 1});
    dict.set("scale.x", Value(scale.x));
    dict.set("scale.y", Value(scale.y));
    const Point anchor = pair(node, "anchor", {0.5, 0.5});
    dict.set("anchorPoint.x", Value(anchor.x));
    dict.set("anchorPoint.y", Value(anchor.y));
    compileOpacity(node, dict);
    node.finish();
    return dict;
}

Value compileObject(const SourceEntry& node, Kind kind) {
    Value dict = Value::dictionary();
    compileCommon(node, kind, dict);
    compilePositionSizeRotation(node, dict, "size.x", "size.y");
    compileOpacity(node, dict);
    if (kind == Kind::Camera) dict.set("moveDuration", Value(number(node, "moveDuration", 0)));
    node.finish();
    return dict;
}

Value compileText(const SourceEntry& node) {
    Value dict = Value::dictionary();
    compileCommon(node, Kind::Label, dict);
    const SourceEntry& font = node.require("font");
    font.expectArgs(1);
    checkBundleFile(font, font.text(0), "font");
    dict.set("fontPath", font.text(0));
    const SourceEntry& text = node.require("text");
    text.expectArgs(1);
    dict.set("text", text.text(0));
    compilePositionSizeRotation(node, dict, "size.x", "size.y");
    compileOpacity(node, dict);
    if (const SourceEntry* c = node.optional("color")) {
        c->expectArgs(1);
        const std::string& hex = c->text(0);
        if (hex.size() != 6 || hex.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
            c->fail("a colour is RRGGBB");
        dict.set("color", hex);
    }
    node.finish();
    return dict;
}

// A level of the game's track table needs the start node "startPos" and a
// goal; test levels may do without.
void checkTableTrack(const SourceFile& source, const Value& nodes) {
    const std::string stem = std::filesystem::path(source.path).stem().string();
    if (!TrackManager::isCatalogueLandscapePath(stem)) return;
    bool start = false, goal = false;
    for (const Value& node : nodes.asArray()) {
        if (const Value* name = node.find("Name"); name && name->isString() && name->asString() == "startPos")
            start = true;
        if (const Value* c = node.find("className"); c && c->isString() && c->asString() == "Goal") goal = true;
    }
    if (!start) source.root.fail("the track \"" + stem + "\" of the track table needs an object named startPos");
    if (!goal) source.root.fail("the track \"" + stem + "\" of the track table needs a node of class Goal");
}

CompileOutput compileTrack(const std::vector<SourceFile>& sources) {
    const SourceEntry& root = sources.front().root;
    Value out = Value::dictionary();
    const SourceEntry& level = root.require("level");
    level.expectBlock();
    const SourceEntry& rect = level.require("rect");
    rect.expectArgs(4);
    out.set("levelSize.x", pixels(rect, rect.number(0)));
    out.set("levelSize.y", pixels(rect, rect.number(1)));
    out.set("levelSize.width", pixels(rect, rect.number(2)));
    out.set("levelSize.height", pixels(rect, rect.number(3)));
    if (const SourceEntry* shapes = level.optional("shapes")) {
        shapes->expectArgs(1);
        checkBundleFile(*shapes, shapes->text(0), "shape-definition file");
        out.set("physicShapeDefitionFile", shapes->text(0));
    }
    out.set("Keys", compileKeys(level.optional("keys"), GameEngineLandscapeClasses::levelParameters(), "the level"));
    level.finish();

    Value nodes = Value::array();
    std::map<std::string, std::vector<CGPoint>> outlines;
    for (const SourceEntry& e : root.children) {
        if (e.key == "level") continue;
        e.markTaken();
        e.expectBlock();
        if (e.key == "terrain") {
            std::vector<CGPoint> outline;
            std::vector<Value> objects;
            nodes.push(compileTerrain(e, &outline, &objects));
            for (Value& o : objects) nodes.push(std::move(o));
            if (e.argCount() == 1) outlines[e.text(0)] = std::move(outline);
        } else if (e.key == "tunnel") nodes.push(compileTunnel(e, outlines));
        else if (e.key == "line") {
            std::vector<CGPoint> outline;
            nodes.push(compileLine(e, outlines, &outline));
            if (e.argCount() == 1) outlines[e.text(0)] = std::move(outline);
        }
        else if (e.key == "image") nodes.push(compileImage(e));
        else if (e.key == "object") nodes.push(compileObject(e, Kind::Object));
        else if (e.key == "camera") nodes.push(compileObject(e, Kind::Camera));
        else if (e.key == "text") nodes.push(compileText(e));
        else e.fail("unknown node kind \"" + e.key + "\" (terrain, tunnel, line, image, object, camera, text)");
    }
    out.set("nodes", nodes);
    root.finish();
    checkTableTrack(sources.front(), nodes);
    return {out, DataFileType::Landscape};
}

const SourceCompilerRegistrar reg({"track", "one .track source -> .landscape level", compileTrack, false});

}  // namespace
