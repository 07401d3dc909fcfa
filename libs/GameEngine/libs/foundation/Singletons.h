#pragma once
// Every singleton registers how to drop itself, so tests can start each case
// with no singleton state left over from another.

#include <functional>
#include <string>

class Singletons {
public:
    // Registers a reset function under a name; registering a name again
    // replaces it. Resets run in the reverse order of first registration.
    static void registerReset(const std::string& name, std::function<void()> reset);
    static void resetAll();
};
