/*
 * Keeps the shared name-to-sprite-frame table and fills it from sprite-sheet property lists or
 * from dictionaries already read. A sheet is read through the file utilities and the property-list
 * reader, its frames are decoded in one of four layouts, and each frame is stored under its name,
 * with aliases kept in a second map. A third set records which sheet names were read, so that a
 * repeated add by sheet name does nothing. The removal methods clear that set whenever frames may
 * have gone missing, which lets a later add load the sheet again. The shared instance is created
 * lazily and registers a reset with the singleton registry the first time it is created.
 */
#include "CCSpriteFrameCache.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "Assert.h"
#include "CCTexture2D.h"
#include "Log.h"
#include "PropertyList.h"
#include "Singletons.h"
#include "Support/CCFileUtils.h"

namespace {

Ref<CCSpriteFrameCache>& sharedInstance() {
    // The single shared cache, reached through this function so that creation, purging and the
    // registered reset all assign the same reference.
    static Ref<CCSpriteFrameCache> instance;
    return instance;
}

// --- geometry strings of the form {x,y}, {w,h} and {{x,y},{w,h}} ---

struct Cursor {
    const char* p;
    void skipBlanks() {
        while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r') ++p;
    }
    bool expect(char c) {
        skipBlanks();
        if (*p != c) return false;
        ++p;
        return true;
    }
    bool number(double* out) {
        skipBlanks();
        char* end = nullptr;
        // strtod reads a number with an optional sign, decimals or exponent, and reports where it
        // stopped; if it stopped where it began, no number was there.
        double v = std::strtod(p, &end);
        if (end == p) return false;
        *out = v;
        p = end;
        return true;
    }
    // "{a,b}"
    bool pair(double* a, double* b) { return expect('{') && number(a) && expect(',') && number(b) && expect('}'); }
};

bool parsePair(const std::string& text, double* a, double* b) {
    Cursor c{text.c_str()};
    return c.pair(a, b);
}

CGPoint pointFromString(const Value& v) {
    double x = 0, y = 0;
    // Text that does not parse gives a zero point rather than an error; the size and rect readers
    // below do the same.
    if (!parsePair(v.stringValue(), &x, &y)) return CGPointZero;
    return CGPointMake(x, y);
}

CGSize sizeFromString(const Value& v) {
    double w = 0, h = 0;
    if (!parsePair(v.stringValue(), &w, &h)) return CGSizeZero;
    return CGSizeMake(w, h);
}

CGRect rectFromString(const Value& v) {
    std::string text = v.stringValue();
    Cursor c{text.c_str()};
    double x = 0, y = 0, w = 0, h = 0;
    // The text "{{2,4},{30,40}}" gives the rect with origin (2, 4) and size 30 x 40.
    if (!(c.expect('{') && c.pair(&x, &y) && c.expect(',') && c.pair(&w, &h) && c.expect('}'))) return CGRectZero;
    return CGRectMake(x, y, w, h);
}

// The folder part of a path ("" when there is none).
std::string deletingLastPathComponent(const std::string& path) {
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return "";
    // A path whose only slash is the first character keeps the root, so "/a.plist" gives "/".
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string appendingPathComponent(const std::string& folder, const std::string& name) {
    if (folder.empty()) return name;
    // An empty folder leaves the name unchanged, so a sheet with no folder looks for its texture
    // beside it by the bare name.
    if (folder.back() == '/') return folder + name;
    return folder + "/" + name;
}

// The path with its extension (after the last dot of the last component)
// replaced by the given one.
std::string replacingPathExtension(const std::string& path, const std::string& extension) {
    size_t slash = path.find_last_of('/');
    size_t dot = path.find_last_of('.');
    std::string stem = path;
    // Only a dot inside the last component counts as an extension: "ui/sheet.plist" becomes
    // "ui/sheet.png", while "dir.x/sheet" becomes "dir.x/sheet.png".
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash + 1)) stem = path.substr(0, dot);
    return stem + "." + extension;
}

// The sheet at the full path of the name, when it reads as a dictionary.
std::optional<Value> readSheet(const std::string& plist) {
    std::string path = CCFileUtils::sharedFileUtils()->fullPathForFilename(plist);
    // When the file cannot be found, the call answers nothing without logging.
    if (path.empty()) return std::nullopt;
    std::string error;
    std::optional<Value> dict = PropertyList::readFile(path, &error);
    if (!dict || !dict->isDictionary()) {
        VMLog("scenegraph: CCSpriteFrameCache: cannot read sheet '%s': %s", path.c_str(),
              dict ? "the root is not a dictionary" : error.c_str());
        return std::nullopt;
    }
    return dict;
}

}  // namespace

CCSpriteFrameCache* CCSpriteFrameCache::sharedSpriteFrameCache() {
    Ref<CCSpriteFrameCache>& instance = sharedInstance();
    if (!instance) {
        // The static initializer runs once per process, so the reset is registered only once even
        // after purges re-create the cache.
        static bool registered = [] {
            Singletons::registerReset("CCSpriteFrameCache", [] { sharedInstance() = nullptr; });
            return true;
        }();
        (void)registered;
        // The shared reference is still null while the constructor runs, so its assertion passes;
        // it is assigned only afterwards.
        instance = makeRef<CCSpriteFrameCache>();
    }
    return instance.get();
}

void CCSpriteFrameCache::purgeSharedSpriteFrameCache() { sharedInstance() = nullptr; }

CCSpriteFrameCache::CCSpriteFrameCache() {
    VM_ASSERT(!sharedInstance(), "Attempted to allocate a second instance of a singleton.");
    _spriteFrames.reserve(100);
    _spriteFramesAliases.reserve(10);
    _loadedFilenames.reserve(30);
}

CCSpriteFrameCache::~CCSpriteFrameCache() = default;

std::string CCSpriteFrameCache::description() const {
    char buf[128];
    std::snprintf(buf, sizeof buf, "<%s = %p | num of sprite frames =  %lu>", className().c_str(),
                  static_cast<const void*>(this), static_cast<unsigned long>(_spriteFrames.size()));
    return buf;
}

// --- loading ---

void CCSpriteFrameCache::addFramesFromDictionary(const Value& dictionary, const std::string* textureFilename,
                                                 CCTexture2D* texture) {
    const Value* metadata = dictionary.find("metadata");
    // A sheet without metadata is read as layout 0.
    int64_t format = metadata ? (*metadata)["format"].intValue() : 0;
    // A sheet of another layout comes from a damaged or foreign file: it adds
    // nothing rather than stopping the game.
    if (format < 0 || format > 3) {
        VMLog("scenegraph: CCSpriteFrameCache: format %lld is not supported for CCSpriteFrameCache "
              "addSpriteFramesWithDictionary:textureFilename:",
              static_cast<long long>(format));
        return;
    }

    const Value* frames = dictionary.find("frames");
    // A sheet without a frames dictionary adds nothing, and no error is logged for it.
    if (!frames || !frames->isDictionary()) return;

    for (const auto& [name, frameDict] : frames->asDictionary()) {
        CGRect rect;
        bool rotated = false;
        CGPoint offset;
        CGSize originalSize;
        // Layout 0 keeps its numbers in separate keys; layouts 1 and 2 keep them as geometry
        // strings, and only layout 2 carries a rotation flag.
        if (format == 0) {
            rect = CGRectMake(frameDict["x"].floatValue(), frameDict["y"].floatValue(),
                              frameDict["width"].floatValue(), frameDict["height"].floatValue());
            offset = CGPointMake(frameDict["offsetX"].floatValue(), frameDict["offsetY"].floatValue());
            // Some tools write negative sizes; the magnitude is what counts.
            originalSize = CGSizeMake(double(std::llabs(frameDict["originalWidth"].intValue())),
                                      double(std::llabs(frameDict["originalHeight"].intValue())));
        } else if (format == 1 || format == 2) {
            rect = rectFromString(frameDict["frame"]);
            if (format == 2) rotated = frameDict["rotated"].boolValue();
            offset = pointFromString(frameDict["offset"]);
            originalSize = sizeFromString(frameDict["sourceSize"]);
        } else {
            CGSize spriteSize = sizeFromString(frameDict["spriteSize"]);
            offset = pointFromString(frameDict["spriteOffset"]);
            originalSize = sizeFromString(frameDict["spriteSourceSize"]);
            // In layout 3 the texture rect supplies only the origin; the size comes from
            // spriteSize.
            CGRect textureRect = rectFromString(frameDict["textureRect"]);
            rotated = frameDict["textureRotated"].boolValue();
            for (const Value& alias : frameDict["aliases"].asArray()) {
                // Each alias points to the frame's name, and a later sheet that uses the same
                // alias redirects it.
                _spriteFramesAliases[alias.stringValue()] = name;
            }
            rect = CGRect{textureRect.origin, spriteSize};
        }

        Ref<CCSpriteFrame> frame = makeRef<CCSpriteFrame>();
        // Sheet values are passed to the pixel initializer, so sheets are read as pixels, and a
        // frame of an existing name is replaced.
        if (textureFilename)
            frame->initWithTextureFilename(*textureFilename, rect, rotated, offset, originalSize);
        else
            frame->initWithTexture(texture, rect, rotated, offset, originalSize);
        _spriteFrames[name] = frame;
    }
}

bool CCSpriteFrameCache::addFramesFromFile(const std::string& plist, const std::string* textureFilename,
                                           CCTexture2D* texture) {
    std::optional<Value> dict = readSheet(plist);
    // A sheet that cannot be read adds nothing but counts as loaded all the
    // same: it is not tried again until the loaded names are cleared.
    _loadedFilenames.insert(plist);
    if (!dict) return false;
    addFramesFromDictionary(*dict, textureFilename, texture);
    return true;
}

void CCSpriteFrameCache::addSpriteFramesWithFile(const std::string& plist) {
    VM_ASSERT(!plist.empty(), "plist filename should not be nil");
    // A sheet already recorded is skipped without checking whether its frames are still in the
    // table.
    if (_loadedFilenames.count(plist)) return;

    std::optional<Value> dict = readSheet(plist);
    _loadedFilenames.insert(plist);
    if (!dict) return;

    std::string texturePath;
    const Value* metadata = dict->find("metadata");
    const Value* textureFileName = metadata ? metadata->find("textureFileName") : nullptr;
    if (textureFileName && !textureFileName->stringValue().empty()) {
        // For example, the sheet "ui/sheet.plist" with textureFileName "sheet-hd.png" gives the
        // texture path "ui/sheet-hd.png".
        texturePath = appendingPathComponent(deletingLastPathComponent(plist), textureFileName->stringValue());
    } else {
        texturePath = replacingPathExtension(plist, "png");
    }
    // Frames from this path hold only the texture path, so the texture is requested from the
    // texture cache when a frame needs it.
    addFramesFromDictionary(*dict, &texturePath, nullptr);
}

void CCSpriteFrameCache::addSpriteFramesWithFile(const std::string& plist, const std::string& textureFilename) {
    VM_ASSERT(!textureFilename.empty(), "textureReference should not be nil");
    VM_ASSERT(!plist.empty(), "plist filename should not be nil");
    if (_loadedFilenames.count(plist)) return;
    addFramesFromFile(plist, &textureFilename, nullptr);
}

void CCSpriteFrameCache::addSpriteFramesWithFile(const std::string& plist, CCTexture2D* texture) {
    VM_ASSERT(texture, "textureReference should not be nil");
    VM_ASSERT(!plist.empty(), "plist filename should not be nil");
    if (_loadedFilenames.count(plist)) return;
    addFramesFromFile(plist, nullptr, texture);
}

void CCSpriteFrameCache::addSpriteFramesWithDictionary(const Value& dictionary, const std::string& textureFilename) {
    // Adding a dictionary records no sheet name, so the same dictionary may be added any number of
    // times.
    addFramesFromDictionary(dictionary, &textureFilename, nullptr);
}

void CCSpriteFrameCache::addSpriteFramesWithDictionary(const Value& dictionary, CCTexture2D* texture) {
    addFramesFromDictionary(dictionary, nullptr, texture);
}

void CCSpriteFrameCache::addSpriteFrame(CCSpriteFrame* frame, const std::string& name) {
    _spriteFrames[name] = frame;
}

CCSpriteFrame* CCSpriteFrameCache::spriteFrameByName(const std::string& name) const {
    auto it = _spriteFrames.find(name);
    // An exact name is tried before the aliases, so a frame named like an alias shadows it.
    if (it != _spriteFrames.end()) return it->second.get();
    auto alias = _spriteFramesAliases.find(name);
    if (alias == _spriteFramesAliases.end()) return nullptr;
    it = _spriteFrames.find(alias->second);
    // An alias whose frame was removed answers null.
    return it != _spriteFrames.end() ? it->second.get() : nullptr;
}

// --- removal ---

void CCSpriteFrameCache::removeSpriteFrames() {
    _spriteFrames.clear();
    _spriteFramesAliases.clear();
    _loadedFilenames.clear();
}

void CCSpriteFrameCache::removeUnusedSpriteFrames() {
    std::vector<std::string> keys;
    keys.reserve(_spriteFrames.size());
    // The names are copied first so that erasing entries does not disturb the walk over the map.
    for (const auto& [name, frame] : _spriteFrames) keys.push_back(name);
    bool removed = false;
    for (const std::string& name : keys) {
        auto it = _spriteFrames.find(name);
        // A retain count of 1 means the cache's own reference is the only one left.
        if (it != _spriteFrames.end() && it->second->retainCount() == 1) {
            _spriteFrames.erase(it);
            removed = true;
        }
    }
    // Sheets whose frames went missing may be loaded again.
    if (removed) _loadedFilenames.clear();
}

void CCSpriteFrameCache::removeSpriteFrameByName(const std::string& name) {
    if (name.empty()) return;
    auto alias = _spriteFramesAliases.find(name);
    if (alias != _spriteFramesAliases.end()) {
        // An alias removes the frame it points to and the alias itself; a plain name removes only
        // that frame.
        _spriteFrames.erase(alias->second);
        _spriteFramesAliases.erase(alias);
    } else {
        _spriteFrames.erase(name);
    }
    // Any sheet may now be missing a frame, so all recorded sheet names are forgotten.
    _loadedFilenames.clear();
}

void CCSpriteFrameCache::removeSpriteFramesFromFile(const std::string& plist) {
    // The sheet is read again only to learn its frame names; aliases are left in place.
    std::optional<Value> dict = readSheet(plist);
    if (dict) removeSpriteFramesFromDictionary(*dict);
    // The name is forgotten even when the sheet could not be read, so a later add tries it again.
    _loadedFilenames.erase(plist);
}

void CCSpriteFrameCache::removeSpriteFramesFromDictionary(const Value& dictionary) {
    const Value* frames = dictionary.find("frames");
    if (!frames || !frames->isDictionary()) return;
    for (const auto& entry : frames->asDictionary()) _spriteFrames.erase(entry.first);
}

void CCSpriteFrameCache::removeSpriteFramesFromTexture(CCTexture2D* texture) {
    std::vector<std::string> keys;
    for (const auto& [name, frame] : _spriteFrames) {
        // For a frame made from a file name, texture() goes to the texture cache through addImage,
        // so this walk asks the cache for those textures.
        if (frame->texture().get() == texture) keys.push_back(name);
    }
    for (const std::string& name : keys) _spriteFrames.erase(name);
}
