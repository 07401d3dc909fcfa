#pragma once
// The crash mark: a small file in the documents folder that exists while the
// game runs in the foreground. It is written at start-up and on every return
// to the foreground and removed on entering the background and on
// termination, so a mark found at start-up tells that the last run ended
// without either (it crashed or was killed).

#include <string>

#include "Ref.h"

class GameEngineCrashHandler : public Object {
public:
    // The shared handler; creating it reports an old mark and writes a new one.
    static GameEngineCrashHandler* Instance();

    GameEngineCrashHandler();

    // "running.dat" in the documents folder.
    std::string dataFilePath() const;
    // Writes the mark (replacing any old one); logs when it cannot.
    void markAsCrashStart();
    // Removes the mark; a missing mark is fine.
    void markAsCleanShutdown();
    // YES when no mark exists; else logs the crash start and answers NO.
    bool isCleanStart();
};
