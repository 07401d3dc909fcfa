#pragma once
// The surface of a water: a row of columns whose heights follow a simple
// wave (a Verlet step, then diffusion toward the neighbours with damping),
// drawn as a coloured triangle strip from the water's floor to each
// column's top. The arrays are made once; a frame allocates nothing.

#include <vector>

#include "CCNode.h"
#include "ccTypes.h"

class WaterNode : public CCNode {
public:
    // Fewest and most columns; a count outside is moved into the range.
    static constexpr int kMinColumns = 2;
    static constexpr int kMaxColumns = 2048;

    static Ref<WaterNode> nodeWithBounds(const CGRect& bounds, int count, float damping, float diffusion);
    bool initWithBounds(const CGRect& bounds, int count, float damping, float diffusion);

    void vertlet();
    void diffuse();
    // The column spacing: the width in pixels over count - 1.
    float dx() const;
    // Adds the height to the column at x points from the left edge.
    void makeSplashAt(float x, float height);
    void tick(double dt);
    // Starts loading the arrays a tick reads and writes.
    void prefetchForTick() const;
    void draw() override;

    bool waterDisabled() const { return _waterDisabled; }
    void setWaterDisabled(bool d) { _waterDisabled = d; }
    ccColor4B color() const { return _color; }
    void setColor(const ccColor4B& c) {
        _color = c;
        updateStrip();
    }

    CGRect bounds() const { return _bounds; }
    int count() const { return _count; }
    float damping() const { return _damping; }
    float diffusion() const { return _diffusion; }
    // Current heights of the columns.
    const std::vector<float>& heights() const { return *_h2; }
    const std::vector<ccVertex2F>& vertices() const { return _vertices; }
    const std::vector<ccColor4F>& colors() const { return _colors; }

private:
    // Places the strip's vertices on the current heights and colours them.
    void updateStrip();
    // Moves the strip's top edge to the current heights (each tick).
    void updateSurface();
    // The spacing the strip was laid out with.
    float _stripSpacing = 0;

    CGRect _bounds{};
    float _diffusion = 0;
    float _damping = 0;
    int _count = 0;
    std::vector<float> _a, _b;
    std::vector<float>* _h1 = &_a;  // previous
    std::vector<float>* _h2 = &_b;  // current
    std::vector<float> _scratch;    // the old heights during a diffusion
    ccBlendFunc _blendFunc{};
    std::vector<ccVertex2F> _vertices;
    std::vector<ccColor4F> _colors;
    bool _waterDisabled = false;
    ccColor4B _color{};
};
