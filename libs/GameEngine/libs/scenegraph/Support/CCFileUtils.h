#pragma once
// File lookup and whole-file reads.
//
// Resources are named without device variant ("bike.png"); CCFileUtils finds
// the best variant in the bundle folder (AppPaths::bundleDirectory()) for the
// running device, tries the names with device suffixes ("bike-hd.png", then
// "bike.png"), caches the answers and tells which resolution the found file
// belongs to. It also strips suffixes, so that the variants of one resource
// share one cache key. An empty string stands for "not found".

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "Ref.h"

// Reads the whole file into a new malloc buffer that the caller frees with
// free(). Returns its length, or -1 with *out set to null when the file cannot
// be opened or read in full.
int64_t ccLoadFileIntoMemory(const char* path, unsigned char** out);

// Resolution a found file belongs to.
enum ccResolutionType : int32_t {
    kCCResolutionUnknown = 0,
    kCCResolutioniPhone = 1,
    kCCResolutioniPhoneRetinaDisplay = 2,
    kCCResolutioniPhone5 = 3,
    kCCResolutioniPhone5RetinaDisplay = 4,
    kCCResolutioniPad = 5,
    kCCResolutioniPadRetinaDisplay = 6,
};

// Device keys of the suffix and directory tables.
inline constexpr const char* kCCFileUtilsDefault = "default";
inline constexpr const char* kCCFileUtilsiPhone = "iphone";
inline constexpr const char* kCCFileUtilsiPhoneHD = "iphonehd";
inline constexpr const char* kCCFileUtilsiPhone5 = "iphone5";
inline constexpr const char* kCCFileUtilsiPhone5HD = "iphone5hd";
inline constexpr const char* kCCFileUtilsiPad = "ipad";
inline constexpr const char* kCCFileUtilsiPadHD = "ipadhd";

// Search modes: by suffix (the default) or by directory.
enum {
    kCCFileUtilsSearchSuffixMode = 0,
    kCCFileUtilsSearchDirectoryMode = 1,
};

// A found path with its resolution type.
struct CCCacheValue {
    std::string fullpath;
    int32_t resolutionType = kCCResolutionUnknown;
};

class CCFileUtils : public Object {
public:
    // Device key to suffix or directory, in the order keys are enumerated.
    using KeyedStrings = std::vector<std::pair<std::string, std::string>>;

    static CCFileUtils* sharedFileUtils();

    // Empties the lookup caches.
    void purgeCachedEntries();
    // Rebuilds the device keys to try, best first, for the running device.
    void buildSearchResolutionsOrder();

    // The file name(.type) in a directory: an absolute directory directly, a
    // relative one inside the bundle; "" when no such file exists.
    std::string pathForResource(const std::string& name, const std::string& type,
                                const std::string& directory) const;
    // The path with the suffix put before its extension (unless its base name
    // has it already), when that file exists.
    std::string getPathForFilename(const std::string& path, const std::string& suffix) const;
    // The name's last component in searchPath/name's directory/resourceDirectory.
    std::string getPathForFilename(const std::string& relativeName, const std::string& resourceDirectory,
                                   const std::string& searchPath) const;
    // Resolution type of the first key whose value is the given one; 0 when none.
    int32_t resolutionTypeForKey(const std::string& value, const KeyedStrings& dictionary) const;

    // Files without device variants (shader sources, lookup tables).
    std::string fullPathForFilenameIgnoringResolutions(const std::string& filename);
    // The same, or the name itself when nothing is found.
    std::string fullPathFromRelativePathIgnoringResolutions(const std::string& relPath);
    // The best variant for the running device.
    std::string fullPathForFilename(const std::string& filename);
    std::string fullPathForFilename(const std::string& filename, int32_t* resolutionType);
    // The same, or the name itself when nothing is found.
    std::string fullPathFromRelativePath(const std::string& relPath, int32_t* resolutionType);
    std::string fullPathFromRelativePath(const std::string& relPath);

    // Reads a filename-lookup property list (metadata version 1) and makes
    // its "filenames" the lookup; anything else changes nothing.
    void loadFilenameLookupDictionaryFromFile(const std::string& filename);

    // The path in standard form and, in suffix mode, without device suffix:
    // the key under which caches store a resource.
    std::string standarizePath(const std::string& path);

    void setEnableiPhoneResourcesOniPad(bool enable);
    bool isEnablediPhoneResourcesOniPad() const { return _enableiPhoneResourcesOniPad; }
    void setEnableFallbackSuffixes(bool enable) { setEnableiPhoneResourcesOniPad(enable); }
    void setiPadRetinaDisplaySuffix(const std::string& suffix);
    void setiPadSuffix(const std::string& suffix);
    void setiPhoneRetinaDisplaySuffix(const std::string& suffix);

    // Names of the previous version (forwarding; bodies in ccDeprecated.cpp).
    static void setRetinaDisplaySuffix(const std::string& suffix);

    // The path without the suffix at the end of its base name (repeated
    // suffixes go too); "" when the base name does not end with it. An empty
    // suffix gives the path.
    std::string removeSuffix(const std::string& suffix, const std::string& path) const;
    // The path without device suffix, trying the search order's suffixes.
    std::string removeSuffixFromFile(const std::string& path);

    bool fileExistsAtPath(const std::string& path, const std::string& suffix) const;
    bool iPhoneRetinaDisplayFileExistsAtPath(const std::string& path) const;
    bool iPadFileExistsAtPath(const std::string& path) const;
    bool iPadRetinaDisplayFileExistsAtPath(const std::string& path) const;

    // The bundle folder.
    std::string bundle() const;
    const KeyedStrings& directoriesDict() const { return _directoriesDict; }
    void setDirectoriesDict(const KeyedStrings& d) { _directoriesDict = d; }
    const KeyedStrings& suffixesDict() const { return _suffixesDict; }
    void setSuffixesDict(const KeyedStrings& d) { _suffixesDict = d; }
    const std::vector<std::string>& searchResolutionsOrder() const { return _searchResolutionsOrder; }
    void setSearchResolutionsOrder(const std::vector<std::string>& o) { _searchResolutionsOrder = o; }
    const std::vector<std::string>& searchPath() const { return _searchPath; }
    void setSearchPath(const std::vector<std::string>& p) { _searchPath = p; }
    int32_t searchMode() const { return _searchMode; }
    void setSearchMode(int32_t mode) { _searchMode = mode; }
    const std::map<std::string, std::string>& filenameLookup() const { return _filenameLookup; }
    void setFilenameLookup(const std::map<std::string, std::string>& lookup) { _filenameLookup = lookup; }

private:
    CCFileUtils();
    static std::string valueForKey(const KeyedStrings& dictionary, const std::string& key);
    static void setValueForKey(KeyedStrings& dictionary, const std::string& key, const std::string& value);

    std::map<std::string, CCCacheValue> _fullPathCache;
    std::map<std::string, std::string> _fullPathNoResolutionsCache;
    std::map<std::string, std::string> _removeSuffixCache;
    KeyedStrings _directoriesDict;
    KeyedStrings _suffixesDict;
    std::map<std::string, std::string> _filenameLookup;
    std::vector<std::string> _searchResolutionsOrder;
    std::vector<std::string> _searchPath;
    int32_t _searchMode = kCCFileUtilsSearchSuffixMode;
    bool _enableiPhoneResourcesOniPad = false;
};
