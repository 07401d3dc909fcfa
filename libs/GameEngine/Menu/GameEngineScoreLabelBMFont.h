#pragma once
// A bitmap-font label that shows a number with a fixed number of decimals in
// seven character cells ("0000.00" by default), hiding leading zeros. It
// lays its glyphs out itself, one sprite per cell, and does so only when a
// cell changed, so the race time can be set every frame without cost.

#include <array>
#include <cstdint>
#include <string>

#include "CCLabelBMFont.h"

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
    // value shows as zero; a value too large for the cells shows nines.
    void setScore(float value);
    // From 0 to 6 decimals; the display changes at the next setScore.
    void setDecimalPoints(int32_t decimals);
    int32_t decimalPoints() const { return _decimalPoints; }
    // Lays the shown cells out as glyph sprites.
    void createScoreFontChars();

    const std::array<char16_t, kCells>& iniChars() const { return _iniChars; }
    // The least number of cells, from the right, that the last value shows.
    int32_t maxDigits() const { return _maxDigits; }
    // How many cells the last value shows, from the right.
    int32_t shownCells() const { return _shownCells; }
    // The shown cells as text ("12.34").
    std::string shownText() const;
    // How many times the glyphs were laid out.
    uint64_t layoutCount() const { return _layoutCount; }

private:
    int32_t _decimalPoints = 2;
    std::array<char16_t, kCells> _iniChars{};
    uint32_t _textLen = 0;
    int32_t _maxDigits = 0;
    int32_t _shownCells = 0;
    uint64_t _layoutCount = 0;
};
