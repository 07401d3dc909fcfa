/*
 * Shows a live race's result on the summary page. Both time labels are reset to the placeholder
 * first, so a page shown without a connection keeps only placeholders. With a connection but no
 * finish report yet, the message asks to wait. Once the report is in, it is checked, the winner is
 * decided against the local run and the labels are filled. A win is counted in storage once per
 * race id.
 */
#include "LrSummaryMultiplayer.h"

#include <cmath>

#include "GameEngineMisc.h"
#include "GameEngineStorage.h"
#include "GameHelper.h"
#include "Log.h"
#include "Multiplayer.h"
#include "TrackManager.h"
#include "TrackRecord.h"

void LrSummaryMultiplayer::setProperty(const std::string& name, CCNode* node) {
    static const GameEngineMenuMembers members{
        menuMember("lbTimeVal", &LrSummaryMultiplayer::lbTimeVal),
        menuMember("lbOtherVal", &LrSummaryMultiplayer::lbOtherVal),
        menuMember("lbMessage", &LrSummaryMultiplayer::lbMessage),
    };
    if (!members.bind(*this, name, node)) LrSummaryPage::setProperty(name, node);
}

// Returns false for a missing or malformed report and for any time outside 0 to 86400 s; in that
// case time is left as it was. The time is written only on true, and a null time pointer is
// allowed.
bool LrSummaryMultiplayer::opponentReachedGoal(const Value* finish, double* time) {
    if (!finish || !finish->isDictionary()) return false;
    const Value* reason = finish->find("FinishReason");
    const Value* seconds = finish->find("FinishTime");
    if (!reason || !reason->isNumber() || !seconds || !seconds->isNumber()) return false;
    const double r = reason->doubleValue();
    const double t = seconds->doubleValue();
    if (!(r == 1 || r == 6 || r == 7) || !std::isfinite(t) || t < 0 || t > 86400) return false;
    if (r != GameHelper::kDeathGoal) return false;
    if (time) *time = t;
    return true;
}

// A player who missed the goal always loses, and a goal beats an opponent who missed it. When both
// reached it, the result goes by time: at 30.0 s each it is a win, and 29.9 s against the
// opponent's 30.0 s is also a win.
std::string LrSummaryMultiplayer::resultText(bool opponentGoal, double opponentTime, bool playerGoal,
                                             double playerTime) {
    if (opponentGoal && playerGoal) return opponentTime >= playerTime ? "You Win!" : "You Loose!";
    if (!opponentGoal && playerGoal) return "You Win!";
    return "You Loose!";
}

void LrSummaryMultiplayer::show() {
    LrSummaryPage::show();
    updateMultiplayerResult();
}

void LrSummaryMultiplayer::updateMultiplayerResult() {
    if (lbTimeVal) lbTimeVal->setString(kNoTime);
    if (lbOtherVal) lbOtherVal->setString(kNoTime);
    Multiplayer* multiplayer = Multiplayer::Instance();
    if (!multiplayer->isConnected()) return;
    const Value* finish = multiplayer->gameFinishDict();
    if (!finish) {
        if (lbMessage) lbMessage->setString("Waiting for Player");
        return;
    }
    GameHelper* gh = GameHelper::Instance();
    double opponentTime = 0;
    const bool opponentGoal = opponentReachedGoal(finish, &opponentTime);
    const bool playerGoal = gh->deathReason() == GameHelper::kDeathGoal;
    const std::string result = resultText(opponentGoal, opponentTime, playerGoal, gh->currentTime());
    if (lbMessage) lbMessage->setString(result);
    // The race id guard stops a re-show of the same result from counting again. Both counters move
    // only on a win.
    if (result == "You Win!" && multiplayer->gameId() != _lastMultiplayerRaceId) {
        _lastMultiplayerRaceId = multiplayer->gameId();
        GameEngineStorage* store = GameEngineStorage::Instance();
        VMLog("submit multiplayer won count %d", store->addToValueForKeyAddInt("MultiplayerWin", 1));
        VMLog("submit multiplayer play count %d", store->addToValueForKeyAddInt("MultiplayerPlay", 1));
    }
    GameEngineMisc* misc = GameEngineMisc::Instance();
    if (opponentGoal && lbOtherVal) lbOtherVal->setString(misc->convertTimeToFixedTimeString(float(opponentTime)));
    Track* track = TrackManager::Instance()->selectedTrack();
    // The placeholder stays when the selected track holds no time. Otherwise the run's current
    // time is shown, also when no track is selected.
    if (lbTimeVal)
        lbTimeVal->setString(track && track->time() == TrackRecord::kNoTime
                                 ? std::string(kNoTime)
                                 : misc->convertTimeToFixedTimeString(float(gh->currentTime())));
    if (lbMessage) lbMessage->setVisible(true);
}
