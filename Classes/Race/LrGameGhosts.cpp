// The race layer's ghosts: made with the bike at each race start, ticked
// while the race runs or has ended, saved when the summary shows.
#include "Bike.h"
#include "Prefetch.h"
#include "GameHelper.h"
#include "Ghost.h"
#include "LrGame.h"
#include "Multiplayer.h"
#include "Track.h"
#include "TrackManager.h"

Ghost* LrGame::ghostPlayback() const { return _ghostPlayback.get(); }
Ghost* LrGame::ghostRecord() const { return _ghostRecord.get(); }
void LrGame::setGhostPlayback(Ghost* ghost) { _ghostPlayback = ghost; }
void LrGame::setGhostRecord(Ghost* ghost) { _ghostRecord = ghost; }
void LrGame::setGhost(Bike* ghost) { _ghost = ghost; }

void LrGame::createGhosts() {
    Track* track = TrackManager::Instance()->selectedTrack();
    if (!track) {
        _ghostPlayback = nullptr;
        _ghostRecord = nullptr;
        return;
    }
    const std::string& name = track->name();
    Multiplayer* live = Multiplayer::Instance();
    if (live->isConnected()) {
        _timeCountDown = 3.0;
        // The peer's records pose the ghost bike, which wears the peer's
        // name and bike; the recorder offers each record it makes to the
        // peer (the race makes none, so a live race carries only the
        // handshake, the start synchronisation and the finish reports).
        _ghostPlayback = Ghost::ghostWithBikeForMultiplayer(ghost());
        _ghostRecord = Ghost::ghostWithBike(_bike.get(), name);
        _ghostRecord->setSendMultiplayerData(true);
        if (_ghost) {
            _ghost->setPlayerName(live->peerNameShort());
            _ghost->setGhostConfiguration(live->matchConfigurationDict());
        }
        return;
    }
    const std::string playbackName = _gh->ghostType() == GameHelper::kGhostBestRun ? name + "_best" : name;
    // Loaded before the recorder exists, so it reads the last run's file.
    _ghostPlayback = Ghost::ghostWithBikeFromStorage(ghost(), playbackName);
    _ghostRecord = Ghost::ghostWithBike(_bike.get(), name);
}

VM_TICK_CODE void LrGame::tickGhost(bool /*playback*/) {
    if (_gameState != kStateRacing && _gameState != kStateRunEnded) return;
    if (_ghostRecord) _ghostRecord->newTick();
    if (_ghostPlayback) _ghostPlayback->newTick();
}

void LrGame::saveRunGhosts(bool asBest) {
    if (!_ghostRecord) return;
    _ghostRecord->save();
    if (!asBest) return;
    const std::string name = _ghostRecord->storageName();
    _ghostRecord->setStorageName(GameHelper::bestTimeKey(name));
    _ghostRecord->save();
    _ghostRecord->setStorageName(name);
}
