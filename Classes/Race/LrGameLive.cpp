// The race layer's side of a live race: the match ending and the
// opponent's finish report.
#include "GameEngineScene.h"
#include "Log.h"
#include "LrGame.h"
#include "LrSummary.h"

// When the live link drops, a pause is lifted first so the scene runs again, the level hint is
// hidden, an open summary is closed and the main menu is shown; with no scene delegate nothing
// happens at all.
void LrGame::multiplayerDisconnected() {
    GameEngineScene* s = sceneDelegate();
    if (!s) return;
    if (isPaused()) {
        s->hideLayerWithName("LrPause");
        s->resumeGame();
    }
    hideLevelHint(false);
    if (_gameState == kStateSummary)
        if (auto* summary = dynamic_cast<LrSummary*>(s->getLayerWithName("LrSummary"))) summary->close();
    s->showMenu("LrMenu");
}

// A finish report is only logged unless this side is already in the summary state, where the shown
// summary is asked to update its live result.
void LrGame::multiplayerReceiveGameFinish(const Value* data) {
    VMLog("got game finished %08X %d", unsigned(reinterpret_cast<uintptr_t>(data)), _gameState);
    if (_gameState != kStateSummary) return;
    if (GameEngineScene* s = sceneDelegate())
        if (auto* summary = dynamic_cast<LrSummary*>(s->getLayerWithName("LrSummary"))) summary->updateMultiplayerResult();
}
