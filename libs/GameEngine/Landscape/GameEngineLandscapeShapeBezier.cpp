/*
 * Builds a curved terrain node from a level's chain of Bezier points: the points are read and
 * halved from pixels into points, and each segment is sampled into the outline. The outline then
 * gets its own physics object with edge fixtures, up to three textured strips laid along chosen
 * runs of it, and a filled drawing node. A thread-local setting, changed only through the Deferred
 * scope object, lets initWithDict leave the drawing, or both the body and the drawing, for later
 * calls to finishBody and finishDrawing. workOutDrawing reads the node without changing it, and
 * its geometry can be handed to finishDrawing. Strip vertices live in vectors that the drawing
 * node's handles point into; calculateFrameTextureCoordinatesWithTexture uploads them to GL
 * buffers, which drawFrame needs before it draws anything.
 */
#include "GameEngineLandscapeShapeBezier.h"

#include <cmath>
#include <iterator>
#include <string_view>

#include "CCTexture2D.h"
#include "GameEngineDevice.h"
#include "GameEngineLandscape.h"
#include "GameEngineLandscapeShapeNode.h"
#include "GameEnginePhysicObject.h"
#include "GameEnginePhysicWorld.h"
#include "GameEngineTriangulator.h"
#include "Log.h"

namespace {

// A coordinate in pixels as points: halved, the remainder dropped toward zero.
double halved(int64_t i) {
    // Inputs are clamped to ±2^40 first; integer division then truncates toward zero, so 7 gives 3
    // and −7 gives −3.
    i = std::max<int64_t>(std::min<int64_t>(i, int64_t(1) << 40), -(int64_t(1) << 40));
    return double(i / 2);
}

// A chain point's main and control points.
struct ChainPoint {
    CGPoint main, control1, control2;
};

// A chain point with its strip flags.
struct ChainPointRead {
    CGPoint mainPoint, controlPoint1, controlPoint2;
    // Value-initialised, so a point with no flag keys has no strips.
    std::array<bool, 3> hasFrame{};
};

// A chain point as read from its dictionary (a missing key reads as 0). The
// keys are listed in the dictionary's own (sorted) order, so one walk over
// its entries finds them all: a level has thousands of points.
ChainPointRead readPoint(const Value& p) {
    // The list must stay in ascending order, and the v[] indices below follow its positions; a key
    // inserted out of order would never be matched.
    static constexpr std::string_view kKeys[] = {"controlPoint1.x", "controlPoint1.y", "controlPoint2.x",
                                                 "controlPoint2.y", "hasFrame0",       "hasFrame1",
                                                 "hasFrame2",       "mainPoint.x",     "mainPoint.y"};
    constexpr size_t kCount = std::size(kKeys);
    int64_t v[kCount] = {};
    if (p.isDictionary()) {
        size_t k = 0;
        for (const auto& [key, value] : p.asDictionary()) {
            while (k < kCount && kKeys[k] < key) ++k;
            if (k == kCount) break;
            if (kKeys[k] == key) v[k] = value.intValue();
        }
    }
    ChainPointRead point;
    point.controlPoint1 = {halved(v[0]), halved(v[1])};
    point.controlPoint2 = {halved(v[2]), halved(v[3])};
    point.hasFrame = {v[4] != 0, v[5] != 0, v[6] != 0};
    point.mainPoint = {halved(v[7]), halved(v[8])};
    return point;
}

// Samples per curve segment: negative reads as 0, and fewer than one sample
// per segment gives the polygon of the main points, as one sample does.
int64_t samplesPerSegment(const Value& dict) { return std::max<int64_t>(1, dict["segments"].intValue()); }

// An outline of n points with s samples per segment has (n−1)·s+1 points: 3 points at 10 samples
// give 21. Fewer than two points make no outline and are never too long.
bool outlineTooLong(size_t n, int64_t segments) {
    return n > 1 && (segments > GameEngineLandscapeShapeBezier::kMaxOutlinePoints ||
                     int64_t(n - 1) * segments + 1 > GameEngineLandscapeShapeBezier::kMaxOutlinePoints);
}

// The outline of a chain of n points, pointAt(k) giving point k: each
// segment's samples, a segment starting on the previous one's last sample.
template <class PointAt>
void sampleChain(size_t n, int segments, PointAt pointAt, std::vector<CGPoint>& out) {
    out.clear();
    // With fewer than two points the outline stays empty.
    if (n < 2) return;
    // Capacity matches the final count: each segment adds s+1 points and drops the shared one
    // before it.
    out.reserve((n - 1) * size_t(segments) + 1);
    CGPoint p{0, 0};
    for (size_t k = 0; k < n; ++k) {
        // Point 0's control points are never read: segment k runs from point k−1's main point
        // through point k's two control points to point k's main point.
        const ChainPoint b = pointAt(k);
        if (k > 0) {
            // The previous segment's end equals this segment's start, so it is removed before the
            // segment is pushed. With n=3 and s=2, the first segment pushes 3 points and the
            // second pops 1 and pushes 3, giving 5.
            if (!out.empty()) out.pop_back();
            GameEngineLandscapeShapeBezier::sampleSegment(p, b.control1, b.control2, b.main, segments, out);
        }
        p = b.main;
    }
}

CGPoint boxCentre(const CGRect& box) {
    return {box.origin.x + box.size.width * 0.5, box.origin.y + box.size.height * 0.5};
}

float distance(const ccVertex2F& a, const ccVertex2F& b) {
    const float dx = b.x - a.x, dy = b.y - a.y;
    return std::sqrt(dx * dx + dy * dy);
}

// The direction of the segment from a to b, in single precision.
float segmentAngle(const CGPoint& a, const CGPoint& b) { return atan2f(float(b.y - a.y), float(b.x - a.x)); }

// What a corner's mitre takes from the directions of the segments into
// (alpha) and out of (beta) the corner: half the turn, and the direction the
// offsets go. A strip's inner and outer edges share it, and each segment's
// direction is the next corner's alpha, so each is worked out once.
struct MitreCorner {
    float cosHalfTurn;
    double cosAngle, sinAngle;
};

MitreCorner mitreCorner(float alpha, float beta) {
    // phi is half the turn at the corner, and the angle is the normal of the bisector. The turn is
    // not wrapped: with alpha 3.1 and beta −3.1, phi is −3.1 instead of about 0.04, but
    // cosHalfTurn and the direction both change sign, so the offset point comes out the same.
    const float phi = (beta - alpha) * 0.5f;
    const float angle = float(double(alpha + phi) + M_PI / 2);
    return {cosf(phi), std::cos(double(angle)), std::sin(double(angle))};
}

// The point offset by d from p1 along the corner's mitre, its length
// limited to ten times the offset.
CGPoint mitreOffset(const CGPoint& p1, const MitreCorner& corner, float d) {
    if (d == 0) return p1;
    // The offset length is d divided by the cosine of the half turn, clamped to ±10·|d|. With d=4,
    // a 90° turn gives about 5.66, and a 170° turn would give about 46 and is held to 40.
    const float limit = std::fabs(10.0f * d);
    float length = d / corner.cosHalfTurn;
    if (!(length <= limit)) length = limit;  // also catches NaN
    // A negative d gives a negative length, which this bound limits from below.
    if (length < -limit) length = -limit;
    return {p1.x + double(length) * corner.cosAngle, p1.y + double(length) * corner.sinAngle};
}

// Strip geometry: the quads of a strip of the given height and offset laid
// along outline V where the control list's runs say, relative to pos.
void buildFrame(const std::vector<CGPoint>& V, const std::vector<int>& control, const CGPoint& pos, int height,
                int offsetUp, GameEngineLandscapeShapeBezierFrame& fr) {
    // Each quad takes six vertices (triangles a0-b0-a1 and a1-b1-b0) and one hint, so 6·n and n
    // bound what is stored.
    const int n = int(V.size());
    fr.verticesFrame.reserve(size_t(6) * size_t(n));
    fr.textureCoordinatesFrame.reserve(size_t(6) * size_t(n));
    fr.verticesFrameHint.reserve(size_t(n));
    // The inner edge lies at offsetUp−height and the outer edge at offsetUp along the corner
    // normal: a height of 20 with offsetUp 5 spans the strip from −15 to 5.
    const float di = float(offsetUp - height), dout = float(offsetUp);
    if (n < 2) return;

    bool inRun = false;
    // pending is the outline index at which the run state next flips; −1 means the next entry of
    // control has not been read yet.
    int pending = -1;
    size_t m = 0;
    bool previousMadeQuad = false;
    int quadsInRun = 0;
    CGPoint Ap{}, Bp{};
    float alpha = 0;  // the direction of the segment into the current corner
    auto half = [](CGPoint& a, const CGPoint& towards) {
        a.x += (towards.x - a.x) * 0.5;
        a.y += (towards.y - a.y) * 0.5;
    };
    for (int j = 1; j < n; ++j) {
        if (pending < 0 && m < control.size()) {
            const int t = control[m];
            // A run that starts at main-point index t flips on at j=t+1 (at once for t=0). One
            // that ends at t flips off at j=t+3, so the last quad still covers the segment after
            // t.
            pending = t == 0 ? 1 : (inRun ? t + 3 : t + 1);
            ++m;
        }
        if (j == pending) {
            inRun = !inRun;
            pending = -1;
        }
        if (j == 1) {
            // The first point has no corner: both edges start square to the first segment, and
            // alpha is primed for the corner at V[1].
            const double theta = std::atan2(V[1].y - V[0].y, V[1].x - V[0].x) + M_PI / 2;
            Ap = {V[0].x + di * std::cos(theta), V[0].y + di * std::sin(theta)};
            Bp = {V[0].x + dout * std::cos(theta), V[0].y + dout * std::sin(theta)};
            alpha = segmentAngle(V[0], V[1]);
            continue;
        }
        // Each later step handles the corner at P1 and, inside a run, emits the quad for segment
        // P0→P1, from the previous corner's offsets to this corner's.
        const CGPoint& P0 = V[size_t(j - 2)];
        const CGPoint& P1 = V[size_t(j - 1)];
        const CGPoint& P2 = V[size_t(j)];
        // The same as mitre(P0, P1, P2, d) for each offset.
        const float beta = segmentAngle(P1, P2);
        const MitreCorner corner = mitreCorner(alpha, beta);
        alpha = beta;
        const CGPoint Ac = mitreOffset(P1, corner, di);
        const CGPoint Bc = mitreOffset(P1, corner, dout);
        if (inRun) {
            CGPoint a0 = Ap, b0 = Bp, a1 = Ac, b1 = Bc;
            // Runs fade in and out over two quads each. The first quad starts at the outline point
            // P0 and ends at half thickness, and the second starts at half thickness. The
            // second-to-last ends at half thickness, and the last starts at half and closes on P1.
            // half() moves an offset point halfway back to its outline point.
            if (!previousMadeQuad) {
                a0 = b0 = P0;
                half(a1, P1);
                half(b1, P1);
                quadsInRun = 0;
            } else if (quadsInRun == 1) {
                half(a0, P0);
                half(b0, P0);
            } else if (pending == j + 2) {
                half(a1, P1);
                half(b1, P1);
            } else if (pending == j + 1) {
                half(a0, P0);
                half(b0, P0);
                a1 = b1 = P1;
            }
            // Vertices are stored relative to pos, the node's position, where the drawing node is
            // placed.
            auto v = [&](const CGPoint& p) { return ccVertex2F{float(p.x - pos.x), float(p.y - pos.y)}; };
            for (const CGPoint* p : {&a0, &b0, &a1, &a1, &b1, &b0}) fr.verticesFrame.push_back(v(*p));
            // The hint records whether this quad continues a quad made at the previous step.
            fr.verticesFrameHint.push_back(previousMadeQuad);
            ++quadsInRun;
            previousMadeQuad = true;
        } else {
            previousMadeQuad = false;
            quadsInRun = 0;
        }
        // The current corner's offsets become the next quad's start whether or not a quad was
        // made.
        Ap = Ac;
        Bp = Bc;
    }
}

// Strip i's height (halved into points) and offset from a node dictionary;
// false when the shape has no such strip.
bool stripSize(const Value& dict, int i, int& height, int& offsetUp) {
    const std::string key = std::string("frame") + char('0' + i);
    // Height comes in pixels and is halved with truncation (64 gives 32); the offset is used as
    // given.
    const int64_t h = dict[key + ".textureHeight"].intValue();
    const int64_t o = dict[key + ".offsetUp"].intValue();
    // The strip is skipped when the halved height is 0 (textureHeight −1, 0, 1 or missing) or when
    // either value exceeds 100000 in size.
    if (!(h / 2 != 0 && std::llabs(h / 2) <= 100000 && std::llabs(o) <= 100000)) return false;
    height = int(h / 2);
    offsetUp = int(o);
    return true;
}

// The outline indices of the main points where a strip's flag changes, for
// a chain of n points whose point k has the flag flagAt(k).
template <class FlagAt>
std::vector<int> frameControl(size_t n, int segments, FlagAt flagAt) {
    std::vector<int> out;
    bool walking = false;
    for (size_t k = 0; k < n; ++k) {
        // Flags are compared against an initial off state, so with 10 segments the flags off, on,
        // on, off give {10, 30}. A list of odd length leaves the last run open to the outline's
        // end.
        if (flagAt(k) != walking) {
            out.push_back(int(k) * segments);
            walking = !walking;
        }
    }
    return out;
}

// What the curve shapes made on this thread leave for later.
enum class Deferral { None, Drawing, BodyAndDrawing };
// Each thread has its own value, set and restored by Deferred; the default builds both body and
// drawing inside initWithDict.
thread_local Deferral deferral = Deferral::None;

}  // namespace

Ref<GameEngineLandscapeNode> GameEngineLandscapeShapeBezier::nodeWithDict(const Value& dict,
                                                                          GameEngineLandscape* landscape) {
    auto node = makeRef<GameEngineLandscapeShapeBezier>();
    // A failed init yields an empty Ref.
    if (!node->initWithDict(dict, landscape)) return {};
    return node;
}

GameEngineLandscapeShapeBezier::GameEngineLandscapeShapeBezier() = default;

GameEngineLandscapeShapeBezier::~GameEngineLandscapeShapeBezier() {
    // Strip arrays and their GL buffers are released while _shapeNode is still set, so its strip
    // handles are cleared first.
    for (int i = 0; i < 3; ++i) releaseFrameArrays(i);
    if (_shapeNode) _shapeNode->setNode(nullptr);
    _physicObject = nullptr;
}

const LandscapeParameterTable& GameEngineLandscapeShapeBezier::shapeParameters() {
    // Curve shapes add no parameters of their own to the common node table.
    return GameEngineLandscapeNode::nodeParameters();
}

bool GameEngineLandscapeShapeBezier::initWithDict(const Value& dict, GameEngineLandscape* landscape) {
    if (!initWithDictType(dict, kLandscapeNodeTypeShape, landscape)) return false;
    const Value& points = dict["Points"];
    // The segment count is checked against the point count before any point is read, so an
    // oversized outline is refused without reading the points.
    const int64_t segments = samplesPerSegment(dict);
    const size_t n = points.isArray() ? points.size() : 0;
    if (outlineTooLong(n, segments)) {
        VMLog("GameEngineLandscapeShapeBezier: Shape '%s' has more than %lld outline points", _name.c_str(),
              (long long)kMaxOutlinePoints);
        return false;
    }
    _segments = int32_t(segments);
    _bezierPoints.reserve(n);
    for (size_t i = 0; i < n; ++i) {
        const ChainPointRead p = readPoint(points[i]);
        auto point = makeRef<GameEngineLandscapeShapeBezierPoint>();
        point->mainPoint = p.mainPoint;
        point->controlPoint1 = p.controlPoint1;
        point->controlPoint2 = p.controlPoint2;
        point->hasFrame0 = p.hasFrame[0];
        point->hasFrame1 = p.hasFrame[1];
        point->hasFrame2 = p.hasFrame[2];
        _bezierPoints.push_back(point);
    }
    // The outline stays in level coordinates; the position becomes the centre of its box, which
    // later serves as the origin for strips and drawing.
    computeVertices();
    setPosition(boxCentre(boundingBox()));
    parseTags(dict);

    // Set before the deferral check, so the flag stays set until finishDrawing clears it.
    _drawingPending = true;
    // With both deferred, nothing more is built here and finishBody and finishDrawing are left to
    // the caller; with only drawing deferred, the body is made now.
    if (deferral == Deferral::BodyAndDrawing) {
        _bodyPending = true;
        return true;
    }
    finishBody();
    if (deferral == Deferral::None) finishDrawing(dict, nullptr);
    return true;
}

// Creates a physics object delegated to the landscape and places its body at the landscape body's
// position, or at the origin. It then adds one edge per outline segment in level coordinates,
// since makeCenterRelative is false here.
void GameEngineLandscapeShapeBezier::finishBody() {
    _bodyPending = false;
    GameEngineLandscape* landscape = _landscape;
    _physicObject = GameEnginePhysicObject::objectWithDelegate(landscape);
    CGPoint anchor{0, 0};
    if (landscape && landscape->physicObject()) anchor = landscape->physicObject()->getPosition();
    _physicObject->createRawBodyInWorld(GameEnginePhysicWorld::Instance(), anchor);
    createPhysicNodeWithBody(_physicObject.get(), false);
    // The winding found by computeVertices is passed on to the physics object.
    _physicObject->setIsWindingInverted(_isWindingInverted);
    if (landscape && landscape->physicObject()) _physicObject->setPhysicType(landscape->physicObject()->physicType());
}

// The previous setting is saved so that nested scopes restore the outer one on exit.
GameEngineLandscapeShapeBezier::Deferred::Deferred(bool body) : _previous(int(deferral)) {
    deferral = body ? Deferral::BodyAndDrawing : Deferral::Drawing;
}

GameEngineLandscapeShapeBezier::Deferred::~Deferred() { deferral = Deferral(_previous); }

std::unique_ptr<GameEngineLandscapeShapeBezierGeometry> GameEngineLandscapeShapeBezier::workOutDrawing(
    const Value& dict) const {
    // Builds strips and the cut fill from _vertices, _position and the point flags without
    // changing the node; finishDrawing takes the result.
    auto g = std::make_unique<GameEngineLandscapeShapeBezierGeometry>();
    for (int i = 0; i < 3; ++i) {
        int height = 0, offsetUp = 0;
        if (!stripSize(dict, i, height, offsetUp)) continue;
        g->hasStrip[size_t(i)] = true;
        buildFrame(_vertices, getFrameControlArrayForFrameIndex(i), _position, height, offsetUp, g->frames[size_t(i)]);
    }
    g->fill = GameEngineLandscapeShapeNode::cutFill(_vertices, _position);
    return g;
}

void GameEngineLandscapeShapeBezier::finishDrawing(const Value& dict,
                                                   std::unique_ptr<GameEngineLandscapeShapeBezierGeometry> worked) {
    _drawingPending = false;
    for (int i = 0; i < 3; ++i) {
        int height = 0, offsetUp = 0;
        if (!stripSize(dict, i, height, offsetUp)) continue;
        // stripSize is asked again here, so a strip counts only if this dict also gives it a valid
        // size. A strip missing from the worked geometry is built now.
        if (!worked || !worked->hasStrip[size_t(i)]) {
            computeFrame(i, height, offsetUp);
            continue;
        }
        releaseFrameArrays(i);
        // Counted as the same 6·vertices as computeFrame, so the landscape totals do not depend on
        // where the strip was built.
        _triangularPointsFrame += 6 * int(_vertices.size());
        _frames[size_t(i)] = std::move(worked->frames[size_t(i)]);
    }
    // Without worked geometry, _cutFill is left as it was.
    if (worked) _cutFill = std::make_unique<GameEngineLandscapeShapeFill>(std::move(worked->fill));
    createShapeNodeWithTexture(nullptr, true);
    // Links the physic node that exists now; one made by a later finishBody is not linked here.
    _shapeNode->setPhysicNode(_physicNode.get());
}

void GameEngineLandscapeShapeBezier::sampleSegment(const CGPoint& p0, const CGPoint& p1, const CGPoint& p2,
                                                   const CGPoint& p3, int s, std::vector<CGPoint>& out) {
    // Samples t = 0, 1/s, …, (s−1)/s with t accumulated in float, then the exact end point: s=4
    // gives t 0, 0.25, 0.5 and 0.75 and then p3, five points, the first equal to p0.
    float t = 0;
    const float step = 1.0f / float(s);
    for (int i = 0; i < s; ++i) {
        const float u = 1.0f - t;
        const float w0 = powf(u, 3.0f);
        const float w1 = 3.0f * t * u * u;
        const float w2 = 3.0f * t * t * u;
        const float w3 = t * t * t;
        const double x = p0.x * double(w0) + p1.x * double(w1) + p2.x * double(w2) + p3.x * double(w3);
        const double y = p0.y * double(w0) + p1.y * double(w1) + p2.y * double(w2) + p3.y * double(w3);
        // Each sample is rounded to float precision, matching the end point pushed below.
        out.push_back({double(float(x)), double(float(y))});
        t = t + step;
    }
    out.push_back({double(float(p3.x)), double(float(p3.y))});
}

void GameEngineLandscapeShapeBezier::computeVertices() {
    _vertices.clear();
    _isWindingInverted = false;
    // Fewer than two points leave an empty outline with normal winding; the box is still marked
    // stale.
    if (_bezierPoints.size() < 2) {
        _transformDirty = true;
        return;
    }
    sampleChain(
        _bezierPoints.size(), _segments,
        [&](size_t k) {
            const GameEngineLandscapeShapeBezierPoint& b = *_bezierPoints[k];
            return ChainPoint{b.mainPoint, b.controlPoint1, b.controlPoint2};
        },
        _vertices);
    // Winding is found on the sampled outline, not on the control points.
    _isWindingInverted = GameEngineTriangulator::isWindingInverted(_vertices.data(), int(_vertices.size()));
    _transformDirty = true;
}

std::vector<int> GameEngineLandscapeShapeBezier::getFrameControlArrayForFrameIndex(int index) const {
    // Each entry is a main point's index times _segments, which is that point's index in the
    // outline.
    return frameControl(_bezierPoints.size(), _segments, [&](size_t k) { return _bezierPoints[k]->hasFrame(index); });
}

CGPoint GameEngineLandscapeShapeBezier::mitre(const CGPoint& p0, const CGPoint& p1, const CGPoint& p2, float d) {
    if (d == 0) return p1;
    // Agrees with one corner of buildFrame, which keeps alpha from the previous segment instead of
    // recomputing it.
    return mitreOffset(p1, mitreCorner(segmentAngle(p0, p1), segmentAngle(p1, p2)), d);
}

void GameEngineLandscapeShapeBezier::computeFrame(int index, int height, int offsetUp) {
    // Releasing first clears the drawing node's handles and the GL buffers that refer to the old
    // arrays.
    releaseFrameArrays(index);
    _triangularPointsFrame += 6 * int(_vertices.size());
    buildFrame(_vertices, getFrameControlArrayForFrameIndex(index), _position, height, offsetUp,
               _frames[size_t(index)]);
}

void GameEngineLandscapeShapeBezier::calculateFrameTextureCoordinates(int index, float maxT, float widthPoints,
                                                                      float drawRatio) {
    GameEngineLandscapeShapeBezierFrame& fr = _frames[size_t(index)];
    fr.textureCoordinatesFrame.assign(fr.verticesFrame.size(), ccTex2F{});
    // The texture repeats every width·drawRatio points along the strip: a 64-point quad with width
    // 128 and ratio 1 spans 0.5. A zero width or ratio maps every vertex to s=0.
    const float scale = (widthPoints > 0 && drawRatio > 0) ? 1.0f / drawRatio / widthPoints : 0.f;
    float s = 0;
    // s runs along the outer edge (vertices 1 and 4, b0 and b1). Inner vertices take t=maxT and
    // outer ones t=0, and the duplicated vertices 3 and 5 copy 2 and 1.
    for (size_t q = 0; q + 5 < fr.verticesFrame.size(); q += 6) {
        const float length = distance(fr.verticesFrame[q + 1], fr.verticesFrame[q + 4]);
        ccTex2F* t = &fr.textureCoordinatesFrame[q];
        t[0] = {s * scale, maxT};
        t[1] = {s * scale, 0};
        t[2] = {(s + length) * scale, maxT};
        t[4] = {(s + length) * scale, 0};
        t[3] = t[2];
        t[5] = t[1];
        s += length;
    }
}

void GameEngineLandscapeShapeBezier::calculateFrameTextureCoordinatesWithTexture(CCTexture2D* texture, int index) {
    GameEngineLandscapeShapeBezierFrame& fr = _frames[size_t(index)];
    // Without a texture, maxT is 1 and width is 0, so every s coordinate is 0.
    const float maxT = texture ? texture->maxT() : 1.f;
    const float width = texture ? float(texture->contentSize().width) : 0.f;
    calculateFrameTextureCoordinates(index, maxT, width, GameEngineDevice::Instance()->glDrawRatio());
    if (fr.verticesFrame.empty()) return;
    // The two buffers are made on first upload and reused; releaseFrameArrays deletes them and
    // zeroes the names so the next upload makes them again.
    if (!fr.buffersVBO[0]) glGenBuffers(2, fr.buffersVBO);
    glBindBuffer(GL_ARRAY_BUFFER, fr.buffersVBO[0]);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(fr.verticesFrame.size() * sizeof(ccVertex2F)), fr.verticesFrame.data(),
                 GL_STATIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, fr.buffersVBO[1]);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(fr.textureCoordinatesFrame.size() * sizeof(ccTex2F)),
                 fr.textureCoordinatesFrame.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

void GameEngineLandscapeShapeBezier::releaseFrameArrays(int index) {
    GameEngineLandscapeShapeBezierFrame& fr = _frames[size_t(index)];
    // The drawing node's handles on these arrays point nowhere from now on.
    if (_shapeNode)
        for (const auto& handle : _shapeNode->frameNodes(index)) {
            handle->setVertices(nullptr);
            handle->setTextureCoordinates(nullptr);
            handle->setVertexCountFrame(0);
        }
    fr.verticesFrame.clear();
    // shrink_to_fit hands the memory back instead of keeping the capacity.
    fr.verticesFrame.shrink_to_fit();
    fr.textureCoordinatesFrame.clear();
    fr.textureCoordinatesFrame.shrink_to_fit();
    fr.verticesFrameHint.clear();
    if (fr.buffersVBO[0]) {
        glDeleteBuffers(2, fr.buffersVBO);
        fr.buffersVBO[0] = fr.buffersVBO[1] = 0;
    }
}

void GameEngineLandscapeShapeBezier::createShapeNodeWithTexture(CCTexture2D* texture, bool makeCenterRelative) {
    // After the base class builds the fill node, each non-empty strip gets a handle that points
    // straight into this node's vectors. Those vectors must not be reallocated while a handle
    // holds them, and releaseFrameArrays clears the handles first.
    GameEngineLandscapeShape::createShapeNodeWithTexture(texture, makeCenterRelative);
    for (int i = 0; i < 3; ++i) {
        const GameEngineLandscapeShapeBezierFrame& fr = _frames[size_t(i)];
        if (fr.verticesFrame.empty()) continue;
        auto handle = GameEngineLandscapeShapeNodeFrame::frame();
        handle->setVertices(fr.verticesFrame.data());
        handle->setVertexCountFrame(fr.vertexCountFrame());
        _shapeNode->addFrame(handle.get(), i);
        handle->setTextureCoordinates(fr.textureCoordinatesFrame.data());
    }
}

void GameEngineLandscapeShapeBezier::drawFrame(GameEngineLandscapeShapeNodeFrame*, int index) {
    GameEngineLandscapeShapeBezierFrame& fr = _frames[size_t(index)];
    // Draws from the GL buffers, not from the vectors, so nothing appears until
    // calculateFrameTextureCoordinatesWithTexture has uploaded them.
    if (fr.verticesFrame.empty() || !fr.buffersVBO[0]) return;
    ccGLEnableVertexAttribsCached(kCCVertexAttribFlag_Position | kCCVertexAttribFlag_TexCoords);
    glBindBuffer(GL_ARRAY_BUFFER, fr.buffersVBO[0]);
    glVertexAttribPointer(kCCVertexAttrib_Position, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    glBindBuffer(GL_ARRAY_BUFFER, fr.buffersVBO[1]);
    glVertexAttribPointer(kCCVertexAttrib_TexCoords, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    glDrawArrays(GL_TRIANGLES, 0, GLsizei(fr.verticesFrame.size()));
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

void GameEngineLandscapeShapeBezier::onCreate() {
    GameEngineLandscapeShape::onCreate();
    if (!_landscape || !_shapeNode) return;
    // The drawing node joins the landscape layer at the node's z order plus the landscape's base z
    // order for curve shapes.
    if (CCLayer* layer = _landscape->layer()) layer->addChild(_shapeNode.get(), _zOrder + _landscape->bezierBaseZOrder());
    _shapeNode->setVisible(_landscape->visible());
    // Triangle counts added here are taken away again in onRemove, which uses the same values.
    _landscape->setTriangularPoints(_landscape->triangularPoints() + _shapeNode->triangularPoints());
    _landscape->setTriangularPointsFrame(_landscape->triangularPointsFrame() + _triangularPointsFrame);
}

void GameEngineLandscapeShapeBezier::onRemove() {
    if (_landscape && _shapeNode) {
        _landscape->setTriangularPoints(_landscape->triangularPoints() - _shapeNode->triangularPoints());
        _landscape->setTriangularPointsFrame(_landscape->triangularPointsFrame() - _triangularPointsFrame);
        _shapeNode->removeFromParentAndCleanup(true);
    }
    GameEngineLandscapeShape::onRemove();
}

void GameEngineLandscapeShapeBezier::onDestroy() {
    // Both nodes are dropped, and the drawing node's back-pointer cleared, before the base class
    // runs.
    _physicNode = nullptr;
    if (_shapeNode) _shapeNode->setNode(nullptr);
    _shapeNode = nullptr;
    GameEngineLandscapeShape::onDestroy();
}

void GameEngineLandscapeShapeBezier::setVisible(bool v) {
    GameEngineLandscapeShape::setVisible(v);
    // The drawing node is a separate layer child, so it is shown or hidden along with the node.
    if (_shapeNode) _shapeNode->setVisible(v);
}
