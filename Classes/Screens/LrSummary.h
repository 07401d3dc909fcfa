#pragma once
// The screen after every run: a frame around a paged strip of summary pages
// (time and stars, unlock notices, leaderboard, live-race result, garage and
// more-games teasers) with the navigation buttons. It picks the pages of the
// run, routes taps and keys to them and, once per run, does the bookkeeping
// the pages do not: the unique-stars score, the store save, the placements
// named "Summary", the unlock notices with the bike's achievement, and the
// menu music. Retry and Next leave the scene out of menu mode; Back, Stage,
// the garage and more games enter it.

#include <cstdint>
#include <vector>

#include "GameEngineImageButton.h"
#include "GameEngineKamcord.h"
#include "GameEngineMessageView.h"
#include "LrBase.h"
#include "LrPagedScreen.h"

class LrSummaryPage;
class Track;

class LrSummary : public LrPagedScreen<LrBase>, public GameEngineKamcordDelegate {
public:
    // What the time page does, kept here for the race's callers.
    static int32_t starsForTime(double time, double seconds3Stars, double seconds2Stars, double seconds1Stars);
    // The run's bookkeeping for the track (see LrSummaryTime::recordRun),
    // then the store saved; returns the stars.
    static int32_t recordRun(Track* track);

    void initLayer() override;
    void show() override;
    void hide() override;
    void setProperty(const std::string& name, CCNode* node) override;
    SEL_CallFuncO clickHandler(std::string_view selector) const override;

    using LrPagedScreen::clickAnimation;
    // The click feedback at scale 1.1 on the button (the summary itself
    // when there is none), then the selector.
    void clickAnimation(CCNode* button, SEL_CallFunc selector);

    void btnRetryClicked(Object* sender);
    void btnNextClicked(Object* sender);
    void btnBackClicked(Object* sender);
    void btnStageClicked(Object* sender);
    void btnReplayClicked(Object* sender);
    // Acts like a tap on Retry.
    void close();

    void showLoading();
    void switchToNextTrack();
    void showTrackSelection();
    void showStageSelection();
    void showGarage();
    void showMoreGames();
    void showReplay();
    // The replay's share text for the run that ended: the game's title, the
    // pack and track and the time ("(crash)" when the goal was not reached),
    // or the title alone for a track without a name.
    static std::string replayShareText();

    void ccUp(const CGPoint& point) override;
    void updateMultiplayerResult();
    // The replay recorder's movie player: the music pauses while it shows
    // (when it was playing) and resumes after.
    void moviePlayerDidAppear() override;
    void moviePlayerDidDisappear() override;

    const std::vector<Ref<LrSummaryPage>>& summaryNodes() const { return _summaryNodes; }
    LrSummaryPage* nodeNewBike() const { return _nodeNewBike; }
    LrSummaryPage* nodeNewPack() const { return _nodeNewPack; }
    LrSummaryPage* nodeMultiplayer() const { return _nodeMultiplayer; }
    LrSummaryPage* nodeGarage() const { return _nodeGarage; }
    // The page of that class, or null.
    LrSummaryPage* pageNamed(const std::string& layerName) const;
    float starShowDelay() const { return _starShowDelay; }
    void setStarShowDelay(float delay) { _starShowDelay = delay; }
    double rankingSmashAfter() const { return _rankingSmashAfter; }
    void setRankingSmashAfter(double t) { _rankingSmashAfter = t; }
    GameEngineMessageView* loadingView() const { return _loadingView.get(); }

    GameEngineImageButton* btnNext = nullptr;
    GameEngineImageButton* btnRetry = nullptr;
    GameEngineImageButton* btnBack = nullptr;
    GameEngineImageButton* btnStage = nullptr;
    GameEngineImageButton* btnReplay = nullptr;

private:
    // The selected track's next track when it is in the same pack.
    static Track* nextTrackInPack();
    void addPageAt(LrSummaryPage* page, int32_t number);
    void moveToFront(LrSummaryPage* page);
    void removePage(LrSummaryPage* page);
    // The summary leaves for a menu screen.
    void leaveToMenu(const std::string& layer);

    std::vector<Ref<LrSummaryPage>> _summaryNodes;
    LrSummaryPage* _nodeNewBike = nullptr;
    LrSummaryPage* _nodeNewPack = nullptr;
    LrSummaryPage* _nodeMultiplayer = nullptr;
    LrSummaryPage* _nodeGarage = nullptr;
    float _starShowDelay = 0;
    double _rankingSmashAfter = 0;
    Ref<GameEngineMessageView> _loadingView;
    bool _mustResumeBackgroundMusic = false;
    // The recorder's delegate as the summary found it; given back on hide.
    GameEngineKamcordDelegate* _originalKamcordDelegate = nullptr;
};
