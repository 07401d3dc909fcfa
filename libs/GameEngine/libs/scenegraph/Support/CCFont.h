#pragma once
// A system font at one size, with the text measuring and drawing that text
// textures use. Fonts are found through fontconfig: a name the system does
// not have ("Marker Felt", "Helvetica-Bold") maps to its closest installed
// family, the style after a '-' choosing weight and slant. Text is UTF-8; 1
// unit of size and of the drawing rectangle is one pixel.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Geometry.h"
#include "Object.h"
#include "Ref.h"

// Line-break modes, the platform's values: word wrap and character wrap
// break lines to the width; the others keep each line of the text whole and
// clip it or shorten it with an ellipsis at its head, tail or middle.
enum CCLineBreakMode : int32_t {
    kCCLineBreakModeWordWrap = 0,
    kCCLineBreakModeCharacterWrap = 1,
    kCCLineBreakModeClip = 2,
    kCCLineBreakModeHeadTruncation = 3,
    kCCLineBreakModeTailTruncation = 4,
    kCCLineBreakModeMiddleTruncation = 5,
};

class CCFont : public Object {
public:
    // The font for a name and a size in pixels per em; null when the name is
    // empty, the size is not positive or no font file can be opened.
    static Ref<CCFont> fontWithName(const std::string& name, double size);
    ~CCFont() override;

    const std::string& fontName() const { return _name; }
    double pointSize() const { return _size; }
    // Height of one line and distance from a line's top to its baseline.
    double lineHeight() const { return _lineHeight; }
    double ascender() const { return _ascender; }

    // Size of the text laid out within the constraint: the widest line and
    // the height of the lines that fit (at least one line).
    CGSize sizeWithString(const std::string& text, CGSize constraint, int32_t lineBreakMode) const;

    // Draws the text as coverage into an 8-bit buffer of width x height
    // (row 0 at the top), laid out in the rectangle with a horizontal
    // alignment (0 left, 1 centre, 2 right). Nothing is drawn outside the
    // rectangle's columns or the buffer.
    void drawString(const std::string& text, CGRect rect, int32_t lineBreakMode, int32_t alignment,
                    uint8_t* buffer, uint32_t width, uint32_t height) const;

private:
    struct Line {
        std::vector<char32_t> glyphs;
        int64_t width = 0;  // 26.6 fixed point
    };
    CCFont() = default;
    std::vector<Line> layout(const std::string& text, double maxWidth, double maxHeight,
                             int32_t lineBreakMode) const;
    int64_t advance(char32_t c) const;  // 26.6

    struct Face;
    std::unique_ptr<Face> _face;
    std::string _name;
    double _size = 0;
    double _lineHeight = 0;
    double _ascender = 0;
};
