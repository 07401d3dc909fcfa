/*
 * Provides colour, vertex, texture-coordinate and blend-factor records with equality,
 * static_asserts that pin the vertex and quad sizes, short constructors, colour conversions and
 * named colours. It also declares the scale factor and draw-call globals. The conversion macros
 * read ccSharedScaleFactor each time they expand, so changing it affects every later conversion.
 */
#pragma once
// Plain value records of the scene graph, laid out as GL consumes them: the
// quad is 96 bytes and goes to GL as it is.

#include <cstdint>

#include "Geometry.h"

struct ccColor3B {
    uint8_t r = 0, g = 0, b = 0;
    // Equality is channel by channel; != is the negation.
    bool operator==(const ccColor3B& o) const { return r == o.r && g == o.g && b == o.b; }
    bool operator!=(const ccColor3B& o) const { return !(*this == o); }
};
struct ccColor4B {
    uint8_t r = 0, g = 0, b = 0, a = 0;
    bool operator==(const ccColor4B& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
    bool operator!=(const ccColor4B& o) const { return !(*this == o); }
};
struct ccColor4F {
    float r = 0, g = 0, b = 0, a = 0;
    // Compares floats exactly, so colours that differ only by rounding compare unequal. There is
    // no != for this type.
    bool operator==(const ccColor4F& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
};
struct ccVertex2F { float x = 0, y = 0; };
struct ccVertex3F { float x = 0, y = 0, z = 0; };
struct ccTex2F { float u = 0, v = 0; };

// A coloured, textured vertex: position, colour, texture coordinate (24 bytes).
struct ccV3F_C4B_T2F {
    // The offsets are 0 for position, 12 for colour and 16 for texture coordinate, totalling 24
    // bytes. These are the offsets the vertex-attribute setup reads through offsetof.
    ccVertex3F vertices;
    ccColor4B colors;
    ccTex2F texCoords;
};
// The sprite quad: top-left, bottom-left, top-right, bottom-right (96 bytes).
struct ccV3F_C4B_T2F_Quad {
    ccV3F_C4B_T2F tl, bl, tr, br;
};
// The draw node's 2D coloured, textured vertex.
struct ccV2F_C4B_T2F {
    // Same as above with two position floats: offsets 0, 8 and 12, totalling 20 bytes.
    ccVertex2F vertices;
    ccColor4B colors;
    ccTex2F texCoords;
};
// Source and destination GL blend factors.
struct ccBlendFunc {
    // Holds GL blend-factor enums; GLenum is an unsigned 32-bit type in GLES.
    uint32_t src = 0, dst = 0;
    bool operator==(const ccBlendFunc& o) const { return src == o.src && dst == o.dst; }
};

// Any padding or reordering that changes these sizes stops the build here, before a mis-strided
// array reaches GL.
static_assert(sizeof(ccV3F_C4B_T2F) == 24, "vertex layout");
static_assert(sizeof(ccV3F_C4B_T2F_Quad) == 96, "quad layout");
static_assert(sizeof(ccV2F_C4B_T2F) == 20, "2D vertex layout");

inline ccColor3B ccc3(uint8_t r, uint8_t g, uint8_t b) { return ccColor3B{r, g, b}; }
inline ccColor4B ccc4(uint8_t r, uint8_t g, uint8_t b, uint8_t a) { return ccColor4B{r, g, b, a}; }
inline ccColor4F ccc4f(float r, float g, float b, float a) { return ccColor4F{r, g, b, a}; }
// Maps 0..255 onto 0..1: 255 gives 1.0 and 51 gives 0.2. Alpha is always 1.
inline ccColor4F ccc4FFromccc3B(ccColor3B c) { return ccColor4F{c.r / 255.f, c.g / 255.f, c.b / 255.f, 1.f}; }
inline ccColor4F ccc4FFromccc4B(ccColor4B c) { return ccColor4F{c.r / 255.f, c.g / 255.f, c.b / 255.f, c.a / 255.f}; }
inline ccColor4B ccc4BFromccc4F(ccColor4F c) {
    // Converting to uint8_t truncates toward zero, so 0.5 gives 127 (from 127.5), not 128.
    return ccColor4B{uint8_t(c.r * 255), uint8_t(c.g * 255), uint8_t(c.b * 255), uint8_t(c.a * 255)};
}
inline ccVertex2F vertex2(float x, float y) { return ccVertex2F{x, y}; }
inline ccVertex3F vertex3(float x, float y, float z) { return ccVertex3F{x, y, z}; }
inline ccTex2F tex2(float u, float v) { return ccTex2F{u, v}; }

inline constexpr ccColor3B ccWHITE{255, 255, 255};
inline constexpr ccColor3B ccYELLOW{255, 255, 0};
inline constexpr ccColor3B ccBLUE{0, 0, 255};
inline constexpr ccColor3B ccGREEN{0, 255, 0};
inline constexpr ccColor3B ccRED{255, 0, 0};
inline constexpr ccColor3B ccMAGENTA{255, 0, 255};
inline constexpr ccColor3B ccBLACK{0, 0, 0};
inline constexpr ccColor3B ccORANGE{255, 127, 0};
inline constexpr ccColor3B ccGRAY{166, 166, 166};

// Process-wide content scale factor, pixels per point (initially 1.0).
extern float ccSharedScaleFactor;
// Process-wide count of GL draw calls; every drawing node adds one per call.
extern unsigned int ccDrawCallCount;

#define CC_CONTENT_SCALE_FACTOR() ccSharedScaleFactor
// For example, with a scale of 2 the pixel point (100, 50) becomes (50, 25) in points.
#define CC_POINT_PIXELS_TO_POINTS(p) CGPointMake((p).x / ccSharedScaleFactor, (p).y / ccSharedScaleFactor)
#define CC_POINT_POINTS_TO_PIXELS(p) CGPointMake((p).x * ccSharedScaleFactor, (p).y * ccSharedScaleFactor)
#define CC_SIZE_PIXELS_TO_POINTS(s) CGSizeMake((s).width / ccSharedScaleFactor, (s).height / ccSharedScaleFactor)
#define CC_SIZE_POINTS_TO_PIXELS(s) CGSizeMake((s).width * ccSharedScaleFactor, (s).height * ccSharedScaleFactor)
#define CC_RECT_PIXELS_TO_POINTS(r)                                                                      \
    CGRectMake((r).origin.x / ccSharedScaleFactor, (r).origin.y / ccSharedScaleFactor,                 \
               (r).size.width / ccSharedScaleFactor, (r).size.height / ccSharedScaleFactor)
// The argument is expanded four times, so an argument with side effects runs four times.
#define CC_RECT_POINTS_TO_PIXELS(r)                                                                      \
    CGRectMake((r).origin.x * ccSharedScaleFactor, (r).origin.y * ccSharedScaleFactor,                 \
               (r).size.width * ccSharedScaleFactor, (r).size.height * ccSharedScaleFactor)
