#pragma once
// Starting a race from the command line, for runs without a person:
// `--level NAME` and `--bike NAME` select the first track of the table with
// that level file (else a test track outside the table, named after the level
// file, so its result and best-time files carry that name) and the bike, and
// leave the menu as the track selection does once the game scene is up;
// `--seed N` seeds the random numbers the game and its engine draw from.

#include <cstdint>
#include <optional>
#include <string>

class GameEngineScene;
class Track;

namespace GameTestDriver {

// Why the race cannot be asked for, in one line, or nothing: a level that
// is neither a track of the table nor a level file ("NAME.landscape") of the
// bundle, a bike that the table does not hold (the line lists them).
std::string levelProblem(const std::string& level);
std::string bikeProblem(const std::string& bike);
void requestRace(const std::string& level, const std::string& bike);
bool raceRequested();
// Seeds the C library's generators and the engine's own.
void seed(uint32_t seed);
// Selects the requested track and bike and hides the menu; nothing when no
// race was asked for (or it was already started).
void startRequestedRace(GameEngineScene* scene);
// The first table track of the level file, else a test track named after
// it (kept alive here), selected with its pack.
Track* selectTrackForLevel(const std::string& level);
// Forgets the request and the test track.
void clear();

}  // namespace GameTestDriver
