#pragma once
// Helpers the fuzz targets share: a quiet logger, a scratch file for readers
// that take a path, and a GL context for readers that make textures.

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "AppPaths.h"
#include "CCDirector.h"
#include "CCFileUtils.h"
#include "CCGLView.h"
#include "CCImage.h"
#include "Log.h"

namespace fuzz {

// Drops every log line (set VM_FUZZ_LOG=1 to see them), so that a run spends
// its time in the readers.
inline void quietLogs() {
    if (std::getenv("VM_FUZZ_LOG") == nullptr) setLogSink([](const std::string&) {});
}

// This process's scratch folder, made on first use and removed at exit.
inline const std::string& scratchDirectory() {
    static const std::string path = [] {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/vmfuzz-XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr) {
            std::perror("vmfuzz: mkdtemp");
            std::abort();
        }
        return pattern;
    }();
    static const bool cleanup = [] {
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(scratchDirectory(), ec);
        });
        return true;
    }();
    (void)cleanup;
    return path;
}

// Empties the scratch folder (files a reader left behind in an earlier run).
inline void clearScratch() {
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(scratchDirectory(), ec))
        std::filesystem::remove_all(entry.path(), ec);
}

// Writes the input to <scratch>/<name> and returns the path; the same name is
// rewritten on every run.
inline std::string writeInputFile(const uint8_t* data, size_t size, const std::string& name) {
    const std::string path = scratchDirectory() + "/" + name;
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) {
        std::perror("vmfuzz: fopen");
        std::abort();
    }
    if (size > 0 && std::fwrite(data, 1, size, f) != size) std::abort();
    std::fclose(f);
    return path;
}

// Opens a small offscreen window with a GLES 2.0 context for the whole run
// and makes the scratch folder the bundle, so that readers can make textures
// and find the files they name. Aborts when no context can be made.
inline void openGLView() {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    static Ref<CCGLView> view = CCGLView::viewWithFrame(CGRectMake(0, 0, 64, 64));
    if (!view) {
        std::fprintf(stderr, "vmfuzz: no GLES 2.0 context\n");
        std::abort();
    }
    AppPaths::setBundleDirectory(scratchDirectory());
    CCFileUtils::sharedFileUtils()->purgeCachedEntries();
    CCDirector::sharedDirector()->setView(view);
}

// Writes a small opaque PNG of the given size into the scratch folder.
inline void writeScratchPNG(const std::string& name, uint32_t width, uint32_t height) {
    std::vector<uint8_t> rgba(size_t(width) * height * 4);
    for (size_t i = 0; i < rgba.size(); i += 4) {
        rgba[i] = uint8_t(i * 7);
        rgba[i + 1] = uint8_t(i >> 3);
        rgba[i + 2] = 200;
        rgba[i + 3] = 255;
    }
    auto png = CCImage::imageWithPixels(width, height, std::move(rgba), false)->pngRepresentation();
    if (!png) std::abort();
    writeInputFile(png->data(), png->size(), name);
}

}  // namespace fuzz
