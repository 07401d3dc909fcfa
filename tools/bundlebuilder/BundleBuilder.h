#pragma once
// Pieces of the bundle builder: font lookup and glyph rendering, bitmap-font
// pages, the statistics digit strip, particle images and the PNG/gzip
// encoders they share. Every failure is a BuildError with a one-line reason.

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "FileIO.h"

struct BuildError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A white image given by its coverage: one alpha byte per pixel, rows top first.
struct AlphaImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> alpha;

    AlphaImage() = default;
    AlphaImage(int w, int h) : width(w), height(h), alpha(size_t(w) * size_t(h), 0) {}
    uint8_t& at(int x, int y) { return alpha[size_t(y) * size_t(width) + size_t(x)]; }
    uint8_t at(int x, int y) const { return alpha[size_t(y) * size_t(width) + size_t(x)]; }
    // Copies src with its top-left corner at (x, y); the caller keeps it inside.
    void blit(const AlphaImage& src, int x, int y);
};

// 8-bit RGBA PNG of white pixels with the image's alpha.
Bytes encodeWhitePNG(const AlphaImage& image);
// A soft round white dot filling a size x size image, as PNG bytes.
Bytes drawSoftDotPNG(int size);
// gzip stream of the bytes (no name, time 0, so the output is reproducible).
Bytes gzipBytes(const Bytes& data);

// One rendered glyph in pixels: the coverage bitmap, where its top-left corner
// sits relative to the pen on the baseline (left, up) and the pen advance.
struct Glyph {
    uint32_t code = 0;
    int left = 0;
    int top = 0;
    int advance = 0;
    AlphaImage bitmap;
};

// Installed fonts, found by family and style through fontconfig, and the
// FreeType library that renders them.
class FontSource {
public:
    FontSource();
    ~FontSource();
    FontSource(const FontSource&) = delete;
    FontSource& operator=(const FontSource&) = delete;

    // Opens the face of that family and style (once) and sets its pixel size.
    // Fails when fontconfig would hand out a different font instead.
    struct Face;
    Face& face(const std::string& family, const std::string& style, int pixelSize);

    // Line metrics of a face at its current size, in whole pixels.
    static int ascender(const Face& face);
    static int lineHeight(const Face& face);
    static Glyph renderGlyph(Face& face, uint32_t code);
    // Pixels added between the two characters (0 when the font has no pair).
    static int kerning(Face& face, uint32_t first, uint32_t second);

private:
    struct State;
    std::unique_ptr<State> _state;
};

struct BitmapFontRequest {
    std::string name;  // file stem: NAME.fnt with NAME.png
    std::string family;
    std::string style;
    int pixelSize = 0;
};

struct BitmapFontFiles {
    std::string fnt;  // text of the .fnt file
    Bytes png;        // its page image
};

// Renders the characters into one page and writes the .fnt text that
// describes it (glyph rectangles, offsets, advances and kerning pairs).
BitmapFontFiles buildBitmapFont(FontSource& fonts, const BitmapFontRequest& request,
                                const std::vector<uint32_t>& characters);

struct DigitStripRequest {
    std::string family;
    std::string style;
    int pixelSize = 0;
    int width = 0, height = 0;          // image size
    int cellWidth = 0, cellHeight = 0;  // one cell per character, from the left
    std::string characters;
};

// The strip of glyph cells that the statistics labels cut their digits from.
AlphaImage buildDigitStrip(FontSource& fonts, const DigitStripRequest& request);

// Writes the particle property lists found in sourceDir into outDir, drawing
// (and, where asked, embedding) their images. Returns the files written.
std::vector<std::string> buildParticles(const std::string& sourceDir, const std::string& outDir);

// Checks CONTENT/unlockDescription.plist (when present) and writes it into
// outDir. Returns the files written.
std::vector<std::string> buildUnlockDescription(const std::string& contentDir, const std::string& outDir);

// Copies the bundle's information list and the menu description from the
// content folder, after checking each reads as a dictionary. Returns the
// files written.
std::vector<std::string> copyPropertyLists(const std::string& contentDir, const std::string& outDir);
// Copies every other menu description (NAME.menudata, checked to be a
// property list whose root is a dictionary) of a folder; the test content
// keeps its sample menus this way.
std::vector<std::string> copyMenuDescriptions(const std::string& contentDir, const std::string& outDir);
// Copies CONTENT_DIR/shaders/*.vsh and *.fsh (shader sources, UTF-8 text) to
// the bundle's top folder, where shader programs look them up.
std::vector<std::string> copyShaders(const std::string& contentDir, const std::string& outDir);

// Synthesises the sounds whose recipes are in sourceDir into outDir. Returns
// the files written.
std::vector<std::string> buildSounds(const std::string& sourceDir, const std::string& outDir);

// Writes bytes to a file, replacing it.
void writeOutput(const std::string& path, const void* data, size_t length);
inline void writeOutput(const std::string& path, const Bytes& bytes) { writeOutput(path, bytes.data(), bytes.size()); }
inline void writeOutput(const std::string& path, const std::string& text) {
    writeOutput(path, text.data(), text.size());
}

// True for a plain file name (no folder part, not "." or "..").
bool isPlainFileName(const std::string& name);

// Compiles the tracks and characters of a content folder into the bundle with
// the level compiler program; returns the files written.
std::vector<std::string> buildLevelSources(const std::string& compiler, const std::string& contentDir,
                                           const std::string& outDir);
