#pragma once
// A sprite drawn as a horizontal strip of columns, each moved up and down by
// a travelling cosine wave, so cloth, flags and plants ripple. The columns
// on the left (skipSegments) hold still; the movement grows toward the middle
// and fades out at the right end.

#include <string>
#include <vector>

#include "CCSprite.h"

class GameEngineWavingSprite : public CCSprite {
public:
    static constexpr uint32_t kMinSegments = 2;

    static Ref<GameEngineWavingSprite> spriteWithFileName(const std::string& file);
    static Ref<GameEngineWavingSprite> spriteWithFileName(const std::string& file, uint32_t segments,
                                                          uint32_t skipSegments, float peak, const CGPoint& drawOffset);

    // 10 columns, none held, peak 50, speed 0.
    bool initWithFileName(const std::string& file);
    // A column count under 2 is refused with a log line; 10 is kept.
    bool initWithFileName(const std::string& file, uint32_t segments, uint32_t skipSegments, float peak,
                          const CGPoint& drawOffset);
    void setTextureWithName(const std::string& file);

    void draw() override;

    uint32_t cntSegments() const { return _cntSegments; }
    // Refuses (with a log line) counts under 2 and keeps the old one. The
    // strip is sized here, so drawing never allocates.
    void setCntSegments(uint32_t segments);
    uint32_t skipSegments() const { return _skipSegments; }
    void setSkipSegments(uint32_t skip) { _skipSegments = skip; }
    float peak() const { return _peak; }
    void setPeak(float peak) { _peak = peak; }
    float speed() const { return _speed; }
    void setSpeed(float speed) { _speed = speed; }
    float time() const { return _time; }
    const CGPoint& drawOffset() const { return _drawOffset; }
    void setDrawOffset(const CGPoint& offset) { _drawOffset = offset; }

    // The strip of the last draw: 2 x cntSegments positions and texture
    // coordinates, bottom then top vertex per column.
    const ccVertex2F* stripVertices() const { return _vertices.data(); }
    const ccTex2F* stripTexCoords() const { return _texCoords.data(); }

    // Advances the phase and writes the strip (what draw() does before GL).
    void updateStrip();

private:
    uint32_t _cntSegments = 10;
    uint32_t _skipSegments = 0;
    float _peak = 50;
    float _speed = 0;
    float _time = 0;
    CGPoint _drawOffset;
    std::vector<ccVertex2F> _vertices = std::vector<ccVertex2F>(2 * 10);
    std::vector<ccTex2F> _texCoords = std::vector<ccTex2F>(2 * 10);
};
