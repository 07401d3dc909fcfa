#include "GameEngineScoreLabelBMFont.h"
#include "Prefetch.h"

#include <algorithm>
#include <cmath>

#include "CCDirector.h"
#include "CCSprite.h"
#include "CCTextureAtlas.h"
#include "GameEngineScoreLabel.h"
#include "Support/CCArray.h"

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
    // The starting text shows until the first value is set; the cells then
    // lay out their own glyphs, tagged by cell. One glyph sprite per cell
    // from the start (those the text does not use hidden until shown), so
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
    // Nothing is laid out for these decimals yet: the next value redraws
    // even when its cells equal the reset ones.
    _shownCells = 0;
}

VM_TICK_CODE void GameEngineScoreLabelBMFont::setScore(float value) {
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

VM_TICK_CODE void GameEngineScoreLabelBMFont::collectTickData(Prefetch::LineList& lines) const {
    // The object without the glyph table, then the table's used entries.
    lines.addSpan(this, &_glyphs);
    lines.addSpan(&_glyphs + 1, this + 1);
    for (const char16_t c : _iniChars) {
        if (c >= _glyphs.size()) continue;
        lines.addObject(&_glyphs[c]);
        lines.addObject(_glyphs[c]);
    }
    if (_configuration) lines.addObject(_configuration.get());
    CCArray* glyphs = children();
    if (!glyphs) return;
    lines.addObject(glyphs);
    lines.addObject(glyphs->data);
    lines.add(glyphs->data->items, glyphs->count() * sizeof(Object*));
    // Where a node keeps its tag (the same in every node).
    const size_t tagAt =
        size_t(reinterpret_cast<const char*>(&_tag) - reinterpret_cast<const char*>(static_cast<const CCNode*>(this)));
    for (Object* o : *glyphs) {
        const auto* sprite = static_cast<const CCSprite*>(o);
        const int64_t tag = sprite->tag();
        if (tag >= 0 && tag < kCells && (_cellsLaidOut >> tag & 1u))
            lines.addObject(sprite);
        else
            lines.add(reinterpret_cast<const char*>(static_cast<const CCNode*>(sprite)) + tagAt, sizeof(int64_t));
    }
}

std::string GameEngineScoreLabelBMFont::shownText() const {
    std::string text;
    for (int32_t i = kCells - _shownCells; i < kCells; ++i) text += char(_iniChars[size_t(i)]);
    return text;
}

const ccBMFontDef* GameEngineScoreLabelBMFont::glyphFor(char16_t c) const {
    if (c < _glyphs.size()) return _glyphs[c];
    const auto& characterSet = _configuration->characterSet();
    return characterSet.find(c) == characterSet.end() ? nullptr : _configuration->fontDefForCharacter(c);
}

void GameEngineScoreLabelBMFont::createFontChars() {
    CCLabelBMFont::createFontChars();
    _cellsKnown = false;
}

VM_TICK_CODE void GameEngineScoreLabelBMFont::createScoreFontChars() {
    if (!_configuration || !_textureAtlas) return;
    ++_layoutCount;
    if (_glyphsOf != _configuration.get()) {
        _glyphsOf = _configuration;
        const auto& characterSet = _configuration->characterSet();
        for (char16_t k = 0; k < _glyphs.size(); ++k)
            _glyphs[k] = characterSet.find(k) == characterSet.end() ? nullptr : _configuration->fontDefForCharacter(k);
        _cellsKnown = false;
    }
    const float scale = ccSharedScaleFactor;
    const int64_t commonHeight = _configuration->commonHeight();
    CCTexture2D* pageTexture = _textureAtlas->texture();
    const int32_t firstShown = kCells - _shownCells;
    const bool kerning = _configuration->kerningCount() > 0;
    int64_t pen = 0, widest = 0, lastAdvance = 0, lastWidth = 0;
    uint16_t previous = 0xFFFF;
    bool placed = false;
    // A changed tint reaches every glyph; sprites laid out elsewhere are
    // laid out again.
    const bool layAll = !_cellsKnown || _cellsColor.r != _displayedColor.r || _cellsColor.g != _displayedColor.g ||
                             _cellsColor.b != _displayedColor.b || _cellsOpacity != _displayedOpacity ||
                             _cellsOpacityModifyRGB != _opacityModifyRGB;
    _cellsColor = _displayedColor;
    _cellsOpacity = _displayedOpacity;
    _cellsOpacityModifyRGB = _opacityModifyRGB;
    if (!_cellsKnown) {
        // Glyphs of a text laid out as a plain label beyond the cells (the
        // starting text) would stay on screen under the number.
        if (CCArray* glyphs = children())
            for (Object* o : *glyphs)
                if (auto* glyph = static_cast<CCNode*>(o); glyph->tag() >= kCells) glyph->setVisible(false);
    }
    _cellsKnown = true;
    _cellsLaidOut = 0;

    for (int32_t i = 0; i < kCells; ++i) {
        const char16_t c = _iniChars[size_t(i)];
        CellShown& shown = _cellsShown[size_t(i)];
        const ccBMFontDef* def = glyphFor(c);
        if (!def || i < firstShown) {
            // Kerning only counts between shown glyphs of the font.
            if (shown.visible || layAll)
                if (auto* glyph = static_cast<CCSprite*>(getChildByTag(i))) glyph->setVisible(false);
            shown.visible = false;
            continue;
        }
        // A shown cell after the same glyph keeps its kerning: the pair's
        // amount is looked up only when either glyph changed.
        const bool samePair = shown.visible && shown.c == c && shown.previous == previous && !layAll;
        const int32_t kern = !kerning ? 0 : samePair ? shown.kern : kerningAmountForFirst(previous, c);
        const bool same = samePair && shown.pen == pen && shown.kern == kern;
        if (!same) {
            const CGRect rect = glyphRect(*def, scale);
            auto* glyph = static_cast<CCSprite*>(getChildByTag(i));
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
            shown = CellShown{c, true, pen, kern, previous};
            _cellsLaidOut |= 1u << i;
        }
        shown.previous = previous;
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
