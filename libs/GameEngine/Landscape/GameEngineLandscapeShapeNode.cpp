/*
 * Draws a terrain shape and tells the race background which heights it hides. shapeNodeWithPoints
 * builds a node: setTexture sets the fill texture's repeat, its opaque flag and its blend, then
 * either a ready fill is taken or cutFill cuts one. Cutting triangulates the outline and, through
 * measureCover, works out the covered heights per bucket. setFill moves the triangles into two GL
 * buffers (positions, texture coordinates). draw paints the fill, then the strip handles of a
 * Bezier shape via its drawFrame, and coveredHeights answers the background while the node is
 * registered between onEnter and onExit.
 */
#include "GameEngineLandscapeShapeNode.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "CCDirector.h"
#include "CCGLProgram.h"
#include "CCShaderCache.h"
#include "GameEngineLandscapePhysicNode.h"
#include "GameEnginePhysicObject.h"
#include "GameEngineLandscapeShapeBezier.h"
#include "GameEngineTriangulator.h"
#include "Assert.h"
#include "Log.h"
#include "ccGLStateCache.h"

namespace {

// Zero gives false; v & (v - 1) clears the lowest set bit, so 64 & 63 is 0 (true) while 48 & 47 is
// 32 (false).
bool isPowerOfTwo(uint64_t v) { return v && !(v & (v - 1)); }

}  // namespace

Ref<GameEngineLandscapeShapeNode> GameEngineLandscapeShapeNode::shapeNodeWithPoints(
    const std::vector<CGPoint>& points, const CGPoint& relativeTo, CCTexture2D* texture,
    const std::array<Ref<CCTexture2D>, 3>& frames, GameEngineLandscapeShapeFill* cut) {
    auto node = makeRef<GameEngineLandscapeShapeNode>();
    node->setShaderProgram(CCShaderCache::sharedShaderCache()->programForKey(kCCShader_PositionTexture));
    node->_relativeTo = relativeTo;
    node->setTexture(texture);
    for (size_t i = 0; i < 3; ++i) {
        node->_frameTextures[i] = frames[i];
        // Strip textures filter linearly, while the fill (setTexture) uses GL_NEAREST.
        if (frames[i]) setRepeatParameters(frames[i].get(), GL_LINEAR);
    }
    // A ready fill is taken only when it was cut around exactly this relativeTo, because its
    // triangles are relative to that point; otherwise the points are triangulated again here.
    if (cut && cut->relativeTo.x == relativeTo.x && cut->relativeTo.y == relativeTo.y) node->setFill(std::move(*cut));
    else node->setPoints(points);
    return node;
}

GameEngineLandscapeShapeNode::~GameEngineLandscapeShapeNode() {
    // Removed here as well as in onExit, so the background is not left holding this node once it
    // is destroyed.
    GameEngineBackground::removeCover(this);
    releaseArrays();
}

void GameEngineLandscapeShapeNode::onEnter() {
    CCNode::onEnter();
    GameEngineBackground::addCover(this);
}

void GameEngineLandscapeShapeNode::onExit() {
    GameEngineBackground::removeCover(this);
    CCNode::onExit();
}

// Default Heights {0, 0} counts as none, so any bucket left uncovered by measureCover makes the
// answer false.
bool GameEngineLandscapeShapeNode::coveredHeights(float xa, float xb, float& low, float& high) const {
    if (!_fillOpaque || _cover.empty() || !_texture || !_buffersVBO[0]) return false;
    if (_physicNode && _physicNode->body() && _physicNode->body()->body() &&
        _physicNode->body()->body()->GetType() != b2_staticBody)
        return false;
    // Kept as floats so an xa left of _coverX0 gives a negative index that the range test rejects
    // before any cast. Example: _coverX0 100, xa 120, xb 150 give buckets 1 to 3, and the answer
    // is the intersection of their three spans.
    const float first = std::floor((xa - _coverX0) / kCoverBucketWidth);
    const float last = std::floor((xb - _coverX0) / kCoverBucketWidth);
    if (!(first >= 0 && last < float(_cover.size()) && first <= last)) return false;
    low = -INFINITY;
    high = INFINITY;
    for (size_t k = size_t(first); k <= size_t(last); ++k) {
        low = std::max(low, _cover[k].low);
        high = std::min(high, _cover[k].high);
        if (!(low < high)) return false;
    }
    return true;
}

void GameEngineLandscapeShapeNode::measureCover(const std::vector<CGPoint>& points,
                                               GameEngineLandscapeShapeFill& fill) {
    fill.cover.clear();
    const size_t n = points.size();
    const std::vector<ccVertex2F>& corners = fill.triangles;
    const CGPoint& relativeTo = fill.relativeTo;
    // Fewer than three points or no triangles leaves cover empty, so coveredHeights reports
    // nothing.
    if (n < 3 || corners.empty()) return;
    // The outline as the triangulation saw it.
    std::vector<double> px(n), py(n);
    for (size_t i = 0; i < n; ++i) {
        px[i] = double(float(points[i].x - relativeTo.x));
        py[i] = double(float(points[i].y - relativeTo.y));
    }
    // The drawn triangles must fill exactly the outline (a triangulation that
    // gave up on part of it covers less): their areas must add up to its area.
    double outline = 0, triangles = 0;
    // Shoelace sum over the closed outline; its absolute half is the area.
    for (size_t i = 0; i < n; ++i) {
        const size_t j = i + 1 == n ? 0 : i + 1;
        outline += px[i] * py[j] - px[j] * py[i];
    }
    outline = std::fabs(outline) / 2;
    for (size_t i = 0; i + 2 < corners.size(); i += 3) {
        const ccVertex2F &a = corners[i], &b = corners[i + 1], &c = corners[i + 2];
        triangles += std::fabs((double(b.x) - a.x) * (double(c.y) - a.y) - (double(c.x) - a.x) * (double(b.y) - a.y)) / 2;
    }
    // Relative tolerance: an outline of area 10000 needs the triangles to add up to within 1 of
    // it, or no cover is kept.
    if (!(outline > 0) || std::fabs(triangles - outline) > outline * 1e-4) return;

    const double minX = *std::min_element(px.begin(), px.end()), maxX = *std::max_element(px.begin(), px.end());
    const double w = kCoverBucketWidth;
    // Example: an x extent of 100 gives ceil(100 / 16) = 7 buckets; bucketOf clamps maxX itself
    // into the last one.
    const size_t buckets = size_t(std::ceil((maxX - minX) / w));
    // A zero-width outline or more than 2^20 buckets keeps no cover.
    if (buckets == 0 || buckets > (1u << 20)) return;
    fill.coverX0 = float(minX);
    // Each bucket's edges (not vertical) and the vertices' x inside it, as
    // two flat lists indexed by bucket: a long outline has thousands of
    // buckets, and a list of its own for each would be thousands of
    // allocations per load.
    auto bucketOf = [&](double x) { return std::min(buckets - 1, size_t(std::max(0.0, (x - minX) / w))); };
    // Counting pass: each count is stored one slot ahead so that the prefix sums below turn
    // edgeStart[k] and cutStart[k] into the first index of bucket k. Vertical edges are left out,
    // as edgeY would divide by zero on them.
    std::vector<uint32_t> edgeStart(buckets + 1, 0), cutStart(buckets + 1, 0);
    for (size_t i = 0; i < n; ++i) {
        const size_t j = i + 1 == n ? 0 : i + 1;
        if (px[i] == px[j]) continue;
        const size_t from = bucketOf(std::min(px[i], px[j])), to = bucketOf(std::max(px[i], px[j]));
        for (size_t k = from; k <= to; ++k) ++edgeStart[k + 1];
        ++cutStart[bucketOf(px[i]) + 1];
    }
    for (size_t k = 0; k < buckets; ++k) {
        edgeStart[k + 1] += edgeStart[k];
        cutStart[k + 1] += cutStart[k];
    }
    std::vector<uint32_t> edges(edgeStart[buckets]);
    std::vector<double> cuts(cutStart[buckets]);
    {
        // Running write positions, one per bucket, starting at each bucket's first index.
        std::vector<uint32_t> edgeAt(edgeStart.begin(), edgeStart.end() - 1), cutAt(cutStart.begin(), cutStart.end() - 1);
        for (size_t i = 0; i < n; ++i) {
            const size_t j = i + 1 == n ? 0 : i + 1;
            if (px[i] == px[j]) continue;
            const size_t from = bucketOf(std::min(px[i], px[j])), to = bucketOf(std::max(px[i], px[j]));
            for (size_t k = from; k <= to; ++k) edges[edgeAt[k]++] = uint32_t(i);
            cuts[cutAt[bucketOf(px[i])]++] = px[i];
        }
    }
    // Height of edge i at x by straight interpolation between its ends; only asked of edges that
    // are not vertical.
    auto edgeY = [&](size_t i, double x) {
        const size_t j = i + 1 == n ? 0 : i + 1;
        return py[i] + (x - px[i]) * (py[j] - py[i]) / (px[j] - px[i]);
    };
    struct Span {
        double low, high;
    };
    struct Crossing {
        double mid;
        size_t edge;
    };
    std::vector<Span> kept, next, inside;
    std::vector<Crossing> crossing;
    std::vector<double> xs;
    std::vector<Heights>& cover = fill.cover;
    cover.assign(buckets, Heights{});
    for (size_t k = 0; k < buckets; ++k) {
        // Between two neighbouring x's of this list no vertex lies, so the
        // same edges cross the whole stretch and each inside stretch between
        // two of them is narrowest at one of its ends: what is inside at both
        // ends of every stretch is inside across the bucket.
        xs.assign(cuts.begin() + cutStart[k], cuts.begin() + cutStart[k + 1]);
        // The bucket's own ends join the vertex x's, so every stretch is bounded inside [xl, xr].
        const double xl = minX + double(k) * w, xr = xl + w;
        xs.push_back(xl);
        xs.push_back(xr);
        std::sort(xs.begin(), xs.end());
        xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
        bool first = true;
        kept.clear();
        for (size_t s = 0; s + 1 < xs.size(); ++s) {
            const double a = std::max(xs[s], xl), c = std::min(xs[s + 1], xr);
            if (!(a < c)) continue;
            // The edges crossing the midpoint are those crossing the whole stretch; sorted by
            // height, pairs 0-1, 2-3 and so on bound the inside by the even-odd rule.
            const double mid = (a + c) / 2;
            crossing.clear();
            for (uint32_t q = edgeStart[k]; q < edgeStart[k + 1]; ++q) {
                const size_t e = edges[q];
                const size_t j = e + 1 == n ? 0 : e + 1;
                if (std::min(px[e], px[j]) < mid && mid < std::max(px[e], px[j])) crossing.push_back({edgeY(e, mid), e});
            }
            std::sort(crossing.begin(), crossing.end(), [](const Crossing& p, const Crossing& q) { return p.mid < q.mid; });
            inside.clear();
            for (size_t i = 0; i + 1 < crossing.size(); i += 2) {
                // The lower edge's higher end and the upper edge's lower end bound what is inside
                // at both ends; lower 10 to 14 and upper 30 to 26 give 14 to 26.
                const double lo = std::max(edgeY(crossing[i].edge, a), edgeY(crossing[i].edge, c));
                const double hi = std::min(edgeY(crossing[i + 1].edge, a), edgeY(crossing[i + 1].edge, c));
                if (lo < hi) inside.push_back({lo, hi});
            }
            // The first stretch seeds the kept spans; each later one keeps only their overlaps
            // with its own.
            if (first) {
                kept = inside;
                first = false;
            } else {
                next.clear();
                for (const Span& p : kept)
                    for (const Span& q : inside)
                        if (std::max(p.low, q.low) < std::min(p.high, q.high))
                            next.push_back({std::max(p.low, q.low), std::min(p.high, q.high)});
                kept.swap(next);
            }
            // Nothing inside across the whole bucket so far, so later stretches cannot add any and
            // the bucket stays at none.
            if (kept.empty()) break;
        }
        // One span per bucket is kept: the tallest of those left.
        const Span* best = nullptr;
        for (const Span& p : kept)
            if (!best || p.high - p.low > best->high - best->low) best = &p;
        if (best) cover[k] = Heights{float(best->low), float(best->high)};
    }
}

void GameEngineLandscapeShapeNode::setRepeatParameters(CCTexture2D* texture, GLuint filter) {
    ccTexParams params{filter, filter, GL_REPEAT, GL_REPEAT};
    // Either side not a power of two clamps both directions and logs it.
    if (!isPowerOfTwo(texture->pixelsWide()) || !isPowerOfTwo(texture->pixelsHigh())) {
        VMLog("GameEngineLandscapeShapeNode: Texture of %llu x %llu pixels cannot repeat, clamping it",
              (unsigned long long)texture->pixelsWide(), (unsigned long long)texture->pixelsHigh());
        params.wrapS = params.wrapT = GL_CLAMP_TO_EDGE;
    }
    texture->setTexParameters(&params);
}

void GameEngineLandscapeShapeNode::setPhysicNode(GameEngineLandscapePhysicNode* p) { _physicNode = p; }

// _buffersVBO[0] stands for both buffers, since setFill generates them together.
void GameEngineLandscapeShapeNode::releaseArrays() {
    _areaTrianglePoints.clear();
    _textureCoordinates.clear();
    if (_buffersVBO[0]) {
        glDeleteBuffers(2, _buffersVBO);
        _buffersVBO[0] = _buffersVBO[1] = 0;
    }
}

GameEngineLandscapeShapeFill GameEngineLandscapeShapeNode::cutFill(const std::vector<CGPoint>& points,
                                                                  const CGPoint& relativeTo) {
    GameEngineLandscapeShapeFill fill;
    fill.relativeTo = relativeTo;
    // The triangulator's corners come relative to relativeTo, three per triangle, as measureCover
    // reads them.
    const std::vector<CGPoint> corners = GameEngineTriangulator::triangulateToNSArrayWithVertices(points, relativeTo);
    fill.triangles.reserve(corners.size());
    for (const CGPoint& c : corners) fill.triangles.push_back({float(c.x), float(c.y)});
    measureCover(points, fill);
    return fill;
}

void GameEngineLandscapeShapeNode::setPoints(const std::vector<CGPoint>& points) {
    setFill(cutFill(points, _relativeTo));
}

void GameEngineLandscapeShapeNode::setFill(GameEngineLandscapeShapeFill&& fill) {
    // Old buffers go first; the texture coordinates are then computed while _buffersVBO[1] is 0,
    // so they are uploaded only by the code below.
    releaseArrays();
    _areaTrianglePoints = std::move(fill.triangles);
    calculateTextureCoordinates();
    // Counts corners, three per triangle, not triangles.
    _triangularPoints = int32_t(_areaTrianglePoints.size());
    _cover = std::move(fill.cover);
    _coverX0 = fill.coverX0;
    // An empty triangulation makes no buffers, and drawFill then draws nothing.
    if (_areaTrianglePoints.empty()) return;
    glGenBuffers(2, _buffersVBO);
    glBindBuffer(GL_ARRAY_BUFFER, _buffersVBO[0]);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(_areaTrianglePoints.size() * sizeof(ccVertex2F)),
                 _areaTrianglePoints.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, _buffersVBO[1]);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(_textureCoordinates.size() * sizeof(ccTex2F)),
                 _textureCoordinates.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

void GameEngineLandscapeShapeNode::calculateTextureCoordinates() {
    _textureCoordinates.resize(_areaTrianglePoints.size());
    // Both axes are divided by the texture's pixel width and scaled by the content scale: scale 2,
    // width 256 and point (64, 32) give (0.5, 0.25), so the pattern repeats from relativeTo.
    const double c = CCDirector::sharedDirector()->contentScaleFactor();
    const double w = _texture ? double(_texture->pixelsWide()) : 0.0;
    for (size_t i = 0; i < _areaTrianglePoints.size(); ++i) {
        const ccVertex2F& p = _areaTrianglePoints[i];
        _textureCoordinates[i] = w > 0 ? ccTex2F{float(c * (p.x / w)), float(c * (p.y / w))} : ccTex2F{0, 0};
    }
    // Re-uploaded only when buffers already exist, as when the texture changes after the fill is
    // set.
    if (_buffersVBO[1]) {
        glBindBuffer(GL_ARRAY_BUFFER, _buffersVBO[1]);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(_textureCoordinates.size() * sizeof(ccTex2F)),
                     _textureCoordinates.data(), GL_STATIC_DRAW);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
    }
}

void GameEngineLandscapeShapeNode::setTexture(CCTexture2D* texture) {
    _texture = texture;
    if (texture) setRepeatParameters(texture, GL_NEAREST);
    // Drives both the unblended fill in draw and whether coveredHeights answers at all.
    _fillOpaque = texture && texture->allTexelsOpaque();
    updateBlendFunc();
    calculateTextureCoordinates();
}

void GameEngineLandscapeShapeNode::updateBlendFunc() {
    // Premultiplied texels already carry their alpha, so the source is taken as it is.
    _blendFunc.src = (_texture && _texture->hasPremultipliedAlpha()) ? GL_ONE : GL_SRC_ALPHA;
    _blendFunc.dst = GL_ONE_MINUS_SRC_ALPHA;
}

void GameEngineLandscapeShapeNode::addFrame(GameEngineLandscapeShapeNodeFrame* frame, int index) {
    // A null handle or an index outside 0 to 2 is ignored and no coordinates are computed.
    if (!frame || index < 0 || index > 2) return;
    _frameNodes[size_t(index)].push_back(frame);
    // Every handle of a strip stands for the same arrays, so one computation
    // serves them all.
    if (auto* shape = dynamic_cast<GameEngineLandscapeShapeBezier*>(_node))
        shape->calculateFrameTextureCoordinatesWithTexture(_frameTextures[size_t(index)].get(), index);
}

void GameEngineLandscapeShapeNode::drawFill() {
    if (!_texture || !_buffersVBO[0]) return;
    ccGLBindTextureUnit0(_texture->name());
    ccGLEnableVertexAttribsCached(kCCVertexAttribFlag_Position | kCCVertexAttribFlag_TexCoords);
    glBindBuffer(GL_ARRAY_BUFFER, _buffersVBO[0]);
    glVertexAttribPointer(kCCVertexAttrib_Position, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    glBindBuffer(GL_ARRAY_BUFFER, _buffersVBO[1]);
    glVertexAttribPointer(kCCVertexAttrib_TexCoords, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    // The count is the number of corners, three per triangle.
    glDrawArrays(GL_TRIANGLES, 0, GLsizei(_areaTrianglePoints.size()));
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    ccDrawCallCount++;
}

void GameEngineLandscapeShapeNode::draw() {
    VM_ASSERT(_shaderProgram, "No shader program set for node: %s", "GameEngineLandscapeShapeNode");
    _shaderProgram->use();
    _shaderProgram->setUniformsForBuiltins();
    // The fill's shader takes no colour, so an opaque texture gives alpha 1
    // everywhere and blending would only copy the texels: drawn unblended the
    // pixels are the same, and a software rasteriser neither reads what lies
    // beneath nor keeps the work of what the fill hides.
    if (_fillOpaque) ccGLBlendFuncCached(GL_ONE, GL_ZERO);
    else ccGLBlendFuncCached(_blendFunc.src, _blendFunc.dst);
    drawFill();
    // A shape that is not a Bezier curve draws its fill only.
    auto* shape = dynamic_cast<GameEngineLandscapeShapeBezier*>(_node);
    if (!shape) return;
    // From 2 down to 0 so that strip 0 is drawn last; a strip with no texture is skipped even if
    // it has handles.
    for (int i = 2; i >= 0; --i) {
        const auto& frames = _frameNodes[size_t(i)];
        if (frames.empty() || !_frameTextures[size_t(i)]) continue;
        ccGLBindTextureUnit0(_frameTextures[size_t(i)]->name());
        // Set per strip because the fill may have left blending off; strips are blended as
        // premultiplied alpha.
        ccGLBlendFuncCached(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        for (const auto& frame : frames) {
            shape->drawFrame(frame.get(), i);
            ccDrawCallCount++;
        }
    }
}
