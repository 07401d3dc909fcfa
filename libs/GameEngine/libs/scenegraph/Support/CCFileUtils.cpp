/*
 * Resolves resource names to files on disk and reads whole files into memory. A lookup first maps
 * the name through the filename lookup table. It then tries each search path in order and, inside
 * each, the running device's keys best first, with a device suffix or a device folder depending on
 * the search mode. Hits are cached under the name as requested, and misses are not cached. The
 * search order comes from CCConfiguration's running device at construction and whenever
 * iPhone-on-iPad fallback changes. The setters for tables, paths and mode leave the caches as they
 * are, so purgeCachedEntries is needed before a change can affect names already resolved.
 */
#include "CCFileUtils.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "AppPaths.h"
#include "Assert.h"
#include "CCConfiguration.h"
#include "FileIO.h"
#include "PropertyList.h"
#include "Singletons.h"

// Returns the byte count on success. Every failure path closes the file and returns -1 with *out
// null, so the caller frees only on success; a zero-length regular file returns 0 with a live
// buffer.
int64_t ccLoadFileIntoMemory(const char* path, unsigned char** out) {
    VM_ASSERT_FN(out, "long ccLoadFileIntoMemory(const char *, unsigned char **)",
                 "ccLoadFileIntoMemory: invalid 'out' parameter");
    *out = nullptr;
    if (!path) return -1;
    FILE* file = std::fopen(path, "rb");
    if (!file) return -1;
    // Only regular files have a size to read (a folder opens but has none).
    struct stat info;
    // Seeking to the end is what lets ftell report the size below.
    if (fstat(fileno(file), &info) != 0 || !S_ISREG(info.st_mode) || std::fseek(file, 0, SEEK_END) != 0) {
        std::fclose(file);
        return -1;
    }
    const long size = std::ftell(file);
    if (size < 0 || std::fseek(file, 0, SEEK_SET) != 0) {
        std::fclose(file);
        return -1;
    }
    // One spare byte so that an empty file still gets a buffer to free.
    auto* buffer = static_cast<unsigned char*>(std::malloc(static_cast<size_t>(size) + 1));
    if (!buffer) {
        std::fclose(file);
        return -1;
    }
    // A short read, such as a file truncated while being read, counts as failure rather than a
    // partial buffer.
    const size_t read = std::fread(buffer, 1, static_cast<size_t>(size), file);
    std::fclose(file);
    if (read != static_cast<size_t>(size)) {
        std::free(buffer);
        return -1;
    }
    *out = buffer;
    return size;
}

namespace {

// Only a leading '/' counts as absolute, so "./a" and "" are relative.
bool isAbsolute(const std::string& path) { return !path.empty() && path[0] == '/'; }

// Trailing slashes are ignored: "a/b/" gives "b", "abc" gives "abc", and "/" gives "".
std::string lastPathComponent(const std::string& path) {
    std::string p = path;
    while (p.size() > 1 && p.back() == '/') p.pop_back();
    const auto slash = p.rfind('/');
    return slash == std::string::npos ? p : p.substr(slash + 1);
}

// "a/b" gives "a", "/a" gives "/", and a bare "a" gives "", which callers treat as the bundle
// root.
std::string deletingLastPathComponent(const std::string& path) {
    std::string p = path;
    while (p.size() > 1 && p.back() == '/') p.pop_back();
    const auto slash = p.rfind('/');
    if (slash == std::string::npos) return "";
    if (slash == 0) return "/";
    return p.substr(0, slash);
}

// Joins with exactly one slash unless the base already ends with one; an empty side yields the
// other unchanged.
std::string appendingPathComponent(const std::string& base, const std::string& component) {
    if (base.empty()) return component;
    if (component.empty()) return base;
    if (base.back() == '/') return base + component;
    return base + "/" + component;
}

// Splits a path into what precedes the extension and the extension (without
// its dot). "ccz" and "gz" after an inner extension count together with it
// (map.pvr.ccz: "map" and "pvr.ccz").
std::pair<std::string, std::string> splitExtension(const std::string& path) {
    // A dot counts only inside the last component and not at its start, so ".hidden" and
    // "dir.v2/file" have no extension.
    auto split = [](const std::string& p) -> std::pair<std::string, std::string> {
        const auto slash = p.rfind('/');
        const auto dot = p.rfind('.');
        const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
        if (dot == std::string::npos || dot <= nameStart) return {p, ""};
        return {p.substr(0, dot), p.substr(dot + 1)};
    };
    auto [stem, ext] = split(path);
    if (ext == "ccz" || ext == "gz") {
        auto [innerStem, innerExt] = split(stem);
        if (!innerExt.empty()) return {innerStem, innerExt + "." + ext};
    }
    return {stem, ext};
}

// Function-local statics are created on first use, so the instance and mutex exist before any
// caller needs them.
Ref<CCFileUtils>& sharedInstance() {
    static Ref<CCFileUtils> instance;
    return instance;
}

std::mutex& sharedMutex() {
    static std::mutex m;
    return m;
}

}  // namespace

// Creation and the later reset use the same mutex, so two first callers cannot both construct an
// instance.
CCFileUtils* CCFileUtils::sharedFileUtils() {
    std::lock_guard<std::mutex> lock(sharedMutex());
    Ref<CCFileUtils>& instance = sharedInstance();
    if (!instance) {
        // The reset hook is registered once per process, even if the instance is reset and rebuilt
        // many times.
        static const bool registered = [] {
            Singletons::registerReset("CCFileUtils", [] {
                std::lock_guard<std::mutex> l(sharedMutex());
                // Dropping the instance makes the next sharedFileUtils call build a fresh one with
                // rebuilt tables and empty caches.
                sharedInstance() = nullptr;
            });
            return true;
        }();
        (void)registered;
        instance = Ref<CCFileUtils>(new CCFileUtils());
    }
    return instance.get();
}

// Tables are kept in insertion order because resolutionTypeForKey returns the first key matching a
// value. "default" maps to "" in both tables, so its try is always the plain name.
CCFileUtils::CCFileUtils() {
    _directoriesDict = {
        {kCCFileUtilsDefault, ""},
        {kCCFileUtilsiPhone, "resources-iphone"},
        {kCCFileUtilsiPhoneHD, "resources-iphonehd"},
        {kCCFileUtilsiPhone5, "resources-iphone5"},
        {kCCFileUtilsiPhone5HD, "resources-iphone5hd"},
        {kCCFileUtilsiPad, "resources-ipad"},
        {kCCFileUtilsiPadHD, "resources-ipadhd"},
    };
    _suffixesDict = {
        {kCCFileUtilsDefault, ""},
        {kCCFileUtilsiPhone, ""},
        {kCCFileUtilsiPhoneHD, "-hd"},
        {kCCFileUtilsiPhone5, "-iphone5"},
        {kCCFileUtilsiPhone5HD, "-iphone5hd"},
        {kCCFileUtilsiPad, "-ipad"},
        {kCCFileUtilsiPadHD, "-ipadhd"},
    };
    // A single empty search path means relative names are looked up directly under the bundle
    // folder.
    _searchPath = {""};
    buildSearchResolutionsOrder();
}

// Linear search for the first match. An absent key gives "", which then behaves like the default
// key and tries the plain name.
std::string CCFileUtils::valueForKey(const KeyedStrings& dictionary, const std::string& key) {
    for (const auto& [k, v] : dictionary)
        if (k == key) return v;
    return "";
}

// Replaces the first entry with that key, or appends one so enumeration order grows at the end.
void CCFileUtils::setValueForKey(KeyedStrings& dictionary, const std::string& key, const std::string& value) {
    for (auto& [k, v] : dictionary) {
        if (k == key) {
            v = value;
            return;
        }
    }
    dictionary.emplace_back(key, value);
}

void CCFileUtils::purgeCachedEntries() {
    _fullPathCache.clear();
    _fullPathNoResolutionsCache.clear();
    _removeSuffixCache.clear();
}

// "default" is always appended last, so the plain name is the final fallback. A device outside the
// listed cases searches only "default". On a tall retina phone the order is iphone5hd, iphonehd,
// iphone5, iphone, default.
void CCFileUtils::buildSearchResolutionsOrder() {
    _searchResolutionsOrder.clear();
    switch (CCConfiguration::sharedConfiguration()->runningDevice()) {
        case kCCDevicePhone:
            _searchResolutionsOrder = {kCCFileUtilsiPhone};
            break;
        case kCCDevicePhoneRetina:
            _searchResolutionsOrder = {kCCFileUtilsiPhoneHD, kCCFileUtilsiPhone};
            break;
        case kCCDevicePhoneTall:
            _searchResolutionsOrder = {kCCFileUtilsiPhone5, kCCFileUtilsiPhone};
            break;
        case kCCDevicePhoneTallRetina:
            _searchResolutionsOrder = {kCCFileUtilsiPhone5HD, kCCFileUtilsiPhoneHD, kCCFileUtilsiPhone5,
                                       kCCFileUtilsiPhone};
            break;
        case kCCDevicePad:
            _searchResolutionsOrder = {kCCFileUtilsiPad};
            // iPhone variants are tried only after every iPad key and before the plain name.
            if (_enableiPhoneResourcesOniPad) {
                _searchResolutionsOrder.push_back(kCCFileUtilsiPhone5HD);
                _searchResolutionsOrder.push_back(kCCFileUtilsiPhoneHD);
            }
            break;
        case kCCDevicePadRetina:
            _searchResolutionsOrder = {kCCFileUtilsiPadHD, kCCFileUtilsiPad};
            if (_enableiPhoneResourcesOniPad) {
                _searchResolutionsOrder.push_back(kCCFileUtilsiPhone5HD);
                _searchResolutionsOrder.push_back(kCCFileUtilsiPhoneHD);
            }
            break;
        default:
            break;
    }
    _searchResolutionsOrder.push_back(kCCFileUtilsDefault);
}

std::string CCFileUtils::bundle() const { return AppPaths::bundleDirectory(); }

// For example, "bike" with type "png" and directory "" gives bundle/bike.png if it exists. An
// empty name and type give "" without touching the disk.
std::string CCFileUtils::pathForResource(const std::string& name, const std::string& type,
                                         const std::string& directory) const {
    std::string file = type.empty() ? name : name + "." + type;
    if (file.empty()) return "";
    std::string path = isAbsolute(directory) ? appendingPathComponent(directory, file)
                                             : appendingPathComponent(appendingPathComponent(bundle(), directory), file);
    return fileExists(path) ? path : "";
}

// With suffix "-hd", "img/map.pvr.ccz" becomes "img/map-hd.pvr.ccz": the suffix goes before the
// whole compound extension. It is then looked up in the bundle's img folder.
std::string CCFileUtils::getPathForFilename(const std::string& path, const std::string& suffix) const {
    std::string newName = path;
    const auto [stem, ext] = splitExtension(path);
    // The base name without its last extension decides whether the suffix
    // is there already.
    std::string baseName = lastPathComponent(path);
    // The test at dot > 0 keeps a leading-dot name whole. Only the last extension is cut, so
    // "map.pvr.ccz" is tested as "map.pvr".
    if (const auto dot = baseName.rfind('.'); dot != std::string::npos && dot > 0) baseName.resize(dot);
    // The suffix may appear anywhere in the base name, so "bike-hdr.png" is left unchanged for
    // "-hd" and then looked up under its own name.
    if (!suffix.empty() && baseName.find(suffix) == std::string::npos)
        newName = ext.empty() ? stem + suffix : stem + suffix + "." + ext;

    if (isAbsolute(path)) return fileExists(newName) ? newName : "";
    return pathForResource(lastPathComponent(newName), "", deletingLastPathComponent(newName));
}

// The device folder goes after the name's own folder. "ui/bike.png" with "resources-iphonehd" and
// search path "" looks for bundle/ui/resources-iphonehd/bike.png.
std::string CCFileUtils::getPathForFilename(const std::string& relativeName, const std::string& resourceDirectory,
                                            const std::string& searchPath) const {
    const std::string file = lastPathComponent(relativeName);
    const std::string directory = appendingPathComponent(
        appendingPathComponent(searchPath, deletingLastPathComponent(relativeName)), resourceDirectory);
    return pathForResource(file, "", directory);
}

// This is a reverse lookup by value, and dictionary order decides ties. In the default suffix
// table "" belongs to both "default" and "iphone", and "default" comes first. So a plain-name hit
// reports kCCResolutionUnknown. Keys missing from kTypes are skipped and the scan continues.
int32_t CCFileUtils::resolutionTypeForKey(const std::string& value, const KeyedStrings& dictionary) const {
    static const std::pair<const char*, int32_t> kTypes[] = {
        {kCCFileUtilsDefault, kCCResolutionUnknown},
        {kCCFileUtilsiPhone, kCCResolutioniPhone},
        {kCCFileUtilsiPhoneHD, kCCResolutioniPhoneRetinaDisplay},
        {kCCFileUtilsiPhone5, kCCResolutioniPhone5},
        {kCCFileUtilsiPhone5HD, kCCResolutioniPhone5RetinaDisplay},
        {kCCFileUtilsiPad, kCCResolutioniPad},
        {kCCFileUtilsiPadHD, kCCResolutioniPadRetinaDisplay},
    };
    for (const auto& [key, v] : dictionary) {
        if (v != value) continue;
        for (const auto& [name, type] : kTypes)
            if (key == name) return type;
    }
    return kCCResolutionUnknown;
}

// An absolute name is returned without checking that it exists. The cache key is the requested
// name, not its lookup-table replacement.
std::string CCFileUtils::fullPathForFilenameIgnoringResolutions(const std::string& filename) {
    if (isAbsolute(filename)) return filename;
    if (auto it = _fullPathNoResolutionsCache.find(filename); it != _fullPathNoResolutionsCache.end())
        return it->second;
    auto lookup = _filenameLookup.find(filename);
    // A reference is used here because both the map value and the argument outlive the loop.
    const std::string& newFilename = lookup != _filenameLookup.end() ? lookup->second : filename;
    for (const std::string& element : _searchPath) {
        const std::string fileWithPath = appendingPathComponent(element, newFilename);
        std::string found;
        // Relative names are looked up in the bundle only, never in the
        // working directory.
        if (isAbsolute(fileWithPath)) {
            if (fileExists(fileWithPath)) found = fileWithPath;
        } else {
            found = pathForResource(lastPathComponent(fileWithPath), "", deletingLastPathComponent(fileWithPath));
        }
        if (!found.empty()) {
            _fullPathNoResolutionsCache[filename] = found;
            return found;
        }
    }
    return "";
}

std::string CCFileUtils::fullPathFromRelativePathIgnoringResolutions(const std::string& relPath) {
    std::string ret = fullPathForFilenameIgnoringResolutions(relPath);
    return ret.empty() ? relPath : ret;
}

std::string CCFileUtils::fullPathForFilename(const std::string& filename) {
    return fullPathForFilename(filename, nullptr);
}

// The search path is the outer loop. A plain-name hit in the first search path therefore beats an
// HD variant in the second.
std::string CCFileUtils::fullPathForFilename(const std::string& filename, int32_t* resolutionType) {
    if (isAbsolute(filename)) {
        if (resolutionType) *resolutionType = kCCResolutionUnknown;
        return filename;
    }
    if (auto it = _fullPathCache.find(filename); it != _fullPathCache.end()) {
        if (resolutionType) *resolutionType = it->second.resolutionType;
        return it->second.fullpath;
    }
    auto lookup = _filenameLookup.find(filename);
    const std::string newFilename = lookup != _filenameLookup.end() ? lookup->second : filename;
    for (const std::string& element : _searchPath) {
        for (const std::string& device : _searchResolutionsOrder) {
            std::string found;
            int32_t type = kCCResolutionUnknown;
            // In suffix mode the search path is joined before the suffix is inserted, so the
            // suffix lands in the file name, not in the folder.
            if (_searchMode == kCCFileUtilsSearchSuffixMode) {
                const std::string suffix = valueForKey(_suffixesDict, device);
                found = getPathForFilename(appendingPathComponent(element, newFilename), suffix);
                type = resolutionTypeForKey(suffix, _suffixesDict);
            } else {
                const std::string directory = valueForKey(_directoriesDict, device);
                found = getPathForFilename(newFilename, directory, element);
                type = resolutionTypeForKey(directory, _directoriesDict);
            }
            if (!found.empty()) {
                // The resolution type is cached with the path, so a cache hit reports the same
                // type as the first lookup.
                _fullPathCache[filename] = CCCacheValue{found, type};
                if (resolutionType) *resolutionType = type;
                return found;
            }
        }
    }
    return "";
}

std::string CCFileUtils::fullPathFromRelativePath(const std::string& relPath, int32_t* resolutionType) {
    // An empty name is rejected here because an unresolved name is handed back to the caller
    // unchanged.
    VM_ASSERT(!relPath.empty(), "CCFileUtils: Invalid path");
    std::string ret = fullPathForFilename(relPath, resolutionType);
    return ret.empty() ? relPath : ret;
}

std::string CCFileUtils::fullPathFromRelativePath(const std::string& relPath) {
    return fullPathFromRelativePath(relPath, nullptr);
}

// The table file itself is located without device variants. Any failed check returns early and
// keeps the previous table. Entries whose value is not a string are dropped, and the caches are
// not purged.
void CCFileUtils::loadFilenameLookupDictionaryFromFile(const std::string& filename) {
    const std::string fullpath = fullPathForFilenameIgnoringResolutions(filename);
    if (fullpath.empty()) return;
    const auto root = PropertyList::readFile(fullpath);
    if (!root || !root->isDictionary()) return;
    const auto& dict = root->asDictionary();
    const auto metadata = dict.find("metadata");
    if (metadata == dict.end() || !metadata->second.isDictionary()) return;
    const auto& meta = metadata->second.asDictionary();
    const auto version = meta.find("version");
    if (version == meta.end() || !version->second.isInteger() || version->second.intValue() != 1) return;
    const auto filenames = dict.find("filenames");
    if (filenames == dict.end() || !filenames->second.isDictionary()) return;
    std::map<std::string, std::string> lookup;
    for (const auto& [from, to] : filenames->second.asDictionary())
        if (to.isString()) lookup[from] = to.asString();
    _filenameLookup = std::move(lookup);
}

std::string CCFileUtils::standarizePath(const std::string& path) {
    // Standard form: no empty or "." components, ".." resolved where it can
    // be, no trailing slash.
    const bool absolute = isAbsolute(path);
    std::vector<std::string> parts;
    size_t i = 0;
    // Using <= runs one more pass after the last slash, so the final component is processed. A
    // trailing slash yields an empty part, which is skipped.
    while (i <= path.size()) {
        size_t j = path.find('/', i);
        if (j == std::string::npos) j = path.size();
        std::string part = path.substr(i, j - i);
        if (part == "..") {
            // Only a real component is popped. Leading ".." is kept for relative paths and dropped
            // at the root: "../a/.." gives "..", and "/../a" gives "/a".
            if (!parts.empty() && parts.back() != "..")
                parts.pop_back();
            else if (!absolute)
                parts.push_back(part);
        } else if (!part.empty() && part != ".") {
            parts.push_back(std::move(part));
        }
        i = j + 1;
    }
    std::string standard = absolute ? "/" : "";
    for (size_t k = 0; k < parts.size(); ++k) standard += (k ? "/" : "") + parts[k];
    // A path whose components cancel out, such as "a/..", becomes "." rather than "", which would
    // read as not found.
    if (standard.empty() && !path.empty()) standard.push_back('.');
    // In suffix mode "img/bike-hd.png" on a retina phone becomes "img/bike.png", so every variant
    // shares one cache key.
    if (_searchMode == kCCFileUtilsSearchSuffixMode) return removeSuffixFromFile(standard);
    return standard;
}

// The order is rebuilt only on an actual change. The caches still hold results found under the old
// order.
void CCFileUtils::setEnableiPhoneResourcesOniPad(bool enable) {
    if (_enableiPhoneResourcesOniPad == enable) return;
    _enableiPhoneResourcesOniPad = enable;
    buildSearchResolutionsOrder();
}

// Suffixes are read from the table at each lookup, so no rebuild is needed, but cached hits keep
// the old suffix.
void CCFileUtils::setiPadRetinaDisplaySuffix(const std::string& suffix) {
    setValueForKey(_suffixesDict, kCCFileUtilsiPadHD, suffix);
}

void CCFileUtils::setiPadSuffix(const std::string& suffix) { setValueForKey(_suffixesDict, kCCFileUtilsiPad, suffix); }

void CCFileUtils::setiPhoneRetinaDisplaySuffix(const std::string& suffix) {
    setValueForKey(_suffixesDict, kCCFileUtilsiPhoneHD, suffix);
}

std::string CCFileUtils::removeSuffix(const std::string& suffix, const std::string& path) const {
    if (suffix.empty()) return path;
    const std::string directory = deletingLastPathComponent(path);
    // The extension is split first, so the suffix must sit before a compound extension:
    // "map-hd.pvr.ccz" becomes "map.pvr.ccz".
    auto [stem, ext] = splitExtension(lastPathComponent(path));
    auto endsWithSuffix = [&suffix](const std::string& s) {
        // The strictly-greater check keeps a stem that is nothing but the suffix, so "-hd.png" is
        // not stripped to ".png".
        return s.size() > suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
    };
    // Only a suffix at the end of the base name is a device suffix:
    // "shadow-hdr.png" keeps its "-hd".
    if (!endsWithSuffix(stem)) return "";
    while (endsWithSuffix(stem)) stem.resize(stem.size() - suffix.size());
    const std::string name = ext.empty() ? stem : stem + "." + ext;
    // A bare name stays bare, and a file at the root keeps its "/".
    return directory.empty() ? name : appendingPathComponent(directory, name);
}

// The scan stops at the first suffix that applies, and an empty suffix always applies. On a tall
// phone the order is "-iphone5" then "", so "bike-hd.png" is returned unchanged. Unchanged results
// are cached too.
std::string CCFileUtils::removeSuffixFromFile(const std::string& path) {
    if (auto it = _removeSuffixCache.find(path); it != _removeSuffixCache.end()) return it->second;
    std::string result = path;
    for (const std::string& device : _searchResolutionsOrder) {
        std::string stripped = removeSuffix(valueForKey(_suffixesDict, device), path);
        if (!stripped.empty()) {
            result = std::move(stripped);
            break;
        }
    }
    _removeSuffixCache[path] = result;
    return result;
}

// A relative path is first resolved in the bundle without a suffix. If that fails, the name is
// passed on as it is, and the suffixed name is looked up in the bundle again. The search paths and
// the lookup table are not consulted.
bool CCFileUtils::fileExistsAtPath(const std::string& path, const std::string& suffix) const {
    std::string fullpath;
    if (!isAbsolute(path)) fullpath = pathForResource(lastPathComponent(path), "", deletingLastPathComponent(path));
    if (fullpath.empty()) fullpath = path;
    return !getPathForFilename(fullpath, suffix).empty();
}

// The suffix is read from the table at call time, so it follows setiPhoneRetinaDisplaySuffix.
bool CCFileUtils::iPhoneRetinaDisplayFileExistsAtPath(const std::string& path) const {
    return fileExistsAtPath(path, valueForKey(_suffixesDict, kCCFileUtilsiPhoneHD));
}

bool CCFileUtils::iPadFileExistsAtPath(const std::string& path) const {
    return fileExistsAtPath(path, valueForKey(_suffixesDict, kCCFileUtilsiPad));
}

bool CCFileUtils::iPadRetinaDisplayFileExistsAtPath(const std::string& path) const {
    return fileExistsAtPath(path, valueForKey(_suffixesDict, kCCFileUtilsiPadHD));
}
