#pragma once
// A script of touches and keys at frame numbers, for runs without a person.
// One event a line: "FRAME touch-begin X Y", "FRAME touch-move X Y",
// "FRAME touch-end X Y", "FRAME key-down NAME", "FRAME key-up NAME",
// "FRAME screenshot FILE" (saves that frame as a PNG image) and
// "FRAME dump FILE" (writes the visible nodes of that frame) and
// "FRAME sounds FILE" (writes the sounds playing after that frame) and
// "FRAME wait LAYER" (the script's clock stops at that frame until the menu
// layer of that name is shown, so later frames count from then) and
// "FRAME wait-racing" (the same, until a run's clock counts: later frames
// count from the start of the run, whenever a live race's start comes).
// X and Y are view points from the top-left corner; NAME is a key name such
// as Left, Right, Escape or A. Blank lines and lines starting with # are
// skipped. An event at frame N is delivered before frame N is drawn; a
// screenshot or dump at frame N is taken once frame N is drawn.

#include <cstdint>
#include <string>
#include <vector>

struct InputEvent {
    enum Kind { TouchBegin, TouchMove, TouchEnd, KeyDown, KeyUp, Screenshot, Dump, Sounds, Wait, WaitRacing };
    uint64_t frame = 0;
    Kind kind = TouchBegin;
    double x = 0, y = 0;
    std::string key;
    std::string file;  // Screenshot, Dump and Sounds
    std::string layer;  // Wait
    // Whether the event is taken after its frame is drawn.
    bool afterFrame() const { return kind == Screenshot || kind == Dump || kind == Sounds; }
};

// Reads the script; on a bad line returns false with "file:line: reason".
bool readInputScript(const std::string& path, std::vector<InputEvent>& events, std::string& error);
