/*
 * Keeps a marker file that exists while the game is running. Creating the handler first checks for
 * a mark left by the previous run, which gets logged, and then writes a fresh one.
 * markAsCleanShutdown removes the mark again, so only a run that ended without removing it leaves
 * a mark for the next start to find.
 */
#include "GameEngineCrashHandler.h"

#include <cstdint>
#include <cstdio>

#include "AppPaths.h"
#include "EngineSingleton.h"
#include "FileIO.h"
#include "Log.h"

namespace {
// The 32-bit value 0xDEADAFFE, little-endian.
constexpr uint8_t kMark[4] = {0xFE, 0xAF, 0xAD, 0xDE};
}  // namespace

GameEngineCrashHandler* GameEngineCrashHandler::Instance() {
    return EngineSingleton<GameEngineCrashHandler>::instance("GameEngineCrashHandler");
}

GameEngineCrashHandler::GameEngineCrashHandler() {
    (void)isCleanStart();
    markAsCrashStart();
}

std::string GameEngineCrashHandler::dataFilePath() const { return AppPaths::documentPath("running.dat"); }

void GameEngineCrashHandler::markAsCrashStart() {
    // The atomic write replaces any old mark whole, so a crash during the write leaves no
    // half-written file.
    if (!writeFileAtomically(dataFilePath(), kMark, sizeof kMark))
        VMLog("GameEngineCrashHandler: Unable to create crash mark file!");
}

// The result of the removal is ignored, so removing a mark that does not exist is harmless.
void GameEngineCrashHandler::markAsCleanShutdown() { std::remove(dataFilePath().c_str()); }

bool GameEngineCrashHandler::isCleanStart() {
    // Only whether the file exists is checked; its content is never read back.
    if (!fileExists(dataFilePath())) return true;
    VMLog("GameEngineCrashHandler: Crash start");
    return false;
}
