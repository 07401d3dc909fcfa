#pragma once
// The sounds playing at a moment as text, for tests that check what a run
// sounds like: one line per playing source of the sound engine, sorted,
//
//   FILE gain=G pitch=P looping=0|1
//
// with FILE the sound's file name ("?" for a buffer made from bytes).

#include <string>

std::string dumpPlayingSounds();
// Writes the list to a file; false when it cannot be written.
bool writePlayingSounds(const std::string& path);
