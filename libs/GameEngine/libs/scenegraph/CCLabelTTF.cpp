/*
 * Every factory and shorter initializer forwards to the seven-argument initWithString, filling in
 * a zero box, left and top alignment and word wrap. That initializer stores the settings, clears
 * the text and then sets it, so the first text always renders. Each setter stores its value only
 * when it differs, and re-renders through updateTexture once a text exists. updateTexture renders
 * the text into a new texture at the shared scale factor and shows the whole texture as the
 * sprite.
 */
#include "CCLabelTTF.h"

#include "CCShaderCache.h"
#include "DeviceProfile.h"
#include "Log.h"
#include "ccTypes.h"

Ref<CCLabelTTF> CCLabelTTF::labelWithString(const std::string& string, const std::string& fontName,
                                            double fontSize) {
    return labelWithString(string, fontName, fontSize, CGSizeZero, kCCTextAlignmentLeft, kCCVerticalTextAlignmentTop,
                           kCCLineBreakModeWordWrap);
}

Ref<CCLabelTTF> CCLabelTTF::labelWithString(const std::string& string, const std::string& fontName, double fontSize,
                                            const CGSize& dimensions, CCTextAlignment hAlignment) {
    return labelWithString(string, fontName, fontSize, dimensions, hAlignment, kCCVerticalTextAlignmentTop,
                           kCCLineBreakModeWordWrap);
}

Ref<CCLabelTTF> CCLabelTTF::labelWithString(const std::string& string, const std::string& fontName, double fontSize,
                                            const CGSize& dimensions, CCTextAlignment hAlignment,
                                            CCVerticalTextAlignment vAlignment) {
    return labelWithString(string, fontName, fontSize, dimensions, hAlignment, vAlignment, kCCLineBreakModeWordWrap);
}

Ref<CCLabelTTF> CCLabelTTF::labelWithString(const std::string& string, const std::string& fontName, double fontSize,
                                            const CGSize& dimensions, CCTextAlignment hAlignment,
                                            CCLineBreakMode lineBreakMode) {
    return labelWithString(string, fontName, fontSize, dimensions, hAlignment, kCCVerticalTextAlignmentTop,
                           lineBreakMode);
}

Ref<CCLabelTTF> CCLabelTTF::labelWithString(const std::string& string, const std::string& fontName, double fontSize,
                                            const CGSize& dimensions, CCTextAlignment hAlignment,
                                            CCVerticalTextAlignment vAlignment, CCLineBreakMode lineBreakMode) {
    // When initialisation fails the factory returns null and the only reference to the new label
    // is dropped with `label`.
    Ref<CCLabelTTF> label(new CCLabelTTF());
    if (!label->initWithString(string, fontName, fontSize, dimensions, hAlignment, vAlignment, lineBreakMode))
        return nullptr;
    return label;
}

Ref<CCLabelTTF> CCLabelTTF::node() {
    Ref<CCLabelTTF> label(new CCLabelTTF());
    if (!label->init()) return nullptr;
    return label;
}

CCLabelTTF::CCLabelTTF() = default;
CCLabelTTF::~CCLabelTTF() = default;

// The empty text in 12-point "Helvetica", with no box.
bool CCLabelTTF::init() { return initWithString("", "Helvetica", 12); }

bool CCLabelTTF::initWithString(const std::string& string, const std::string& fontName, double fontSize) {
    return initWithString(string, fontName, fontSize, CGSizeZero, kCCTextAlignmentLeft, kCCVerticalTextAlignmentTop,
                          kCCLineBreakModeWordWrap);
}

bool CCLabelTTF::initWithString(const std::string& string, const std::string& fontName, double fontSize,
                                const CGSize& dimensions, CCTextAlignment hAlignment) {
    return initWithString(string, fontName, fontSize, dimensions, hAlignment, kCCVerticalTextAlignmentTop,
                          kCCLineBreakModeWordWrap);
}

bool CCLabelTTF::initWithString(const std::string& string, const std::string& fontName, double fontSize,
                                const CGSize& dimensions, CCTextAlignment hAlignment,
                                CCVerticalTextAlignment vAlignment) {
    return initWithString(string, fontName, fontSize, dimensions, hAlignment, vAlignment, kCCLineBreakModeWordWrap);
}

bool CCLabelTTF::initWithString(const std::string& string, const std::string& fontName, double fontSize,
                                const CGSize& dimensions, CCTextAlignment hAlignment,
                                CCLineBreakMode lineBreakMode) {
    return initWithString(string, fontName, fontSize, dimensions, hAlignment, kCCVerticalTextAlignmentTop,
                          lineBreakMode);
}

bool CCLabelTTF::initWithString(const std::string& string, const std::string& fontName, double fontSize,
                                const CGSize& dimensions, CCTextAlignment hAlignment,
                                CCVerticalTextAlignment vAlignment, CCLineBreakMode lineBreakMode) {
    if (!CCSprite::init()) return false;
    setShaderProgram(CCShaderCache::sharedShaderCache()->programForKey(kCCShader_PositionTextureColor));
    _dimensions = dimensions;
    _hAlignment = hAlignment;
    _vAlignment = vAlignment;
    // The name goes through the virtual getFontName; since this runs in an initializer and not in
    // the constructor, a subclass's override is used.
    _fontName = getFontName(fontName);
    _fontSize = fontSize;
    _lineBreakMode = lineBreakMode;
    // Clearing the text makes the following setString render even when the label already held the
    // same text, as on a second initWithString with unchanged text.
    _string.reset();
    // A font that cannot be made leaves the label without a texture.
    setString(string);
    return true;
}

void CCLabelTTF::setString(const std::string& string) {
    // An unset text equals no string, so the first call renders even for "".
    if (_string && *_string == string) return;
    _string = string;
    updateTexture();
}

const std::string& CCLabelTTF::string() const {
    // A static empty string, so the returned reference stays valid while no text is set.
    static const std::string kEmpty;
    return _string ? *_string : kEmpty;
}

void CCLabelTTF::setFontName(const std::string& fontName) {
    std::string name = getFontName(fontName);
    if (name == _fontName) return;
    _fontName = std::move(name);
    // Before any text is set, the new name is only stored; the first setString renders with it.
    if (_string) updateTexture();
}

void CCLabelTTF::setFontSize(float fontSize) {
    // The float is widened and compared with the stored double; a size of 12.3 given to an
    // initializer is not equal to 12.3f widened, so setting it again renders once more.
    if (double(fontSize) == _fontSize) return;
    _fontSize = fontSize;
    if (_string) updateTexture();
}

void CCLabelTTF::setDimensions(const CGSize& dimensions) {
    // Both sides are compared exactly; any change of either re-renders when a text exists.
    if (dimensions.width == _dimensions.width && dimensions.height == _dimensions.height) return;
    _dimensions = dimensions;
    if (_string) updateTexture();
}

void CCLabelTTF::setHorizontalAlignment(CCTextAlignment alignment) {
    if (alignment == _hAlignment) return;
    _hAlignment = alignment;
    if (_string) updateTexture();
}

void CCLabelTTF::setVerticalAlignment(CCVerticalTextAlignment alignment) {
    if (alignment == _vAlignment) return;
    _vAlignment = alignment;
    if (_string) updateTexture();
}

std::string CCLabelTTF::description() const {
    return stringWithFormat("<%s = %p | FontSize = %.1f>", className().c_str(), static_cast<const void*>(this),
                            _fontSize);
}

bool CCLabelTTF::updateTexture() {
    // Font size and box are multiplied by the scale so the texture is in pixels: size 12 at scale
    // 2 renders at 24, and a 100 x 40 box becomes 200 x 80.
    const float scale = ccSharedScaleFactor;
    const std::string& text = string();
    Ref<CCTexture2D> texture = makeRef<CCTexture2D>();
    bool made;
    // A box with a zero side takes the overload without a box, which is given neither the
    // alignments nor the line break mode.
    if (_dimensions.width == 0 || _dimensions.height == 0) {
        made = texture->initWithString(text, _fontName, _fontSize * scale);
    } else {
        made = texture->initWithString(text, _fontName, _fontSize * scale,
                                       CGSizeMake(_dimensions.width * scale, _dimensions.height * scale),
                                       _hAlignment, _vAlignment, _lineBreakMode);
    }
    // On failure the previous texture and texture rect stay on the sprite.
    if (!made) return false;

    // The resolution type depends on device kind and scale; any scale other than exactly 2 takes
    // the other value of its pair.
    if (DeviceProfile::current().isPad)
        texture->setResolutionType(scale == 2 ? 6 : 5);
    else
        texture->setResolutionType(scale == 2 ? 2 : 1);

    setTexture(texture);
    CGSize size = texture->contentSize();
    // The texture rect covers the whole new texture, so the sprite's size follows the rendered
    // text.
    setTextureRect(CGRectMake(0, 0, size.width, size.height));
    return true;
}
