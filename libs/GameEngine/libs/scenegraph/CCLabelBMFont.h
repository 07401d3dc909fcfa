#pragma once
// Text drawn with a bitmap font: a ".fnt" text file (the AngelCode BMFont
// text format) beside one page image.
//
// CCBMFontConfiguration parses a font file once into its glyph table, kerning
// table, line height, set of defined characters and page image path; the
// configurations are shared through a process-wide cache keyed by the file
// name. CCLabelBMFont is a sprite batch node over the page texture with one
// child sprite per drawn character: the glyph of the character at index i of
// the laid-out text is the child with tag i and z order i. Glyph sprites are
// reused when the text changes (the surplus ones are hidden), so a label whose
// text changes without growing allocates no new sprites.

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "CCLabelProtocol.h"
#include "CCNodeRGBA.h"
#include "CCProtocols.h"
#include "CCSpriteBatchNode.h"
#include "Geometry.h"
#include "Ref.h"
#include "ccTypes.h"

// One glyph; all measures in pixels of the page image.
struct ccBMFontDef {
    uint16_t charID = 0;  // character code (one UTF-16 code unit)
    CGRect rect;          // x, y of the top-left corner (y downwards), width, height
    int16_t xOffset = 0;  // from the pen position to the glyph image
    int16_t yOffset = 0;  // from the top of the line to the glyph image, downwards
    int16_t xAdvance = 0; // pen movement after the glyph
};
using _BMFontDef = ccBMFontDef;

class CCBMFontConfiguration : public Object {
public:
    // Parsed font, or null (logged) when the file is missing or damaged.
    static Ref<CCBMFontConfiguration> configurationWithFNTFile(const std::string& fntFile);
    bool initWithFNTfile(const std::string& fntFile);

    // "<CCBMFontConfiguration = 0x... | Glphys:N Kernings:M | Image = path>"
    std::string description() const override;

    // The character codes that have a glyph.
    const std::unordered_set<char16_t>& characterSet() const { return _characterSet; }
    // The page image: the font file's folder joined with the page's file name.
    const std::string& atlasName() const { return _atlasName; }
    void setAtlasName(const std::string& name) { _atlasName = name; }
    // Line height in pixels.
    int64_t commonHeight() const { return _commonHeight; }

    // The glyph of a character code, or null.
    const ccBMFontDef* fontDefForCharacter(uint32_t code) const;
    // Kerning amount of a pair key ((first << 16) | second), or null.
    const int32_t* kerningAmountForKey(int32_t key) const;
    size_t glyphCount() const { return _fontDefDictionary.size(); }
    size_t kerningCount() const { return _kerningDictionary.size(); }

    void purgeFontDefDictionary() { _fontDefDictionary.clear(); }
    void purgeKerningDictionary() { _kerningDictionary.clear(); }

protected:
    // Fills the tables; false with a reason when the file cannot be used.
    bool parseConfigFile(const std::string& fntFile, std::string* error);
    bool parseImageFileName(std::string_view line, const std::string& fntFile, std::string* error);
    bool parseCommonArguments(std::string_view line, std::string* error);
    // False when the line defines no usable glyph (a code outside 0...0xFFFF).
    bool parseCharacterDefinition(std::string_view line, ccBMFontDef* charDef);
    void parseKerningEntry(std::string_view line);

    std::unordered_set<char16_t> _characterSet;
    std::string _atlasName;
    std::unordered_map<uint64_t, ccBMFontDef> _fontDefDictionary;
    int64_t _commonHeight = 0;
    std::unordered_map<int32_t, int32_t> _kerningDictionary;
};

// The cached configuration of a font file (parsing it on a miss), or null when
// it cannot be loaded; a failed load is not cached, so the next call retries.
CCBMFontConfiguration* ccBMFontConfigurationForFile(const std::string& fntFile);

class CCLabelBMFont : public CCRGBACascading<CCSpriteBatchNode>,
                      public CCLabelProtocol,
                      public CCLabelCStringProtocol,
                      public CCOpacityModifyRGBProtocol {
public:
    // Width -1 (no wrapping), left alignment, no image offset.
    static Ref<CCLabelBMFont> labelWithString(const std::string& string, const std::string& fntFile);
    static Ref<CCLabelBMFont> labelWithString(const std::string& string, const std::string& fntFile, float width,
                                              int32_t alignment);
    static Ref<CCLabelBMFont> labelWithString(const std::string& string, const std::string& fntFile, float width,
                                              int32_t alignment, const CGPoint& imageOffset);
    // A label with no font and no text.
    static Ref<CCLabelBMFont> node();

    // Empties the configuration cache; labels keep the configurations they hold.
    static void purgeCachedData();

    CCLabelBMFont();
    ~CCLabelBMFont() override;

    bool init() override;
    // Without a page texture nothing is drawn.
    void draw() override;
    virtual bool initWithString(const std::string& string, const std::string& fntFile);
    virtual bool initWithString(const std::string& string, const std::string& fntFile, float width,
                                int32_t alignment);
    // The designated initializer. An empty fntFile means no font, which only an
    // empty text may have. False when the font cannot be read or names no page
    // image; a page image that does not load gives a label that draws nothing.
    virtual bool initWithString(const std::string& string, const std::string& fntFile, float width,
                                int32_t alignment, const CGPoint& imageOffset);

    // --- text ---
    // Lays the text out again from the text as last set: wrapping, alignment.
    virtual void updateLabel();
    // Pixels added between the two characters; 0 without a kerning entry.
    virtual int32_t kerningAmountForFirst(uint16_t first, uint16_t second) const;
    // A glyph's rectangle in its page texture, in points, for `scale`
    // pixels per point.
    CGRect glyphRect(const ccBMFontDef& def, float scale) const;
    // Places the glyphs of the laid-out text.
    virtual void createFontChars();
    // The text as laid out (with the line feeds that wrapping inserted).
    const std::string& string() const override { return _string; }
    // The text as last set.
    const std::string& initialString() const { return _initialString; }
    void setCString(const char* string) override;
    void setString(const std::string& string) override { setString(string, true); }
    // With update, the text becomes the text as set and is wrapped and aligned;
    // without, it becomes the text as laid out.
    virtual void setString(const std::string& string, bool update);

    // --- colour ---
    void setOpacityModifyRGB(bool modify) override;
    bool doesOpacityModifyRGB() const override { return _opacityModifyRGB; }
    // The glyph sprites take the displayed values whether or not the label
    // cascades.
    void updateDisplayedOpacity(uint8_t parentOpacity) override;
    void updateDisplayedColor(const ccColor3B& parentColor) override;

    // --- layout ---
    void setAnchorPoint(const CGPoint& anchorPoint) override;
    virtual void setWidth(float width);
    float width() const { return _width; }
    virtual void setAlignment(int32_t alignment);
    virtual int32_t alignment() const { return _alignment; }
    // Switches to another font; one that cannot be read or names no page image
    // is logged and ignored. A font whose page image does not load is taken,
    // and the label then draws nothing.
    virtual void setFntFile(const std::string& fntFile);
    const std::string& fntFile() const { return _fntFile; }
    CCBMFontConfiguration* configuration() const { return _configuration; }

protected:
    // Hides every glyph sprite.
    void hideAllChildren();

    std::string _string;
    std::u16string _chars;  // _string in UTF-16 code units
    std::string _fntFile;
    std::string _initialString;
    float _width = -1;
    int32_t _alignment = 0;
    Ref<CCBMFontConfiguration> _configuration;
    bool _opacityModifyRGB = false;
    CGPoint _imageOffset;

private:
    // Scratch text of the wrap walk, kept so that re-wrapping reuses storage.
    std::u16string _wrapResult;
    std::u16string _wrapWord;
};
