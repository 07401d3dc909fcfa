/*
 * Draws a number as a row of sprites, each showing one glyph cut from a horizontal strip of equal
 * cells in a sprite sheet. GameEngineScoreCellsFor turns a float into seven fixed character cells,
 * with a decimal point when decimals are set, and works out how many of them to show. setScore
 * writes those cells into the sprites, and setString and its wrappers write any text the same way.
 * Sprite 0 always holds the rightmost character. setPosition lays out the current text length by
 * the alignment; the setters never move sprites themselves, so setPosition has to be called again
 * after the text length changes.
 */
#include "GameEngineScoreLabel.h"
#include "Prefetch.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "GameEngineMisc.h"

VM_TICK_CODE GameEngineScoreCells GameEngineScoreCellsFor(float value, int32_t decimals) {
    GameEngineScoreCells out;
    // Decimals are clamped to 0 to 6. With decimals there are six digit cells plus the point, and
    // without them seven digit cells.
    const int32_t d = std::clamp(decimals, 0, 6);
    const int64_t limit = d >= 1 ? 1000000 : 10000000;  // the first value the digit cells cannot hold
    // One multiplication by the whole power of ten, in double (steps of 10 in
    // float round each time: 0.29 read 0.28). A float holds most decimals a
    // little below themselves (0.53 as 0.52999997), so the product is raised
    // by one unit of float precision before it is truncated: a value that
    // stands for a hundredth shows that hundredth, a lower one still
    // truncates to the hundredth below.
    static constexpr double kPowersOfTen[] = {1, 10, 100, 1000, 10000, 100000, 1000000};
    const double scaled = double(value) * kPowersOfTen[d] * (1.0 + 0x1p-23);
    int64_t n = 0;
    // NaN, zero and negative values all show as zero. A value too large for the cells shows as all
    // nines. For example, 99999 with 2 decimals shows "9999.99".
    if (std::isnan(scaled) || scaled <= 0)
        n = 0;
    else if (scaled >= double(limit))
        n = limit - 1;  // all nines rather than a character beyond "9"
    else
        n = int64_t(scaled);
    // Example with 12.5 and 2 decimals: n = 1250 and the point goes in cell 4. The loop writes
    // "0012.50", skipping the point cell without dividing place. That gives firstShown 2 and shown
    // 5, so "12.50" appears.
    const int32_t point = d >= 1 ? 6 - d : -1;
    int64_t place = limit / 10;
    for (int32_t i = 0; i < 7; ++i) {
        if (i == point) {
            out.cells[size_t(i)] = '.';
            continue;
        }
        const int64_t digit = n < place ? 0 : n / place;
        n -= digit * place;
        out.cells[size_t(i)] = char('0' + digit);
        place /= 10;
    }
    int32_t leadingZeros = 0;
    // Counts only the zeros before the point, so the zero just before the point is always kept.
    // For example, 0.05 with 2 decimals gives "0000.05": the count stops at 4 and the minimum of d
    // + 2 = 4 cells shows "0.05".
    while (leadingZeros < 7 && out.cells[size_t(leadingZeros)] == '0' && (point < 0 || leadingZeros < point))
        ++leadingZeros;
    // At least one cell is shown when there are no decimals, so 0 shows "0". With d decimals at
    // least d + 2 cells are shown, keeping the leading "0." in place.
    out.minimum = d == 0 ? 1 : std::max(6 - leadingZeros, d + 2);
    int32_t firstShown = 0;
    while (firstShown < 7 && out.cells[size_t(firstShown)] == '0') ++firstShown;
    out.shown = std::min(7, std::max(7 - firstShown, out.minimum));
    return out;
}

Ref<GameEngineScoreLabel> GameEngineScoreLabel::scoreLabelWithBatchNodeSprite(const std::string& frame,
                                                                             int32_t itemWidth, int32_t itemHeight,
                                                                             char startChar, int32_t decimals,
                                                                             int32_t z) {
    // Uses the default sprite sheet and no offset into the strip.
    return scoreLabelWithBatchNodeSprite(frame, GameEngineSpriteSheet::defaultSpriteSheet(), itemWidth, itemHeight,
                                         startChar, decimals, z, CGPointZero);
}

Ref<GameEngineScoreLabel> GameEngineScoreLabel::scoreLabelWithBatchNodeSprite(const std::string& frame,
                                                                             int32_t itemWidth, int32_t itemHeight,
                                                                             char startChar, int32_t decimals,
                                                                             int32_t z, const CGPoint& offset) {
    return scoreLabelWithBatchNodeSprite(frame, GameEngineSpriteSheet::defaultSpriteSheet(), itemWidth, itemHeight,
                                         startChar, decimals, z, offset);
}

Ref<GameEngineScoreLabel> GameEngineScoreLabel::scoreLabelWithBatchNodeSprite(
    const std::string& frame, GameEngineSpriteSheet* sheet, int32_t itemWidth, int32_t itemHeight, char startChar,
    int32_t decimals, int32_t z, const CGPoint& offset) {
    Ref<GameEngineScoreLabel> label = makeRef<GameEngineScoreLabel>();
    // Returns null when initialisation fails, which happens only for a null sheet.
    return label->initWithBatchNodeSprite(frame, sheet, itemWidth, itemHeight, startChar, decimals, z, offset)
               ? label
               : nullptr;
}

bool GameEngineScoreLabel::initWithBatchNodeSprite(const std::string& frame, GameEngineSpriteSheet* sheet,
                                                   int32_t itemWidth, int32_t itemHeight, char startChar,
                                                   int32_t decimals, int32_t z, const CGPoint& offset) {
    if (!sheet) return false;
    _spriteSheet = sheet;
    _sprites.reserve(8);
    _digitWidth = itemWidth;
    _digitHeight = itemHeight;
    _startChar = startChar;
    _visible = true;
    _alignment = 2;
    _textLen = 0;
    // Right alignment is the default. The strip's origin, moved by the offset, is the corner of
    // the glyph for startChar.
    _decimalPoints = std::clamp(decimals, 0, 6);
    _zOrder = z;
    _strBuffer.clear();
    _strBuffer.reserve(15);
    const CGRect strip = sheet->getRectForFrame(frame);
    _leftTop = CGPointMake(strip.origin.x + offset.x, strip.origin.y + offset.y);
    resetIniChars();
    return true;
}

GameEngineScoreLabel::~GameEngineScoreLabel() {
    // Removes every sprite the label created from its parent.
    for (const Ref<CCSprite>& sprite : _sprites) sprite->removeFromParentAndCleanup(true);
}

void GameEngineScoreLabel::resetIniChars() {
    _iniChars.fill('0');
    // Puts the point at the same index GameEngineScoreCellsFor uses, then creates one sprite per
    // cell.
    if (_decimalPoints >= 1) _iniChars[size_t(6 - _decimalPoints)] = '.';
    for (int i = 0; i < kCells; ++i) addSprite();
}

void GameEngineScoreLabel::addSprite() {
    // Each new sprite starts with an empty rect at y −100 in the sheet at the label's z order, and
    // takes the colour already set and the current visibility.
    Ref<CCSprite> sprite = _spriteSheet->spriteWithRect(CGRectZero, CGPointMake(0, -100), _zOrder);
    if (!sprite) return;
    if (_colorSet) sprite->setColor(_color);
    sprite->setVisible(_visible);
    _sprites.push_back(sprite);
}

CGRect GameEngineScoreLabel::getRectForChar(char c) const {
    // The glyph lies c − startChar cell widths along the strip. For example, with startChar '0',
    // '5' starts five digit widths to the right of the strip's corner.
    return CGRectMake(_leftTop.x + double(int(c) - int(_startChar)) * _digitWidth, _leftTop.y, _digitWidth,
                      _digitHeight);
}

void GameEngineScoreLabel::setCell(CCSprite* sprite, char c) {
    // The character each sprite shows is kept in its user data, so an unchanged cell skips
    // setTextureRect. Character 0 gives an empty rect, which shows nothing.
    const intptr_t held = reinterpret_cast<intptr_t>(sprite->userData());
    if (held == intptr_t(static_cast<unsigned char>(c))) return;
    sprite->setUserData(reinterpret_cast<void*>(intptr_t(static_cast<unsigned char>(c))));
    sprite->setTextureRect(c ? getRectForChar(c) : CGRectZero);
}

void GameEngineScoreLabel::setScore(float value) {
    const GameEngineScoreCells score = GameEngineScoreCellsFor(value, _decimalPoints);
    _iniChars = score.cells;
    _textLen = 0;
    for (int j = 0; j < kCells && size_t(j) < _sprites.size(); ++j) {
        const bool shown = j < score.shown;
        // Cells are read from the end, so sprite j shows cell 6 − j. Sprites beyond the shown
        // count get character 0 and show nothing.
        setCell(_sprites[size_t(j)].get(), shown ? _iniChars[size_t(kCells - 1 - j)] : 0);
        if (shown) ++_textLen;
    }
}

void GameEngineScoreLabel::setString(const std::string& text) {
    _textLen = uint32_t(text.size());
    while (_sprites.size() < text.size()) addSprite();
    for (size_t j = 0; j < _sprites.size(); ++j)
        setCell(_sprites[j].get(), j < text.size() ? text[text.size() - 1 - j] : 0);
}

void GameEngineScoreLabel::setInt(int32_t value) { setString(std::to_string(value)); }

void GameEngineScoreLabel::setIntAddLead(int32_t value, bool addLead) {
    (void)addLead;
    // Zero shows "0", and other values get an explicit "+" or "-". The negation is done in 64
    // bits, so INT32_MIN gives "-2147483648".
    if (value == 0) {
        setString("0");
    } else if (value > 0) {
        setString(std::string("+").append(std::to_string(value)));
    } else {
        setString(std::string("-").append(std::to_string(-int64_t(value))));
    }
}

void GameEngineScoreLabel::setFloatAsTime(float seconds) {
    setString(GameEngineMisc::Instance()->convertFloatToTimeString(seconds));
}

void GameEngineScoreLabel::setPosition(const CGPoint& position) {
    _position = position;
    if (_textLen == 0) return;
    const double w = _digitWidth;
    // Sprite j is the j-th character from the right. For example, with 3 characters 10 wide at x
    // 100, right alignment centres them at 95, 85 and 75. Left alignment (0) puts the leftmost at
    // 105, and 1 centres the text on x.
    for (uint32_t j = 0; j < _textLen && j < _sprites.size(); ++j) {
        double x = 0;
        switch (_alignment) {
            case 0: x = position.x + w / 2 + double(_textLen - 1 - j) * w; break;
            case 1: x = position.x + double(_textLen) * w / 2 - w / 2 - double(j) * w; break;
            default: x = position.x - w / 2 - double(j) * w; break;
        }
        _sprites[j]->setPosition(CGPointMake(x, position.y));
    }
}

void GameEngineScoreLabel::setColor(const ccColor3B& color) {
    _color = color;
    _colorSet = true;
    // The colour is remembered, so sprites added later by addSprite take it too.
    for (const Ref<CCSprite>& sprite : _sprites) sprite->setColor(color);
}

void GameEngineScoreLabel::setOpacity(int32_t opacity) {
    // Only the low 8 bits are used; for example, 300 becomes 44.
    for (const Ref<CCSprite>& sprite : _sprites) sprite->setOpacity(uint8_t(opacity & 0xFF));
}

void GameEngineScoreLabel::setVisible(bool visible) {
    // Sprites are touched only when the visibility changes. The stored flag is also applied to
    // sprites created later.
    if (visible != _visible)
        for (const Ref<CCSprite>& sprite : _sprites) sprite->setVisible(visible);
    _visible = visible;
}
