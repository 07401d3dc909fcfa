// Sprite-sheet packing: drawn frames into one power-of-two image, and the
// frame list that tells the game where each one is.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>

#include "Art.h"
#include "PropertyList.h"

namespace {

// Lets unique_ptr destroy cairo surfaces, so a BuildError thrown after a surface is created still
// frees it.
struct SurfaceDeleter {
    void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};

// Cairo's PNG stream callback: the closure is the Bytes buffer being filled, each chunk is
// appended in turn, and success is always reported.
cairo_status_t appendToBytes(void* closure, const unsigned char* data, unsigned int length) {
    auto* out = static_cast<Bytes*>(closure);
    out->insert(out->end(), data, data + length);
    return CAIRO_STATUS_SUCCESS;
}

// One frame's cell in the sheet: the frame plus its padding on every side.
struct Cell {
    // This is the frame's position in the frames vector, kept because the cells are re-sorted
    // before packing.
    size_t index;  // into the frame list
    int width, height;
    // Top-left corner of the padded cell, set by shelfPack. The frame's own pixels start
    // kSheetPadding further in.
    int x = 0, y = 0;
};

// Shelf packing: cells in rows from the top, left to right, each row as tall
// as its first (tallest) cell. True when all fit in width x height.
bool shelfPack(std::vector<Cell>& cells, int width, int height) {
    // Example at width 64 with cells 40, 30 and 20 wide and 10 tall: 40 goes to (0,0); 40+30
    // exceeds 64, so 30 opens a row at (0,10); 20 fits beside it at (30,10).
    int x = 0, y = 0, rowHeight = 0;
    for (Cell& cell : cells) {
        if (cell.width > width) return false;
        if (x + cell.width > width) {
            y += rowHeight;
            x = 0;
            rowHeight = 0;
        }
        // The cells arrive tallest first, so a row's first cell sets its height. A failed attempt
        // leaves some cells placed, but the next successful call assigns every cell again.
        if (y + cell.height > height) return false;
        cell.x = x;
        cell.y = y;
        x += cell.width;
        rowHeight = std::max(rowHeight, cell.height);
    }
    return true;
}

// The frame's argb is row-major with width pixels per row. The caller guarantees the frame lies
// inside the sheet.
void copyFrame(Pixmap& sheet, const Pixmap& frame, int left, int top) {
    for (int y = 0; y < frame.height; ++y)
        std::copy_n(&frame.argb[size_t(y) * size_t(frame.width)], frame.width, &sheet.at(left, top + y));
}

// Fills the padding around the frame at (left, top) with its nearest edge
// pixels, so that filtering at the frame's border never picks up a neighbour.
void extrude(Pixmap& sheet, int left, int top, int width, int height, int pad) {
    // Walks the frame rectangle grown by pad on every side and skips the inside. Each outer pixel
    // copies the clamped nearest frame pixel, so with pad 2 the pixel at (left-2, top-1) takes the
    // frame's top-left pixel.
    for (int y = top - pad; y < top + height + pad; ++y) {
        const int sy = std::clamp(y, top, top + height - 1);
        for (int x = left - pad; x < left + width + pad; ++x) {
            if (x >= left && x < left + width && y >= top && y < top + height) continue;
            const int sx = std::clamp(x, left, left + width - 1);
            sheet.at(x, y) = sheet.at(sx, sy);
        }
    }
}

// %g drops trailing zeros, giving text such as {12,7.5}.
std::string pointString(double x, double y) {
    char text[64];
    std::snprintf(text, sizeof text, "{%g,%g}", x, y);
    return text;
}

}  // namespace

// Rounds up to whole pixels, with at least 1: 10.2 points at scale 2 gives 21 pixels. The tiny
// subtraction keeps a product that should be whole, but lands just above it through floating-point
// error, from gaining a pixel.
int pixelLength(double points, double scale) {
    return std::max(1, int(std::ceil(points * scale - 1e-9)));
}

Pixmap drawPixmap(double width, double height, double scale, const DrawFunction& draw) {
    // The negated comparisons also reject NaN sizes.
    if (!(width > 0) || !(height > 0) || width > kMaxSheetSide || height > kMaxSheetSide)
        throw BuildError("a drawing's size must be within 1 to " + std::to_string(kMaxSheetSide) + " points");
    const int pw = pixelLength(width, scale), ph = pixelLength(height, scale);
    std::unique_ptr<cairo_surface_t, SurfaceDeleter> surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pw, ph));
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS)
        throw BuildError("cannot create a " + std::to_string(pw) + " x " + std::to_string(ph) + " image");
    cairo_t* cr = cairo_create(surface.get());
    // Scaling lets the drawing code work in points while the surface has pw x ph pixels. The clip
    // confines the drawing to the requested point rectangle.
    cairo_scale(cr, scale, scale);
    cairo_rectangle(cr, 0, 0, width, height);
    cairo_clip(cr);
    if (draw) draw(cr, scale);
    // Cairo records errors in the context, so the status is read before the context is destroyed.
    const cairo_status_t status = cairo_status(cr);
    cairo_destroy(cr);
    if (status != CAIRO_STATUS_SUCCESS)
        throw BuildError(std::string("drawing failed: ") + cairo_status_to_string(status));
    // The surface is flushed before its raw memory is read. Rows lie stride bytes apart, which may
    // exceed 4·pw, so each row is copied on its own.
    cairo_surface_flush(surface.get());
    Pixmap out(pw, ph);
    const unsigned char* data = cairo_image_surface_get_data(surface.get());
    const int stride = cairo_image_surface_get_stride(surface.get());
    for (int y = 0; y < ph; ++y)
        std::copy_n(reinterpret_cast<const uint32_t*>(data + size_t(y) * size_t(stride)), pw, &out.at(0, y));
    return out;
}

// The frame names must be unique. The returned frames are sorted by name, and each anchor is
// matched to its frame by the frame's position in the input.
SheetImage packSheet(const std::string& sheetName, std::vector<std::pair<std::string, Pixmap>> frames,
                     const std::vector<std::optional<ArtAnchor>>& anchors) {
    std::set<std::string> names;
    for (const auto& [name, pixmap] : frames)
        if (!names.insert(name).second) throw BuildError("sheet " + sheetName + ": the frame " + name + " is drawn twice");

    std::vector<Cell> cells;
    int64_t area = 0;
    for (size_t i = 0; i < frames.size(); ++i) {
        const Pixmap& p = frames[i].second;
        // The padding goes on both sides, so a 30x20 frame with padding 2 takes a 34x24 cell.
        cells.push_back({i, p.width + 2 * kSheetPadding, p.height + 2 * kSheetPadding});
        // The summed cell area is a lower bound: any sheet smaller than it is skipped without
        // trying to pack.
        area += int64_t(cells.back().width) * cells.back().height;
    }
    // Tallest first, then widest, then by name: the order alone fixes the layout.
    std::sort(cells.begin(), cells.end(), [&](const Cell& a, const Cell& b) {
        if (a.height != b.height) return a.height > b.height;
        if (a.width != b.width) return a.width > b.width;
        return frames[a.index].first < frames[b.index].first;
    });

    // Every power-of-two size from the smallest, by area, squarer first.
    std::vector<std::pair<int, int>> sizes;
    // Both sides double from kMinSheetSide up to kMaxSheetSide, giving every width-height pair.
    for (int w = kMinSheetSide; w <= kMaxSheetSide; w *= 2)
        for (int h = kMinSheetSide; h <= kMaxSheetSide; h *= 2) sizes.push_back({w, h});
    // Smaller area comes first. At equal area the squarer size wins, then the wider one, so among
    // 128x32, 64x64 and 32x128 the order is 64x64, 128x32, 32x128.
    std::sort(sizes.begin(), sizes.end(), [](auto a, auto b) {
        const int64_t areaA = int64_t(a.first) * a.second, areaB = int64_t(b.first) * b.second;
        if (areaA != areaB) return areaA < areaB;
        const int skewA = std::abs(a.first - a.second), skewB = std::abs(b.first - b.second);
        if (skewA != skewB) return skewA < skewB;
        return a.first > b.first;
    });
    std::optional<std::pair<int, int>> chosen;
    for (auto [w, h] : sizes) {
        if (int64_t(w) * h < area) continue;
        // The first size in that order that packs is used, so the result is the smallest workable
        // sheet.
        if (shelfPack(cells, w, h)) {
            chosen = {w, h};
            break;
        }
    }
    if (!chosen)
        throw BuildError("sheet " + sheetName + ": " + std::to_string(frames.size()) + " frames do not fit in " +
                         std::to_string(kMaxSheetSide) + " x " + std::to_string(kMaxSheetSide) + " pixels");

    SheetImage sheet;
    sheet.pixels = Pixmap(chosen->first, chosen->second);
    for (const Cell& cell : cells) {
        const auto& [name, pixmap] = frames[cell.index];
        // The frame is placed inside its cell, and the padding ring around it is then filled by
        // extrude.
        const int left = cell.x + kSheetPadding, top = cell.y + kSheetPadding;
        copyFrame(sheet.pixels, pixmap, left, top);
        extrude(sheet.pixels, left, top, pixmap.width, pixmap.height, kSheetPadding);
        PlacedFrame placed{name, left, top, pixmap.width, pixmap.height, {}};
        // The anchors run parallel to the input frames. An anchor list shorter than the frames
        // leaves the remaining frames without an anchor.
        if (cell.index < anchors.size()) placed.anchor = anchors[cell.index];
        sheet.frames.push_back(std::move(placed));
    }
    // Sorting by name makes the frame list independent of the packing order.
    std::sort(sheet.frames.begin(), sheet.frames.end(),
              [](const PlacedFrame& a, const PlacedFrame& b) { return a.name < b.name; });
    return sheet;
}

// Writes a format 2 frame list. Frames are never rotated or trimmed, so the offset is zero,
// sourceColorRect covers the whole frame, and sourceSize equals the frame size.
std::string frameListXML(const SheetImage& sheet, const std::string& textureFileName) {
    Value::Dictionary frames;
    for (const PlacedFrame& f : sheet.frames) {
        char rect[96];
        std::snprintf(rect, sizeof rect, "{{%d,%d},{%d,%d}}", f.x, f.y, f.width, f.height);
        Value entry = Value::dictionary({
            {"frame", Value(std::string(rect))},
            {"offset", Value(std::string("{0,0}"))},
            {"rotated", Value(false)},
            {"sourceColorRect", Value("{{0,0}," + pointString(f.width, f.height) + "}")},
            {"sourceSize", Value(pointString(f.width, f.height))},
        });
        // An anchor is written only for frames that have one.
        if (f.anchor) entry.set("anchor", Value(pointString(f.anchor->x, f.anchor->y)));
        frames.emplace(f.name, std::move(entry));
    }
    Value list = Value::dictionary({
        {"frames", Value(std::move(frames))},
        {"metadata", Value::dictionary({
                         {"format", Value(int64_t(2))},
                         {"textureFileName", Value(textureFileName)},
                         {"size", Value(pointString(sheet.pixels.width, sheet.pixels.height))},
                     })},
    });
    return PropertyList::toXML(list);
}

// Fills a fresh cairo surface row by row, honouring its stride, and then encodes it through
// appendToBytes.
Bytes encodePixmapPNG(const Pixmap& pixmap) {
    std::unique_ptr<cairo_surface_t, SurfaceDeleter> surface(
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pixmap.width, pixmap.height));
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) throw BuildError("cannot create an image");
    cairo_surface_flush(surface.get());
    unsigned char* data = cairo_image_surface_get_data(surface.get());
    const int stride = cairo_image_surface_get_stride(surface.get());
    for (int y = 0; y < pixmap.height; ++y)
        std::copy_n(&pixmap.argb[size_t(y) * size_t(pixmap.width)], pixmap.width,
                    reinterpret_cast<uint32_t*>(data + size_t(y) * size_t(stride)));
    // Cairo must be told when its memory was written directly, before it encodes the surface.
    cairo_surface_mark_dirty(surface.get());
    Bytes out;
    if (cairo_surface_write_to_png_stream(surface.get(), appendToBytes, &out) != CAIRO_STATUS_SUCCESS)
        throw BuildError("cannot encode a PNG image");
    return out;
}
