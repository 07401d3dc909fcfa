#pragma once
// A bitmap-font label that shows a number with a fixed number of decimals in
// seven character cells ("0000.00" by default), hiding leading zeros. It
// lays its glyphs out itself, one sprite per cell, and does so only when a
// cell changed, so the race time can be set every frame without cost.

#include <array>
#include <cstdint>
#include <string>

#include "CCLabelBMFont.h"

namespace Prefetch {
class LineList;
}

class GameEngineScoreLabelBMFont : public CCLabelBMFont {
public:
    static constexpr int kCells = 7;

    // Width -1 (automatic) and left alignment.
    static Ref<GameEngineScoreLabelBMFont> labelWithString(const std::string& text, const std::string& fntFile);
    static Ref<GameEngineScoreLabelBMFont> labelWithString(const std::string& text, const std::string& fntFile,
                                                           float width, int32_t alignment);

    bool initWithString(const std::string& text, const std::string& fntFile) override;
    bool initWithString(const std::string& text, const std::string& fntFile, float width, int32_t alignment) override;
    using CCLabelBMFont::initWithString;

    // Every cell "0", the point's cell ".".
    void resetIniChars();
    // Shows the value, truncated (not rounded) to the decimals. A negative
    // value shows as zero; a value too large for the cells shows nines. The
    // glyphs are laid out again only when the cells changed, and always for
    // the first value (until then the label shows the text it was made with).
    void setScore(float value);
    // From 0 to 6 decimals; the display changes at the next setScore.
    void setDecimalPoints(int32_t decimals);
    int32_t decimalPoints() const { return _decimalPoints; }
    // Lays the shown cells out as glyph sprites.
    void createScoreFontChars();
    // The plain label's layout; the cells are laid out in full next time.
    void createFontChars() override;

    const std::array<char16_t, kCells>& iniChars() const { return _iniChars; }
    // The least number of cells, from the right, that the last value shows.
    int32_t maxDigits() const { return _maxDigits; }
    // How many cells the last value shows, from the right.
    int32_t shownCells() const { return _shownCells; }
    // The shown cells as text ("12.34").
    std::string shownText() const;
    // How many times the glyphs were laid out.
    uint64_t layoutCount() const { return _layoutCount; }
    // Lists the cache lines the next setScore touches: the label's own state,
    // the table entries and glyphs of the characters shown, each glyph
    // sprite's tag (cells are found by tag), and all of the sprites of the
    // cells the last layout changed (the low digits, which change again).
    void collectTickData(Prefetch::LineList& lines) const;

private:
    // The glyph of a character, through a table of the ASCII glyphs made
    // once per font (the race sets its time every frame; hash lookups into a
    // table the draw has pushed out of the caches cost more than the rest).
    const ccBMFontDef* glyphFor(char16_t c) const;

    // What each cell's sprite shows since the last layout, so an unchanged
    // cell is not touched again.
    struct CellShown {
        char16_t c = 0;
        bool visible = false;
        int64_t pen = 0;
        int32_t kern = 0;
        // The glyph before it (its kerning partner).
        uint16_t previous = 0xFFFF;
    };

    int32_t _decimalPoints = 2;
    Ref<CCBMFontConfiguration> _glyphsOf;
    std::array<const ccBMFontDef*, 128> _glyphs{};
    std::array<CellShown, kCells> _cellsShown{};
    // The label's tint when the cells were last laid out; a change lays
    // every cell out again.
    ccColor3B _cellsColor{0, 0, 0};
    uint8_t _cellsOpacity = 0;
    bool _cellsOpacityModifyRGB = false;
    // The sprites show what _cellsShown says (cleared when anything else
    // may have laid them out).
    bool _cellsKnown = false;
    std::array<char16_t, kCells> _iniChars{};
    uint32_t _textLen = 0;
    int32_t _maxDigits = 0;
    int32_t _shownCells = 0;
    uint64_t _layoutCount = 0;
    // The cells the last layout rewrote, one bit each.
    uint32_t _cellsLaidOut = 0;
};
