#pragma once
// Text in a system or TrueType font, rendered whole into one texture and
// shown as a sprite. Every change of text, font, size, box or alignment
// renders a new texture, so the label suits text that changes rarely.
//
// Size and box are in points; the texture is rendered at the content scale,
// so the label's size in points is the same on every device.

#include <optional>
#include <string>

#include "CCLabelProtocol.h"
#include "CCSprite.h"
#include "CCTexture2D.h"

class CCLabelTTF : public CCSprite, public CCLabelProtocol {
public:
    // A font that cannot be made leaves the label without a texture.
    static Ref<CCLabelTTF> labelWithString(const std::string& string, const std::string& fontName, double fontSize);
    static Ref<CCLabelTTF> labelWithString(const std::string& string, const std::string& fontName, double fontSize,
                                           const CGSize& dimensions, CCTextAlignment hAlignment);
    static Ref<CCLabelTTF> labelWithString(const std::string& string, const std::string& fontName, double fontSize,
                                           const CGSize& dimensions, CCTextAlignment hAlignment,
                                           CCVerticalTextAlignment vAlignment);
    static Ref<CCLabelTTF> labelWithString(const std::string& string, const std::string& fontName, double fontSize,
                                           const CGSize& dimensions, CCTextAlignment hAlignment,
                                           CCLineBreakMode lineBreakMode);
    static Ref<CCLabelTTF> labelWithString(const std::string& string, const std::string& fontName, double fontSize,
                                           const CGSize& dimensions, CCTextAlignment hAlignment,
                                           CCVerticalTextAlignment vAlignment, CCLineBreakMode lineBreakMode);
    // The empty text in "Helvetica" 12.
    static Ref<CCLabelTTF> node();

    CCLabelTTF();
    ~CCLabelTTF() override;

    bool init() override;
    virtual bool initWithString(const std::string& string, const std::string& fontName, double fontSize);
    virtual bool initWithString(const std::string& string, const std::string& fontName, double fontSize,
                                const CGSize& dimensions, CCTextAlignment hAlignment);
    virtual bool initWithString(const std::string& string, const std::string& fontName, double fontSize,
                                const CGSize& dimensions, CCTextAlignment hAlignment,
                                CCVerticalTextAlignment vAlignment);
    virtual bool initWithString(const std::string& string, const std::string& fontName, double fontSize,
                                const CGSize& dimensions, CCTextAlignment hAlignment, CCLineBreakMode lineBreakMode);
    // The designated initializer: a box with a side of 0 means no box (the
    // texture is as large as the text).
    virtual bool initWithString(const std::string& string, const std::string& fontName, double fontSize,
                                const CGSize& dimensions, CCTextAlignment hAlignment,
                                CCVerticalTextAlignment vAlignment, CCLineBreakMode lineBreakMode);

    // Names of the previous version (forwarding; bodies in ccDeprecated.cpp).
    // The box and the alignment before the font.
    static Ref<CCLabelTTF> labelWithString(const std::string& string, const CGSize& dimensions,
                                           CCTextAlignment hAlignment, const std::string& fontName, double fontSize);
    static Ref<CCLabelTTF> labelWithString(const std::string& string, const CGSize& dimensions,
                                           CCTextAlignment hAlignment, CCLineBreakMode lineBreakMode,
                                           const std::string& fontName, double fontSize);
    static Ref<CCLabelTTF> labelWithString(const std::string& string, const CGSize& dimensions,
                                           CCTextAlignment hAlignment, CCVerticalTextAlignment vAlignment,
                                           const std::string& fontName, double fontSize);
    static Ref<CCLabelTTF> labelWithString(const std::string& string, const CGSize& dimensions,
                                           CCTextAlignment hAlignment, CCVerticalTextAlignment vAlignment,
                                           CCLineBreakMode lineBreakMode, const std::string& fontName,
                                           double fontSize);
    bool initWithString(const std::string& string, const CGSize& dimensions, CCTextAlignment hAlignment,
                        const std::string& fontName, double fontSize);
    bool initWithString(const std::string& string, const CGSize& dimensions, CCTextAlignment hAlignment,
                        CCLineBreakMode lineBreakMode, const std::string& fontName, double fontSize);

    // Renders only when the text differs from the current one.
    void setString(const std::string& string) override;
    // The text; empty before the first text is set.
    const std::string& string() const override;

    // Maps a font name; returns it unchanged. Every name set passes through it.
    virtual std::string getFontName(const std::string& fontName) const { return fontName; }
    void setFontName(const std::string& fontName);
    const std::string& fontName() const { return _fontName; }
    void setFontSize(float fontSize);
    float fontSize() const { return float(_fontSize); }
    void setDimensions(const CGSize& dimensions);
    const CGSize& dimensions() const { return _dimensions; }
    void setHorizontalAlignment(CCTextAlignment alignment);
    CCTextAlignment horizontalAlignment() const { return _hAlignment; }
    void setVerticalAlignment(CCVerticalTextAlignment alignment);
    CCVerticalTextAlignment verticalAlignment() const { return _vAlignment; }

    // "<CCLabelTTF = 0x... | FontSize = 12.0>"
    std::string description() const override;

    // Renders the text into a new texture; false, keeping the previous
    // texture, when the font cannot be made.
    virtual bool updateTexture();

protected:
    CGSize _dimensions;
    CCTextAlignment _hAlignment = kCCTextAlignmentLeft;
    CCVerticalTextAlignment _vAlignment = kCCVerticalTextAlignmentTop;
    std::string _fontName;
    double _fontSize = 0;
    CCLineBreakMode _lineBreakMode = kCCLineBreakModeWordWrap;
    std::optional<std::string> _string;
};
