#pragma once
// Usage statistics and the rating prompt. Not kept yet: the calls the start-up
// and the lifecycle make are accepted and do nothing.

#include "Ref.h"

class GameEngineStatistics : public Object {
public:
    static GameEngineStatistics* Instance();

    // Adds the play time of the session that ends.
    void applicationWillResignActive() {}
    // Updates the start counters and rating dates.
    void updateStatistics() {}
    // Logged as "statistics: special rating counter".
    void incSpecialRatingCounter();

    // --- What the summary calls (least form: no rating prompt here). ---
    void showRatingAlert() {}
};
