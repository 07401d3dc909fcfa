/*
 * Each effect rebuilds tile quads cell by cell from the undeformed quad that originalTile returns,
 * so a write never builds on the previous frame's result. The shared helpers do the common work:
 * makeAction builds and initialises an action, tearTile adds random jitter, buildOrder seeds and
 * shuffles the tile numbering used by CCShuffleTiles and CCTurnOffTiles, and gridStep gives the
 * cell size. The order-based effects need startWithTarget to run before update, because that is
 * where the order is built.
 */
#include "CCActionTiledGrid.h"

#include <cmath>
#include <cstdlib>
#include <utility>

#include "CCDirector.h"
#include "CCNode.h"

namespace {
// A seed equal to this leaves the generator alone, so the run continues the current rand()
// sequence.
constexpr uint32_t kNoReseed = 0xFFFFFFFF;

// The result of initWithDuration is dropped; the action is returned whatever init reports.
template <class T, class... Args>
Ref<T> makeAction(Args&&... args) {
    auto a = makeRef<T>();
    a->initWithDuration(std::forward<Args>(args)...);
    return a;
}

// A fresh whole number from -range to range - 1; none for a range of 0.
inline float randomOffset(int range) { return range == 0 ? 0.f : float((std::rand() % (range * 2)) - range); }

// Moves the x of the four corners, then their y, then (when asked) their z.
void tearTile(ccQuad3& coords, int range, bool alsoZ) {
    // The draws come in a fixed order, x of all four corners, then y, then z, so a given rand()
    // sequence always gives the same tear; a range of 0 consumes no rand() calls.
    ccVertex3F* corners[4] = {&coords.bl, &coords.br, &coords.tl, &coords.tr};
    for (ccVertex3F* c : corners) c->x += randomOffset(range);
    for (ccVertex3F* c : corners) c->y += randomOffset(range);
    if (alsoZ)
        for (ccVertex3F* c : corners) c->z += randomOffset(range);
}

void shuffleOrder(uint64_t* array, uint64_t count) {
    // Writing i-- > 0 counts down without unsigned wraparound: for count 3 the body sees i = 2, 1,
    // 0, and for count 0 it never runs. j is drawn from 0..i.
    for (uint64_t i = count; i-- > 0;) {
        const uint64_t j = uint64_t(std::rand()) % (i + 1);
        std::swap(array[i], array[j]);
    }
}

// Seeds the generator unless told not to, and returns 0 .. count - 1 shuffled.
template <class Action>
void buildOrder(Action* action, uint32_t seed, uint64_t count, std::vector<uint64_t>& order) {
    if (seed != kNoReseed) std::srand(seed);
    order.resize(count);
    for (uint64_t k = 0; k < count; ++k) order[k] = k;
    // shuffle is called through the action, so any action with a matching shuffle member works; an
    // empty order skips the call.
    if (count > 0) action->shuffle(order.data(), count);
}

void setZ(ccQuad3& q, float z) { q.bl.z = q.br.z = q.tl.z = q.tr.z = z; }
void addZ(ccQuad3& q, float dz) { q.bl.z += dz, q.br.z += dz, q.tl.z += dz, q.tr.z += dz; }
void addX(ccQuad3& q, float dx) { q.bl.x += dx, q.br.x += dx, q.tl.x += dx, q.tr.x += dx; }
void addY(ccQuad3& q, float dy) { q.bl.y += dy, q.br.y += dy, q.tl.y += dy, q.tr.y += dy; }

// Without a node or a grid the step is zero, so moves and shrinks based on it change nothing.
CGPoint gridStep(CCNode* node) { return node && node->grid() ? node->grid()->step() : CGPointZero; }
}  // namespace

// --- CCShakyTiles3D ----------------------------------------------------------------

Ref<CCShakyTiles3D> CCShakyTiles3D::actionWithDuration(double duration, const CGSize& gridSize, int range,
                                                       bool shakeZ) {
    return makeAction<CCShakyTiles3D>(duration, gridSize, range, shakeZ);
}

bool CCShakyTiles3D::initWithDuration(double duration, const CGSize& gridSize, int range, bool shakeZ) {
    CCGridAction::initWithDuration(duration, gridSize);
    _randrange = range;
    _shakeZ = shakeZ;
    return true;
}

Ref<CCAction> CCShakyTiles3D::copy() const { return actionWithDuration(_duration, _gridSize, _randrange, _shakeZ); }

// t is ignored: every step tears the undeformed tile afresh, so the offsets jitter around the
// original position instead of piling up.
void CCShakyTiles3D::update(double) {
    for (int i = 0; i < int(_gridSize.width); ++i) {
        for (int j = 0; j < int(_gridSize.height); ++j) {
            const CGPoint pos{double(i), double(j)};
            ccQuad3 coords = originalTile(pos);
            tearTile(coords, _randrange, _shakeZ);
            setTile(pos, coords);
        }
    }
}

// --- CCShatteredTiles3D ------------------------------------------------------------

Ref<CCShatteredTiles3D> CCShatteredTiles3D::actionWithDuration(double duration, const CGSize& gridSize, int range,
                                                               bool shatterZ) {
    return makeAction<CCShatteredTiles3D>(duration, gridSize, range, shatterZ);
}

bool CCShatteredTiles3D::initWithDuration(double duration, const CGSize& gridSize, int range, bool shatterZ) {
    CCGridAction::initWithDuration(duration, gridSize);
    // _once is cleared here, so an action made by copy tears again on its first step.
    _once = false;
    _randrange = range;
    _shatterZ = shatterZ;
    return true;
}

Ref<CCAction> CCShatteredTiles3D::copy() const {
    return actionWithDuration(_duration, _gridSize, _randrange, _shatterZ);
}

void CCShatteredTiles3D::update(double) {
    // Once _once is set, every later step returns before touching the grid, so the first tear
    // stays.
    if (_once) return;
    for (int i = 0; i < int(_gridSize.width); ++i) {
        for (int j = 0; j < int(_gridSize.height); ++j) {
            const CGPoint pos{double(i), double(j)};
            ccQuad3 coords = originalTile(pos);
            tearTile(coords, _randrange, _shatterZ);
            setTile(pos, coords);
        }
    }
    _once = true;
}

// --- CCShuffleTiles ----------------------------------------------------------------

Ref<CCShuffleTiles> CCShuffleTiles::actionWithDuration(double duration, const CGSize& gridSize, uint32_t seed) {
    return makeAction<CCShuffleTiles>(duration, gridSize, seed);
}

bool CCShuffleTiles::initWithDuration(double duration, const CGSize& gridSize, uint32_t seed) {
    CCGridAction::initWithDuration(duration, gridSize);
    _seed = seed;
    return true;
}

Ref<CCAction> CCShuffleTiles::copy() const { return actionWithDuration(_duration, _gridSize, _seed); }

void CCShuffleTiles::shuffle(uint64_t* array, uint64_t count) { shuffleOrder(array, count); }

CGSize CCShuffleTiles::getDelta(const CGSize& pos) const {
    const uint64_t h = uint64_t(_gridSize.height);
    // Tile k = i x H + j. Its order entry names the destination tile, decoded back to the cell (k
    // / H, k % H). With H = 3, the tile at (0, 1) that reads order[1] = 5 goes to (1, 2), a delta
    // of (1, 1).
    const uint64_t k = _tilesOrder[uint64_t(pos.width) * h + uint64_t(pos.height)];
    return CGSize{double(k / h) - pos.width, double(k % h) - pos.height};
}

void CCShuffleTiles::placeTile(const CGPoint& pos, const ccShuffleTile& tile) {
    ccQuad3 coords = originalTile(pos);
    const CGPoint step = gridStep(targetNode());
    // The offset in cells times the cell step, truncated to a whole number, moves all four corners
    // alike, so the tile keeps its shape.
    addX(coords, float(int(tile.position.x * step.x)));
    addY(coords, float(int(tile.position.y * step.y)));
    setTile(pos, coords);
}

void CCShuffleTiles::startWithTarget(Object* target) {
    CCTiledGrid3DAction::startWithTarget(target);
    _tilesCount = uint64_t(_gridSize.width) * uint64_t(_gridSize.height);
    buildOrder(this, _seed, _tilesCount, _tilesOrder);
    _tiles.clear();
    _tiles.reserve(_tilesCount);
    // Tiles are pushed with i outer and j inner, the same order update walks, so _tiles[n] pairs
    // with cell (i, j).
    for (int i = 0; i < int(_gridSize.width); ++i) {
        for (int j = 0; j < int(_gridSize.height); ++j) {
            ccShuffleTile tile;
            tile.position = tile.startPosition = CGPoint{double(i), double(j)};
            tile.delta = getDelta(CGSize{double(i), double(j)});
            _tiles.push_back(tile);
        }
    }
}

void CCShuffleTiles::update(double t) {
    size_t n = 0;
    for (int i = 0; i < int(_gridSize.width); ++i) {
        for (int j = 0; j < int(_gridSize.height); ++j, ++n) {
            // Stops when the counter runs past the recorded tiles, so an update before any start
            // writes nothing.
            if (n >= _tiles.size()) return;
            ccShuffleTile& tile = _tiles[n];
            // Position is an offset from the start cell that grows linearly and reaches the full
            // delta at t = 1.
            tile.position = CGPoint{tile.delta.width * t, tile.delta.height * t};
            placeTile(CGPoint{double(i), double(j)}, tile);
        }
    }
}

// --- fade-out family ---------------------------------------------------------------

Ref<CCFadeOutTRTiles> CCFadeOutTRTiles::actionWithDuration(double duration, const CGSize& gridSize) {
    return makeAction<CCFadeOutTRTiles>(duration, gridSize);
}

Ref<CCAction> CCFadeOutTRTiles::copy() const { return actionWithDuration(_duration, _gridSize); }

float CCFadeOutTRTiles::testFunc(const CGSize& pos, double time) const {
    // The front (W + H) x t sweeps along the diagonal. In a 4 x 4 grid at t = 0.5 it is 4: tile
    // (1, 1) scores (2/4)^6 ≈ 0.016 and is almost gone, while tile (3, 3) scores (6/4)^6 ≈ 11.4
    // and stays whole. At t = 0 every tile gets 1.
    const double nx = _gridSize.width * time, ny = _gridSize.height * time;
    if (nx + ny == 0) return 1.0f;
    // The sixth power sharpens the edge of the front; tile (0, 0) gives exactly 0 once t > 0 and
    // is hidden outright.
    return std::pow(float((pos.width + pos.height) / (nx + ny)), 6.0f);
}

void CCFadeOutTRTiles::turnOnTile(const CGPoint& pos) { setTile(pos, originalTile(pos)); }

// A zeroed quad puts all four corners at the origin, so the tile covers no area.
void CCFadeOutTRTiles::turnOffTile(const CGPoint& pos) { setTile(pos, ccQuad3{}); }

void CCFadeOutTRTiles::transformTile(const CGPoint& pos, float distance) {
    ccQuad3 coords = originalTile(pos);
    const CGPoint step = gridStep(targetNode());
    const float s = 1 - distance;
    // Each side moves toward the centre by half a step times (1 - distance); at distance 0.5, a
    // quarter step comes off each edge, leaving half the width and height.
    const float dx = float(step.x / 2) * s, dy = float(step.y / 2) * s;
    coords.bl.x += dx, coords.bl.y += dy;
    coords.br.x -= dx, coords.br.y += dy;
    coords.tl.x += dx, coords.tl.y -= dy;
    coords.tr.x -= dx, coords.tr.y -= dy;
    setTile(pos, coords);
}

void CCFadeOutTRTiles::update(double t) {
    for (int i = 0; i < int(_gridSize.width); ++i) {
        for (int j = 0; j < int(_gridSize.height); ++j) {
            const CGPoint pos{double(i), double(j)};
            const float distance = testFunc(CGSize{double(i), double(j)}, t);
            if (distance == 0)
                turnOffTile(pos);
            else if (distance < 1)
                transformTile(pos, distance);
            else
                turnOnTile(pos);
        }
    }
}

Ref<CCFadeOutBLTiles> CCFadeOutBLTiles::actionWithDuration(double duration, const CGSize& gridSize) {
    return makeAction<CCFadeOutBLTiles>(duration, gridSize);
}

Ref<CCAction> CCFadeOutBLTiles::copy() const { return actionWithDuration(_duration, _gridSize); }

float CCFadeOutBLTiles::testFunc(const CGSize& pos, double time) const {
    // A tile scores ((W + H)(1 - t) / (i + j))^6, so the far corner drops below 1 first: in a 4 x
    // 4 grid at t = 0.25, tile (3, 3) scores exactly 1 and starts shrinking just after.
    const double nx = _gridSize.width * (1 - time), ny = _gridSize.height * (1 - time);
    if (pos.width + pos.height == 0) return 1.0f;
    return std::pow(float((nx + ny) / (pos.width + pos.height)), 6.0f);
}

Ref<CCFadeOutUpTiles> CCFadeOutUpTiles::actionWithDuration(double duration, const CGSize& gridSize) {
    return makeAction<CCFadeOutUpTiles>(duration, gridSize);
}

Ref<CCAction> CCFadeOutUpTiles::copy() const { return actionWithDuration(_duration, _gridSize); }

float CCFadeOutUpTiles::testFunc(const CGSize& pos, double time) const {
    // Only the row counts: (j / (H x t))^6, so row 0 hides as soon as t > 0 and higher rows shrink
    // as the front H x t passes them.
    const double n = _gridSize.height * time;
    if (n == 0) return 1.0f;
    return std::pow(float(pos.height / n), 6.0f);
}

void CCFadeOutUpTiles::transformTile(const CGPoint& pos, float distance) {
    ccQuad3 coords = originalTile(pos);
    const CGPoint step = gridStep(targetNode());
    const float dy = float(step.y / 2) * (1 - distance);
    coords.bl.y += dy;
    coords.br.y += dy;
    coords.tl.y -= dy;
    coords.tr.y -= dy;
    setTile(pos, coords);
}

Ref<CCFadeOutDownTiles> CCFadeOutDownTiles::actionWithDuration(double duration, const CGSize& gridSize) {
    return makeAction<CCFadeOutDownTiles>(duration, gridSize);
}

Ref<CCAction> CCFadeOutDownTiles::copy() const { return actionWithDuration(_duration, _gridSize); }

float CCFadeOutDownTiles::testFunc(const CGSize& pos, double time) const {
    // The upward test mirrored: (H(1 - t) / j)^6 falls below 1 for the top row once t > 1 / H,
    // then row by row downward.
    const double n = _gridSize.height * (1 - time);
    if (pos.height == 0) return 1.0f;
    return std::pow(float(n / pos.height), 6.0f);
}

// --- CCTurnOffTiles ----------------------------------------------------------------

Ref<CCTurnOffTiles> CCTurnOffTiles::actionWithDuration(double duration, const CGSize& gridSize) {
    // Goes through the two-argument initWithDuration override, which supplies seed 0.
    auto a = makeRef<CCTurnOffTiles>();
    a->initWithDuration(duration, gridSize);
    return a;
}

Ref<CCTurnOffTiles> CCTurnOffTiles::actionWithDuration(double duration, const CGSize& gridSize, uint32_t seed) {
    return makeAction<CCTurnOffTiles>(duration, gridSize, seed);
}

bool CCTurnOffTiles::initWithDuration(double duration, const CGSize& gridSize) {
    // Seed 0 is a real seed, not kNoReseed, so srand(0) runs on every start.
    return initWithDuration(duration, gridSize, 0);
}

bool CCTurnOffTiles::initWithDuration(double duration, const CGSize& gridSize, uint32_t seed) {
    CCGridAction::initWithDuration(duration, gridSize);
    _seed = seed;
    return true;
}

Ref<CCAction> CCTurnOffTiles::copy() const { return actionWithDuration(_duration, _gridSize, _seed); }

void CCTurnOffTiles::shuffle(uint64_t* array, uint64_t count) { shuffleOrder(array, count); }

void CCTurnOffTiles::turnOnTile(const CGPoint& pos) { setTile(pos, originalTile(pos)); }

void CCTurnOffTiles::turnOffTile(const CGPoint& pos) { setTile(pos, ccQuad3{}); }

void CCTurnOffTiles::startWithTarget(Object* target) {
    CCTiledGrid3DAction::startWithTarget(target);
    _tilesCount = uint64_t(_gridSize.width) * uint64_t(_gridSize.height);
    buildOrder(this, _seed, _tilesCount, _tilesOrder);
}

void CCTurnOffTiles::update(double t) {
    const uint64_t h = uint64_t(_gridSize.height);
    // An empty order or a zero height leaves the grid untouched and keeps the division by H away.
    if (_tilesOrder.empty() || h == 0) return;
    // The first n entries of the shuffled order are off and the rest on; in a 4 x 4 grid at t =
    // 0.3, n = truncate(16 x 0.3) = 4. Entry 9 with H = 4 names the cell (2, 1).
    const uint64_t n = uint64_t(float(_tilesCount) * float(t));
    for (uint64_t p = 0; p < _tilesOrder.size(); ++p) {
        const uint64_t k = _tilesOrder[p];
        const CGPoint pos{double(k / h), double(k % h)};
        if (p < n)
            turnOffTile(pos);
        else
            turnOnTile(pos);
    }
}

// --- CCWavesTiles3D, CCJumpTiles3D -------------------------------------------------

Ref<CCWavesTiles3D> CCWavesTiles3D::actionWithDuration(double duration, const CGSize& gridSize, uint64_t waves,
                                                       float amplitude) {
    return makeAction<CCWavesTiles3D>(duration, gridSize, waves, amplitude);
}

bool CCWavesTiles3D::initWithDuration(double duration, const CGSize& gridSize, uint64_t waves, float amplitude) {
    CCGridAction::initWithDuration(duration, gridSize);
    _waves = waves;
    _amplitude = amplitude;
    _amplitudeRate = 1.0f;
    return true;
}

Ref<CCAction> CCWavesTiles3D::copy() const { return actionWithDuration(_duration, _gridSize, _waves, _amplitude); }

void CCWavesTiles3D::update(double t) {
    // The phase makes waves full turns over the action; adding 0.01 per unit of the bottom-left
    // corner's x + y shifts the phase along the diagonal.
    const double phase = t * M_PI * double(_waves) * 2;
    for (int i = 0; i < int(_gridSize.width); ++i) {
        for (int j = 0; j < int(_gridSize.height); ++j) {
            const CGPoint pos{double(i), double(j)};
            ccQuad3 coords = originalTile(pos);
            // All four corners get the same z, so the tiles move in depth without tilting.
            setZ(coords,
                 std::sin(float(phase + (coords.bl.y + coords.bl.x) * .01f)) * _amplitude * _amplitudeRate);
            setTile(pos, coords);
        }
    }
}

Ref<CCJumpTiles3D> CCJumpTiles3D::actionWithDuration(double duration, const CGSize& gridSize, uint64_t jumps,
                                                     float amplitude) {
    return makeAction<CCJumpTiles3D>(duration, gridSize, jumps, amplitude);
}

bool CCJumpTiles3D::initWithDuration(double duration, const CGSize& gridSize, uint64_t jumps, float amplitude) {
    CCGridAction::initWithDuration(duration, gridSize);
    _jumps = jumps;
    _amplitude = amplitude;
    _amplitudeRate = 1.0f;
    return true;
}

Ref<CCAction> CCJumpTiles3D::copy() const { return actionWithDuration(_duration, _gridSize, _jumps, _amplitude); }

void CCJumpTiles3D::update(double t) {
    const float sinz = std::sin(float(M_PI * t * double(_jumps) * 2)) * _amplitude * _amplitudeRate;
    // Adding pi to the argument flips the sign, so sinz2 = -sinz; tiles with i + j even take sinz,
    // giving a checkerboard of opposite jumps.
    const float sinz2 = std::sin(float(M_PI * (t * double(_jumps) * 2 + 1))) * _amplitude * _amplitudeRate;
    for (int i = 0; i < int(_gridSize.width); ++i) {
        for (int j = 0; j < int(_gridSize.height); ++j) {
            const CGPoint pos{double(i), double(j)};
            ccQuad3 coords = originalTile(pos);
            addZ(coords, (i + j) % 2 == 0 ? sinz : sinz2);
            setTile(pos, coords);
        }
    }
}

// --- CCSplitRows, CCSplitCols ------------------------------------------------------

Ref<CCSplitRows> CCSplitRows::actionWithDuration(double duration, uint64_t rows) {
    return makeAction<CCSplitRows>(duration, rows);
}

bool CCSplitRows::initWithDuration(double duration, uint64_t rows) {
    _rows = rows;
    // The grid is one column of rows cells, so the tile (0, j) is row j.
    return CCGridAction::initWithDuration(duration, CGSize{1, double(rows)});
}

Ref<CCAction> CCSplitRows::copy() const { return actionWithDuration(_duration, _rows); }

void CCSplitRows::startWithTarget(Object* target) {
    CCTiledGrid3DAction::startWithTarget(target);
    // The window size is read once at start, so a later change does not alter how far the rows
    // travel.
    _winSize = CCDirector::sharedDirector()->winSizeInPixels();
}

void CCSplitRows::update(double t) {
    for (uint64_t j = 0; j < _rows; ++j) {
        const CGPoint pos{0, double(j)};
        ccQuad3 coords = originalTile(pos);
        const float direction = j % 2 == 0 ? -1.0f : 1.0f;
        // At t = 1 each row has moved one full window width.
        addX(coords, float(direction * _winSize.width * t));
        setTile(pos, coords);
    }
}

Ref<CCSplitCols> CCSplitCols::actionWithDuration(double duration, uint64_t cols) {
    return makeAction<CCSplitCols>(duration, cols);
}

bool CCSplitCols::initWithDuration(double duration, uint64_t cols) {
    _cols = cols;
    // One row of cols cells, so the tile (i, 0) is column i.
    return CCGridAction::initWithDuration(duration, CGSize{double(cols), 1});
}

Ref<CCAction> CCSplitCols::copy() const { return actionWithDuration(_duration, _cols); }

void CCSplitCols::startWithTarget(Object* target) {
    CCTiledGrid3DAction::startWithTarget(target);
    _winSize = CCDirector::sharedDirector()->winSizeInPixels();
}

void CCSplitCols::update(double t) {
    for (uint64_t i = 0; i < _cols; ++i) {
        const CGPoint pos{double(i), 0};
        ccQuad3 coords = originalTile(pos);
        const float direction = i % 2 == 0 ? -1.0f : 1.0f;
        addY(coords, float(direction * _winSize.height * t));
        setTile(pos, coords);
    }
}
