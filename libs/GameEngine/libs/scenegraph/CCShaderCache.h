#pragma once
// The process-wide programs by key; it builds the default programs when it
// is created.

#include <string>
#include <unordered_map>

#include "CCGLProgram.h"

class CCShaderCache : public Object {
public:
    static CCShaderCache* sharedShaderCache();
    // Drops the shared cache; the next sharedShaderCache() builds new programs.
    static void purgeSharedShaderCache();

    void loadDefaultShaders();
    // Null for a key it does not hold.
    CCGLProgram* programForKey(const std::string& key) const;
    // Stores the program, replacing one under the same key.
    void addProgram(CCGLProgram* program, const std::string& key);

private:
    CCShaderCache();
    std::unordered_map<std::string, Ref<CCGLProgram>> _programs;
};
