// contactsheet: draws every level of the track table whole into one PNG: a
// row per pack, a thumbnail of about 400 x 130 per track in its theme's
// colours with the start, the goal, water, bridges and other objects marked
// and zones outlined (ambient scenery, which the ride never meets, is left
// out like the plain images), and a caption with pack, number, file, star times and
// (given trackbot results files, as scripts/ride-all writes them) each
// mode's autopilot time. A level that cannot be read is crossed out with the
// reason in its caption.
//
//   contactsheet [--bundle DIR] [--results FILE]... OUT.png
//
// Exit status 0 when every level was drawn, 1 when one was crossed out or
// the image could not be written, 2 on a usage error.

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "GameEngineDataFile.h"
#include "GameEngineLandscapeShapeBezier.h"
#include "Theme.h"
#include "Track.h"
#include "TrackManager.h"
#include "TrackPack.h"
#include "AppPaths.h"

namespace {

// Layout in image pixels. With ten thumbnails a row, the sheet is 150 + 10 × (400 + 12) + 12 =
// 4282 wide, and each pack row takes 130 + 48 + 12 = 190.
constexpr double kThumbW = 400, kThumbH = 130, kCaptionH = 48, kGap = 12, kLabelW = 150;
constexpr int kPerRow = 10;

struct Rgb {
    double r, g, b;
};
// Splits 0xRRGGBB into channels from 0 to 1. For example, 0x22CC44 gives about 0.13, 0.8 and 0.27.
Rgb hex(uint32_t v) { return {((v >> 16) & 255) / 255.0, ((v >> 8) & 255) / 255.0, (v & 255) / 255.0}; }
void set(cairo_t* cr, Rgb c, double a = 1) { cairo_set_source_rgba(cr, c.r, c.g, c.b, a); }

struct Palette {
    Rgb skyTop, skyBottom, ground, surface;
};
// Theme names must match exactly. Any other name, including the "Wood" that main uses for a track
// without a theme, gets the last palette.
Palette paletteFor(const std::string& theme) {
    if (theme == "Desert") return {hex(0xE08A4E), hex(0xF6C78A), hex(0xA4472A), hex(0xD87A4C)};
    if (theme == "Snow") return {hex(0x0E1A33), hex(0x2C4066), hex(0xDCE6F0), hex(0xFFFFFF)};
    if (theme == "Ocean") return {hex(0x0B1630), hex(0x27406A), hex(0x4C5A70), hex(0x8FA7A0)};
    return {hex(0x6FB3E8), hex(0xCDE8F7), hex(0x7A5234), hex(0x4E9A2E)};
}

// A missing key or a value that is not a number gives the fallback. Integers go through intValue,
// so they are not read as doubles.
double num(const Value& d, const char* key, double fallback = 0) {
    const Value* v = d.find(key);
    if (!v) return fallback;
    if (v->isInteger()) return double(v->intValue());
    if (v->isNumber()) return v->doubleValue();
    return fallback;
}
std::string str(const Value& d, const char* key) {
    const Value* v = d.find(key);
    return v && v->isString() ? v->asString() : std::string();
}
// A level key of the top-level "Keys".
double levelKey(const Value& level, const char* key) {
    const Value* keys = level.find("Keys");
    if (!keys || !keys->isArray() || keys->asArray().empty()) return 0;
    return num(keys->asArray().front(), key);
}

// Terrain outlines in level points.
std::vector<std::vector<CGPoint>> outlines(const Value& level) {
    std::vector<std::vector<CGPoint>> out;
    const Value* nodes = level.find("nodes");
    if (!nodes || !nodes->isArray()) return out;
    for (const Value& n : nodes->asArray()) {
        const Value* points = n.find("Points");
        if (!points || !points->isArray() || points->asArray().empty()) continue;
        // The default is 8 samples a segment, kept within 1 to 64. For example, 100 becomes 64 and
        // 0 becomes 1.
        const int segments = std::clamp(int(num(n, "segments", 8)), 1, 64);
        std::vector<CGPoint> line;
        for (const Value& p : points->asArray()) {
            // Coordinates are halved into level points, as positions and sizes are below.
            const CGPoint m{num(p, "mainPoint.x") / 2, num(p, "mainPoint.y") / 2};
            if (line.empty()) {
                line.push_back(m);
                continue;
            }
            const CGPoint c1{num(p, "controlPoint1.x") / 2, num(p, "controlPoint1.y") / 2};
            const CGPoint c2{num(p, "controlPoint2.x") / 2, num(p, "controlPoint2.y") / 2};
            // The previous end point is taken off the line and passed to the sampler as the
            // segment's start. The sampler then appends the sampled segment to line.
            const CGPoint start = line.back();
            line.pop_back();
            GameEngineLandscapeShapeBezier::sampleSegment(start, c1, c2, m, segments, line);
        }
        out.push_back(std::move(line));
    }
    return out;
}

struct Ride {
    std::string time = "-";
};

// Draws a red X inset 10 pixels from the thumbnail's corners. Callers restore the clip first, so
// the cross is drawn unclipped.
void cross(cairo_t* cr, double x, double y) {
    cairo_set_source_rgb(cr, 0.85, 0.1, 0.1);
    cairo_set_line_width(cr, 5);
    cairo_move_to(cr, x + 10, y + 10);
    cairo_line_to(cr, x + kThumbW - 10, y + kThumbH - 10);
    cairo_move_to(cr, x + kThumbW - 10, y + 10);
    cairo_line_to(cr, x + 10, y + kThumbH - 10);
    cairo_stroke(cr);
}

// y is the text baseline, so captions are placed by the offsets of their baselines.
void text(cairo_t* cr, double x, double y, const std::string& s, double size, Rgb c, bool bold = false) {
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL,
                           bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, size);
    set(cr, c);
    cairo_move_to(cr, x, y);
    cairo_show_text(cr, s.c_str());
}

// One thumbnail; false with a reason when the level cannot be read.
bool drawLevel(cairo_t* cr, double x, double y, const std::string& path, const std::string& theme,
               std::string& reason, std::string& starText) {
    const Palette pal = paletteFor(theme);
    // The clip keeps the sky, the terrain and the markers inside the thumbnail. Every early return
    // restores it before crossing out, so save and restore stay paired.
    cairo_save(cr);
    cairo_rectangle(cr, x, y, kThumbW, kThumbH);
    cairo_clip(cr);
    cairo_pattern_t* sky = cairo_pattern_create_linear(0, y, 0, y + kThumbH);
    cairo_pattern_add_color_stop_rgb(sky, 0, pal.skyTop.r, pal.skyTop.g, pal.skyTop.b);
    cairo_pattern_add_color_stop_rgb(sky, 1, pal.skyBottom.r, pal.skyBottom.g, pal.skyBottom.b);
    cairo_set_source(cr, sky);
    cairo_paint(cr);
    cairo_pattern_destroy(sky);
    std::string error;
    // The checks run in order: missing file, unreadable file, no terrain. starText is only filled
    // once the level has been read.
    if (!std::filesystem::exists(path)) {
        reason = "no level file";
        cairo_restore(cr);
        cross(cr, x, y);
        return false;
    }
    std::optional<Value> level = GameEngineDataFile::read(path, DataFileType::Landscape, &error);
    if (!level || !level->isDictionary()) {
        reason = "unreadable level";
        cairo_restore(cr);
        cross(cr, x, y);
        return false;
    }
    starText = "";
    char buf[64];
    snprintf(buf, sizeof buf, "%g / %g / %g s", levelKey(*level, "seconds3Stars"), levelKey(*level, "seconds2Stars"),
             levelKey(*level, "seconds1Stars"));
    starText = buf;
    const auto lines = outlines(*level);
    // The view: the level's drawn extent (terrain tops), with a margin.
    double minX = 1e9, maxX = -1e9, minY = 1e9, maxY = -1e9;
    for (const auto& l : lines)
        for (const CGPoint& p : l) {
            minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
            maxY = std::max(maxY, p.y);
        }
    if (lines.empty()) {
        reason = "no terrain";
        cairo_restore(cr);
        cross(cr, x, y);
        return false;
    }
    // Tracks are long and low: the height is stretched to fill the
    // thumbnail (from y 0 to above the highest ground), the length fits.
    minY = 0;
    const double w = std::max(maxX - minX, 1.0), h = std::max(maxY + 120 - minY, 1.0);
    const double s = kThumbW / w, sy = kThumbH / h;
    auto X = [&](double px) { return x + (px - minX) * s; };
    // The y axis is flipped: level y 0 lands on the thumbnail's bottom edge.
    auto Y = [&](double py) { return y + kThumbH - (py - minY) * sy; };
    for (const auto& l : lines) {
        // Each outline is closed back to its first point, filled with the ground colour, and its
        // edge stroked in the surface colour.
        cairo_move_to(cr, X(l.front().x), Y(l.front().y));
        for (const CGPoint& p : l) cairo_line_to(cr, X(p.x), Y(p.y));
        cairo_close_path(cr);
        set(cr, pal.ground);
        cairo_fill_preserve(cr);
        set(cr, pal.surface);
        cairo_set_line_width(cr, 1.5);
        cairo_stroke(cr);
    }
    // Nodes: start, goal, water, bridges, other objects and zones.
    const Value* nodes = level->find("nodes");
    for (const Value& n : nodes->asArray()) {
        const std::string cls = str(n, "className"), name = str(n, "Name");
        const double px = num(n, "position.x") / 2, py = num(n, "position.y") / 2;
        // The size comes from size.x or else size.width, halved. Its absolute value lets mirrored
        // nodes with negative sizes still get a box.
        double sw = std::fabs(num(n, "size.x", num(n, "size.width"))) / 2;
        double sh = std::fabs(num(n, "size.y", num(n, "size.height"))) / 2;
        // Terrain nodes were drawn above.
        if (n.find("Points")) continue;
        Rgb c;
        double minSize = 3;
        bool zone = false;
        // The name "startPos" is tested before the class. The goal gets a fixed 8 × 60 post.
        // rfind(prefix, 0) == 0 matches classes starting with "Water" or "Bridge". Ambient classes
        // are skipped, other named classes turn pink, and nodes without a class are ignored.
        if (name == "startPos") c = hex(0x22CC44), minSize = 8;
        else if (cls == "Goal") c = hex(0xFF3030), sw = 8, sh = 60, minSize = 8;
        else if (cls.rfind("Water", 0) == 0) c = hex(0x2E7DFF);
        else if (cls.rfind("Bridge", 0) == 0) c = hex(0xC08040);
        else if (cls == "CameraFactor" || cls == "ScreenPosition" || cls == "GravityChanger" ||
                 cls == "BreakStrength" || cls == "PhysicDummy" || cls == "Trigger" || cls == "Emitter")
            c = hex(0xFFD400), zone = true;
        else if (cls == "PlantMover" || cls == "Waving" || cls == "Animation" || cls == "Chamois" ||
                 cls == "SoundSource")
            continue;
        else if (!cls.empty()) c = hex(0xFF66CC);
        else continue;
        // Markers keep a minimum pixel size. For example, a half-width of 20 at s = 0.1 would be 2
        // pixels wide and is raised to 3.
        const double bw = std::max(sw * s, minSize), bh = std::max(sh * sy, minSize);
        // Zones are outlined, so the ground and the objects in them show.
        if (zone) {
            // The half-pixel offset and the one-pixel shrink keep the 1-pixel stroke sharp and
            // inside the box.
            cairo_rectangle(cr, X(px) - bw / 2 + 0.5, Y(py) - bh / 2 + 0.5, std::max(bw - 1, 1.0), std::max(bh - 1, 1.0));
            set(cr, c, 0.9);
            cairo_set_line_width(cr, 1);
            cairo_stroke(cr);
            continue;
        }
        cairo_rectangle(cr, X(px) - bw / 2, Y(py) - bh / 2, bw, bh);
        set(cr, c, 0.85);
        cairo_fill(cr);
    }
    // The frame is drawn after the clip is lifted so it sits on the thumbnail's edge.
    cairo_restore(cr);
    cairo_rectangle(cr, x + 0.5, y + 0.5, kThumbW - 1, kThumbH - 1);
    cairo_set_source_rgb(cr, 0.2, 0.2, 0.2);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    return true;
}

// Prints the message and the usage line, then returns exit status 2.
int usage(const std::string& m) {
    fprintf(stderr, "contactsheet: %s\nusage: contactsheet [--bundle DIR] [--results FILE]... OUT.png\n", m.c_str());
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::string bundle, out;
    std::vector<std::string> resultFiles;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // An option missing its value, as the last argument, falls through to the "unknown option"
        // branch.
        if (a == "--bundle" && i + 1 < argc) bundle = argv[++i];
        else if (a == "--results" && i + 1 < argc) resultFiles.push_back(argv[++i]);
        else if (!a.empty() && a[0] == '-') return usage("unknown option \"" + a + "\"");
        else if (out.empty()) out = a;
        else return usage("one output file");
    }
    if (out.empty()) return usage("no output file");
    // Without --bundle, the bundle is found from this executable's own path: three folders up,
    // then app/bundle. For example, /x/build/tools/contactsheet gives /x/app/bundle.
    if (bundle.empty()) {
        std::error_code ec;
        const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
        bundle = (self.parent_path().parent_path().parent_path() / "app" / "bundle").string();
    }
    // Results are read from a fresh documents folder: nothing of a player's.
    char pattern[] = "/tmp/contactsheet-XXXXXX";
    // mkdtemp replaces the XXXXXX in place, so pattern then names the scratch folder that is
    // removed at the end.
    if (!mkdtemp(pattern)) return usage("cannot make a scratch folder");
    AppPaths::setDocumentsDirectory(pattern);
    AppPaths::setBundleDirectory(bundle);

    // Autopilot times by "pack:file" and mode.
    std::map<std::string, std::string> rides;
    for (const std::string& f : resultFiles) {
        std::ifstream in(f);
        if (!in) return usage("cannot read \"" + f + "\"");
        std::string line;
        while (std::getline(in, line)) {
            // Only lines beginning "track" and a tab are read. Their tab-separated fields are
            // split at the first '=', and fields without '=' are dropped.
            if (line.rfind("track\t", 0) != 0) continue;
            std::map<std::string, std::string> kv;
            std::istringstream ls(line);
            std::string field;
            while (std::getline(ls, field, '\t'))
                if (size_t eq = field.find('='); eq != std::string::npos) kv[field.substr(0, eq)] = field.substr(eq + 1);
            // Results for the same pack and file accumulate in one cell, separated by two spaces.
            // For example: "std 83.5  care 91.0".
            std::string& cell = rides[kv["pack"] + ":" + kv["file"]];
            if (!cell.empty()) cell += "  ";
            std::string result = kv["result"];
            // A finished ride shows its time to one decimal, so "83.456" becomes "83.5". Any other
            // result is shown as its text.
            if (result == "finished") {
                char buf[32];
                snprintf(buf, sizeof buf, "%.1f", atof(kv["time"].c_str()));
                result = buf;
            }
            // "standard" and "careful" are shortened; other modes appear as written.
            const std::string mode = kv["mode"] == "standard" ? "std" : kv["mode"] == "careful" ? "care" : kv["mode"];
            cell += mode + " " + result;
        }
    }

    TrackManager* manager = TrackManager::Instance();
    const auto& packs = manager->trackPacks();
    const double W = kLabelW + kPerRow * (kThumbW + kGap) + kGap;
    const double rowH = kThumbH + kCaptionH + kGap;
    // One row per pack under a top gap. For example, three packs give 12 + 3 × 190 = 582 pixels.
    const double H = kGap + packs.size() * rowH;
    // RGB24 has no alpha, so the sheet is painted an opaque grey first.
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, int(W), int(H));
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 0.93, 0.93, 0.9);
    cairo_paint(cr);
    int crossed = 0, drawn = 0;
    for (size_t p = 0; p < packs.size(); ++p) {
        const double y = kGap + p * rowH;
        text(cr, 10, y + kThumbH / 2, packs[p]->name(), 16, hex(0x202020), true);
        const auto& tracks = packs[p]->tracks();
        for (size_t t = 0; t < tracks.size(); ++t) {
            const Track* track = tracks[t].get();
            // The first track starts at 150 + 12 = 162, and each next one is 412 further right.
            const double x = kLabelW + kGap + t * (kThumbW + kGap);
            const std::string file = track->landscapePath();
            std::string reason, stars;
            const std::string theme = track->theme() ? track->theme()->name() : "Wood";
            // The level file is the track's landscape path under the bundle folder, plus
            // ".landscape".
            const bool ok = drawLevel(cr, x, y, bundle + "/" + file + ".landscape", theme, reason, stars);
            if (ok) ++drawn;
            else ++crossed;
            std::string caption = packs[p]->name() + " " + track->name() + "  " + file + "  " + theme;
            // The three caption baselines, at 14, 28 and 42 below the thumbnail, fit within the
            // 48-pixel caption band.
            text(cr, x, y + kThumbH + 14, caption, 12, hex(0x202020), true);
            const std::string second = ok ? "star times " + stars : "crossed out: " + reason;
            text(cr, x, y + kThumbH + 28, second, 11, ok ? hex(0x303030) : hex(0xB01010));
            // The key has the same "pack:file" form that the results parsing builds.
            auto it = rides.find(packs[p]->name() + ":" + file);
            const std::string third = it != rides.end() ? "autopilot (s): " + it->second : "autopilot: not ridden";
            text(cr, x, y + kThumbH + 42, third, 11, hex(0x303030));
        }
    }
    // The drawing context is released before the surface is written. The scratch folder is removed
    // whether or not the write succeeds.
    cairo_destroy(cr);
    const cairo_status_t status = cairo_surface_write_to_png(surface, out.c_str());
    cairo_surface_destroy(surface);
    std::error_code ec;
    std::filesystem::remove_all(pattern, ec);
    if (status != CAIRO_STATUS_SUCCESS) {
        fprintf(stderr, "contactsheet: cannot write %s\n", out.c_str());
        return 1;
    }
    printf("contactsheet: %d levels drawn, %d crossed out, into %s\n", drawn, crossed, out.c_str());
    // The image is written even when levels were crossed out, but the exit status is then 1.
    return crossed == 0 ? 0 : 1;
}
