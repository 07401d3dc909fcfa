#pragma once
// Whole-file reads and atomic writes.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

using Bytes = std::vector<uint8_t>;

// Reads a whole file. Files larger than maxSize are refused. On failure returns
// nothing and, when error is given, a one-line reason.
std::optional<Bytes> readFileBytes(const std::string& path, std::string* error = nullptr,
                                   size_t maxSize = size_t(1) << 31);

// Writes a file so that readers see either the old or the new content, never a
// mix: the bytes go to a temporary file in the same folder, which is flushed
// to disk and then renamed over the target.
bool writeFileAtomically(const std::string& path, const void* data, size_t length,
                         std::string* error = nullptr);
inline bool writeFileAtomically(const std::string& path, const Bytes& bytes, std::string* error = nullptr) {
    return writeFileAtomically(path, bytes.data(), bytes.size(), error);
}
inline bool writeFileAtomically(const std::string& path, const std::string& text, std::string* error = nullptr) {
    return writeFileAtomically(path, text.data(), text.size(), error);
}

// Removes what writes of `path` that were cut short (a crash or a kill
// between creating the temporary file and renaming it) left beside it: the
// regular files named "<file>.tmp-XXXXXX" in the same folder, and nothing
// else. Returns the paths removed.
std::vector<std::string> removeAtomicWriteLeftovers(const std::string& path);

bool fileExists(const std::string& path);
