#pragma once
#include <string>
namespace seedgen {
// Writes the seeds of one kind into the folder; false for an unknown kind or a
// failed write.
bool run(const std::string& kind, const std::string& outDir);
}  // namespace seedgen
