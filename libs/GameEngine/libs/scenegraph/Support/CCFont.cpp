/*
 * Loads installed fonts by name, measures UTF-8 text and rasterises it into an 8-bit coverage
 * buffer. fontconfig turns a name into a font file, and FreeType opens a face sized so one point
 * is one pixel. layout splits text into paragraphs and then lines, either wrapping or truncating
 * with an ellipsis, and trims lines to the height. sizeWithString and drawString both run layout
 * and then measure or paint its lines. Widths inside layout are FreeType 26.6 fixed point (1/64
 * pixel) and are converted to pixels only on output. One process-wide mutex guards all FreeType
 * and fontconfig use: the public entry points and the destructor take it, and advance and layout
 * expect it held.
 */
#include "CCFont.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cmath>
#include <map>
#include <mutex>
#include <unordered_map>
#include <utility>

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include "UTF8.h"

namespace {

// FreeType and fontconfig are used from one thread at a time.
std::mutex& fontMutex() {
    static std::mutex m;
    return m;
}

FT_Library freeTypeLibrary() {
    // Initialisation is attempted once. A failure leaves the library null for good, and
    // fontWithName then returns null.
    static FT_Library library = [] {
        FT_Library lib = nullptr;
        if (FT_Init_FreeType(&lib) != 0) lib = nullptr;
        return lib;
    }();
    return library;
}

// index selects a face inside a font file that holds several.
struct FontFile {
    std::string path;
    int index = 0;
};

// Finds the installed font closest to a name such as "Arial" or
// "Helvetica-BoldOblique". Called with the font mutex held.
bool matchFontFile(const std::string& name, FontFile& out) {
    // Only successful matches are cached, so a name that failed is queried again next time.
    static std::map<std::string, FontFile> cache;
    if (auto it = cache.find(name); it != cache.end()) {
        out = it->second;
        return true;
    }
    static const bool initialised = [] {
        if (!FcInit()) return false;
        // Releases fontconfig's caches at exit.
        std::atexit(FcFini);
        return true;
    }();
    if (!initialised) return false;
    std::string family = name, style;
    // The name is split at its first dash: "Helvetica-BoldOblique" asks for family Helvetica with
    // bold weight and italic slant. A leading dash keeps the whole name as the family.
    if (auto dash = name.find('-'); dash != std::string::npos && dash > 0) {
        family = name.substr(0, dash);
        style = name.substr(dash + 1);
    }
    FcPattern* pattern = FcPatternCreate();
    if (!pattern) return false;
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    if (style.find("Bold") != std::string::npos) FcPatternAddInteger(pattern, FC_WEIGHT, FC_WEIGHT_BOLD);
    if (style.find("Italic") != std::string::npos || style.find("Oblique") != std::string::npos)
        FcPatternAddInteger(pattern, FC_SLANT, FC_SLANT_ITALIC);
    // The substitution steps fill in defaults and aliases, and FcFontMatch returns the closest
    // installed font. An unknown family still yields some file.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    if (!match) return false;
    FcChar8* file = nullptr;
    int index = 0;
    // file points into match, so it is copied into out.path before match is destroyed below.
    bool found = FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file;
    if (found) {
        FcPatternGetInteger(match, FC_INDEX, 0, &index);
        out.path = reinterpret_cast<const char*>(file);
        out.index = index;
        cache[name] = out;
    }
    FcPatternDestroy(match);
    return found;
}

constexpr char32_t kEllipsis = 0x2026;

// Converts pixels to 26.6: 100.5 px gives 6432. NaN or very large widths give INT64_MAX / 2, an
// effectively unlimited width that leaves room for adding advances without overflow. Negative
// widths give 0.
int64_t toFixed(double pixels) {
    if (!(pixels < double(INT64_MAX / 128))) return INT64_MAX / 2;
    return std::max<int64_t>(0, std::llround(pixels * 64.0));
}

}  // namespace

struct CCFont::Face {
    FT_Face face = nullptr;
    // Advances are kept in 26.6 per code point. The map is mutable so the const layout can fill
    // it.
    mutable std::unordered_map<char32_t, int64_t> advances;
};

Ref<CCFont> CCFont::fontWithName(const std::string& name, double size) {
    // A NaN size fails the !(size > 0) test, as do zero and negative sizes.
    if (name.empty() || !(size > 0) || size > 4096) return nullptr;
    std::lock_guard<std::mutex> lock(fontMutex());
    FT_Library library = freeTypeLibrary();
    if (!library) return nullptr;
    FontFile file;
    if (!matchFontFile(name, file)) return nullptr;
    FT_Face face = nullptr;
    if (FT_New_Face(library, file.path.c_str(), file.index, &face) != 0) return nullptr;
    // At 72 dpi the character size in points equals pixels, and it is given in 26.6. On failure
    // the face is released before returning.
    if (FT_Set_Char_Size(face, 0, FT_F26Dot6(std::lround(size * 64)), 72, 72) != 0) {
        FT_Done_Face(face);
        return nullptr;
    }
    Ref<CCFont> font(new CCFont());
    font->_face = std::make_unique<Face>();
    font->_face->face = face;
    font->_name = name;
    font->_size = size;
    // Face metrics are in 26.6 and are rounded up to whole pixels for line spacing.
    font->_lineHeight = std::ceil(face->size->metrics.height / 64.0);
    font->_ascender = std::ceil(face->size->metrics.ascender / 64.0);
    return font;
}

CCFont::~CCFont() {
    if (_face && _face->face) {
        // The face belongs to the shared library, so releasing it takes the same lock as every
        // other FreeType call.
        std::lock_guard<std::mutex> lock(fontMutex());
        FT_Done_Face(_face->face);
    }
}

// Called with the font mutex held.
int64_t CCFont::advance(char32_t c) const {
    auto& cache = _face->advances;
    if (auto it = cache.find(c); it != cache.end()) return it->second;
    int64_t adv = 0;
    // A glyph that fails to load is cached with zero width and takes no horizontal space.
    if (FT_Load_Char(_face->face, c, FT_LOAD_DEFAULT) == 0) adv = _face->face->glyph->advance.x;
    cache.emplace(c, adv);
    return adv;
}

// Called with the font mutex held.
std::vector<CCFont::Line> CCFont::layout(const std::string& text, double maxWidth, double maxHeight,
                                         int32_t lineBreakMode) const {
    const std::vector<char32_t> chars = decodeUTF8(text);
    const int64_t limit = toFixed(maxWidth);
    std::vector<Line> lines;

    // Paragraphs are separated by "\n", "\r\n" or "\r".
    std::vector<std::vector<char32_t>> paragraphs(1);
    // "a\r\nb\n" yields paragraphs "a", "b" and "": a trailing line break adds an empty paragraph.
    for (size_t i = 0; i < chars.size(); ++i) {
        if (chars[i] == '\r' || chars[i] == '\n') {
            if (chars[i] == '\r' && i + 1 < chars.size() && chars[i + 1] == '\n') ++i;
            paragraphs.emplace_back();
        } else {
            paragraphs.back().push_back(chars[i]);
        }
    }
    // Empty text returns no lines at all, rather than the single empty paragraph built above.
    if (chars.empty()) return lines;

    auto widthOf = [this](const std::vector<char32_t>& g, size_t from, size_t to) {
        int64_t w = 0;
        for (size_t i = from; i < to; ++i) w += advance(g[i]);
        return w;
    };
    auto isSpace = [](char32_t c) { return c == ' ' || c == '\t'; };

    for (const auto& para : paragraphs) {
        // Word wrap, character wrap and any out-of-range mode wrap. Clip and the truncation modes
        // keep exactly one line per paragraph.
        const bool wraps = lineBreakMode == kCCLineBreakModeWordWrap ||
                           lineBreakMode == kCCLineBreakModeCharacterWrap || lineBreakMode < 0 ||
                           lineBreakMode > kCCLineBreakModeMiddleTruncation;
        if (!wraps) {
            Line line;
            line.glyphs = para;
            line.width = widthOf(para, 0, para.size());
            // Clip keeps the whole overlong line and leaves cutting it to drawString's clipping.
            if (line.width > limit && lineBreakMode != kCCLineBreakModeClip) {
                // Shorten with an ellipsis so that the line fits.
                const int64_t room = limit - advance(kEllipsis);
                size_t head = 0, tail = 0;  // glyphs kept from the start and from the end
                int64_t used = 0;
                const size_t n = para.size();
                if (lineBreakMode == kCCLineBreakModeTailTruncation) {
                    while (head < n && used + advance(para[head]) <= room) used += advance(para[head++]);
                } else if (lineBreakMode == kCCLineBreakModeHeadTruncation) {
                    while (tail < n && used + advance(para[n - 1 - tail]) <= room)
                        used += advance(para[n - 1 - tail++]);
                } else {
                    // Middle truncation takes glyphs alternately from both ends and stops at the
                    // first that does not fit. For "abcdef" with room for three glyphs it gives
                    // "ab…f".
                    bool front = true;
                    while (head + tail < n) {
                        char32_t c = front ? para[head] : para[n - 1 - tail];
                        if (used + advance(c) > room) break;
                        used += advance(c);
                        (front ? head : tail)++;
                        front = !front;
                    }
                }
                line.glyphs.assign(para.begin(), para.begin() + head);
                line.glyphs.push_back(kEllipsis);
                line.glyphs.insert(line.glyphs.end(), para.end() - tail, para.end());
                // The width is recomputed so it includes the ellipsis.
                line.width = widthOf(line.glyphs, 0, line.glyphs.size());
            }
            lines.push_back(std::move(line));
            continue;
        }
        // Greedy wrapping. Spaces never start a new line: they hang at the end
        // of the line they follow, outside its width.
        const size_t n = para.size();
        // An empty paragraph still produces one empty line, so blank lines keep their height.
        if (n == 0) lines.push_back(Line{});
        size_t start = 0;
        while (start < n) {
            int64_t w = 0;
            size_t i = start;
            size_t wordStart = SIZE_MAX;  // last word start after a space within the line
            while (i < n) {
                const char32_t c = para[i];
                const int64_t a = advance(c);
                // The first glyph of a line is always taken, even when it alone is wider than the
                // limit, so every pass advances.
                if (!isSpace(c) && i > start && w + a > limit) break;
                if (!isSpace(c) && i > start && isSpace(para[i - 1])) wordStart = i;
                w += a;
                ++i;
            }
            size_t end = i;
            // A break inside a word backs up to the last word start on the line. For "hello world"
            // where only "hello wor" fits, the line is "hello" and the next starts at "world". A
            // single overlong word has no word start, so it breaks mid-word.
            if (i < n && !isSpace(para[i - 1]) && lineBreakMode == kCCLineBreakModeWordWrap &&
                wordStart != SIZE_MAX)
                end = wordStart;
            size_t visibleEnd = end;
            while (visibleEnd > start && isSpace(para[visibleEnd - 1])) --visibleEnd;
            Line line;
            line.glyphs.assign(para.begin() + start, para.begin() + visibleEnd);
            line.width = widthOf(para, start, visibleEnd);
            lines.push_back(std::move(line));
            start = end;
        }
    }
    // Only the lines that fit in the height are kept, but always the first.
    if (_lineHeight > 0 && maxHeight < double(SIZE_MAX)) {
        const double fit = std::floor(maxHeight / _lineHeight);
        // With maxHeight 50 and line height 16 three lines are kept. A fit below 1, or NaN, still
        // keeps one line.
        const size_t keep = !(fit >= 1) ? 1 : fit >= double(lines.size()) ? lines.size() : size_t(fit);
        lines.resize(std::min(lines.size(), keep));
    }
    return lines;
}

CGSize CCFont::sizeWithString(const std::string& text, CGSize constraint, int32_t lineBreakMode) const {
    std::lock_guard<std::mutex> lock(fontMutex());
    const auto lines = layout(text, constraint.width, constraint.height, lineBreakMode);
    int64_t widest = 0;
    for (const auto& l : lines) widest = std::max(widest, l.width);
    // Width is rounded up to whole pixels. Height is the line count times the line height, so
    // empty text measures 0 by 0.
    return CGSize{std::ceil(widest / 64.0), double(lines.size()) * _lineHeight};
}

void CCFont::drawString(const std::string& text, CGRect rect, int32_t lineBreakMode, int32_t alignment,
                        uint8_t* buffer, uint32_t width, uint32_t height) const {
    if (!buffer) return;
    std::lock_guard<std::mutex> lock(fontMutex());
    const auto lines = layout(text, rect.size.width, rect.size.height, lineBreakMode);
    FT_Face face = _face->face;
    const int64_t rectWidth = toFixed(rect.size.width);
    const double clipLeft = std::max(0.0, std::floor(rect.origin.x));
    const double clipRight = std::min(double(width), std::ceil(rect.origin.x + rect.size.width));
    for (size_t li = 0; li < lines.size(); ++li) {
        const Line& line = lines[li];
        int64_t offset = 0;
        // Alignment 1 centres and 2 right-aligns within the rect width. Any other value
        // left-aligns.
        if (alignment == 1)
            offset = (rectWidth - line.width) / 2;
        else if (alignment == 2)
            offset = rectWidth - line.width;
        int64_t pen = std::llround(rect.origin.x * 64.0) + offset;
        // y grows downward: the baseline of line li is the rect top plus li line heights plus the
        // ascender.
        const long baseline = std::lround(rect.origin.y + double(li) * _lineHeight + _ascender);
        for (char32_t c : line.glyphs) {
            if (FT_Load_Char(face, c, FT_LOAD_RENDER) != 0) continue;
            const FT_GlyphSlot g = face->glyph;
            const FT_Bitmap& bm = g->bitmap;
            // The pen is rounded to the nearest whole pixel before the glyph's left bearing is
            // added.
            const long x0 = long((pen + 32) >> 6) + g->bitmap_left;
            const long y0 = baseline - g->bitmap_top;
            // Only grayscale bitmaps are painted. Other formats are skipped, but the pen still
            // advances.
            if (bm.pixel_mode == FT_PIXEL_MODE_GRAY) {
                for (unsigned row = 0; row < bm.rows; ++row) {
                    const long y = y0 + long(row);
                    if (y < 0 || y >= long(height)) continue;
                    // The row start uses the signed pitch, so bottom-up bitmaps with a negative
                    // pitch are read correctly.
                    const unsigned char* src = bm.buffer + long(row) * bm.pitch;
                    for (unsigned col = 0; col < bm.width; ++col) {
                        const long x = x0 + long(col);
                        // Columns are clipped to the rect's horizontal span within the buffer, and
                        // rows are clipped to the buffer.
                        if (x < long(clipLeft) || x >= long(clipRight)) continue;
                        uint8_t& dst = buffer[size_t(y) * width + size_t(x)];
                        // Taking the maximum keeps overlapping glyph edges from adding past full
                        // coverage.
                        dst = std::max<uint8_t>(dst, src[col]);
                    }
                }
            }
            pen += g->advance.x;
        }
    }
}
