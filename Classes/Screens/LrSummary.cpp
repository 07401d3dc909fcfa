/*
 * Runs the screen shown after each race. initLayer builds every possible page once and hands them
 * to a card strip. Each show then keeps only the pages that apply to this run, refreshes every
 * page, and sets the buttons, music, ads and storage for the summary. Button handlers and page
 * taps leave through the scene delegate, mostly from the callback of a click animation. The replay
 * recorder's delegate is remembered on show, replaced only when the replay view opens, and handed
 * back on hide; _touchLocked gates the handlers and is cleared by each show.
 */
#include "LrSummary.h"

#include "AlertView.h"
#include "BikeInfoManager.h"
#include "CCActionInstant.h"
#include "CCActionInterval.h"
#include "GameEngineAds.h"
#include "GameEngineAudio.h"
#include "GameEngineDevice.h"
#include "GameEngineGameCenter.h"
#include "GameEngineInterstitial.h"
#include "GameEngineKamcord.h"
#include "GameEngineMisc.h"
#include "GameEngineScene.h"
#include "GameEngineSettings.h"
#include "GameEngineStatistics.h"
#include "GameEngineStorage.h"
#include "GameHelper.h"
#include "Log.h"
#include "LrCardStrip.h"
#include "LrClickFeedback.h"
#include "LrGame.h"
#include "LrSummaryGarage.h"
#include "LrSummaryLeaderboard.h"
#include "LrSummaryMoreGames.h"
#include "LrSummaryMultiplayer.h"
#include "LrSummaryNewBike.h"
#include "LrSummaryNewPack.h"
#include "LrSummaryTime.h"
#include "Multiplayer.h"
#include "Theme.h"
#include "Track.h"
#include "TrackManager.h"
#include "TrackPack.h"

namespace {
// The pack in play: the selected pack, else the selected track's pack, else null. It picks the
// menu to return to and decides whether the garage page stays.
TrackPack* selectedPack() {
    TrackManager* manager = TrackManager::Instance();
    if (TrackPack* pack = manager->selectedTrackPack()) return pack;
    Track* track = manager->selectedTrack();
    return track ? track->trackPack() : nullptr;
}

// Used by Retry and switchToNextTrack, the two paths that restart the race.
void playStartSound() { GameEngineAudio::Instance()->playEffectPitchGain("finished.wav", 0.8f, 0.6f); }

}  // namespace

int32_t LrSummary::starsForTime(double time, double seconds3Stars, double seconds2Stars, double seconds1Stars) {
    return LrSummaryTime::starsForTime(time, seconds3Stars, seconds2Stars, seconds1Stars);
}

// The landscape is read only while a race is current and is otherwise passed as null. The store is
// saved before returning, whatever the stars.
int32_t LrSummary::recordRun(Track* track) {
    Landscape* landscape = LrGame::current() ? LrGame::current()->landscape() : nullptr;
    const int32_t stars = LrSummaryTime::recordRun(track, landscape).stars;
    GameEngineStorage::Instance()->save();
    return stars;
}

void LrSummary::setProperty(const std::string& name, CCNode* node) {
    // Binds layout nodes to the button fields by name; any name not in this table falls through to
    // the base class.
    static const GameEngineMenuMembers members{
        menuMember("btnNext", &LrSummary::btnNext),     menuMember("btnRetry", &LrSummary::btnRetry),
        menuMember("btnBack", &LrSummary::btnBack),     menuMember("btnStage", &LrSummary::btnStage),
        menuMember("btnReplay", &LrSummary::btnReplay),
    };
    if (!members.bind(*this, name, node)) LrPagedScreen::setProperty(name, node);
}

// Resolves the layout's selector strings to handlers; unknown selectors go to the base class.
SEL_CallFuncO LrSummary::clickHandler(std::string_view selector) const {
    static const SelectorTable handlers{
        {"btnNextClicked:", callfuncO_selector(LrSummary::btnNextClicked)},
        {"btnRetryClicked:", callfuncO_selector(LrSummary::btnRetryClicked)},
        {"btnBackClicked:", callfuncO_selector(LrSummary::btnBackClicked)},
        {"btnStageClicked:", callfuncO_selector(LrSummary::btnStageClicked)},
        {"btnReplayClicked:", callfuncO_selector(LrSummary::btnReplayClicked)},
    };
    if (SEL_CallFuncO handler = handlers.find(selector)) return handler;
    return LrPagedScreen::clickHandler(selector);
}

// Linear scan that returns the first page whose layer name matches.
LrSummaryPage* LrSummary::pageNamed(const std::string& layerName) const {
    for (const Ref<LrSummaryPage>& page : _summaryNodes)
        if (page->layerName() == layerName) return page.get();
    return nullptr;
}

// Pages are built in a fixed order: new bike, new pack, time, multiplayer, then leaderboard
// (skipped on one platform), garage, and more games (skipped on consoles). The first four always
// exist, so indices 0, 1 and 3 below always hold them.
void LrSummary::initLayer() {
    // Cleared first so a repeated initLayer does not duplicate pages.
    _summaryNodes.clear();
    GameEngineScene* scene = sceneDelegate();
    GameEngineDevice* device = GameEngineDevice::Instance();
    _summaryNodes.push_back(makePage<LrSummaryNewBike>("LrSummaryNewBike", scene));
    _summaryNodes.push_back(makePage<LrSummaryNewPack>("LrSummaryNewPack", scene));
    _summaryNodes.push_back(makePage<LrSummaryTime>("LrSummaryTime", scene));
    _summaryNodes.push_back(makePage<LrSummaryMultiplayer>("LrSummaryMultiplayer", scene));
    if (!device->isAmazon()) _summaryNodes.push_back(makePage<LrSummaryLeaderboard>("LrSummaryLeaderboard", scene));
    _summaryNodes.push_back(makePage<LrSummaryGarage>("LrSummaryGarage", scene));
    if (!device->isConsole()) _summaryNodes.push_back(makePage<LrSummaryMoreGames>("LrSummaryMoreGames", scene));
    // Every page gets its back pointer before the strip takes it.
    for (const Ref<LrSummaryPage>& page : _summaryNodes) page->setLrSummary(this);
    _nodeNewBike = _summaryNodes[0].get();
    _nodeNewPack = _summaryNodes[1].get();
    _nodeMultiplayer = _summaryNodes[3].get();
    // The garage sits at index 4 or 5, depending on whether the leaderboard page was made, so it
    // is found by name.
    _nodeGarage = pageNamed("LrSummaryGarage");

    // The strip starts with every page in the order above; each show then removes or re-adds the
    // optional pages.
    _scrollLayer = LrCardStrip::make(std::vector<Ref<CCNode>>(_summaryNodes.begin(), _summaryNodes.end()), 280, 20, 0.7f);
    addChild(_scrollLayer.get(), 0);
    setTouchEnabled(true);
    LrPagedScreen::initLayer();
}

Track* LrSummary::nextTrackInPack() {
    Track* track = TrackManager::Instance()->selectedTrack();
    Track* next = track ? track->nextTrack() : nullptr;
    return next && next->trackPack() == track->trackPack() ? next : nullptr;
}

void LrSummary::addPageAt(LrSummaryPage* page, int32_t number) {
    if (page && _scrollLayer) _scrollLayer->addPage(page, number);
}

void LrSummary::moveToFront(LrSummaryPage* page) {
    // A notice kept in the strip from an earlier run (or from the first
    // set-up, where the bike's notice precedes the pack's) comes first too,
    // so that with a new bike and a new pack the pack's notice leads.
    if (page && _scrollLayer) _scrollLayer->movePage(page, 0);
}

void LrSummary::removePage(LrSummaryPage* page) {
    if (!page || !_scrollLayer) return;
    _scrollLayer->removePage(page);
    // Every page was shown, the ones out of the strip too: their reveal
    // actions must not wait (holding the page) for a strip they are not in.
    page->cleanup();
}

void LrSummary::show() {
    // Unlocked so this run's buttons and taps respond.
    _touchLocked = false;
    // Taken before anything here can change the recorder's delegate, so that hide can restore it
    // after showReplay sets the summary as delegate.
    _originalKamcordDelegate = GameEngineKamcord::Instance()->getDelegate();
    // Drops a loading message left by a previous Next.
    if (_loadingView) {
        _loadingView->removeFromParentAndCleanup(true);
        _loadingView = nullptr;
    }
    LrPagedScreen::show();
    Multiplayer* multiplayer = Multiplayer::Instance();
    const bool connected = multiplayer->isConnected();
    if (_scrollLayer) {
        // In a live race the result page goes to position 1; otherwise it leaves the strip.
        if (connected) {
            addPageAt(_nodeMultiplayer, 1);
            _scrollLayer->selectPage(1);
        } else {
            removePage(_nodeMultiplayer);
            _scrollLayer->selectPage(0);
        }
    }
    // The race layer has saved the run's ghost files before the summary
    // shows; see LrGame::showSummary.
    for (const Ref<LrSummaryPage>& page : std::vector<Ref<LrSummaryPage>>(_summaryNodes)) page->show();
    // Each page is shown over a copy of the list, so the Refs stay alive and the loop stays valid
    // even if _summaryNodes changes meanwhile.
    GameEngineInterstitial::Instance()->show(this, "Summary", 100);
    TrackManager::Instance()->submitCumulativeScore();
    GameEngineStorage::Instance()->save();
    GameEngineAds::Instance()->setLocation("Summary");

    GameEngineAudio* audio = GameEngineAudio::Instance();
    // Without in-game music, the race's music is stopped first; the menu soundtrack then loops at
    // full volume.
    if (!audio->backgroundMusicInGameEnabled()) audio->stopBackgroundMusic(false);
    audio->playBackgroundMusic("soundtrack.mp3", true);
    audio->setBackgroundMusicVolume(1.0f);

    // By default only Stage shows. In a solo race with a further track in the same pack, Next and
    // Back replace it; for example, after a pack's last track only Stage and Retry appear.
    if (btnNext) btnNext->hide();
    if (btnBack) btnBack->hide();
    if (btnStage) btnStage->show();
    if (!connected && nextTrackInPack()) {
        if (btnNext) btnNext->show();
        if (btnBack) btnBack->show();
        if (btnStage) btnStage->hide();
    }
    if (btnRetry) btnRetry->show();

    // When this run unlocked a bike, its notice page gets the bike, moves to the strip's front,
    // and any achievement tied to the bike is reported. Otherwise the notice leaves the strip and
    // is hidden.
    if (BikeInfo* bike = BikeInfoManager::Instance()->getJustUnlockedBike()) {
        if (auto* page = dynamic_cast<LrSummaryNewBike*>(_nodeNewBike)) page->unlockedBike(bike);
        moveToFront(_nodeNewBike);
        if (_scrollLayer) _scrollLayer->selectPage(0);
        if (!bike->achievement().empty()) GameEngineGameCenter::Instance()->unlockAchievement(bike->achievement());
    } else {
        removePage(_nodeNewBike);
        if (_nodeNewBike) _nodeNewBike->hide();
    }
    // The same handling for a pack unlocked by this run; because it runs after the bike, the
    // pack's notice ends up in front.
    if (TrackPack* pack = TrackManager::Instance()->getJustUnlockedPacked()) {
        if (auto* page = dynamic_cast<LrSummaryNewPack*>(_nodeNewPack)) page->unlockedPack(pack);
        moveToFront(_nodeNewPack);
        if (_scrollLayer) _scrollLayer->selectPage(0);
    } else {
        removePage(_nodeNewPack);
        if (_nodeNewPack) _nodeNewPack->hide();
    }
    // The garage teaser stays at position 2 only when there is no pack or the pack requires no
    // particular bike.
    TrackPack* pack = selectedPack();
    if (pack && !pack->requiredBike().empty())
        removePage(_nodeGarage);
    else
        addPageAt(_nodeGarage, 2);
    if (_scrollLayer) _scrollLayer->selectPage(0);
    GameEngineStatistics::Instance()->showRatingAlert();
    GameEngineKamcord* recorder = GameEngineKamcord::Instance();
    // Replay is hidden unless the recorder is both available and enabled.
    if (btnReplay && !(recorder->isAvailable() && recorder->isEnabled())) btnReplay->hide();
}

// Undoes show in order: closes the interstitial, restores the recorder delegate, hides each page
// over a copy of the list, then runs the base hide.
void LrSummary::hide() {
    GameEngineInterstitial::Instance()->hide();
    GameEngineKamcord::Instance()->setDelegate(_originalKamcordDelegate);
    for (const Ref<LrSummaryPage>& page : std::vector<Ref<LrSummaryPage>>(_summaryNodes)) page->hide();
    LrPagedScreen::hide();
}

void LrSummary::clickAnimation(CCNode* button, SEL_CallFunc selector) {
    clickAnimation(button ? button : this, selector, 1.1f);
}

// Retry acts at once without a click animation: it discards the recording, hides the summary and
// asks the scene to restart the same track. close() reuses it.
void LrSummary::btnRetryClicked(Object* /*sender*/) {
    if (_touchLocked) return;
    GameEngineKamcord::Instance()->stopRecordingAndDiscardVideo();
    if (GameEngineScene* scene = sceneDelegate()) {
        scene->hideLayerWithName(layerName());
        scene->setIsRestartRequested(true);
    }
    playStartSound();
    GameEngineAudio::Instance()->stopBackgroundMusic(false);
}

void LrSummary::close() { btnRetryClicked(btnRetry); }

// The loading message is scheduled 0.2 s out while the click animation leads to switchToNextTrack;
// the next show removes that message.
void LrSummary::btnNextClicked(Object* /*sender*/) {
    if (_touchLocked) return;
    runAction(CCSequence::actionOne(CCDelayTime::actionWithDuration(0.2).get(),
                                    CCCallFunc::actionWithTarget(this, callfunc_selector(LrSummary::showLoading)).get())
                  .get());
    GameEngineKamcord::Instance()->stopRecordingAndDiscardVideo();
    clickAnimation(btnNext, callfunc_selector(LrSummary::switchToNextTrack));
    GameEngineAudio::Instance()->stopBackgroundMusic(false);
}

// Back and Stage differ only in the callback the click animation runs.
void LrSummary::btnBackClicked(Object* /*sender*/) {
    if (_touchLocked) return;
    GameEngineKamcord::Instance()->stopRecordingAndDiscardVideo();
    clickAnimation(btnBack, callfunc_selector(LrSummary::showTrackSelection));
}

void LrSummary::btnStageClicked(Object* /*sender*/) {
    if (_touchLocked) return;
    GameEngineKamcord::Instance()->stopRecordingAndDiscardVideo();
    clickAnimation(btnStage, callfunc_selector(LrSummary::showStageSelection));
}

// The recording is stopped but kept, because showReplay opens it; with no usable recorder the tap
// does nothing.
void LrSummary::btnReplayClicked(Object* /*sender*/) {
    GameEngineKamcord* recorder = GameEngineKamcord::Instance();
    if (!(recorder->isAvailable() && recorder->isEnabled()) || _touchLocked) return;
    recorder->stopRecording();
    clickAnimation(btnReplay, callfunc_selector(LrSummary::showReplay));
}

// Replaces any existing loading message; z-order 1000 puts it above the strip, which sits at 0.
void LrSummary::showLoading() {
    if (_loadingView) _loadingView->removeFromParentAndCleanup(true);
    _loadingView = GameEngineMessageView::messageViewWithHeader("", "Loading...");
    if (_loadingView) addChild(_loadingView.get(), 1000);
}

// The next track is checked again at callback time. With none, the scene shows the pack's menu
// (pack selection when no pack is known). Otherwise it asks for a restart on a new level, selects
// the next track and applies its theme's ambience.
void LrSummary::switchToNextTrack() {
    GameEngineScene* scene = sceneDelegate();
    if (!scene) return;
    Track* next = nextTrackInPack();
    if (!next) {
        scene->hideLayerWithName(layerName());
        TrackPack* pack = selectedPack();
        scene->showMenu(pack ? pack->className() : std::string("LrPackSelect"));
        GameEngineAudio::Instance()->stopBackgroundMusic(false);
        return;
    }
    scene->hideLayerWithName(layerName());
    scene->setIsRestartRequested(true);
    scene->setIsNewLevelRequested(true);
    TrackManager::Instance()->setSelectedTrack(next);
    if (Theme* theme = next->theme()) {
        GameHelper::Instance()->setAmbienceSound(theme->ambience());
        GameHelper::Instance()->setAmbienceVolume(theme->ambienceVolume());
    }
    playStartSound();
}

// Does nothing without a scene delegate.
void LrSummary::leaveToMenu(const std::string& layer) {
    GameEngineScene* scene = sceneDelegate();
    if (!scene) return;
    scene->hideLayerWithName(layerName());
    scene->showMenu(layer);
}

// In a live race the multiplayer session is closed instead of leaving for a menu.
void LrSummary::showTrackSelection() {
    if (Multiplayer::Instance()->isConnected()) {
        Multiplayer::Instance()->close();
        return;
    }
    TrackPack* pack = selectedPack();
    leaveToMenu(pack ? pack->className() : std::string("LrPackSelect"));
}

void LrSummary::showStageSelection() {
    if (Multiplayer::Instance()->isConnected()) {
        Multiplayer::Instance()->close();
        return;
    }
    leaveToMenu("LrPackSelect");
}

// Sets the shop's return screen: pack selection after a live race, otherwise the game.
void LrSummary::showGarage() {
    GameEngineKamcord::Instance()->stopRecordingAndDiscardVideo();
    GameEngineScene* scene = sceneDelegate();
    if (!scene) return;
    scene->hideLayerWithName(layerName());
    GameHelper::Instance()->setLayerAfterShop(Multiplayer::Instance()->isConnected() ? "LrPackSelect" : "LrGame");
    scene->showMenu("LrShop");
}

void LrSummary::showMoreGames() {
    GameEngineKamcord::Instance()->stopRecordingAndDiscardVideo();
    leaveToMenu("LrMoreGames");
}

// For example, a crash on track "Dunes" in pack "Desert" gives the title + " - Desert / Dunes
// (crash)". A missing pack leaves the text before " / " empty.
std::string LrSummary::replayShareText() {
    Track* track = TrackManager::Instance()->selectedTrack();
    if (!track || track->name().empty()) return kGameName;
    TrackPack* pack = track->trackPack();
    const std::string place = std::string(kGameName) + " - " + (pack ? pack->name() : std::string()) + " / " +
                              track->name();
    GameHelper* gh = GameHelper::Instance();
    if (gh->deathReason() != GameHelper::kDeathGoal) return place + " (crash)";
    return place + " (" + GameEngineMisc::Instance()->convertTimeToFixedTimeString(float(gh->currentTime())) + ")";
}

// With no usable recorder, an alert appears and nothing else happens. Otherwise the share text is
// set, and a score is submitted only for a named track whose run reached the goal. The summary
// becomes the recorder's delegate before the view opens, so the movie-player callbacks below reach
// it.
void LrSummary::showReplay() {
    GameEngineKamcord* recorder = GameEngineKamcord::Instance();
    if (!(recorder->isAvailable() && recorder->isEnabled())) {
        Ref<AlertView> alert = makeRef<AlertView>();
        alert->initWithTitle("Video replay and sharing", "Sorry, but video replay is not available on this device",
                             nullptr, std::string("Cancel"), {});
        alert->show();
        return;
    }
    recorder->setMessageText(replayShareText());
    GameHelper* gh = GameHelper::Instance();
    Track* track = TrackManager::Instance()->selectedTrack();
    if (track && !track->name().empty() && gh->deathReason() == GameHelper::kDeathGoal) {
        TrackPack* pack = track->trackPack();
        recorder->setLevelScore((pack ? pack->name() : std::string()) + " / " + track->name(), gh->currentTime());
    }
    recorder->setDelegate(this);
    recorder->showRecordingView();
}

// Ignored while locked or when the base class refuses page taps. Every visible page still in the
// strip is asked for a hit.
void LrSummary::ccUp(const CGPoint& point) {
    if (_touchLocked) return;
    VMLog("up");
    if (!canTapPage()) return;
    for (const Ref<LrSummaryPage>& page : std::vector<Ref<LrSummaryPage>>(_summaryNodes)) {
        // Only the pages of this run's strip count.
        if (!page->visible() || !_scrollLayer->containsPage(page.get())) continue;
        switch (page->hasHit(point)) {
            // Garage and more games leave after a 0.1 s delay run on the page; leaderboards and
            // achievements open at once.
            case LrSummaryPage::kHitMoreGames:
                GameEngineAudio::Instance()->playEffect("click.wav");
                page->runAction(CCSequence::actionOne(
                                    CCDelayTime::actionWithDuration(0.1).get(),
                                    CCCallFunc::actionWithTarget(this, callfunc_selector(LrSummary::showMoreGames)).get())
                                    .get());
                break;
            case LrSummaryPage::kHitGarage:
                GameEngineAudio::Instance()->playEffect("click.wav");
                page->runAction(CCSequence::actionOne(
                                    CCDelayTime::actionWithDuration(0.1).get(),
                                    CCCallFunc::actionWithTarget(this, callfunc_selector(LrSummary::showGarage)).get())
                                    .get());
                break;
            case LrSummaryPage::kHitLeaderboards:
                GameEngineAudio::Instance()->playEffect("click.wav");
                GameEngineGameCenter::Instance()->showLeaderboards();
                break;
            case LrSummaryPage::kHitAchievements:
                GameEngineAudio::Instance()->playEffect("click.wav");
                GameEngineGameCenter::Instance()->showAchievements();
                break;
            default: break;
        }
    }
}

// Forwarded only when the stored page really is the multiplayer page type.
void LrSummary::updateMultiplayerResult() {
    if (auto* page = dynamic_cast<LrSummaryMultiplayer*>(_nodeMultiplayer)) page->updateMultiplayerResult();
}

void LrSummary::moviePlayerDidAppear() {
    GameEngineAudio* audio = GameEngineAudio::Instance();
    // Music that was already paused stays paused afterwards, because the flag is then false.
    _mustResumeBackgroundMusic = audio->backgroundMusicPlaying();
    if (_mustResumeBackgroundMusic) audio->pauseBackgroundMusic();
}

void LrSummary::moviePlayerDidDisappear() {
    if (_mustResumeBackgroundMusic) GameEngineAudio::Instance()->resumeBackgroundMusic();
    // Cleared so a second disappear cannot resume music that was paused elsewhere.
    _mustResumeBackgroundMusic = false;
}
