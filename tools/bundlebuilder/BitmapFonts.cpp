// Font lookup (fontconfig), glyph rendering (FreeType), bitmap-font pages
// with their .fnt descriptions, and the statistics digit strip.

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <strings.h>

#include "BundleBuilder.h"

// The FT_Face is released in ~FontSource; family and style are kept only to name the font in error
// messages.
struct FontSource::Face {
    FT_Face ft = nullptr;
    std::string family;
    std::string style;
};

// Faces are cached by "family:style", not by pixel size, so one file is opened per family and
// style however many sizes are requested.
struct FontSource::State {
    FT_Library library = nullptr;
    std::map<std::string, std::unique_ptr<Face>> faces;  // by "family:style"
};

namespace {

std::string describeFont(const std::string& family, const std::string& style) {
    return "\"" + family + "\" " + style;
}

// Checks every value stored under the object, not just the first, since a pattern can hold several
// names for one property; the comparison ignores case.
bool patternHasString(FcPattern* pattern, const char* object, const std::string& wanted) {
    FcChar8* value = nullptr;
    for (int i = 0; FcPatternGetString(pattern, object, i, &value) == FcResultMatch; ++i)
        if (strcasecmp(reinterpret_cast<const char*>(value), wanted.c_str()) == 0) return true;
    return false;
}

// The file of the installed font of exactly this family and style.
std::string findFontFile(const std::string& family, const std::string& style) {
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcPatternAddString(pattern, FC_STYLE, reinterpret_cast<const FcChar8*>(style.c_str()));
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    // The query pattern is no longer needed once matched; the match is destroyed only after its
    // file path has been copied into a std::string.
    FcPatternDestroy(pattern);
    std::string file;
    if (match) {
        FcChar8* path = nullptr;
        // fontconfig always answers with some font; only an exact family and
        // style will do, or the bundle would change with the machine.
        if (patternHasString(match, FC_FAMILY, family) && patternHasString(match, FC_STYLE, style) &&
            FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch)
            file = reinterpret_cast<const char*>(path);
        FcPatternDestroy(match);
    }
    if (file.empty())
        throw BuildError("font " + describeFont(family, style) +
                         " is not installed (the DejaVu fonts come with the Debian package fonts-dejavu-core)");
    return file;
}

// hex(65) gives "U+0041"; codes above 0xFFFF print with more than four digits.
std::string hex(uint32_t code) {
    char text[16];
    std::snprintf(text, sizeof text, "U+%04X", code);
    return text;
}

// FreeType metrics are 26.6 fixed point, 64 units per pixel: 832 gives 13, and 800 (12.5) rounds
// away from zero to 13.
int roundPixels(FT_Pos value26_6) { return int(std::lround(double(value26_6) / 64.0)); }

}  // namespace

// If FreeType fails to start, fontconfig is finished here, since the destructor does not run for a
// constructor that throws.
FontSource::FontSource() : _state(std::make_unique<State>()) {
    if (!FcInit()) throw BuildError("cannot start fontconfig");
    if (FT_Init_FreeType(&_state->library) != 0) {
        FcFini();
        throw BuildError("cannot start FreeType");
    }
}

// Faces go before the FreeType library that made them, then fontconfig is finished.
FontSource::~FontSource() {
    for (auto& entry : _state->faces) FT_Done_Face(entry.second->ft);
    FT_Done_FreeType(_state->library);
    FcFini();
}

// The pixel size is set on every call, on the one cached face per family and style, so a Face
// reference taken earlier takes on the size of the latest call; ascender, lineHeight and
// renderGlyph read whatever size was set last.
FontSource::Face& FontSource::face(const std::string& family, const std::string& style, int pixelSize) {
    const std::string key = family + ":" + style;
    auto found = _state->faces.find(key);
    if (found == _state->faces.end()) {
        const std::string path = findFontFile(family, style);
        auto face = std::make_unique<Face>();
        if (FT_New_Face(_state->library, path.c_str(), 0, &face->ft) != 0)
            throw BuildError("cannot open the font file " + path);
        face->family = family;
        face->style = style;
        found = _state->faces.emplace(key, std::move(face)).first;
    }
    std::unique_ptr<Face>& slot = found->second;
    // A size below 1 is rejected before FreeType sees it.
    if (pixelSize < 1 || FT_Set_Pixel_Sizes(slot->ft, 0, FT_UInt(pixelSize)) != 0)
        throw BuildError("font " + describeFont(family, style) + " cannot be set to " + std::to_string(pixelSize) +
                         " pixels");
    return *slot;
}

int FontSource::ascender(const Face& face) { return roundPixels(face.ft->size->metrics.ascender); }

int FontSource::lineHeight(const Face& face) { return roundPixels(face.ft->size->metrics.height); }

Glyph FontSource::renderGlyph(Face& face, uint32_t code) {
    // Glyph index 0 is FreeType's missing glyph, so a character the font lacks fails the build
    // instead of drawing a placeholder box.
    const FT_UInt index = FT_Get_Char_Index(face.ft, code);
    if (index == 0)
        throw BuildError("font " + describeFont(face.family, face.style) + " has no glyph for " + hex(code));
    // Unhinted outlines: hinting snaps each size to the pixel grid in its own
    // way, and the "-hd" fonts must measure twice the plain ones, so that text
    // lays out alike at both resolutions.
    if (FT_Load_Glyph(face.ft, index, FT_LOAD_NO_HINTING) != 0 ||
        FT_Render_Glyph(face.ft->glyph, FT_RENDER_MODE_NORMAL) != 0)
        throw BuildError("font " + describeFont(face.family, face.style) + " cannot render " + hex(code));
    const FT_GlyphSlot slot = face.ft->glyph;
    const FT_Bitmap& bitmap = slot->bitmap;
    // Only 8-bit gray bitmaps with top-down rows are accepted; each row is copied from its pitch
    // offset, because pitch can exceed the bitmap width.
    if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY || bitmap.pitch < 0)
        throw BuildError("font " + describeFont(face.family, face.style) + " rendered " + hex(code) +
                         " in an unexpected pixel format");
    Glyph glyph;
    glyph.code = code;
    glyph.left = slot->bitmap_left;
    glyph.top = slot->bitmap_top;
    glyph.advance = roundPixels(slot->advance.x);
    glyph.bitmap = AlphaImage(int(bitmap.width), int(bitmap.rows));
    for (unsigned row = 0; row < bitmap.rows; ++row)
        std::copy_n(bitmap.buffer + size_t(row) * size_t(bitmap.pitch), bitmap.width,
                    &glyph.bitmap.at(0, int(row)));
    return glyph;
}

// Returns 0 when the font has no kerning table or the lookup fails; unfitted kerning is not
// snapped to the grid, matching the unhinted glyphs.
int FontSource::kerning(Face& face, uint32_t first, uint32_t second) {
    if (!FT_HAS_KERNING(face.ft)) return 0;
    FT_Vector delta{};
    if (FT_Get_Kerning(face.ft, FT_Get_Char_Index(face.ft, first), FT_Get_Char_Index(face.ft, second),
                       FT_KERNING_UNFITTED, &delta) != 0)
        return 0;
    return roundPixels(delta.x);
}

namespace {

// Blank pixels around the page's edge and between neighbouring glyphs, so
// that filtering a scaled glyph never picks up its neighbour.
constexpr int kPageMargin = 1;
constexpr int kGlyphSpacing = 2;

struct Placement {
    int x = 0, y = 0;
};

// Packs the glyphs in rows, tallest first, into the smallest square-or-wider
// power-of-two page. Glyphs without pixels keep (0, 0).
std::vector<Placement> packGlyphs(const std::vector<Glyph>& glyphs, int* pageWidth, int* pageHeight) {
    std::vector<size_t> order;
    for (size_t i = 0; i < glyphs.size(); ++i)
        if (glyphs[i].bitmap.width > 0 && glyphs[i].bitmap.height > 0) order.push_back(i);
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        const AlphaImage& ia = glyphs[a].bitmap;
        const AlphaImage& ib = glyphs[b].bitmap;
        if (ia.height != ib.height) return ia.height > ib.height;
        return ia.width > ib.width;
    });
    for (int width = 64; width <= 4096; width *= 2) {
        std::vector<Placement> placed(glyphs.size());
        int x = kPageMargin, y = kPageMargin, rowHeight = 0;
        bool fits = true;
        for (size_t i : order) {
            const AlphaImage& bitmap = glyphs[i].bitmap;
            // A glyph wider than the page minus both margins cannot fit at this width, so the next
            // width is tried.
            if (bitmap.width + 2 * kPageMargin > width) {
                fits = false;
                break;
            }
            if (x + bitmap.width + kPageMargin > width) {
                x = kPageMargin;
                y += rowHeight + kGlyphSpacing;
                rowHeight = 0;
            }
            placed[i] = {x, y};
            x += bitmap.width + kGlyphSpacing;
            rowHeight = std::max(rowHeight, bitmap.height);
        }
        if (!fits) continue;
        // The used height is rounded up to a power of two, for example 70 becomes 128; at width 64
        // that is taller than wide, so the page is widened instead.
        const int used = y + rowHeight + kPageMargin;
        int height = 1;
        while (height < used) height *= 2;
        if (height <= width) {
            *pageWidth = width;
            *pageHeight = height;
            return placed;
        }
    }
    // Reached when even width 4096 needs a taller page or a glyph wider than 4094 pixels.
    throw BuildError("the glyphs do not fit on a 4096 x 4096 page");
}

// Formats one line into a fixed buffer; snprintf cuts any line longer than 511 characters.
void appendLine(std::string& out, const char* format, auto... values) {
    char line[512];
    std::snprintf(line, sizeof line, format, values...);
    out += line;
    out += '\n';
}

}  // namespace

// Every character is rendered at the requested size in the given order, which is also the order of
// the char lines; any missing glyph fails the whole font.
BitmapFontFiles buildBitmapFont(FontSource& fonts, const BitmapFontRequest& request,
                                const std::vector<uint32_t>& characters) {
    FontSource::Face& face = fonts.face(request.family, request.style, request.pixelSize);
    std::vector<Glyph> glyphs;
    glyphs.reserve(characters.size());
    for (uint32_t code : characters) glyphs.push_back(FontSource::renderGlyph(face, code));

    int pageWidth = 0, pageHeight = 0;
    const std::vector<Placement> placed = packGlyphs(glyphs, &pageWidth, &pageHeight);
    AlphaImage page(pageWidth, pageHeight);
    // Glyphs without pixels have placement (0, 0) and an empty bitmap.
    for (size_t i = 0; i < glyphs.size(); ++i) page.blit(glyphs[i].bitmap, placed[i].x, placed[i].y);

    // yoffset is measured from the top of the line: with base 13 and a glyph top of 10 pixels
    // above the baseline, yoffset is 3.
    const int base = FontSource::ascender(face);
    // The flags come from words in the style: "Bold Oblique" gives bold=1 and italic=1.
    const bool bold = request.style.find("Bold") != std::string::npos;
    const bool italic = request.style.find("Oblique") != std::string::npos ||
                        request.style.find("Italic") != std::string::npos;
    std::string fnt;
    // The keys stay in this order: readers take the values by position.
    appendLine(fnt,
               "info face=\"%s\" size=%d bold=%d italic=%d charset=\"\" unicode=1 stretchH=100 smooth=1 aa=1 "
               "padding=0,0,0,0 spacing=%d,%d",
               request.family.c_str(), request.pixelSize, bold ? 1 : 0, italic ? 1 : 0, kGlyphSpacing, kGlyphSpacing);
    appendLine(fnt, "common lineHeight=%d base=%d scaleW=%d scaleH=%d pages=1 packed=0", FontSource::lineHeight(face),
               base, pageWidth, pageHeight);
    appendLine(fnt, "page id=0 file=\"%s.png\"", request.name.c_str());
    appendLine(fnt, "chars count=%zu", glyphs.size());
    for (size_t i = 0; i < glyphs.size(); ++i) {
        const Glyph& g = glyphs[i];
        appendLine(fnt, "char id=%u x=%d y=%d width=%d height=%d xoffset=%d yoffset=%d xadvance=%d page=0 chnl=15",
                   g.code, placed[i].x, placed[i].y, g.bitmap.width, g.bitmap.height, g.left, base - g.top,
                   g.advance);
    }
    std::string kernings;
    size_t kerningCount = 0;
    // Every ordered pair of characters is looked up and only nonzero amounts are kept; they go to
    // a separate string because their count line must come before them.
    for (uint32_t first : characters)
        for (uint32_t second : characters)
            if (int amount = FontSource::kerning(face, first, second); amount != 0) {
                appendLine(kernings, "kerning first=%u second=%u amount=%d", first, second, amount);
                ++kerningCount;
            }
    appendLine(fnt, "kernings count=%zu", kerningCount);
    fnt += kernings;

    return {std::move(fnt), encodeWhitePNG(page)};
}

// The cells must fit the image: for example, ten characters at cellWidth 12 need a width of at
// least 120, and cellHeight may not exceed the height.
AlphaImage buildDigitStrip(FontSource& fonts, const DigitStripRequest& request) {
    if (request.cellWidth < 1 || request.cellHeight < 1 || request.cellHeight > request.height ||
        int(request.characters.size()) * request.cellWidth > request.width)
        throw BuildError("the digit cells do not fit in a " + std::to_string(request.width) + " x " +
                         std::to_string(request.height) + " image");
    FontSource::Face& face = fonts.face(request.family, request.style, request.pixelSize);
    // The digits sit centred in their cells, all on one baseline.
    const int digitHeight = FontSource::renderGlyph(face, '0').top;
    const int baseline = (request.cellHeight + digitHeight) / 2;
    AlphaImage image(request.width, request.height);
    for (size_t i = 0; i < request.characters.size(); ++i) {
        // The character goes through uint8_t, so bytes above 127 are looked up as codes 128 to 255
        // rather than as negative values.
        const Glyph glyph = FontSource::renderGlyph(face, uint8_t(request.characters[i]));
        // Centres the bitmap's width in the cell without using the glyph's left bearing: with
        // cellWidth 12, width 8 and i=2, x = 24 + 2 = 26.
        const int x = int(i) * request.cellWidth + (request.cellWidth - glyph.bitmap.width) / 2;
        const int y = baseline - glyph.top;
        // Each glyph must lie inside its own cell; rows below cellHeight are never drawn into.
        if (glyph.bitmap.width > request.cellWidth || y < 0 || y + glyph.bitmap.height > request.cellHeight)
            throw BuildError("glyph " + hex(uint8_t(request.characters[i])) + " at " +
                             std::to_string(request.pixelSize) + " pixels does not fit a " +
                             std::to_string(request.cellWidth) + " x " + std::to_string(request.cellHeight) +
                             " cell");
        image.blit(glyph.bitmap, x, y);
    }
    return image;
}
