#pragma once
// Drawn art of the bundle: named drawings gathered into sprite sheets, and
// stand-alone images. Every drawing is made once per scale from one draw
// function: the plain file at 1 pixel per point and the "-hd" file at 2.
//
// Adding drawings is one file under art/ with one registration line:
//
//   static std::vector<ArtFrame> birdFrames() { return {{"bird0.png", 24, 16, {}, drawBird0}, ...}; }
//   static const SheetFramesRegistrar reg("gameEngineSpriteSheetDefault", birdFrames);
//
//   static std::vector<ArtImage> hints() { return {{"tutorialTilt.png", 120, 80, drawTilt}}; }
//   static const ImagesRegistrar reg2(hints);
//
// A draw function gets a context already scaled to points (origin at the
// top-left corner, y down, clipped to the drawing's size) and the scale, for
// details that should sit on whole pixels. The surface starts transparent.

#include <cairo.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "BundleBuilder.h"

using DrawFunction = std::function<void(cairo_t* cr, double scale)>;

struct ArtAnchor {
    double x = 0.5, y = 0.5;
};

// One frame of a sprite sheet. The size is in points; its pixel size at a
// scale is the size times the scale rounded up to whole pixels.
struct ArtFrame {
    std::string name;  // the frame name, with its ".png"
    double width = 0, height = 0;
    std::optional<ArtAnchor> anchor;  // written beside the frame for the tools that place it
    DrawFunction draw;
};

// One stand-alone image: NAME (plain) and NAME with "-hd" before the extension.
struct ArtImage {
    std::string fileName;
    double width = 0, height = 0;
    DrawFunction draw;
};

using ArtFrameList = std::vector<ArtFrame> (*)();
using ArtImageList = std::vector<ArtImage> (*)();

// A drawn RGBA image, premultiplied ARGB32 words as cairo keeps them.
struct Pixmap {
    int width = 0, height = 0;
    std::vector<uint32_t> argb;

    Pixmap() = default;
    Pixmap(int w, int h) : width(w), height(h), argb(size_t(w) * size_t(h), 0) {}
    uint32_t& at(int x, int y) { return argb[size_t(y) * size_t(width) + size_t(x)]; }
    uint32_t at(int x, int y) const { return argb[size_t(y) * size_t(width) + size_t(x)]; }
};

// A frame placed in a sheet image, in pixels.
struct PlacedFrame {
    std::string name;
    int x = 0, y = 0, width = 0, height = 0;
    std::optional<ArtAnchor> anchor;
};

// A finished sheet at one scale: its image and where its frames are.
struct SheetImage {
    Pixmap pixels;
    std::vector<PlacedFrame> frames;
};

// A sheet whose layout its own module makes (the background bands).
using SheetMaker = SheetImage (*)(double scale);

// Registered art, filled by the registrars before main() runs.
class ArtRegistry {
public:
    static ArtRegistry& shared();

    void addFrames(const std::string& sheet, ArtFrameList list) { _frameLists.push_back({sheet, list}); }
    void addImages(ArtImageList list) { _imageLists.push_back(list); }
    void addSheet(const std::string& sheet, SheetMaker maker) { _sheetMakers.push_back({sheet, maker}); }
    // A text file written beside the art (a description that names frames).
    void addFile(const std::string& name, std::string (*make)()) { _files.push_back({name, make}); }

    struct FrameListEntry {
        std::string sheet;
        ArtFrameList list;
    };
    struct SheetMakerEntry {
        std::string sheet;
        SheetMaker maker;
    };
    const std::vector<FrameListEntry>& frameLists() const { return _frameLists; }
    const std::vector<ArtImageList>& imageLists() const { return _imageLists; }
    const std::vector<SheetMakerEntry>& sheetMakers() const { return _sheetMakers; }
    struct FileEntry {
        std::string name;
        std::string (*make)();
    };
    const std::vector<FileEntry>& files() const { return _files; }

private:
    std::vector<FrameListEntry> _frameLists;
    std::vector<ArtImageList> _imageLists;
    std::vector<SheetMakerEntry> _sheetMakers;
    std::vector<FileEntry> _files;
};

struct SheetFramesRegistrar {
    SheetFramesRegistrar(const char* sheet, ArtFrameList list) { ArtRegistry::shared().addFrames(sheet, list); }
};
struct ImagesRegistrar {
    explicit ImagesRegistrar(ArtImageList list) { ArtRegistry::shared().addImages(list); }
};
struct SheetMakerRegistrar {
    SheetMakerRegistrar(const char* sheet, SheetMaker maker) { ArtRegistry::shared().addSheet(sheet, maker); }
};
struct ArtFileRegistrar {
    ArtFileRegistrar(const char* name, std::string (*make)()) { ArtRegistry::shared().addFile(name, make); }
};

// Pixel size of a point length at a scale (rounded up, at least 1).
int pixelLength(double points, double scale);

// Draws one drawing at a scale into a pixmap of its pixel size.
Pixmap drawPixmap(double width, double height, double scale, const DrawFunction& draw);

// Packing limits of sheets.
constexpr int kSheetPadding = 2;        // pixels around every frame, filled with its edge
constexpr int kMaxSheetSide = 4096;     // largest texture side
constexpr int kMinSheetSide = 16;

// Packs frames (already drawn) into the smallest power-of-two sheet that
// holds them with their padding, without rotation, and extrudes every frame's
// edge into its padding. Same input, same layout. Throws BuildError when a
// name repeats or the frames do not fit in kMaxSheetSide squared.
SheetImage packSheet(const std::string& sheetName, std::vector<std::pair<std::string, Pixmap>> frames,
                     const std::vector<std::optional<ArtAnchor>>& anchors = {});

// The frame list of a sheet (layout 2, rectangles in pixels) as XML text.
std::string frameListXML(const SheetImage& sheet, const std::string& textureFileName);

// PNG bytes of a pixmap (8-bit RGBA, straight alpha).
Bytes encodePixmapPNG(const Pixmap& pixmap);

// Draws every registered sheet and image into outDir at both scales, with
// the frame lists. A frame name in two sheets or a sheet that does not fit
// fails the build. Returns the files written.
std::vector<std::string> buildArt(const std::string& outDir);
