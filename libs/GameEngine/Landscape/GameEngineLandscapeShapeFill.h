#pragma once
// A terrain outline's fill as cut for drawing: its triangles relative to the
// point they were cut around, and the heights the outline covers across each
// bucket of x (none when the triangles do not fill the whole outline).

#include <vector>

#include "Geometry.h"
#include "ccTypes.h"

struct GameEngineLandscapeShapeFill {
    struct Heights {
        float low = 0, high = 0;  // none when low >= high
    };
    CGPoint relativeTo{0, 0};
    std::vector<ccVertex2F> triangles;
    std::vector<Heights> cover;  // buckets from coverX0 on
    float coverX0 = 0;
};
