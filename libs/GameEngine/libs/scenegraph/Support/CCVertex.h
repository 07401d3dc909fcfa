#pragma once
// Turning a polyline into the vertices of a triangle strip of a given stroke
// width, and the line-crossing test the strip is untwisted with. Input points
// are double precision, output vertices single precision.

#include "Geometry.h"
#include "ccTypes.h"

// Computes the vertex pair of each point from offset to offset + count - 1
// (stored at vertices 2i and 2i + 1: both sides of the point, half the width
// away) and then untwists the strip from the pair before offset on. The
// caller provides room for 2 x (offset + count) vertices and at least
// offset + count points. Fewer than two points in all draw nothing.
void ccVertexLineToStrip(const CGPoint* points, ccVertex2F* vertices, unsigned int offset, unsigned int count,
                         float width);

// Where the line C-D crosses the line A-B, as the parameter s along A->B (0 at
// A, 1 at B). False, with *s untouched, when A == B, C == D or the lines are
// parallel. Computed in single precision.
bool ccVertexLineCrossingParam(ccVertex2F a, ccVertex2F b, ccVertex2F c, ccVertex2F d, float* s);
