#pragma once
// The race summary until the game's menus exist. Showing it makes the run
// count as the summary's time page does: stars by the level's star times
// (strictly faster, 3 down to 0; none and no time off the goal), the track's
// kept results updated and saved, the stars added to "totalStars", the
// scores handed to the game service, and the store saved. A touch or Enter
// retries, Backspace returns to the menu, G rides the pack's next track.

#include <cstdint>

#include "CCLabelBMFont.h"
#include "GameEngineMenuLayer.h"

class Track;

class LrSummary : public GameEngineMenuLayer {
public:
    static constexpr const char* kTotalStarsLeaderboard = "com.vlq.Velmoratrix.totalStars";

    void initLayer() override;
    void show() override;
    void close();
    void updateMultiplayerResult() {}

    // Stars for a run time against the level's times (fastest first); each
    // comparison is strict.
    static int32_t starsForTime(double time, double seconds3Stars, double seconds2Stars, double seconds1Stars);
    // The time page's bookkeeping for the selected track; returns the stars.
    static int32_t recordRun(Track* track);

    bool ccDown(const CGPoint& point) override;
    bool onControllerKeyDown(int key) override;

    void retry();
    void backToMenu();
    void nextTrack();

private:
    Ref<CCLabelBMFont> _label;
};
