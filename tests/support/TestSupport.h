#pragma once
// Helpers shared by every test program.

#include <string>
#include <vector>

#include "FileIO.h"

// A fresh temporary folder, removed with its content when the object dies.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return _path; }
    std::string file(const std::string& name) const { return _path + "/" + name; }

private:
    std::string _path;
};

// Path of a file under tests/data.
std::string testDataPath(const std::string& name);

struct CommandResult {
    int exitCode = -1;
    std::string output;  // standard output and standard error together
};
// Runs a program (no shell) and collects what it prints.
CommandResult runCommand(const std::vector<std::string>& argv);
// Runs a python3 script given as text with the arguments.
CommandResult runPython(const std::string& script, const std::vector<std::string>& args = {});

void writeBytes(const std::string& path, const Bytes& bytes);
void writeText(const std::string& path, const std::string& text);
// The file's whole contents; empty when it cannot be read.
std::string readText(const std::string& path);
