/*
 * Reads a text script line by line into InputEvent records, appending them to the caller's vector.
 * Once every line has parsed, the vector is stable-sorted by frame. The first bad line stops the
 * read: error becomes "path:line: reason" and the result is false, and events parsed before that
 * line stay in the vector unsorted.
 */
#include "InputScript.h"

#include <algorithm>
#include <fstream>
#include <sstream>

bool readInputScript(const std::string& path, std::vector<InputEvent>& events, std::string& error) {
    std::ifstream in(path);
    if (!in) {
        error = path + ": cannot read the input script";
        return false;
    }
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        std::istringstream words(line);
        std::string first;
        // The extraction succeeded, so first is not empty and first[0] is valid. Skipped lines
        // still advance number, so errors name the line as it stands in the file.
        if (!(words >> first) || first[0] == '#') continue;
        auto fail = [&](const std::string& reason) {
            error = path + ":" + std::to_string(number) + ": " + reason;
            return false;
        };
        InputEvent e;
        size_t used = 0;
        try {
            // stoull accepts a leading minus and wraps it, so "-1" would parse as a huge frame; it
            // is rejected here instead.
            if (first[0] == '-') return fail("bad frame number \"" + first + "\"");
            e.frame = std::stoull(first, &used);
        } catch (...) {
            used = 0;
        }
        // used counts the characters stoull consumed, so trailing junk fails: "12x" gives used 2
        // against size 3, and "0x10" parses in base 10 to 0 with used 1. A throw (not a number,
        // out of range) resets used to 0, which fails too.
        if (used != first.size()) return fail("bad frame number \"" + first + "\"");
        std::string kind;
        // A line with only a frame leaves kind empty, which falls through to the unknown-event
        // error.
        words >> kind;
        if (kind == "touch-begin" || kind == "touch-move" || kind == "touch-end") {
            e.kind = kind == "touch-begin" ? InputEvent::TouchBegin
                     : kind == "touch-move" ? InputEvent::TouchMove
                                            : InputEvent::TouchEnd;
            if (!(words >> e.x >> e.y)) return fail("expected X Y after " + kind);
        } else if (kind == "key-down" || kind == "key-up") {
            e.kind = kind == "key-down" ? InputEvent::KeyDown : InputEvent::KeyUp;
            if (!(words >> e.key)) return fail("expected a key name after " + kind);
        } else if (kind == "screenshot" || kind == "dump") {
            e.kind = kind == "screenshot" ? InputEvent::Screenshot : InputEvent::Dump;
            if (!(words >> e.file)) return fail("expected a file after " + kind);
        } else if (kind == "sounds") {
            e.kind = InputEvent::Sounds;
            if (!(words >> e.file)) return fail("expected a file after " + kind);
        } else if (kind == "wait") {
            e.kind = InputEvent::Wait;
            if (!(words >> e.layer)) return fail("expected a layer name after wait");
        } else if (kind == "wait-racing") {
            e.kind = InputEvent::WaitRacing;
        } else {
            return fail("unknown event \"" + kind + "\"");
        }
        std::string extra;
        // Any word after the expected arguments rejects the line, so a misspelled or extra
        // argument is never silently ignored.
        if (words >> extra) return fail("unexpected \"" + extra + "\"");
        events.push_back(e);
    }
    // A stable sort keeps events that share a frame in their file order, e.g. a touch-begin and
    // touch-end both at frame 10.
    std::stable_sort(events.begin(), events.end(),
                     [](const InputEvent& a, const InputEvent& b) { return a.frame < b.frame; });
    return true;
}
