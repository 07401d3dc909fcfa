#pragma once
// The summary's time and stars page. Showing it makes the run count: the
// stars by the level's star times (strictly faster, 3 down to 0; none and
// no time off the goal), the record, the track's results updated and saved,
// the stars added to "totalStars" and the scores handed to the game
// service; then the stars, the record label and the times are revealed one
// after another.

#include <cstdint>
#include <vector>

#include "CCParticleSystemQuad.h"
#include "GameEngineLabel.h"
#include "GameEngineSprite.h"
#include "LrSummaryPage.h"

class Landscape;
class Track;

class LrSummaryTime : public LrSummaryPage {
public:
    static constexpr const char* kTotalStarsLeaderboard = "com.vlq.Velmoratrix.totalStars";
    static constexpr const char* kNoTime = "- -.- -";
    // How far the time labels move down when the next-target row hides.
    static constexpr double kRowDrop = 15;

    // What a run counted for.
    struct RunResult {
        int32_t stars = 0;
        bool record = false;
        bool finished = false;
    };

    // Stars for a run time against the level's times (fastest first); each
    // comparison is strict, in double precision.
    static int32_t starsForTime(double time, double seconds3Stars, double seconds2Stars, double seconds1Stars);
    // The run's bookkeeping for the track: stars (none without a level),
    // the record (a time strictly below the best, or no best yet), the
    // track's leaderboard score, the track update and, for a finished run,
    // "totalStars" and its leaderboard score. The store is not saved here.
    static RunResult recordRun(Track* track, Landscape* landscape);

    void setProperty(const std::string& name, CCNode* node) override;
    void show() override;
    void hide() override;

    void showStars(int32_t count);
    void showStar(CCSprite* star, double delay);
    void starImpact(Object* sender, void* data);
    void playSmashSound();
    void playDingSound();

    const RunResult& lastResult() const { return _lastResult; }
    const std::vector<Ref<CCParticleSystemQuad>>& particles() const { return _particles; }

    GameEngineSprite* spStarOn1 = nullptr;
    GameEngineSprite* spStarOn2 = nullptr;
    GameEngineSprite* spStarOn3 = nullptr;
    GameEngineLabel* lbTime = nullptr;
    GameEngineLabel* lbTimeVal = nullptr;
    GameEngineLabel* lbBest = nullptr;
    GameEngineLabel* lbBestVal = nullptr;
    GameEngineLabel* lbRecord = nullptr;
    GameEngineLabel* lbTimeFor = nullptr;
    GameEngineLabel* lbTimeForVal = nullptr;
    GameEngineSprite* spGet1 = nullptr;
    GameEngineSprite* spGet2 = nullptr;
    GameEngineSprite* spGet3 = nullptr;

private:
    // The next-target row hidden and the time labels 15 points lower.
    void hideTargetRow();

    std::vector<Ref<CCParticleSystemQuad>> _particles;
    RunResult _lastResult;
};
