/*
 * Loads bitmap-font description files (text lines of key=value pairs) into configurations holding
 * glyph rectangles, offsets, advances and kerning pairs, and lays text out as one sprite per
 * character under a sprite batch node. Each configuration is parsed once per path string, then
 * kept in a shared cache until purgeCachedData empties it, and labels refer to the cached entry.
 * Setting text converts it from UTF-8 to UTF-16, hides every glyph sprite, then shows or creates
 * the sprite tagged with each character's index. updateLabel runs that raw layout first, then may
 * wrap words to the width and reconvert, then shifts each line for alignment.
 */
#include "CCLabelBMFont.h"
#include "Prefetch.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <limits>
#include <optional>

#include "Assert.h"
#include "CCConfiguration.h"
#include "CCFileUtils.h"
#include "CCSprite.h"
#include "CCTexture2D.h"
#include "CCTextureAtlas.h"
#include "CCTextureCache.h"
#include "FileIO.h"
#include "Log.h"
#include "Singletons.h"
#include "Support/CCArray.h"
#include "UTF8.h"

namespace {

// Font files are small text files; anything far larger is not one.
constexpr size_t kMaxFntFileBytes = size_t(64) << 20;

// --- UTF-8 / UTF-16 ---

// Whether the bytes are well-formed UTF-8. The decoder reads each malformed
// byte as U+FFFD; a U+FFFD that is really in the text takes its three bytes.
bool isUTF8(std::string_view text) {
    for (size_t i = 0; i < text.size();) {
        const size_t start = i;
        // An empty text passes. A lone 0xFF byte, for example, decodes to U+FFFD after one byte,
        // so i - start is 1 and the text is rejected; the encoded EF BF BD yields U+FFFD after
        // three bytes and passes.
        if (nextUTF8CodePoint(text, i) == 0xFFFD && i - start != 3) return false;
    }
    return true;
}

// Replaces out with the UTF-16 form of UTF-8 text; malformed bytes become
// U+FFFD. Reuses out's storage.
void utf8ToUTF16(std::string_view in, std::u16string* out) {
    // nextUTF8CodePoint advances i itself, so the loop has no increment.
    out->clear();
    for (size_t i = 0; i < in.size();) {
        char32_t cp = nextUTF8CodePoint(in, i);
        // Code points above the BMP become a surrogate pair; U+1F600 gives 0xF600 after the
        // subtraction, then 0xD800 + 0x3D = 0xD83D and 0xDC00 + 0x200 = 0xDE00.
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out->push_back(char16_t(0xD800 + (cp >> 10)));
            out->push_back(char16_t(0xDC00 + (cp & 0x3FF)));
        } else {
            out->push_back(char16_t(cp));
        }
    }
}

// Replaces out with the UTF-8 form of UTF-16 text; unpaired surrogates become
// U+FFFD. Reuses out's storage.
void utf16ToUTF8(std::u16string_view in, std::string* out) {
    out->clear();
    for (size_t i = 0; i < in.size(); ++i) {
        uint32_t cp = in[i];
        // A high surrogate joins only with a low one right after it: D83D DE00 gives 0x10000 +
        // (0x3D << 10) + 0x200 = 0x1F600, and ++i consumes the low half.
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < in.size() && in[i + 1] >= 0xDC00 && in[i + 1] <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (in[i + 1] - 0xDC00);
            ++i;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            cp = 0xFFFD;
        }
        appendUTF8(*out, cp);
    }
}

// Line breaks: line feed, vertical tab, form feed, carriage return, next
// line, line and paragraph separators.
bool isNewline(char16_t c) { return (c >= 10 && c <= 13) || c == 0x85 || c == 0x2028 || c == 0x2029; }

// White space within a line: tab and the space separators.
bool isWhitespace(char16_t c) {
    return c == 0x09 || c == 0x20 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x202F ||
           c == 0x205F || c == 0x3000;
}

// Strips white space at both ends, in place.
void trimWhitespace(std::u16string* s) {
    // The end is cut first so that the start scan runs over the shortened string; an all-white
    // string ends empty.
    size_t end = s->size();
    while (end > 0 && isWhitespace((*s)[end - 1])) --end;
    s->resize(end);
    size_t start = 0;
    while (start < s->size() && isWhitespace((*s)[start])) ++start;
    s->erase(0, start);
}

// Trims a copy's bounds instead of the word itself, so the word is left as it was; an all-white
// word appends nothing.
void appendTrimmed(std::u16string* out, const std::u16string& word) {
    size_t start = 0, end = word.size();
    while (start < end && isWhitespace(word[start])) ++start;
    while (end > start && isWhitespace(word[end - 1])) --end;
    out->append(word, start, end - start);
}

// --- .fnt line values ---

// The decimal integer at the start of a value: white space skipped, an
// optional sign, digits up to the first other character; 0 without digits.
// Values beyond 64 bits saturate.
int64_t leadingInteger(std::string_view v) {
    // Only space, tab and carriage return are skipped. "12abc" gives 12, while "-" and "abc" give
    // 0.
    size_t i = 0;
    while (i < v.size() && (v[i] == ' ' || v[i] == '\t' || v[i] == '\r')) ++i;
    bool negative = false;
    if (i < v.size() && (v[i] == '+' || v[i] == '-')) negative = v[i++] == '-';
    int64_t n = 0;
    for (; i < v.size() && v[i] >= '0' && v[i] <= '9'; ++i) {
        int digit = v[i] - '0';
        // n * 10 + digit fits exactly when n <= (max - digit) / 10. Once n is max it fails this
        // test on every later digit and stays there, so a negative overflow gives -max, not the
        // minimum.
        if (n > (std::numeric_limits<int64_t>::max() - digit) / 10) {
            n = std::numeric_limits<int64_t>::max();
            continue;
        }
        n = n * 10 + digit;
    }
    return negative ? -n : n;
}

// The value of key=value in a line, whatever the order of the keys; a quoted
// value is returned without its quotes. Nothing when the key is absent.
std::optional<std::string_view> valueForKey(std::string_view line, std::string_view key) {
    // Scans words left to right; each one is either a bare word or a name followed directly by
    // '='.
    size_t i = 0;
    const size_t n = line.size();
    auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    while (i < n) {
        while (i < n && space(line[i])) ++i;
        size_t keyStart = i;
        while (i < n && !space(line[i]) && line[i] != '=') ++i;
        std::string_view name = line.substr(keyStart, i - keyStart);
        // A space before '=' splits the pair: in "id =5" the word "id" is bare and the next word
        // has an empty name.
        if (i >= n || line[i] != '=') continue;  // a bare word, such as the line's tag
        ++i;
        std::string_view value;
        if (i < n && line[i] == '"') {
            size_t close = line.find('"', i + 1);
            if (close == std::string_view::npos) {
                // parseImageFileName rejects such a value because it does not end in a quote.
                value = line.substr(i);  // unterminated: keep the opening quote so it reads as unquoted
                i = n;
            } else {
                // The value keeps both of its quotes, and parseImageFileName strips them. A quoted
                // number reads as 0 through integerForKey, because leadingInteger neither skips
                // nor parses a quote.
                value = line.substr(i, close + 1 - i);
                i = close + 1;
            }
        } else {
            size_t valueStart = i;
            while (i < n && !space(line[i])) ++i;
            value = line.substr(valueStart, i - valueStart);
        }
        // When a key appears twice, its first occurrence wins.
        if (name == key) return value;
    }
    return std::nullopt;
}

// An absent key reads as 0, the same as an explicit 0. That is why a page line without id passes,
// and a common line without pages fails.
int64_t integerForKey(std::string_view line, std::string_view key) {
    std::optional<std::string_view> v = valueForKey(line, key);
    return v ? leadingInteger(*v) : 0;
}

// substr clamps the length, so a string shorter than the prefix compares unequal.
bool startsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

// The folder part of a path as passed ("" without one), joined with a name.
std::string siblingPath(const std::string& path, const std::string& name) {
    // "fonts/a.fnt" with "a.png" gives "fonts/a.png", "a.fnt" gives "a.png", and "/a.fnt" gives
    // "/a.png". The path is the one the caller passed, not the resolved full path.
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return name;
    if (slash == 0) return "/" + name;
    return path.substr(0, slash) + "/" + name;
}

// --- configuration cache ---

std::unordered_map<std::string, Ref<CCBMFontConfiguration>>& configurationCache() {
    // Built once on first use; the reset it registers empties the cache through purgeCachedData.
    static std::unordered_map<std::string, Ref<CCBMFontConfiguration>>* cache = [] {
        auto* c = new std::unordered_map<std::string, Ref<CCBMFontConfiguration>>();
        c->reserve(3);
        Singletons::registerReset("CCBMFontConfigurationCache", [] { CCLabelBMFont::purgeCachedData(); });
        return c;
    }();
    return *cache;
}

}  // namespace

// ---------------------------------------------------------------------------
// CCBMFontConfiguration

CCBMFontConfiguration* ccBMFontConfigurationForFile(const std::string& fntFile) {
    // Keyed by the path exactly as passed, so two spellings of one file are parsed twice. A failed
    // parse is not cached, so it is retried on every call.
    auto& cache = configurationCache();
    auto found = cache.find(fntFile);
    if (found != cache.end()) return found->second.get();
    Ref<CCBMFontConfiguration> configuration = CCBMFontConfiguration::configurationWithFNTFile(fntFile);
    if (!configuration) return nullptr;
    CCBMFontConfiguration* result = configuration.get();
    cache.emplace(fntFile, std::move(configuration));
    return result;
}

// Null whenever parsing fails, so the cache never holds a half-read configuration.
Ref<CCBMFontConfiguration> CCBMFontConfiguration::configurationWithFNTFile(const std::string& fntFile) {
    Ref<CCBMFontConfiguration> configuration = makeRef<CCBMFontConfiguration>();
    if (!configuration->initWithFNTfile(fntFile)) return nullptr;
    return configuration;
}

// The maps are emptied before parsing and again on failure, so a failed parse leaves no partial
// glyphs or kerning behind.
bool CCBMFontConfiguration::initWithFNTfile(const std::string& fntFile) {
    _fontDefDictionary.clear();
    _kerningDictionary.clear();
    _characterSet.clear();
    std::string error;
    if (!parseConfigFile(fntFile, &error)) {
        VMLog("scenegraph: Error parsing FNTfile %s: %s", fntFile.c_str(), error.c_str());
        _fontDefDictionary.clear();
        _kerningDictionary.clear();
        _characterSet.clear();
        return false;
    }
    return true;
}

std::string CCBMFontConfiguration::description() const {
    return stringWithFormat("<%s = %p | Glphys:%d Kernings:%d | Image = %s>", className().c_str(),
                            static_cast<const void*>(this), int(_fontDefDictionary.size()),
                            int(_kerningDictionary.size()), _atlasName.c_str());
}

const ccBMFontDef* CCBMFontConfiguration::fontDefForCharacter(uint32_t code) const {
    auto found = _fontDefDictionary.find(code);
    return found == _fontDefDictionary.end() ? nullptr : &found->second;
}

const int32_t* CCBMFontConfiguration::kerningAmountForKey(int32_t key) const {
    auto found = _kerningDictionary.find(key);
    return found == _kerningDictionary.end() ? nullptr : &found->second;
}

// The file is resolved through CCFileUtils and read with a size cap, so an oversized file fails
// here instead of being parsed.
bool CCBMFontConfiguration::parseConfigFile(const std::string& fntFile, std::string* error) {
    std::string fullpath = CCFileUtils::sharedFileUtils()->fullPathForFilename(fntFile);
    if (fullpath.empty()) {
        *error = "file not found";
        return false;
    }
    std::optional<Bytes> bytes = readFileBytes(fullpath, error, kMaxFntFileBytes);
    if (!bytes) return false;
    std::string_view text(reinterpret_cast<const char*>(bytes->data()), bytes->size());
    if (!isUTF8(text)) {
        *error = "the file is not UTF-8 text";
        return false;
    }

    // The count lines are only compared with the glyph and kerning lines, to
    // tell of a file that was cut short.
    int64_t announcedGlyphs = -1, announcedKernings = -1;
    int64_t glyphLines = 0, kerningLines = 0;
    size_t start = 0;
    // Using <= also reads a last line that has no trailing newline. A text ending in '\n', or an
    // empty file, yields a final empty line whose empty tag matches nothing.
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        start = end + 1;

        // Lines are told apart by their first word, whatever the order of
        // their keys; any other word starting with "char" is a glyph line.
        std::string_view tag = line.substr(0, line.find_first_of(" \t\r"));
        if (tag == "info") {
            continue;
        } else if (tag == "chars") {
            announcedGlyphs = integerForKey(line, "count");
        } else if (tag == "common") {
            if (!parseCommonArguments(line, error)) return false;
        } else if (tag == "page") {
            if (!parseImageFileName(line, fntFile, error)) return false;
        } else if (startsWith(tag, "char")) {
            ++glyphLines;
            ccBMFontDef def;
            // A glyph line whose id is out of range still counts toward glyphLines but stores
            // nothing. A repeated id replaces the earlier definition.
            if (!parseCharacterDefinition(line, &def)) continue;
            _fontDefDictionary[def.charID] = def;
            _characterSet.insert(char16_t(def.charID));
        } else if (tag == "kerning") {
            ++kerningLines;
            // Rejected kerning lines are counted too, so the comparison below only reflects lines
            // seen.
            parseKerningEntry(line);
        } else if (tag == "kernings") {
            announcedKernings = integerForKey(line, "count");
        }
    }
    // With "chars count=95" and 90 glyph lines, for example, this logs "90 of the 95 characters".
    // The file still loads.
    std::string missing;
    if (announcedGlyphs >= 0 && announcedGlyphs != glyphLines)
        missing = std::to_string(glyphLines) + " of the " + std::to_string(announcedGlyphs) + " characters";
    if (announcedKernings >= 0 && announcedKernings != kerningLines)
        missing += (missing.empty() ? "" : " and ") + std::to_string(kerningLines) + " of the " +
                   std::to_string(announcedKernings) + " kerning pairs";
    if (!missing.empty())
        VMLog("scenegraph: CCBMFontConfiguration: '%s' defines %s it announces; the file may be cut short",
              fntFile.c_str(), missing.c_str());
    return true;
}

bool CCBMFontConfiguration::parseImageFileName(std::string_view line, const std::string& fntFile,
                                               std::string* error) {
    // A page line without an id reads as id 0 and is accepted. A later page line with id 0
    // overwrites the image name.
    if (integerForKey(line, "id") != 0) {
        *error = "XXX: LabelBMFont only supports 1 page";
        return false;
    }
    std::optional<std::string_view> file = valueForKey(line, "file");
    if (!file || file->size() < 2 || file->front() != '"' || file->back() != '"') {
        *error = "LabelBMFont file could not be found";
        return false;
    }
    // Strips the two quotes, so an empty quoted name "" yields an empty string and is rejected.
    std::string name(file->substr(1, file->size() - 2));
    if (name.empty()) {
        *error = "LabelBMFont file could not be found";
        return false;
    }
    // The image is looked up next to the font file.
    _atlasName = siblingPath(fntFile, name);
    return true;
}

bool CCBMFontConfiguration::parseCommonArguments(std::string_view line, std::string* error) {
    // A maxTextureSize of zero or less turns the size check off. An absent pages key reads as 0
    // and fails the page check.
    _commonHeight = integerForKey(line, "lineHeight");
    int64_t maxSize = CCConfiguration::sharedConfiguration()->maxTextureSize();
    if (maxSize > 0 && (integerForKey(line, "scaleW") > maxSize || integerForKey(line, "scaleH") > maxSize)) {
        *error = "CCLabelBMFont: page can't be larger than supported";
        return false;
    }
    if (integerForKey(line, "pages") != 1) {
        *error = "CCBitfontAtlas: only supports 1 page";
        return false;
    }
    return true;
}

bool CCBMFontConfiguration::parseCharacterDefinition(std::string_view line, ccBMFontDef* charDef) {
    int64_t id = integerForKey(line, "id");
    // Codes beyond one UTF-16 code unit would alias another glyph: no glyph.
    if (id < 0 || id > 0xFFFF) return false;
    charDef->charID = uint16_t(id);
    charDef->rect = CGRectMake(double(integerForKey(line, "x")), double(integerForKey(line, "y")),
                               double(integerForKey(line, "width")), double(integerForKey(line, "height")));
    // Values keep their low 16 bits, read as signed: -3 passes through 0xFFFD and stays -3, while
    // 70000 becomes 4464.
    charDef->xOffset = int16_t(uint16_t(integerForKey(line, "xoffset")));
    charDef->yOffset = int16_t(uint16_t(integerForKey(line, "yoffset")));
    charDef->xAdvance = int16_t(uint16_t(integerForKey(line, "xadvance")));
    return true;
}

void CCBMFontConfiguration::parseKerningEntry(std::string_view line) {
    int64_t first = integerForKey(line, "first");
    int64_t second = integerForKey(line, "second");
    // A pair with a code beyond 16 bits would alias another pair.
    if (first < 0 || first > 0xFFFF || second < 0 || second > 0xFFFF) return;
    // The first code goes in the high half and the second in the low half: first 65 and second 86
    // give 0x00410056. A repeated pair overwrites the earlier amount.
    int32_t key = int32_t((uint32_t(first) << 16) | uint32_t(second));
    _kerningDictionary[key] = int32_t(integerForKey(line, "amount"));
}

// ---------------------------------------------------------------------------
// CCLabelBMFont

namespace {
// A font file without a page line reads as a configuration with glyphs but
// no image: no label can draw from it.
bool hasPageImage(const CCBMFontConfiguration* configuration, const std::string& fntFile) {
    if (!configuration->atlasName().empty()) return true;
    VMLog("scenegraph: CCLabelBMFont: font file '%s' names no page image, nothing to draw from", fntFile.c_str());
    return false;
}

// The font's page texture, or null (logged) when its image does not load.
Ref<CCTexture2D> pageTexture(const CCBMFontConfiguration* configuration, const std::string& fntFile) {
    // The image loads through the shared texture cache, keyed by the configuration's atlas name.
    Ref<CCTexture2D> texture = CCTextureCache::sharedTextureCache()->addImage(configuration->atlasName());
    if (!texture)
        VMLog("scenegraph: CCLabelBMFont: the page image '%s' of font file '%s' does not load; the label draws "
              "nothing",
              configuration->atlasName().c_str(), fntFile.c_str());
    return texture;
}
}  // namespace

// Labels that still refer to a configuration are not updated here.
void CCLabelBMFont::purgeCachedData() {
    // The map is swapped out first so that configurations die after the
    // cache is consistent again.
    std::unordered_map<std::string, Ref<CCBMFontConfiguration>> old;
    old.swap(configurationCache());
}

Ref<CCLabelBMFont> CCLabelBMFont::labelWithString(const std::string& string, const std::string& fntFile) {
    // A width of -1 turns wrapping off (updateLabel wraps only when width > 0), and alignment 0 is
    // neither of the two shifted alignments.
    return labelWithString(string, fntFile, -1, 0, CGPointZero);
}

Ref<CCLabelBMFont> CCLabelBMFont::labelWithString(const std::string& string, const std::string& fntFile, float width,
                                                  int32_t alignment) {
    return labelWithString(string, fntFile, width, alignment, CGPointZero);
}

Ref<CCLabelBMFont> CCLabelBMFont::labelWithString(const std::string& string, const std::string& fntFile, float width,
                                                  int32_t alignment, const CGPoint& imageOffset) {
    // Null when init fails, for example on an unreadable font file or a font without a page image.
    Ref<CCLabelBMFont> label(new CCLabelBMFont());
    if (!label->initWithString(string, fntFile, width, alignment, imageOffset)) return nullptr;
    return label;
}

Ref<CCLabelBMFont> CCLabelBMFont::node() {
    Ref<CCLabelBMFont> label(new CCLabelBMFont());
    if (!label->init()) return nullptr;
    return label;
}

CCLabelBMFont::CCLabelBMFont() { _cascadeOpacityEnabled = _cascadeColorEnabled = true; }
CCLabelBMFont::~CCLabelBMFont() = default;

// With no font file the label gets a blank texture and no configuration, so it never places
// glyphs.
bool CCLabelBMFont::init() { return initWithString("", "", -1, 0, CGPointZero); }

// Skips drawing when the page image did not load.
void CCLabelBMFont::draw() {
    if (!texture()) return;
    CCSpriteBatchNode::draw();
}

bool CCLabelBMFont::initWithString(const std::string& string, const std::string& fntFile) {
    return initWithString(string, fntFile, -1, 0, CGPointZero);
}

bool CCLabelBMFont::initWithString(const std::string& string, const std::string& fntFile, float width,
                                   int32_t alignment) {
    return initWithString(string, fntFile, width, alignment, CGPointZero);
}

bool CCLabelBMFont::initWithString(const std::string& string, const std::string& fntFile, float width,
                                   int32_t alignment, const CGPoint& imageOffset) {
    // Both checks require this to be a fresh label, and text is only allowed together with a font
    // file.
    VM_ASSERT(!_configuration, "re-init is no longer supported");
    VM_ASSERT(!fntFile.empty() || string.empty(), "Invalid params for CCLabelBMFont");

    Ref<CCTexture2D> texture;
    if (!fntFile.empty()) {
        CCBMFontConfiguration* configuration = ccBMFontConfigurationForFile(fntFile);
        if (!configuration) return false;
        if (!hasPageImage(configuration, fntFile)) return false;
        // A page image that does not load leaves the label without a texture: it lays its
        // glyphs out and draws nothing.
        texture = pageTexture(configuration, fntFile);
        // The configuration is stored only after both checks pass, while the texture may still be
        // null.
        _configuration = configuration;
        _fntFile = fntFile;
    } else {
        // A font-less label gets a new empty texture so that the batch node still has one.
        texture = makeRef<CCTexture2D>();
    }

    // The byte count of the UTF-8 text is passed as the initial capacity; it is never less than
    // the number of UTF-16 units.
    if (!CCSpriteBatchNode::initWithTexture(texture, string.size())) return false;

    _width = width;
    _alignment = alignment;
    _displayedOpacity = _realOpacity = 255;
    _displayedColor = _realColor = ccWHITE;
    _cascadeOpacityEnabled = _cascadeColorEnabled = true;
    _contentSize = CGSizeZero;
    // With a null texture this stays false.
    _opacityModifyRGB = texture && texture->hasPremultipliedAlpha();
    // CCNode's setter is called directly, bypassing this class's override, which would lay glyphs
    // out before any text is set.
    CCNode::setAnchorPoint(CGPointMake(0.5, 0.5));
    _imageOffset = imageOffset;

    // update=true routes through updateLabel, so wrapping and alignment apply from the start.
    setString(string, true);
    return true;
}

// --- text ---

void CCLabelBMFont::setCString(const char* string) { setString(std::string(string ? string : "")); }

// update=true stores the text as the source for later width or alignment changes and runs the full
// layout. update=false only replaces the displayed text.
void CCLabelBMFont::setString(const std::string& string, bool update) {
    if (update) {
        _initialString = string;
        // The layout starts again from the text as set.
        updateLabel();
        return;
    }
    // When handed _string itself, the copy and reconversion are skipped because _chars already
    // matches it.
    if (&string != &_string) {
        _string = string;
        utf8ToUTF16(_string, &_chars);
    }
    // Glyph sprites for indexes past the new text are hidden, not removed; createFontChars shows
    // again each one it places.
    hideAllChildren();
    createFontChars();
}

void CCLabelBMFont::hideAllChildren() {
    if (!_children) return;
    ccArray* arr = _children->data;
    for (size_t i = 0; i < arr->count; ++i) static_cast<CCNode*>(arr->items[i])->setVisible(false);
}

// At the start of the text previous is 0xFFFF, so only a pair whose first code is 0xFFFF can kern
// the first glyph. previous is not reset at line feeds, so a pair can kern across a line break.
VM_TICK_CODE int32_t CCLabelBMFont::kerningAmountForFirst(uint16_t first, uint16_t second) const {
    if (!_configuration) return 0;
    int32_t key = int32_t((uint32_t(first) << 16) | uint32_t(second));
    const int32_t* amount = _configuration->kerningAmountForKey(key);
    return amount ? *amount : 0;
}

// Places glyphs by character index, using the font's pixel metrics divided by the shared scale
// factor.
void CCLabelBMFont::createFontChars() {
    const int64_t n = int64_t(_chars.size());
    if (n == 0 || !_configuration) return;

    const float scale = ccSharedScaleFactor;
    int64_t lineCount = 1;
    // Only line feeds count, and the last character is excluded, so "ab\ncd" has 2 lines and
    // "ab\n" has 1.
    for (int64_t i = 0; i < n - 1; ++i)
        if (_chars[size_t(i)] == 10) ++lineCount;

    const int64_t h = _configuration->commonHeight();
    const int64_t textHeight = h * lineCount;
    int64_t penX = 0;
    // Lines are laid out top down from the bottom-up origin: with h = 32 and 3 lines, textHeight
    // is 96 and the first line's pen starts at 64.
    int64_t penY = textHeight - h;
    int64_t widest = 0;
    uint16_t previous = 0xFFFF;
    bool placed = false;
    int64_t lastAdvance = 0;
    int64_t lastWidth = 0;
    const auto& characterSet = _configuration->characterSet();
    CCTexture2D* pageTexture = _textureAtlas->texture();

    for (int64_t i = 0; i < n; ++i) {
        const char16_t c = _chars[size_t(i)];
        if (c == 10) {
            penX = 0;
            penY -= h;
            continue;
        }
        // A character without a glyph keeps its index's sprite hidden and moves neither the pen
        // nor previous.
        if (characterSet.find(c) == characterSet.end()) continue;
        const int32_t kern = kerningAmountForFirst(previous, c);
        const ccBMFontDef* def = _configuration->fontDefForCharacter(c);
        if (!def) continue;

        const CGRect rect = glyphRect(*def, scale);

        // Sprites are found by tag, so index i reuses the sprite it had before. New sprites are
        // added under tag i and take the label's current colour, opacity and premultiply setting.
        auto* glyph = static_cast<CCSprite*>(getChildByTag(i));
        if (!glyph) {
            Ref<CCSprite> sprite = CCSprite::spriteWithTexture(pageTexture, rect);
            addChild(sprite.get(), i, i);
            sprite->setOpacityModifyRGB(_opacityModifyRGB);
            sprite->updateDisplayedColor(_displayedColor);
            sprite->updateDisplayedOpacity(_displayedOpacity);
            glyph = sprite.get();
        } else {
            glyph->setVisible(true);
        }
        glyph->setTextureRect(rect, false, rect.size);

        // The sprite's position is its centre. With penX 10, xOffset 1, kern -2 and width 12, x is
        // 15; with penY 0, h 32, yOffset 4 and height 20, y is 18. Both are then divided by the
        // scale.
        const double x = double(penX + def->xOffset + kern) + def->rect.size.width * 0.5;
        const double y = double(penY + h - def->yOffset) - def->rect.size.height * 0.5;
        glyph->setPosition(CGPointMake(x / scale, y / scale));

        // widest keeps the farthest pen position over all lines.
        penX += kern + def->xAdvance;
        widest = std::max(widest, penX);
        previous = c;
        placed = true;
        lastAdvance = def->xAdvance;
        lastWidth = int64_t(def->rect.size.width);
    }

    int64_t width = widest;
    // When the last placed glyph is wider than its advance, the overhang is added: widest 100,
    // width 14 and advance 10 give 104.
    if (placed && lastAdvance < lastWidth) width = widest + (lastWidth - lastAdvance);
    setContentSize(CGSizeMake(double(width) / scale, double(textHeight) / scale));
}

// Order: raw layout of the stored text, then optional wrapping (which resets the text), then
// alignment shifts on the final glyph positions.
void CCLabelBMFont::updateLabel() {
    setString(_initialString, false);

    if (_width > 0) {
        const size_t length = _chars.size();
        // Without glyph sprites (no font, or no character had a glyph), the displayed text becomes
        // empty.
        if (!_children || _children->count() == 0) {
            setString(std::string(), false);
        } else {
            // Walks the text with its glyphs (the glyph of index j is the
            // child with tag j). A word is carried to the next line when its
            // glyph would end beyond the width measured from the line's left
            // edge; a word that starts its line stays there even when it is
            // wider than the width. Characters without a glyph stay in the
            // text and take no room.
            std::u16string& result = _wrapResult;
            std::u16string& word = _wrapWord;
            // The buffers are members and clear() keeps their capacity, so repeated layouts reuse
            // storage.
            result.clear();
            word.clear();
            constexpr float kUnset = -1;
            float lineLeft = kUnset, wordLeft = kUnset;
            for (size_t j = 0; j < length; ++j) {
                const char16_t c = _chars[j];
                // An explicit break ends both the word and the line; the break character stays in
                // the text.
                if (isNewline(c)) {
                    appendTrimmed(&result, word);
                    result.push_back(c);
                    word.clear();
                    lineLeft = wordLeft = kUnset;
                    continue;
                }
                // A sprite still hidden from a longer earlier text counts as no glyph.
                auto* glyph = static_cast<CCNode*>(getChildByTag(int64_t(j)));
                if (glyph && !glyph->visible()) glyph = nullptr;
                float right = 0;
                if (glyph) {
                    const float halfWidth = float(glyph->contentSize().width * 0.5);
                    const float left = float(glyph->position().x) - halfWidth;
                    right = float(glyph->position().x) + halfWidth;
                    if (wordLeft == kUnset) wordLeft = left;
                    if (lineLeft == kUnset) lineLeft = wordLeft;
                }
                word.push_back(c);
                // White space closes the word and goes into the result with it; lineLeft is kept
                // because the line goes on.
                if (isWhitespace(c)) {
                    result += word;
                    word.clear();
                    wordLeft = kUnset;
                    continue;
                }
                // With width 100, lineLeft 0 and a word starting at 80 whose glyph ends at 110,
                // the break goes in before the word and the new line is measured from 80. Later
                // glyphs of the same word have lineLeft == wordLeft and do not break again.
                // trimWhitespace trims both ends of the whole result, so leading white space of
                // the text is dropped as well.
                if (glyph && right - lineLeft > _width && lineLeft != wordLeft) {
                    trimWhitespace(&result);
                    result.push_back(u'\n');
                    lineLeft = wordLeft;
                }
            }
            // The last word is added untrimmed.
            result += word;
            std::string laidOut;
            utf16ToUTF8(result, &laidOut);
            // update=false keeps _initialString as it was, so a later width change wraps the
            // original text again.
            setString(laidOut, false);
        }
    }

    // 2 shifts each line to the right edge, 1 to the centre; any other value leaves positions as
    // laid out.
    const int32_t align = alignment();
    if (align == 1 || align == 2) {
        // Lines run between line breaks; the glyph of index k has tag k.
        const size_t length = _chars.size();
        size_t lineStart = 0;
        // Running to length includes the last line when it has no trailing break; lineStart skips
        // the break character itself.
        for (size_t k = 0; k <= length; ++k) {
            if (k < length && !isNewline(_chars[k])) continue;
            const size_t lineLength = k - lineStart;
            if (lineLength > 0) {
                // The line's right edge comes from the child tagged with its last index, visible
                // or not; without such a child it is 0.
                const int64_t last = int64_t(lineStart + lineLength - 1);
                int32_t lineRight = 0;
                if (CCNode* glyph = getChildByTag(last))
                    lineRight = int32_t(glyph->position().x + glyph->contentSize().width * 0.5);
                const double width = _contentSize.width;
                // With content width 200 and lineRight 150: right alignment shifts by 50, centring
                // by 100 - 75 = 25. lineRight / 2 is integer division, so 151 also gives 75.
                const float shift = align == 2 ? float(width - lineRight) : float(width * 0.5 - (lineRight / 2));
                if (shift != 0) {
                    for (size_t m = 0; m < lineLength; ++m) {
                        CCNode* glyph = getChildByTag(int64_t(lineStart + m));
                        if (!glyph) continue;
                        glyph->setPosition(CGPointMake(glyph->position().x + shift, glyph->position().y));
                    }
                }
            }
            lineStart = k + 1;
        }
    }
}

// --- colour ---

void CCLabelBMFont::setOpacityModifyRGB(bool modify) {
    // Applies the setting only to children that implement the protocol; the value is also kept for
    // sprites created later.
    _opacityModifyRGB = modify;
    if (!_children) return;
    ccArray* arr = _children->data;
    for (size_t i = 0; i < arr->count; ++i)
        if (auto* child = dynamic_cast<CCOpacityModifyRGBProtocol*>(arr->items[i])) child->setOpacityModifyRGB(modify);
}

void CCLabelBMFont::updateDisplayedOpacity(uint8_t parentOpacity) {
    // The label's own opacity is combined with the parent's, then the result is pushed down to the
    // glyph sprites; colour below works the same way per channel.
    _displayedOpacity = ccRGBACascade::multiply(_realOpacity, parentOpacity);
    ccRGBACascade::pushOpacityToChildren(this, _displayedOpacity);
}

void CCLabelBMFont::updateDisplayedColor(const ccColor3B& parentColor) {
    _displayedColor.r = ccRGBACascade::multiply(_realColor.r, parentColor.r);
    _displayedColor.g = ccRGBACascade::multiply(_realColor.g, parentColor.g);
    _displayedColor.b = ccRGBACascade::multiply(_realColor.b, parentColor.b);
    ccRGBACascade::pushColorToChildren(this, _displayedColor);
}

// --- layout ---

void CCLabelBMFont::setAnchorPoint(const CGPoint& anchorPoint) {
    // An unchanged anchor does nothing. Otherwise glyphs are placed again from the current _chars,
    // which skips the wrapping and alignment steps of updateLabel.
    if (anchorPoint.x == _anchorPoint.x && anchorPoint.y == _anchorPoint.y) return;
    CCSpriteBatchNode::setAnchorPoint(anchorPoint);
    createFontChars();
}

// Both setters redo the full layout from the text as first set, not from the wrapped text.
void CCLabelBMFont::setWidth(float width) {
    _width = width;
    updateLabel();
}

void CCLabelBMFont::setAlignment(int32_t alignment) {
    _alignment = alignment;
    updateLabel();
}

void CCLabelBMFont::setFntFile(const std::string& fntFile) {
    // Nothing changes when the same font is already configured.
    if (fntFile == _fntFile && _configuration) return;
    CCBMFontConfiguration* configuration = fntFile.empty() ? nullptr : ccBMFontConfigurationForFile(fntFile);
    // On failure the label keeps its previous font, texture and glyphs.
    if (!configuration) {
        VMLog("scenegraph: CCLabelBMFont: Impossible to create font. Please check file: '%s'", fntFile.c_str());
        return;
    }
    if (!hasPageImage(configuration, fntFile)) return;
    // As at creation, a page image that does not load leaves the label without a texture.
    Ref<CCTexture2D> texture = pageTexture(configuration, fntFile);
    _fntFile = fntFile;
    _configuration = configuration;
    setTexture(texture);
    // As with setAnchorPoint, glyphs are placed again without the alignment step.
    createFontChars();
}

// The pixel rect is divided by the scale and then moved by the image offset, which is not scaled:
// with scale 2 and x 64, origin.x is 32 plus the offset.
VM_TICK_CODE CGRect CCLabelBMFont::glyphRect(const ccBMFontDef& def, float scale) const {
    CGRect rect = def.rect;
    rect.origin.x = rect.origin.x / scale + _imageOffset.x;
    rect.origin.y = rect.origin.y / scale + _imageOffset.y;
    rect.size.width /= scale;
    rect.size.height /= scale;
    return rect;
}
