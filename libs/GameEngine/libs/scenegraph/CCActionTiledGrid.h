#pragma once
// Effects that cut a node's picture into tiles (a CCTiledGrid3D) and move,
// shrink, hide or swap the tiles. Tile (i, j) is numbered k = i * H + j.
// The random ones draw from the C library's rand(); the shuffling ones seed
// it with srand() at their start unless their seed is 0xFFFFFFFF.

#include <cstdint>
#include <vector>

#include "CCActionGrid.h"

// Tears every tile: each corner coordinate moves by a fresh random whole
// number from -range to range - 1 on every step (a range of 0 moves nothing).
class CCShakyTiles3D : public CCTiledGrid3DAction {
public:
    static Ref<CCShakyTiles3D> actionWithDuration(double duration, const CGSize& gridSize, int range, bool shakeZ);
    virtual bool initWithDuration(double duration, const CGSize& gridSize, int range, bool shakeZ);
    // Names of the previous version (forwarding; bodies in ccDeprecated.cpp):
    // the parameters first, then the grid size and the duration.
    static Ref<CCShakyTiles3D> actionWithRange(int range, bool shakeZ, const CGSize& gridSize, double duration);
    bool initWithRange(int range, bool shakeZ, const CGSize& gridSize, double duration);
    Ref<CCAction> copy() const override;
    void update(double t) override;

protected:
    int _randrange = 0;
    bool _shakeZ = false;
};

// The same displacement, applied once on the first step; the tiles stay scattered.
class CCShatteredTiles3D : public CCTiledGrid3DAction {
public:
    static Ref<CCShatteredTiles3D> actionWithDuration(double duration, const CGSize& gridSize, int range,
                                                      bool shatterZ);
    virtual bool initWithDuration(double duration, const CGSize& gridSize, int range, bool shatterZ);
    // Names of the previous version (forwarding; bodies in ccDeprecated.cpp):
    // the parameters first, then the grid size and the duration.
    static Ref<CCShatteredTiles3D> actionWithRange(int range, bool shatterZ, const CGSize& gridSize, double duration);
    bool initWithRange(int range, bool shatterZ, const CGSize& gridSize, double duration);
    Ref<CCAction> copy() const override;
    void update(double t) override;

protected:
    int _randrange = 0;
    bool _once = false;
    bool _shatterZ = false;
};

// One tile's travel in a shuffle, in cells.
struct ccShuffleTile {
    CGPoint position;
    CGPoint startPosition;
    CGSize delta;
};

// Moves every tile to the cell of a random permutation of the tiles.
class CCShuffleTiles : public CCTiledGrid3DAction {
public:
    static Ref<CCShuffleTiles> actionWithDuration(double duration, const CGSize& gridSize, uint32_t seed);
    virtual bool initWithDuration(double duration, const CGSize& gridSize, uint32_t seed);
    // Names of the previous version (forwarding; bodies in ccDeprecated.cpp):
    // the parameters first, then the grid size and the duration.
    static Ref<CCShuffleTiles> actionWithSeed(uint32_t seed, const CGSize& gridSize, double duration);
    bool initWithSeed(uint32_t seed, const CGSize& gridSize, double duration);
    Ref<CCAction> copy() const override;
    // Seeds the generator (unless the seed is 0xFFFFFFFF), shuffles the tile
    // order and records each tile's travel.
    void startWithTarget(Object* target) override;
    void update(double t) override;

    // Fisher-Yates shuffle with rand(), from the last entry down.
    void shuffle(uint64_t* array, uint64_t count);
    // The travel of the tile at pos to its destination cell.
    CGSize getDelta(const CGSize& pos) const;
    // Writes the tile's undeformed quad moved by its current offset.
    void placeTile(const CGPoint& pos, const ccShuffleTile& tile);

    const std::vector<uint64_t>& tilesOrder() const { return _tilesOrder; }

protected:
    uint32_t _seed = 0;
    uint64_t _tilesCount = 0;
    std::vector<uint64_t> _tilesOrder;
    std::vector<ccShuffleTile> _tiles;
};

// Fades tiles out from the bottom-left corner toward the top-right.
class CCFadeOutTRTiles : public CCTiledGrid3DAction {
public:
    static Ref<CCFadeOutTRTiles> actionWithDuration(double duration, const CGSize& gridSize);
    Ref<CCAction> copy() const override;
    void update(double t) override;

    // 0 hides the tile, below 1 shrinks it, 1 or more shows it whole.
    virtual float testFunc(const CGSize& pos, double time) const;
    void turnOnTile(const CGPoint& pos);
    void turnOffTile(const CGPoint& pos);
    virtual void transformTile(const CGPoint& pos, float distance);
};

// From the top-right toward the bottom-left; tile (0, 0) stays whole.
class CCFadeOutBLTiles : public CCFadeOutTRTiles {
public:
    static Ref<CCFadeOutBLTiles> actionWithDuration(double duration, const CGSize& gridSize);
    Ref<CCAction> copy() const override;
    float testFunc(const CGSize& pos, double time) const override;
};

// Row by row from the bottom up; tiles shrink in height only.
class CCFadeOutUpTiles : public CCFadeOutTRTiles {
public:
    static Ref<CCFadeOutUpTiles> actionWithDuration(double duration, const CGSize& gridSize);
    Ref<CCAction> copy() const override;
    float testFunc(const CGSize& pos, double time) const override;
    void transformTile(const CGPoint& pos, float distance) override;
};

// Row by row from the top down; the bottom row stays whole.
class CCFadeOutDownTiles : public CCFadeOutUpTiles {
public:
    static Ref<CCFadeOutDownTiles> actionWithDuration(double duration, const CGSize& gridSize);
    Ref<CCAction> copy() const override;
    float testFunc(const CGSize& pos, double time) const override;
};

// Switches tiles off in a random order; made with the plain grid-action
// constructor its seed is 0, so the order is the same on every start.
class CCTurnOffTiles : public CCTiledGrid3DAction {
public:
    static Ref<CCTurnOffTiles> actionWithDuration(double duration, const CGSize& gridSize);
    static Ref<CCTurnOffTiles> actionWithDuration(double duration, const CGSize& gridSize, uint32_t seed);
    bool initWithDuration(double duration, const CGSize& gridSize) override;
    virtual bool initWithDuration(double duration, const CGSize& gridSize, uint32_t seed);
    // Names of the previous version (forwarding; bodies in ccDeprecated.cpp):
    // the parameters first, then the grid size and the duration.
    static Ref<CCTurnOffTiles> actionWithSeed(uint32_t seed, const CGSize& gridSize, double duration);
    bool initWithSeed(uint32_t seed, const CGSize& gridSize, double duration);
    Ref<CCAction> copy() const override;
    void startWithTarget(Object* target) override;
    void update(double t) override;

    void shuffle(uint64_t* array, uint64_t count);
    void turnOnTile(const CGPoint& pos);
    void turnOffTile(const CGPoint& pos);

    const std::vector<uint64_t>& tilesOrder() const { return _tilesOrder; }

protected:
    uint32_t _seed = 0;
    uint64_t _tilesCount = 0;
    std::vector<uint64_t> _tilesOrder;
};

// Tiles bob in depth with a wave along the diagonal.
class CCWavesTiles3D : public CCTiledGrid3DAction, public CCAmplitudeProtocol {
public:
    static Ref<CCWavesTiles3D> actionWithDuration(double duration, const CGSize& gridSize, uint64_t waves,
                                                  float amplitude);
    virtual bool initWithDuration(double duration, const CGSize& gridSize, uint64_t waves, float amplitude);
    // Names of the previous version (forwarding; bodies in ccDeprecated.cpp):
    // the parameters first, then the grid size and the duration.
    static Ref<CCWavesTiles3D> actionWithWaves(int32_t waves, float amplitude, const CGSize& gridSize, double duration);
    bool initWithWaves(int32_t waves, float amplitude, const CGSize& gridSize, double duration);
    Ref<CCAction> copy() const override;
    void update(double t) override;

    float amplitude() const { return _amplitude; }
    void setAmplitude(float amplitude) { _amplitude = amplitude; }
    float amplitudeRate() const { return _amplitudeRate; }
    void setAmplitudeRate(double rate) override { _amplitudeRate = float(rate); }

protected:
    uint64_t _waves = 0;
    float _amplitude = 0;
    float _amplitudeRate = 1;
};

// Tiles jump in depth, neighbours in opposite phase.
class CCJumpTiles3D : public CCTiledGrid3DAction, public CCAmplitudeProtocol {
public:
    static Ref<CCJumpTiles3D> actionWithDuration(double duration, const CGSize& gridSize, uint64_t jumps,
                                                 float amplitude);
    virtual bool initWithDuration(double duration, const CGSize& gridSize, uint64_t jumps, float amplitude);
    // Names of the previous version (forwarding; bodies in ccDeprecated.cpp):
    // the parameters first, then the grid size and the duration.
    static Ref<CCJumpTiles3D> actionWithJumps(int32_t jumps, float amplitude, const CGSize& gridSize, double duration);
    bool initWithJumps(int32_t jumps, float amplitude, const CGSize& gridSize, double duration);
    Ref<CCAction> copy() const override;
    void update(double t) override;

    float amplitude() const { return _amplitude; }
    void setAmplitude(float amplitude) { _amplitude = amplitude; }
    float amplitudeRate() const { return _amplitudeRate; }
    void setAmplitudeRate(double rate) override { _amplitudeRate = float(rate); }

protected:
    uint64_t _jumps = 0;
    float _amplitude = 0;
    float _amplitudeRate = 1;
};

// Rows slide out sideways by the window width: even rows left, odd rows right.
class CCSplitRows : public CCTiledGrid3DAction {
public:
    static Ref<CCSplitRows> actionWithDuration(double duration, uint64_t rows);
    virtual bool initWithDuration(double duration, uint64_t rows);
    // Names of the previous version (forwarding; bodies in ccDeprecated.cpp):
    // the parameters first, then the grid size and the duration.
    static Ref<CCSplitRows> actionWithRows(int32_t rows, double duration);
    bool initWithRows(int32_t rows, double duration);
    Ref<CCAction> copy() const override;
    // Records the window size in pixels.
    void startWithTarget(Object* target) override;
    void update(double t) override;

protected:
    uint64_t _rows = 0;
    CGSize _winSize;
};

// Columns slide out by the window height: even columns down, odd columns up.
class CCSplitCols : public CCTiledGrid3DAction {
public:
    static Ref<CCSplitCols> actionWithDuration(double duration, uint64_t cols);
    virtual bool initWithDuration(double duration, uint64_t cols);
    // Names of the previous version (forwarding; bodies in ccDeprecated.cpp):
    // the parameters first, then the grid size and the duration.
    static Ref<CCSplitCols> actionWithCols(int32_t cols, double duration);
    bool initWithCols(int32_t cols, double duration);
    Ref<CCAction> copy() const override;
    void startWithTarget(Object* target) override;
    void update(double t) override;

protected:
    uint64_t _cols = 0;
    CGSize _winSize;
};
