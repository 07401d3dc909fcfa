#include "GameEngineScoreLabelBMFont.h"

#include <algorithm>
#include <cmath>

#include "CCDirector.h"
#include "CCSprite.h"
#include "CCTextureAtlas.h"
#include "GameEngineScoreLabel.h"

Ref<GameEngineScoreLabelBMFont> GameEngineScoreLabelBMFont::labelWithString(const std::string& text,
                                                                            const std::string& fntFile) {
    return labelWithString(text, fntFile, -1, 0);
}

Ref<GameEngineScoreLabelBMFont> GameEngineScoreLabelBMFont::labelWithString(const std::string& text,
                                                                            const std::string& fntFile, float width,
                                                                            int32_t alignment) {
    Ref<GameEngineScoreLabelBMFont> label = makeRef<GameEngineScoreLabelBMFont>();
    return label->initWithString(text, fntFile, width, alignment) ? label : nullptr;
}

bool GameEngineScoreLabelBMFont::initWithString(const std::string& text, const std::string& fntFile) {
    return initWithString(text, fntFile, -1, 0);
}

bool GameEngineScoreLabelBMFont::initWithString(const std::string& text, const std::string& fntFile, float width,
                                                int32_t alignment) {
    if (!CCLabelBMFont::initWithString(text, fntFile, width, alignment, CGPointZero)) return false;
    // The cells lay out their own glyphs, tagged by cell.
    hideAllChildren();
    // One glyph sprite per cell from the start (hidden until shown), so
    // setting a longer value later adds no sprite in the middle of a race.
    if (_textureAtlas) {
        for (int32_t i = 0; i < kCells; ++i) {
            if (getChildByTag(i)) continue;
            Ref<CCSprite> sprite = CCSprite::spriteWithTexture(_textureAtlas->texture(), CGRectZero);
            if (!sprite) continue;
            sprite->setVisible(false);
            addChild(sprite.get(), i, i);
        }
    }
    _decimalPoints = 2;
    resetIniChars();
    return true;
}

void GameEngineScoreLabelBMFont::resetIniChars() {
    _iniChars.fill(u'0');
    if (_decimalPoints >= 1) _iniChars[size_t(6 - _decimalPoints)] = u'.';
}

void GameEngineScoreLabelBMFont::setDecimalPoints(int32_t decimals) {
    _decimalPoints = std::clamp(decimals, 0, 6);
    resetIniChars();
}

void GameEngineScoreLabelBMFont::setScore(float value) {
    const GameEngineScoreCells score = GameEngineScoreCellsFor(value, _decimalPoints);
    std::array<char16_t, kCells> cells{};
    for (int i = 0; i < kCells; ++i) cells[size_t(i)] = char16_t(score.cells[size_t(i)]);
    _maxDigits = score.minimum;
    _textLen = 0;
    if (cells == _iniChars && score.shown == _shownCells) return;
    _iniChars = cells;
    _shownCells = score.shown;
    createScoreFontChars();
}

std::string GameEngineScoreLabelBMFont::shownText() const {
    std::string text;
    for (int32_t i = kCells - _shownCells; i < kCells; ++i) text += char(_iniChars[size_t(i)]);
    return text;
}

void GameEngineScoreLabelBMFont::createScoreFontChars() {
    if (!_configuration || !_textureAtlas) return;
    ++_layoutCount;
    const float scale = ccSharedScaleFactor;
    const int64_t commonHeight = _configuration->commonHeight();
    const auto& characterSet = _configuration->characterSet();
    CCTexture2D* pageTexture = _textureAtlas->texture();
    const int32_t firstShown = kCells - _shownCells;
    int64_t pen = 0, widest = 0, lastAdvance = 0, lastWidth = 0;
    uint16_t previous = 0xFFFF;
    bool placed = false;

    for (int32_t i = 0; i < kCells; ++i) {
        const char16_t c = _iniChars[size_t(i)];
        auto* glyph = static_cast<CCSprite*>(getChildByTag(i));
        const ccBMFontDef* def =
            characterSet.find(c) == characterSet.end() ? nullptr : _configuration->fontDefForCharacter(c);
        if (!def) {
            if (glyph) glyph->setVisible(false);
            continue;
        }
        const int32_t kern = kerningAmountForFirst(previous, c);
        if (i < firstShown) {
            if (glyph) glyph->setVisible(false);
            continue;
        }
        CGRect rect = def->rect;
        rect.origin.x = rect.origin.x / scale + _imageOffset.x;
        rect.origin.y = rect.origin.y / scale + _imageOffset.y;
        rect.size.width /= scale;
        rect.size.height /= scale;
        if (!glyph) {
            Ref<CCSprite> sprite = CCSprite::spriteWithTexture(pageTexture, rect);
            addChild(sprite.get(), i, i);
            glyph = sprite.get();
        } else {
            glyph->setVisible(true);
            glyph->setTextureRect(rect, false, rect.size);
        }
        const double x = (double(pen + def->xOffset + kern) + def->rect.size.width / 2) / scale;
        const double y = (double(commonHeight - def->yOffset) - rect.size.height * scale / 2) / scale;
        glyph->setPosition(CGPointMake(x, y));
        glyph->setOpacityModifyRGB(_opacityModifyRGB);
        glyph->updateDisplayedColor(_displayedColor);
        glyph->updateDisplayedOpacity(_displayedOpacity);
        pen += def->xAdvance + kern;
        widest = std::max(widest, pen);
        previous = c;
        placed = true;
        lastAdvance = def->xAdvance;
        lastWidth = int64_t(def->rect.size.width);
    }
    int64_t width = widest;
    if (placed && lastAdvance < lastWidth) width += lastWidth - lastAdvance;
    setContentSize(CGSizeMake(double(width) / scale, double(commonHeight) / scale));
}
