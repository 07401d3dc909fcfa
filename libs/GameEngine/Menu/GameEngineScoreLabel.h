#pragma once
// A number display drawn with sprites cut from a character strip in a
// sprite sheet: one sprite per cell in the sheet's batch node, re-cut only
// when its character changes. It shows numbers with a fixed number of
// decimals (as the bitmap-font score label), any text, or a time.
// Sprite j shows the j-th character from the right.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "CCSprite.h"
#include "GameEngineSpriteSheet.h"

class GameEngineScoreLabel : public Object {
public:
    static constexpr int kCells = 7;

    // Labels over the default sheet, with or without a strip offset, or over
    // a sheet of the caller's.
    static Ref<GameEngineScoreLabel> scoreLabelWithBatchNodeSprite(const std::string& frame, int32_t itemWidth,
                                                                   int32_t itemHeight, char startChar,
                                                                   int32_t decimals, int32_t z);
    static Ref<GameEngineScoreLabel> scoreLabelWithBatchNodeSprite(const std::string& frame, int32_t itemWidth,
                                                                   int32_t itemHeight, char startChar,
                                                                   int32_t decimals, int32_t z,
                                                                   const CGPoint& charMapOffset);
    static Ref<GameEngineScoreLabel> scoreLabelWithBatchNodeSprite(const std::string& frame,
                                                                   GameEngineSpriteSheet* sheet, int32_t itemWidth,
                                                                   int32_t itemHeight, char startChar,
                                                                   int32_t decimals, int32_t z,
                                                                   const CGPoint& charMapOffset);
    bool initWithBatchNodeSprite(const std::string& frame, GameEngineSpriteSheet* sheet, int32_t itemWidth,
                                 int32_t itemHeight, char startChar, int32_t decimals, int32_t z,
                                 const CGPoint& charMapOffset);
    ~GameEngineScoreLabel() override;

    void resetIniChars();
    void addSprite();
    CGRect getRectForChar(char c) const;
    // As the bitmap-font score label: truncated, leading zeros hidden, nines
    // beyond the cells.
    void setScore(float value);
    void setString(const std::string& text);
    void setInt(int32_t value);
    // "0", "+N" or "-N"; the flag has no effect.
    void setIntAddLead(int32_t value, bool addLead);
    // The engine's time text.
    void setFloatAsTime(float seconds);

    // Places the drawn cells: alignment 0 starts the text at x, 2 ends it at
    // x, 1 centres it on x.
    void setPosition(const CGPoint& position);
    const CGPoint& position() const { return _position; }
    void setColor(const ccColor3B& color);
    const ccColor3B& color() const { return _color; }
    void setOpacity(int32_t opacity);
    void setVisible(bool visible);
    bool visible() const { return _visible; }
    void show() { setVisible(true); }
    void hide() { setVisible(false); }
    int32_t alignment() const { return _alignment; }
    void setAlignment(int32_t alignment) { _alignment = alignment; }
    const std::vector<Ref<CCSprite>>& sprites() const { return _sprites; }
    // Replaces the cell sprites (sprite j shows the j-th character from the
    // right); the previous ones stay where they are.
    void setSprites(std::vector<Ref<CCSprite>> sprites) { _sprites = std::move(sprites); }
    uint32_t textLen() const { return _textLen; }
    // A text buffer (room for 15 characters) kept for the label's users;
    // the label itself does not read it.
    const std::string& strBuffer() const { return _strBuffer; }
    void setStrBuffer(const std::string& text) { _strBuffer = text; }

private:
    // Gives the sprite the character (0: empty), cutting only on a change.
    void setCell(CCSprite* sprite, char c);

    std::vector<Ref<CCSprite>> _sprites;
    CGPoint _leftTop;
    int32_t _digitWidth = 0, _digitHeight = 0;
    CGPoint _position;
    char _startChar = '0';
    bool _visible = true;
    int32_t _alignment = 2;
    uint32_t _textLen = 0;
    std::array<char, kCells> _iniChars{};
    int32_t _decimalPoints = 0;
    int32_t _zOrder = 0;
    bool _colorSet = false;
    ccColor3B _color{255, 255, 255};
    Ref<GameEngineSpriteSheet> _spriteSheet;
    std::string _strBuffer;
};

// The number cells of a score: digits (and the point) of the value truncated
// to the decimals, in seven cells, and how many of them show from the right.
struct GameEngineScoreCells {
    std::array<char, 7> cells{};
    int32_t shown = 0;
    int32_t minimum = 0;
};
GameEngineScoreCells GameEngineScoreCellsFor(float value, int32_t decimals);
