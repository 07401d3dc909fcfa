#pragma once
// Immediate-mode points and line segments in the current model-view-
// projection space, with one shared colour and point size. Vertices come from
// client memory on every call; meant for a node's draw or visit. Main thread
// only, with the GL context current.

#include <cstdint>

#include "Geometry.h"

// Largest number of points one ccDrawPointList call accepts.
inline constexpr uint64_t kCCDrawMaxPoints = uint64_t(1) << 20;

// Takes the uniform-colour program and its uniform locations on first use.
void ccDrawEnsureShader();
// Drops the program so that the next primitive sets up again; the colour and
// point size stay.
void ccDrawReleaseShader();
// The colour of everything drawn; each byte / 255. Opaque white at start.
void ccDrawSetColor4B(uint8_t r, uint8_t g, uint8_t b, uint8_t a);
// The point size in points (drawn at size x ccSharedScaleFactor pixels); 1 pixel at start.
void ccDrawSetPointSize(float pointSize);
void ccDrawOnePoint(CGPoint point);
// More than kCCDrawMaxPoints fails an assertion.
void ccDrawPointList(const CGPoint* points, uint64_t numberOfPoints);
void ccDrawLineSegment(CGPoint origin, CGPoint destination);
