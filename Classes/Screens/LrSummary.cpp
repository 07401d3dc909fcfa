#include "LrSummary.h"

#include "GameEngineDevice.h"
#include "GameEngineGameCenter.h"
#include "GameEngineMisc.h"
#include "GameEngineScene.h"
#include "GameEngineStorage.h"
#include "GameHelper.h"
#include "Landscape.h"
#include "Log.h"
#include "LrGame.h"
#include "TrackManager.h"
#include "TrackPack.h"

void LrSummary::initLayer() {
    setInitialZOrder(50);
    _label = CCLabelBMFont::labelWithString(" ", "Arial20.fnt");
    if (_label) {
        _label->setPosition(GameEngineDevice::Instance()->logicalScreenCenter());
        addChild(_label.get());
    }
}

int32_t LrSummary::starsForTime(double time, double seconds3Stars, double seconds2Stars, double seconds1Stars) {
    if (time < seconds3Stars) return 3;
    if (time < seconds2Stars) return 2;
    if (time < seconds1Stars) return 1;
    return 0;
}

int32_t LrSummary::recordRun(Track* track) {
    GameHelper* gh = GameHelper::Instance();
    if (!track) return 0;
    const bool goal = gh->deathReason() == GameHelper::kDeathGoal;
    int32_t stars = 0;
    if (goal) {
        Landscape* level = LrGame::current() ? LrGame::current()->landscape() : nullptr;
        const double t = gh->currentTime();
        if (level) stars = starsForTime(t, level->seconds3Stars(), level->seconds2Stars(), level->seconds1Stars());
        track->setStars(stars);
        if (!track->leaderboardID().empty())
            GameEngineGameCenter::Instance()->submitScore(int64_t(double(track->time()) * 100.0), track->leaderboardID());
    } else {
        track->setStars(0);
        track->setTime(TrackRecord::kNoTime);
    }
    track->update();
    GameEngineStorage* store = GameEngineStorage::Instance();
    if (goal) {
        const int32_t total = store->addToValueForKeyAddInt("totalStars", stars);
        GameEngineGameCenter::Instance()->submitScore(total, kTotalStarsLeaderboard);
    }
    store->save();
    VMLog("summary: %s stars %d, time %.4f, best %.4f", track->name().c_str(), stars, double(track->time()),
          double(track->bestTime()));
    return stars;
}

void LrSummary::show() {
    GameEngineMenuLayer::show();
    Track* track = TrackManager::Instance()->selectedTrack();
    const int32_t stars = recordRun(track);
    if (!_label) return;
    std::string text;
    if (track && track->time() != TrackRecord::kNoTime)
        text = GameEngineMisc::Instance()->convertTimeToFixedTimeStringShort(track->time()) + "  " +
               std::string(size_t(stars), '*');
    else
        text = "- -.- -";
    _label->setString(text);
}

void LrSummary::close() {
    if (sceneDelegate()) sceneDelegate()->hideLayerWithName("LrSummary");
}

void LrSummary::retry() {
    GameEngineScene* scene = sceneDelegate();
    if (!scene) return;
    close();
    scene->setIsRestartRequested(true);
}

void LrSummary::backToMenu() {
    GameEngineScene* scene = sceneDelegate();
    if (!scene) return;
    close();
    scene->showMenu("LrMenu");
}

void LrSummary::nextTrack() {
    GameEngineScene* scene = sceneDelegate();
    TrackManager* manager = TrackManager::Instance();
    Track* track = manager->selectedTrack();
    TrackPack* pack = track ? track->trackPack() : nullptr;
    if (!scene || !pack) return;
    const auto& tracks = pack->tracks();
    for (size_t i = 0; i + 1 < tracks.size(); ++i) {
        if (tracks[i].get() != track) continue;
        manager->setSelectedTrack(tracks[i + 1].get());
        close();
        scene->setIsNewLevelRequested(true);
        scene->setIsRestartRequested(true);
        return;
    }
    backToMenu();
}

bool LrSummary::ccDown(const CGPoint& /*point*/) {
    if (!visible()) return false;
    retry();
    return true;
}

bool LrSummary::onControllerKeyDown(int key) {
    if (!visible() || !isAdded()) return false;
    switch (key) {
        case 1: case 3: retry(); return true;
        case 2: case 9: backToMenu(); return true;
        case 4: nextTrack(); return true;
        default: return false;
    }
}
