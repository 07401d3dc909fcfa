// 10,000 moving, turning sprites of one texture drawn per frame, offscreen at
// 1136 x 640, three ways: our sprite batch node; a minimal raw-GL loop that
// computes the same quads, uploads them and draws them in one call (the
// floor); and SDL2's own renderer (SDL_RenderCopyEx on its GLES2 backend).
// Each frame ends with glFinish so that all three pay for their GPU work.
// Heap allocations per frame are counted for ours by replacing operator new.
// Each way is measured in 5 repetitions; repetition i of ours over
// repetition i of the other is one measurement of a ratio, held to its
// limit by the median over the repetitions.

#include <benchmark/benchmark.h>

#include <GLES2/gl2.h>
#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "CCDirector.h"
#include "CCGLView.h"
#include "CCNode.h"
#include "CCSprite.h"
#include "CCSpriteBatchNode.h"
#include "CCTexture2D.h"
#include "ccGLStateCache.h"

namespace {

// All three ways draw this many quads; the raw GL floor indexes them with 16-bit indices at four
// vertices per quad, so this count can rise to 16384 at most before `uint16_t(i * 4)` wraps.
constexpr int kSprites = 10000;
constexpr int kWidth = bench::kViewWidth, kHeight = bench::kViewHeight;
constexpr int kTexSize = 16;

// Where sprite i is in a given frame: a small circle around a grid point,
// turning by a degree per frame.
struct Motion {
    float x, y, angle;
};
// A pure function of sprite and frame, so all three ways place every sprite identically at the
// same frame number. Worked example: i = 1, frame = 0 gives phase 0.37, x = 37 + 8·cos 0.37 ≈
// 44.46, y = 53 + 8·sin 0.37 ≈ 55.89, angle 1. The grid point wraps by the view size, and the
// angle wraps at 360.
Motion motion(int i, uint64_t frame) {
    float phase = float(frame) * 0.05f + float(i) * 0.37f;
    return Motion{float((i * 37) % kWidth) + 8.f * std::cos(phase), float((i * 53) % kHeight) + 8.f * std::sin(phase),
                  float((frame + uint64_t(i)) % 360)};
}

// Rows run from y = 0 upwards in memory, four bytes per texel (R, G, B, A). Red rises with x and
// green with y in steps of 16 (0 to 240), blue stays at 128 and alpha at 255, so every texel is
// opaque.
std::vector<uint8_t> texturePixels() {
    std::vector<uint8_t> px(kTexSize * kTexSize * 4);
    for (int y = 0; y < kTexSize; ++y)
        for (int x = 0; x < kTexSize; ++x) {
            uint8_t* p = &px[size_t(y * kTexSize + x) * 4];
            p[0] = uint8_t(x * 16);
            p[1] = uint8_t(y * 16);
            p[2] = 128;
            p[3] = 255;
        }
    return px;
}

// The scene is built once. Each iteration then only moves and turns every sprite and visits the
// root, with glFinish keeping GPU time inside the iteration.
void BM_SpriteBatchNode(benchmark::State& state) {
    const bench::EngineView& ev = bench::engineView();
    if (!ev.view) {
        state.SkipWithError("no GLES 2.0 context");
        return;
    }
    // GL calls go to whichever context is current, so the engine's own context must be current
    // before the texture is made.
    ev.makeCurrent();
    std::vector<uint8_t> px = texturePixels();
    Ref<CCTexture2D> texture = makeRef<CCTexture2D>();
    texture->initWithData(px.data(), kCCTexture2DPixelFormat_RGBA8888, kTexSize, kTexSize,
                          CGSizeMake(kTexSize, kTexSize));
    Ref<CCNode> root = CCNode::node();
    Ref<CCSpriteBatchNode> batch = CCSpriteBatchNode::batchNodeWithTexture(texture, kSprites);
    root->addChild(batch);
    // These are raw pointers, and each loop's Ref goes out of scope at once. They therefore rely
    // on the batch keeping its children for as long as root lives, which is until this function
    // returns.
    std::vector<CCSprite*> sprites;
    for (int i = 0; i < kSprites; ++i) {
        Ref<CCSprite> s = CCSprite::spriteWithTexture(texture);
        batch->addChild(s);
        sprites.push_back(s);
    }

    uint64_t frame = 0;
    // The frame counter is shared with the warm-up call, so the first timed frame is frame 1.
    auto drawFrame = [&] {
        for (int i = 0; i < kSprites; ++i) {
            Motion m = motion(i, frame);
            sprites[size_t(i)]->setPosition(CGPointMake(m.x, m.y));
            sprites[size_t(i)]->setRotation(m.angle);
        }
        glClear(GL_COLOR_BUFFER_BIT);
        root->visit();
        glFinish();
        ++frame;
    };
    drawFrame();  // warm up: sort, first upload

    // Both baselines are read after the warm-up, so one-time work is kept out of the per-frame
    // figures. For example, 100 allocations over 50 iterations report 2 per frame.
    uint64_t draws = ccDrawCallCount;
    uint64_t allocations = bench::allocationCount();
    for (auto _ : state) drawFrame();
    state.counters["allocs_per_frame"] =
        benchmark::Counter(double(bench::allocationCount() - allocations) / double(state.iterations()));
    state.counters["draw_calls_per_frame"] =
        benchmark::Counter(double(ccDrawCallCount - draws) / double(state.iterations()));
}

// The floor: the same quads computed by hand, uploaded and drawn in one call.
const char* kVertexShader = R"(
attribute vec4 a_position;
attribute vec4 a_color;
attribute vec2 a_texCoord;
uniform mat4 u_mvp;
varying vec4 v_color;
varying vec2 v_texCoord;
void main() {
    gl_Position = u_mvp * a_position;
    v_color = a_color;
    v_texCoord = a_texCoord;
})";
const char* kFragmentShader = R"(
precision lowp float;
varying vec4 v_color;
varying vec2 v_texCoord;
uniform sampler2D u_texture;
void main() {
    gl_FragColor = v_color * texture2D(u_texture, v_texCoord);
})";

GLuint compile(GLenum type, const char* source) {
    GLuint s = glCreateShader(type);
    glShaderSource(s, 1, &source, nullptr);
    glCompileShader(s);
    return s;
}

// Program, texture, index buffer and vertex layout are all set up once. Each iteration only
// recomputes the quad corners, re-uploads the whole vertex buffer and issues one draw call.
void BM_RawGLFloor(benchmark::State& state) {
    const bench::EngineView& ev = bench::engineView();
    if (!ev.view) {
        state.SkipWithError("no GLES 2.0 context");
        return;
    }
    ev.makeCurrent();
    GLuint program = glCreateProgram();
    GLuint vs = compile(GL_VERTEX_SHADER, kVertexShader), fs = compile(GL_FRAGMENT_SHADER, kFragmentShader);
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    // Attribute locations take effect only at link time, so they are bound before glLinkProgram;
    // indices 0 to 2 must match the glVertexAttribPointer calls below.
    glBindAttribLocation(program, 0, "a_position");
    glBindAttribLocation(program, 1, "a_color");
    glBindAttribLocation(program, 2, "a_texCoord");
    glLinkProgram(program);
    glUseProgram(program);
    // This is a column-major orthographic matrix mapping x from 0 to 1136 and y from 0 to 640 onto
    // −1 to 1, with the origin at the bottom left. For example, x = 568 gives 568·2/1136 − 1 = 0.
    const float mvp[16] = {2.f / kWidth, 0, 0, 0, 0, 2.f / kHeight, 0, 0, 0, 0, -1, 0, -1, -1, 0, 1};
    glUniformMatrix4fv(glGetUniformLocation(program, "u_mvp"), 1, GL_FALSE, mvp);
    // Sampler unit 0 matches the GL_TEXTURE0 selected below.
    glUniform1i(glGetUniformLocation(program, "u_texture"), 0);

    std::vector<uint8_t> px = texturePixels();
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture);
    // The default minifying filter needs mipmaps, which are never made here. Without GL_LINEAR the
    // texture would be incomplete and would sample as black.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, kTexSize, kTexSize, 0, GL_RGBA, GL_UNSIGNED_BYTE, px.data());

    // Colours and texture coordinates are fixed once here; the timed loop rewrites only the vertex
    // positions.
    std::vector<ccV3F_C4B_T2F_Quad> quads(kSprites);
    std::vector<uint16_t> indices(size_t(kSprites) * 6);
    for (int i = 0; i < kSprites; ++i) {
        // Each quad uses vertices b to b+3 as two triangles sharing the middle pair. For example,
        // i = 2 gives b = 8 and the indices 8, 9, 10, 11, 10, 9.
        const uint16_t b = uint16_t(i * 4);
        const uint16_t pattern[6] = {b, uint16_t(b + 1), uint16_t(b + 2), uint16_t(b + 3), uint16_t(b + 2),
                                     uint16_t(b + 1)};
        std::copy(pattern, pattern + 6, &indices[size_t(i) * 6]);
        ccV3F_C4B_T2F_Quad& q = quads[size_t(i)];
        q.tl.texCoords = {0, 0};
        q.bl.texCoords = {0, 1};
        q.tr.texCoords = {1, 0};
        q.br.texCoords = {1, 1};
        q.tl.colors = q.bl.colors = q.tr.colors = q.br.colors = ccc4(255, 255, 255, 255);
    }
    GLuint buffers[2];
    glGenBuffers(2, buffers);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * 2), indices.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
    // This call only reserves storage; each frame's glBufferData replaces the contents with the
    // new quads.
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(quads.size() * sizeof(ccV3F_C4B_T2F_Quad)), nullptr, GL_DYNAMIC_DRAW);
    for (GLuint a = 0; a < 3; ++a) glEnableVertexAttribArray(a);
    // The stride is 24 bytes: a position of three floats at offset 0, four normalised bytes of
    // colour at 12, and two floats of texture coordinates at 16.
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 24, reinterpret_cast<void*>(0));
    glVertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, 24, reinterpret_cast<void*>(12));
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, 24, reinterpret_cast<void*>(16));
    glEnable(GL_BLEND);
    // This is premultiplied-alpha blending. With alpha 255 throughout, each texel covers what lies
    // under it, but the blend stage still runs.
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);

    const float half = kTexSize * 0.5f;
    uint64_t frame = 0;
    for (auto _ : state) {
        for (int i = 0; i < kSprites; ++i) {
            Motion m = motion(i, frame);
            // The minus sign makes the quad turn clockwise by m.angle degrees in the y-up space.
            // For example, at 90° c = 0 and s = −1, so corner (8, 8) lands at (x + 8, y − 8):
            // top-right moves to bottom-right.
            float r = -m.angle * 3.14159265f / 180.f;
            float c = std::cos(r), s = std::sin(r);
            auto corner = [&](float x, float y) {
                return ccVertex3F{m.x + x * c - y * s, m.y + x * s + y * c, 0};
            };
            ccV3F_C4B_T2F_Quad& q = quads[size_t(i)];
            q.bl.vertices = corner(-half, -half);
            q.br.vertices = corner(half, -half);
            q.tl.vertices = corner(-half, half);
            q.tr.vertices = corner(half, half);
        }
        // Per frame, the whole vertex buffer is uploaded and 60,000 indices are drawn in a single
        // call.
        glClear(GL_COLOR_BUFFER_BIT);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(quads.size() * sizeof(ccV3F_C4B_T2F_Quad)), quads.data(),
                     GL_DYNAMIC_DRAW);
        glDrawElements(GL_TRIANGLES, kSprites * 6, GL_UNSIGNED_SHORT, nullptr);
        glFinish();
        ++frame;
    }

    // The engine keeps a cache of bound GL state, and the calls above changed that state behind
    // it. Resetting the cache stops the engine from skipping binds that it wrongly thinks are
    // still in place.
    for (GLuint a = 0; a < 3; ++a) glDisableVertexAttribArray(a);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    glDeleteBuffers(2, buffers);
    glDeleteTextures(1, &texture);
    glDeleteProgram(program);
    glDeleteShader(vs);
    glDeleteShader(fs);
    ccGLResetStateCache();
}

// The peer: SDL2's renderer on its GLES2 backend.
void BM_SDLRenderer(benchmark::State& state) {
    // The hint must be set before the renderer is created. The name is checked afterwards, and the
    // benchmark is skipped otherwise, so the comparison is only ever against the GLES2 backend.
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "opengles2");
    if (!SDL_WasInit(SDL_INIT_VIDEO)) SDL_InitSubSystem(SDL_INIT_VIDEO);
    SDL_Window* window = SDL_CreateWindow("sdl renderer", 0, 0, kWidth, kHeight, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED) : nullptr;
    SDL_RendererInfo info{};
    if (!renderer || SDL_GetRendererInfo(renderer, &info) != 0 || std::string(info.name) != "opengles2") {
        state.SkipWithError("no opengles2 SDL renderer");
        if (renderer) SDL_DestroyRenderer(renderer);
        if (window) SDL_DestroyWindow(window);
        return;
    }
    std::vector<uint8_t> px = texturePixels();
    SDL_Texture* texture =
        SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STATIC, kTexSize, kTexSize);
    SDL_UpdateTexture(texture, nullptr, px.data(), kTexSize * 4);
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);

    uint64_t frame = 0;
    for (auto _ : state) {
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_RenderClear(renderer);
        for (int i = 0; i < kSprites; ++i) {
            Motion m = motion(i, frame);
            // SDL's y axis points down and dst gives the top-left corner, so y is flipped and half
            // the size is taken off each axis. For example, m = (8, 0) gives dst at (0, 632). With
            // a null centre, SDL turns the copy clockwise about the middle of dst.
            SDL_FRect dst{m.x - kTexSize * 0.5f, float(kHeight) - m.y - kTexSize * 0.5f, float(kTexSize),
                          float(kTexSize)};
            SDL_RenderCopyExF(renderer, texture, nullptr, &dst, m.angle, nullptr, SDL_FLIP_NONE);
        }
        // SDL queues its draw commands, so they are flushed first to ensure glFinish waits on this
        // frame's GPU work. There is no present, since the window stays hidden.
        SDL_RenderFlush(renderer);
        glFinish();
        ++frame;
    }
    SDL_DestroyTexture(texture);
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    // SDL's GLES2 renderer made its own context current, so the engine's context is restored here
    // for any benchmark that runs later.
    bench::engineView().makeCurrent();
}

}  // namespace

// Registration order is run order. Each benchmark runs its five repetitions before the next
// benchmark starts.
BENCHMARK(BM_SpriteBatchNode)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(BM_RawGLFloor)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(BM_SDLRenderer)->Unit(benchmark::kMillisecond)->Repetitions(5);

int main(int argc, char** argv) {
    // The ratios use CPU time. For example, 3.0 ms for ours over 2.5 ms for the floor gives 1.2,
    // which is within 1.5; against SDL, ours must take no more CPU time per frame than SDL's
    // renderer.
    return bench::runAndCheck(argc, argv, [](const bench::Results& r) {
        const std::vector<double> ours = r.cpuMs("BM_SpriteBatchNode");
        bench::limit("sprite batch / raw GL floor (CPU per frame)",
                     bench::pairedRatios(ours, r.cpuMs("BM_RawGLFloor")), 1.5);
        bench::limit("sprite batch / SDL renderer (CPU per frame)",
                     bench::pairedRatios(ours, r.cpuMs("BM_SDLRenderer")), 1.0);
    });
}
