/*
 * Parses the level-compiler text format into a tree of SourceEntry and gives compilers checked
 * access to it. splitLine turns one line into arguments. parseSource walks the lines, keeping a
 * stack of open blocks and adding each entry to the innermost one. Compilers read arguments
 * through typed accessors and children through find, optional, require, all or every, which mark
 * children taken. finish() then fails on the first child nobody read. Errors are CompileErrors
 * carrying the file and line.
 */
#include "SourceReader.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "FileIO.h"

namespace {

// '\r' counts as a blank, so lines ending in CRLF parse like LF ones.
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// Splits one line into arguments; a trailing unquoted "{" is returned as a
// separate flag.
std::vector<SourceArg> splitLine(const std::string& line, const std::string& file, int lineNo) {
    std::vector<SourceArg> out;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && isBlank(line[i])) ++i;
        // A '#' that begins an argument starts a comment. Inside a word it ends the word, so "a#b"
        // gives just "a".
        if (i >= line.size() || line[i] == '#') break;
        SourceArg arg;
        if (line[i] == '"') {
            arg.quoted = true;
            ++i;
            bool closed = false;
            while (i < line.size()) {
                char c = line[i];
                if (c == '"') {
                    closed = true;
                    ++i;
                    break;
                }
                if (c == '\\' && i + 1 < line.size() && (line[i + 1] == '"' || line[i + 1] == '\\')) {
                    arg.text += line[i + 1];
                    i += 2;
                    continue;
                }
                arg.text += c;
                ++i;
            }
            if (!closed) throw CompileError(file + ":" + std::to_string(lineNo) + ": unterminated quoted text");
            // After a closing quote only a blank or a comment may follow, so "ab"cd fails.
            if (i < line.size() && !isBlank(line[i]) && line[i] != '#')
                throw CompileError(file + ":" + std::to_string(lineNo) + ": text runs on after a closing quote");
        } else {
            while (i < line.size() && !isBlank(line[i]) && line[i] != '#') {
                if (line[i] == '"')
                    throw CompileError(file + ":" + std::to_string(lineNo) + ": quote inside a word");
                arg.text += line[i++];
            }
        }
        out.push_back(std::move(arg));
    }
    return out;
}

}  // namespace

std::string SourceEntry::where() const { return line > 0 ? file + ":" + std::to_string(line) : file; }

void SourceEntry::fail(const std::string& message) const { throw CompileError(where() + ": " + message); }

void SourceEntry::expectArgs(size_t n) const {
    if (args.size() != n)
        fail("\"" + key + "\" takes " + std::to_string(n) + " value" + (n == 1 ? "" : "s") + ", not " +
             std::to_string(args.size()));
}

void SourceEntry::expectArgs(size_t low, size_t high) const {
    if (args.size() < low || args.size() > high)
        fail("\"" + key + "\" takes " + std::to_string(low) + " to " + std::to_string(high) + " values, not " +
             std::to_string(args.size()));
}

void SourceEntry::expectBlock(bool wanted) const {
    if (hasBlock != wanted) fail(wanted ? "\"" + key + "\" needs a { block }" : "\"" + key + "\" takes no block");
}

const std::string& SourceEntry::text(size_t i) const {
    // This bounds check lets number and integer index args[i] directly after calling text.
    if (i >= args.size()) fail("\"" + key + "\" is missing value " + std::to_string(i + 1));
    return args[i].text;
}

double SourceEntry::number(size_t i) const {
    const std::string& t = text(i);
    if (args[i].quoted || t.empty()) fail("\"" + t + "\" is not a number");
    errno = 0;
    char* end = nullptr;
    double v = std::strtod(t.c_str(), &end);
    // The whole word must be consumed: "3m" fails, "1e999" fails through ERANGE, and "inf" or
    // "nan" parse but fail isfinite.
    if (end != t.c_str() + t.size() || errno == ERANGE || !std::isfinite(v)) fail("\"" + t + "\" is not a number");
    return v;
}

int64_t SourceEntry::integer(size_t i, int64_t low, int64_t high) const {
    const std::string& t = text(i);
    if (args[i].quoted || t.empty()) fail("\"" + t + "\" is not a whole number");
    errno = 0;
    char* end = nullptr;
    long long v = std::strtoll(t.c_str(), &end, 10);
    // Base 10 only: "1.5" stops at the dot and fails, and a value beyond long long fails through
    // ERANGE before the range check.
    if (end != t.c_str() + t.size() || errno == ERANGE) fail("\"" + t + "\" is not a whole number");
    if (v < low || v > high)
        fail("\"" + t + "\" is outside " + std::to_string(low) + " to " + std::to_string(high));
    return v;
}

bool SourceEntry::boolean(size_t i) const {
    const std::string& t = text(i);
    if (t == "yes" || t == "true" || t == "1") return true;
    if (t == "no" || t == "false" || t == "0") return false;
    // fail never returns, so neither this function nor choice needs a return after it.
    fail("\"" + t + "\" is not yes or no");
}

size_t SourceEntry::choice(size_t i, const std::vector<std::string>& words) const {
    const std::string& t = text(i);
    for (size_t k = 0; k < words.size(); ++k)
        if (words[k] == t) return k;
    std::string list;
    for (const auto& w : words) list += (list.empty() ? "" : ", ") + w;
    fail("\"" + t + "\" is not one of " + list);
}

// Later children with the same key stay untaken, so a finish() on this entry reports them as
// unknown keys.
const SourceEntry* SourceEntry::find(const std::string& k) const {
    for (const SourceEntry& c : children)
        if (c.key == k) {
            c.markTaken();
            return &c;
        }
    return nullptr;
}

// Scans every child instead of stopping at the first, so a duplicate fails at the second one's
// line and names the first one's line.
const SourceEntry* SourceEntry::optional(const std::string& k) const {
    const SourceEntry* first = nullptr;
    for (const SourceEntry& c : children) {
        if (c.key != k) continue;
        if (first) c.fail("\"" + k + "\" is given twice (first at line " + std::to_string(first->line) + ")");
        first = &c;
        c.markTaken();
    }
    return first;
}

const SourceEntry& SourceEntry::require(const std::string& k) const {
    const SourceEntry* e = optional(k);
    // The root entry has an empty key, so the message calls it "the file".
    if (!e) fail((key.empty() ? std::string("the file") : "\"" + key + "\"") + " needs \"" + k + "\"");
    return *e;
}

std::vector<const SourceEntry*> SourceEntry::all(const std::string& k) const {
    std::vector<const SourceEntry*> out;
    for (const SourceEntry& c : children)
        if (c.key == k) {
            c.markTaken();
            out.push_back(&c);
        }
    return out;
}

std::vector<const SourceEntry*> SourceEntry::every() const {
    std::vector<const SourceEntry*> out;
    for (const SourceEntry& c : children) {
        c.markTaken();
        out.push_back(&c);
    }
    return out;
}

// Children are checked in order, so the error points at the earliest untaken one.
void SourceEntry::finish() const {
    for (const SourceEntry& c : children)
        if (!c.taken()) c.fail("unknown key \"" + c.key + "\"" + (key.empty() ? "" : " in \"" + key + "\""));
}

SourceFile parseSource(const std::string& path, const std::string& text) {
    SourceFile file;
    file.path = path;
    file.root.file = path;
    file.root.hasBlock = true;
    // Pointers on the stack stay valid because new entries are only appended to the innermost
    // block's children. The vectors holding the outer blocks are untouched until that block
    // closes.
    std::vector<SourceEntry*> stack{&file.root};
    constexpr size_t kMaxDepth = 64;

    int lineNo = 0;
    size_t pos = 0;
    // The <= lets a last line without a trailing newline be parsed. The loop stops once end
    // reaches the text's size.
    while (pos <= text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(pos, end - pos);
        pos = end + 1;
        ++lineNo;
        std::vector<SourceArg> args = splitLine(line, path, lineNo);
        if (args.empty()) {
            if (end == text.size()) break;
            continue;
        }
        const std::string where = path + ":" + std::to_string(lineNo);
        // Only an unquoted "}" standing alone closes a block. A quoted one falls through and fails
        // below as a quoted key.
        if (args.size() == 1 && !args[0].quoted && args[0].text == "}") {
            if (stack.size() == 1) throw CompileError(where + ": \"}\" without an open block");
            stack.pop_back();
        } else {
            if (args[0].quoted) throw CompileError(where + ": a line starts with a key, not a quoted text");
            SourceEntry entry;
            entry.key = args[0].text;
            entry.file = path;
            entry.line = lineNo;
            // A trailing unquoted "{" opens a block and is not kept as an argument. For example,
            // "polygon body {" gives key polygon with one argument, body.
            bool opens = !args.back().quoted && args.back().text == "{";
            if (opens) args.pop_back();
            for (size_t i = 1; i < args.size(); ++i) {
                if (!args[i].quoted && (args[i].text == "{" || args[i].text == "}"))
                    throw CompileError(where + ": a brace must end the line or stand alone");
                entry.args.push_back(std::move(args[i]));
            }
            entry.hasBlock = opens;
            stack.back()->children.push_back(std::move(entry));
            if (opens) {
                // The root counts as one stack entry, so up to 64 blocks may be nested and opening
                // a 65th fails.
                if (stack.size() > kMaxDepth) throw CompileError(where + ": blocks nested too deep");
                stack.push_back(&stack.back()->children.back());
            }
        }
        if (end == text.size()) break;
    }
    // An unclosed block is reported at the line of the innermost block still open.
    if (stack.size() > 1)
        throw CompileError(path + ":" + std::to_string(stack.back()->line) + ": block of \"" + stack.back()->key +
                           "\" is never closed");
    return file;
}

SourceFile readSource(const std::string& path) {
    std::string error;
    std::optional<Bytes> bytes = readFileBytes(path, &error, size_t(64) << 20);
    if (!bytes) throw CompileError(path + ": " + error);
    return parseSource(path, std::string(bytes->begin(), bytes->end()));
}
