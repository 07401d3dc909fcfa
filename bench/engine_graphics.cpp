// The engine's drawing nodes in one frame, offscreen at 1136 x 640, in steady
// state: a 4-layer background scrolling with the camera, 20 waving sprites,
// 20 nine-slice sprites and a 256-particle emitter whose particles live in
// the default sheet's batch node. CPU time and heap allocations per frame
// (update, draw, glFinish); the per-frame paths should allocate nothing.

#include <benchmark/benchmark.h>

#include <GLES2/gl2.h>

#include <string>
#include <vector>

#include "AppPaths.h"
#include "BenchSupport.h"
#include "CCDirector.h"
#include "CCFileUtils.h"
#include "CCImage.h"
#include "CCNode.h"
#include "FileIO.h"
#include "GameEngineBackground.h"
#include "GameEngineCamera.h"
#include "GameEngineParticleEmitter.h"
#include "GameEngineSprite9.h"
#include "GameEngineSpriteSheet.h"
#include "GameEngineWavingSprite.h"
#include "PropertyList.h"

namespace {

// Fixed step of 1/60 s passed to the emitter on every frame, so particle motion does not depend on
// how long a frame really took.
constexpr double kFrame = 1.0 / 60;

// Builds a w x h RGBA buffer, 4 bytes per pixel, and writes it as a PNG. Red is shade, blue is 255
// - shade, and alpha is opaque; shade 120 gives red 120 and blue 135. Green counts 0..254 through
// the pixels in order and then starts again.
void writePNG(const std::string& path, uint32_t w, uint32_t h, uint8_t shade) {
    std::vector<uint8_t> px(size_t(w) * h * 4);
    for (size_t i = 0; i < px.size(); i += 4) {
        px[i] = shade;
        px[i + 1] = uint8_t(i / 4 % 255);
        px[i + 2] = uint8_t(255 - shade);
        px[i + 3] = 255;
    }
    // The pixel buffer is moved into the image, so px must not be used after this line.
    std::optional<Bytes> png = CCImage::imageWithPixels(w, h, std::move(px), true)->pngRepresentation();
    // If encoding returned no value, no file is written at that path.
    if (png) writeFileAtomically(path, png->data(), png->size(), nullptr);
}

// A sheet of the given size whose frames are full-width bands.
void writeBandSheet(const std::string& dir, const std::string& name, int side, const std::vector<std::string>& frames) {
    writePNG(dir + "/" + name + ".png", uint32_t(side), uint32_t(side), 120);
    Value list;
    // frames must not be empty, because its size is the divisor. With side 512 and 4 frames each
    // band is 128 pixels high; with side 64 and 1 frame the band is the whole 64.
    const int band = side / int(frames.size());
    // Frame i covers the rectangle {{0, i*band},{side, band}}. For example, "l2.png" in benchSheet
    // becomes {{0,256},{512,128}}.
    for (size_t i = 0; i < frames.size(); ++i)
        list.mutableDictionary()["frames"].set(
            frames[i], Value::dictionary({{"frame", "{{0," + std::to_string(int(i) * band) + "},{" +
                                                        std::to_string(side) + "," + std::to_string(band) + "}}"}}));
    // The metadata names the PNG written above as the sheet's texture.
    list.set("metadata", Value::dictionary({{"format", 2}, {"textureFileName", name + ".png"}}));
    PropertyList::writeXMLFile(dir + "/" + name + ".plist", list);
}

// Builds a temporary bundle once and points the app's bundle directory at it.
struct Fixture {
    std::string dir;
    Fixture() {
        // mkdtemp rewrites the XXXXXX in place, so the pattern must be a writable array and not a
        // string literal.
        char pattern[] = "/tmp/vmbench-XXXXXX";
        dir = mkdtemp(pattern);
        // The four frames l0..l3 are the ones the layer dictionaries below name.
        writeBandSheet(dir, "benchSheet", 512, {"l0.png", "l1.png", "l2.png", "l3.png"});
        // The default sheet holds the single frame "spark.png", which the emitter's particles use.
        writeBandSheet(dir, kGameEngineSpriteSheetDefault, 64, {"spark.png"});
        writePNG(dir + "/border.png", 32, 32, 40);
        writePNG(dir + "/flag.png", 48, 32, 220);
        Value layers = Value::array();
        const char* factors[] = {"{0.05, 0.02}", "{0.1, 0.05}", "{0.25, 0.12}", "{0.5, 0.25}"};
        // Layer i uses frame l<i>.png at y = 150 - 50*i, which gives 150, 100, 50 and 0. Only
        // layer 0 has a nonzero autoScrollSpeed.
        for (int i = 0; i < 4; ++i)
            layers.push(Value::dictionary({{"FrameName", "l" + std::to_string(i) + ".png"},
                                           {"Position", "{0, " + std::to_string(150 - 50 * i) + "}"},
                                           {"cameraScaleFactor", factors[i]},
                                           {"autoScrollSpeed", i == 0 ? "{0.3, 0}" : "{0, 0}"}}));
        // One "default" device configuration ties benchSheet, the colour and the four layers
        // together. backgroundFromFile("bench.plist") reads this file.
        PropertyList::writeXMLFile(
            dir + "/bench.plist",
            Value::dictionary({{"DeviceConfigurations",
                                Value::array({Value::dictionary({{"DeviceTypes", "default"},
                                                                 {"spriteSheetName", "benchSheet"},
                                                                 {"backgroundColor", "100,150,200,255"},
                                                                 {"Layers", layers}})})}}));
        AppPaths::setBundleDirectory(dir);
        // Cached entries are purged after the bundle directory changes, so that file lookups
        // resolve against the new directory.
        CCFileUtils::sharedFileUtils()->purgeCachedEntries();
    }
};

class Sparks : public GameEngineParticleEmitterDelegate {
public:
    explicit Sparks(GameEngineSpriteSheet* sheet) : _sheet(sheet) {}
    void activatedParticle(GameEngineParticle* p) override {
        // A particle can be activated more than once from the pool. Its sprite is added to the
        // sheet only while it has no parent, so it is never added twice.
        if (!p->sprite()->parent()) _sheet->addSprite(p->sprite(), 0);
    }

private:
    // Not owned. Points at the shared default sheet.
    GameEngineSpriteSheet* _sheet;
};

void BM_EngineGraphicsFrame(benchmark::State& state) {
    const bench::EngineView& ev = bench::engineView();
    if (!ev.view) {
        state.SkipWithError("no GLES 2.0 context");
        return;
    }
    // Static, so the bundle is written only on the first run of this benchmark, and later runs
    // reuse it.
    static Fixture fixture;
    Ref<CCNode> root = CCNode::node();
    Ref<GameEngineBackground> background = GameEngineBackground::backgroundFromFile("bench.plist");
    if (!background || background->layerCount() != 4) {
        state.SkipWithError("background did not load");
        return;
    }
    // The background goes in at z -9, below the sheet, which is added at z 5.
    root->addChild(background, -9);
    for (int i = 0; i < 20; ++i) {
        Ref<GameEngineWavingSprite> flag = GameEngineWavingSprite::spriteWithFileName("flag.png", 10, 6, 32, {});
        flag->setSpeed(18);
        // x runs from 30 to 543 across the 20 sprites, and y cycles through 200, 220 and 240.
        flag->setPosition(CGPointMake(30 + 27 * i, 200 + (i % 3) * 20));
        root->addChild(flag);
        Ref<GameEngineSprite9> frame = GameEngineSprite9::spriteWithFile("border.png", 10, 10);
        // Sizes grow with i, from 60 x 30 up to 136 x 49 at i = 19.
        frame->scale9(CGSizeMake(60 + i * 4, 30 + i));
        frame->setOpacity(200);
        frame->setPosition(CGPointMake(30 + 27 * i, 80 + (i % 4) * 10));
        root->addChild(frame);
    }
    GameEngineSpriteSheet* sheet = GameEngineSpriteSheet::defaultSpriteSheet();
    sheet->addToLayer(root, 5);
    Ref<GameEngineParticleEmitter> emitter =
        GameEngineParticleEmitter::particleEmitterWithMaxParticles(256, "spark.png", CGPointMake(284, 100));
    // sparks lives on the stack, so the delegate pointer is cleared before the function returns.
    Sparks sparks(sheet);
    emitter->delegate = &sparks;
    emitter->speed = CGPointMake(0, 80);
    emitter->speedVar = CGPointMake(120, 60);
    emitter->gravity = CGPointMake(0, -40);
    emitter->opacityMod = -60;  // about 4 s of life: the pool stays full
    emitter->tickEmitSkip = 0;
    emitter->startEmit();

    GameEngineCamera* camera = GameEngineCamera::Instance();
    double x = 0;
    // The camera moves 3 units right per frame, and its y follows 40*sin(x/300); after 100 frames
    // x = 300 and y is about 33.7. The camera is set before the tick and the visit, so the drawing
    // uses this frame's camera. glFinish keeps the GL work inside the measured time.
    auto frame = [&] {
        x += 3;
        camera->setPosition(CGPointMake(x, 40 * std::sin(x / 300)));
        emitter->tick(kFrame);
        glClear(GL_COLOR_BUFFER_BIT);
        root->visit();
        glFinish();
    };
    for (int i = 0; i < 600; ++i) frame();  // ten seconds: every particle has lived and been reused

    // The baselines are read after the warm-up, so the counters cover only the timed frames.
    const uint64_t allocations = bench::allocationCount();
    const uint64_t draws = ccDrawCallCount;
    uint64_t live = 0;
    for (auto _ : state) {
        frame();
        // This sums the active particles over all frames; dividing by the iteration count gives
        // the average.
        live += uint64_t(emitter->cntActiveParticles());
    }
    const double frames = double(state.iterations());
    // Each counter is a per-frame average; for example, 12 allocations over 600 iterations gives
    // 0.02.
    state.counters["allocs_per_frame"] = benchmark::Counter(double(bench::allocationCount() - allocations) / frames);
    state.counters["draw_calls_per_frame"] = benchmark::Counter(double(ccDrawCallCount - draws) / frames);
    state.counters["live_particles"] = benchmark::Counter(double(live) / frames);
    // Leaves the emitter holding no pointer to sparks, which is destroyed on return.
    emitter->delegate = nullptr;
}

}  // namespace

BENCHMARK(BM_EngineGraphicsFrame)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
