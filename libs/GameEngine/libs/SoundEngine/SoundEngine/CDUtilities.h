#pragma once
// Resource paths of sound files.

#include <string>

class CDUtilities {
public:
    // An absolute or empty path as it is; otherwise the file of that name in
    // that folder of the bundle when it exists, else the path as given.
    static std::string fullPathFromRelativePath(const std::string& path);
};
