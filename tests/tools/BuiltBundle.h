#pragma once
// The default bundle as the build draws it from content/ (build*/app/bundle):
// content tests read it instead of drawing a bundle of their own.

#include <string>

#include "TestPaths.h"

struct BuiltBundle {
    std::string path() const { return VM_BUNDLE_DIR; }
    std::string file(const std::string& name) const { return path() + "/" + name; }
};
