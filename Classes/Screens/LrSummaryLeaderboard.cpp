/*
 * Fills the summary's leaderboard page from the game service. show picks the track's own board or
 * the unique-stars board, requests it, and polls every second through updateScores until hide
 * unschedules it. updateScores lays up to five rows into three parallel label lists built by
 * initLayer from the fields that setProperty bound, so binding must come first. _lastRank keeps
 * the player's rank from earlier polls and decides when the ranking label animates.
 */
#include "LrSummaryLeaderboard.h"

#include <algorithm>

#include "CCActionInstant.h"
#include "CCActionInterval.h"
#include "Clock.h"
#include "GameEngineAudio.h"
#include "GameEngineGameCenter.h"
#include "LrSummary.h"
#include "Track.h"
#include "TrackManager.h"

// For a 12-code-point name, cut lands on the 12th point's lead byte, so 11 remain. An 11-point
// name keeps cut at its full size and returns unchanged; a two-byte é counts once.
std::string LrSummaryLeaderboard::shortName(const std::string& name) {
    // Count code points by their lead bytes (every byte that is not a
    // continuation byte 10xxxxxx starts one).
    size_t points = 0, cut = name.size();
    for (size_t i = 0; i < name.size(); ++i) {
        if ((static_cast<unsigned char>(name[i]) & 0xC0) == 0x80) continue;
        // Set only on reaching the 12th code point; later points never match again because points
        // only grows.
        if (points == kMaxNameLength) cut = i;
        ++points;
    }
    return points > kMaxNameLength ? name.substr(0, cut) : name;
}

void LrSummaryLeaderboard::setProperty(const std::string& name, CCNode* node) {
    using L = LrSummaryLeaderboard;
    static const GameEngineMenuMembers members{
        menuMember("lbRank1", &L::lbRank1),     menuMember("lbRank2", &L::lbRank2),
        menuMember("lbRank3", &L::lbRank3),     menuMember("lbRank4", &L::lbRank4),
        menuMember("lbRank5", &L::lbRank5),     menuMember("lbName1", &L::lbName1),
        menuMember("lbName2", &L::lbName2),     menuMember("lbName3", &L::lbName3),
        menuMember("lbName4", &L::lbName4),     menuMember("lbName5", &L::lbName5),
        menuMember("lbScore1", &L::lbScore1),   menuMember("lbScore2", &L::lbScore2),
        menuMember("lbScore3", &L::lbScore3),   menuMember("lbScore4", &L::lbScore4),
        menuMember("lbScore5", &L::lbScore5),   menuMember("lbRanking", &L::lbRanking),
        menuMember("lbMessage", &L::lbMessage), menuMember("lbLeaderboardName", &L::lbLeaderboardName),
        menuMember("spField", &L::spField),     menuMember("spGC", &L::spGC),
        menuMember("spGooglePlayLeaderboards", &L::spGooglePlayLeaderboards),
        menuMember("spGooglePlayAchievements", &L::spGooglePlayAchievements),
        menuMember("spBack", &L::spBack),
    };
    if (!members.bind(*this, name, node)) LrSummaryPage::setProperty(name, node);
}

void LrSummaryLeaderboard::initLayer() {
    // Built from the labels bound by setProperty; null labels are kept in the lists and skipped
    // when used.
    _scoreRank = {lbRank1, lbRank2, lbRank3, lbRank4, lbRank5};
    _scoreName = {lbName1, lbName2, lbName3, lbName4, lbName5};
    _scoreValue = {lbScore1, lbScore2, lbScore3, lbScore4, lbScore5};
    _lastRank = -1;
    LrSummaryPage::initLayer();
}

void LrSummaryLeaderboard::show() {
    LrSummaryPage::show();
    // Hidden until a poll finds the player's row.
    if (lbRanking) lbRanking->setVisible(false);
    Track* track = TrackManager::Instance()->selectedTrack();
    // A track with its own leaderboard ID shows that board under the track's name; otherwise the
    // unique-stars board is used.
    const bool ownBoard = track && !track->leaderboardID().empty();
    if (lbLeaderboardName) lbLeaderboardName->setString(ownBoard ? track->name() : std::string("Unique Stars"));
    GameEngineGameCenter::Instance()->queryScoreTableForLeaderboard(ownBoard ? track->leaderboardID()
                                                                             : std::string(kUniqueStarsLeaderboard));
    // Polled each second, plus once now so the first second is not blank.
    schedule(schedule_selector(LrSummaryLeaderboard::updateScores), 1.0);
    updateScores(0);
    if (spGooglePlayAchievements) spGooglePlayAchievements->setVisible(false);
    if (spGooglePlayLeaderboards) spGooglePlayLeaderboards->setVisible(false);
}

void LrSummaryLeaderboard::hide() {
    unschedule(schedule_selector(LrSummaryLeaderboard::updateScores));
    LrSummaryPage::hide();
}

int32_t LrSummaryLeaderboard::hasHit(const CGPoint& point) {
    return LrTapArea::contains(spField, point) ? kHitLeaderboards : kHitNone;
}

void LrSummaryLeaderboard::updateScores(double /*dt*/) {
    GameEngineGameCenter* service = GameEngineGameCenter::Instance();
    // With no table yet, an empty one hides every row and lets the message below show.
    const LeaderboardTable table = service->getScoreTable(5).value_or(LeaderboardTable{});
    const ccColor3B white{255, 255, 255}, orange{255, 165, 0};
    for (size_t row = 0; row < 5; ++row) {
        GameEngineLabel* labels[3] = {_scoreRank[row], _scoreName[row], _scoreValue[row]};
        // Rows past the table's end, or null entries, hide their labels and reset them to white.
        if (row < table.size() && table[row]) {
            const auto& entry = table[row];
            for (GameEngineLabel* label : labels)
                if (label) label->setVisible(true);
            if (labels[0]) labels[0]->setString(std::string("#").append(std::to_string(entry->rank())));
            if (labels[1]) labels[1]->setString(shortName(entry->name().value_or("")));
            if (labels[2]) labels[2]->setString(entry->formattedValue());
            // An entry of type 0 is treated as the player's: its row is colored orange and it
            // drives the rank tracking.
            const bool player = entry->type() == 0;
            for (GameEngineLabel* label : labels)
                if (label) label->setColor(player ? orange : white);
            if (player) {
                // Animates only on the first sighting or on an improvement (a lower number). For
                // example, 7 then 7 does nothing, but 7 then 5 replays the reveal. The delay runs
                // until the summary's rankingSmashAfter time (zero if that has passed); the label
                // then scales from 8 to 1 and fades in over 0.3 s before the ding.
                if (_lastRank == -1 || entry->rank() < _lastRank) {
                    if (lbRanking) {
                        const double d = std::max(0.0, (_lrSummary ? _lrSummary->rankingSmashAfter() : 0.0) - Clock::now());
                        lbRanking->setVisible(true);
                        lbRanking->setOpacity(0);
                        lbRanking->setScale(8.0f);
                        lbRanking->runAction(CCSequence::actionOne(CCDelayTime::actionWithDuration(d).get(),
                                                                   CCScaleTo::actionWithDuration(0.3, 1.0f).get())
                                                 .get());
                        lbRanking->runAction(
                            CCSequence::actions({CCDelayTime::actionWithDuration(d).get(),
                                                 CCFadeTo::actionWithDuration(0.3, 255).get(),
                                                 CCCallFunc::actionWithTarget(
                                                     this, callfunc_selector(LrSummaryLeaderboard::playDingSound))
                                                     .get()})
                                .get());
                    }
                }
                // Stored on every poll, so a worse rank becomes the new baseline and a later
                // recovery animates again.
                _lastRank = entry->rank();
            }
        } else {
            for (GameEngineLabel* label : labels) {
                if (!label) continue;
                label->setVisible(false);
                label->setColor(white);
            }
        }
    }
    if (!lbMessage) return;
    // Any rows returned hide the message; an empty table shows loading text when the service is
    // enabled and a prompt to enable it otherwise.
    if (!table.empty()) {
        lbMessage->setVisible(false);
    } else {
        lbMessage->setVisible(true);
        lbMessage->setString(service->enabled() ? "Loading leaderboard..." : "Enable Game Center\nfor leaderboard");
    }
}

void LrSummaryLeaderboard::playDingSound() {
    GameEngineAudio::Instance()->playEffectPitchGain("starSmash.wav", 1.3f, 0.8f);
}

void LrSummaryLeaderboard::playSmashSound() {
    GameEngineAudio::Instance()->playEffectPitchGain("starSmash.wav", 1.0f, 1.0f);
}
