#pragma once
// The text format every level-compiler source is written in.
//
//   # a comment runs to the end of the line
//   key arg arg ...            an entry: a key and its arguments
//   key arg ... {              an entry with a block of entries below it,
//       key arg ...            closed by a line holding only "}"
//   }
//
// Arguments are separated by blanks. A quoted argument ("two words") may hold
// blanks; inside it \" is a quote and \\ a backslash, and any other backslash
// stays as written (so "Go\nNow" keeps its backslash-n). Every entry knows
// the file and line it came from, and every error a compiler reports through
// an entry reads "file:line: message".
//
// A compiler takes the entries of a block it understands; `finish()` then
// rejects whatever was left over, so an unknown or misspelt key is an error
// at its own line, never silently skipped.

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>


// A source error; what() is "file:line: message" (or "file: message").
struct CompileError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct SourceArg {
    std::string text;
    bool quoted = false;
};

class SourceEntry {
public:
    std::string key;
    std::vector<SourceArg> args;
    std::string file;
    int line = 0;
    bool hasBlock = false;
    std::vector<SourceEntry> children;

    // Throws "file:line: message".
    [[noreturn]] void fail(const std::string& message) const;
    std::string where() const;

    size_t argCount() const { return args.size(); }
    // Fails unless the entry has exactly n arguments (or between low and high).
    void expectArgs(size_t n) const;
    void expectArgs(size_t low, size_t high) const;
    // Fails unless the entry has (or lacks) a block.
    void expectBlock(bool wanted = true) const;

    const std::string& text(size_t i) const;
    // A finite number.
    double number(size_t i) const;
    // A whole number within the range.
    int64_t integer(size_t i, int64_t low = INT32_MIN, int64_t high = INT32_MAX) const;
    // yes/no, true/false, 1/0.
    bool boolean(size_t i) const;
    // One of the words; returns its index.
    size_t choice(size_t i, const std::vector<std::string>& words) const;

    // Children: each one a compiler reads is marked taken.
    // The first child with the key, or null (marks it taken).
    const SourceEntry* find(const std::string& key) const;
    // The child with the key; fails at this entry's line when there is none or
    // more than one.
    const SourceEntry& require(const std::string& key) const;
    // At most one child with the key (fails at the second one's line).
    const SourceEntry* optional(const std::string& key) const;
    // Every child with the key, in order (marks them taken).
    std::vector<const SourceEntry*> all(const std::string& key) const;
    // Every child, in order (marks them taken).
    std::vector<const SourceEntry*> every() const;
    // Fails at the line of the first child nobody took.
    void finish() const;
    void markTaken() const { _taken = true; }
    bool taken() const { return _taken; }

private:
    mutable bool _taken = false;
};

// One source file: its top-level entries live in `root`'s children.
struct SourceFile {
    std::string path;
    SourceEntry root;
};

// Parses the text; syntax errors are CompileErrors with the file and line.
SourceFile parseSource(const std::string& path, const std::string& text);
// Reads and parses a file (a missing file is a CompileError).
SourceFile readSource(const std::string& path);
