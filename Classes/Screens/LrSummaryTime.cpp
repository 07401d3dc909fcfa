/*
 * Settles the run when the page shows. Stars come from the level's star times, the record from the
 * track's best, and the track, the total stars and the scores are updated before anything is
 * drawn. The next-target row then shows the time needed for one more star, or hides when there is
 * none. Stars, the record label and their sounds are revealed one after another. Their start times
 * are chained through the summary's star delay, which the summary also uses to time its ranking
 * step. Particles made by star impacts are kept until hide removes them.
 */
#include "LrSummaryTime.h"

#include "CCActionInstant.h"
#include "CCActionInterval.h"
#include "Clock.h"
#include "GameEngineAudio.h"
#include "GameEngineGameCenter.h"
#include "GameEngineMisc.h"
#include "GameEngineScene.h"
#include "GameEngineStorage.h"
#include "GameHelper.h"
#include "Landscape.h"
#include "Log.h"
#include "LrGame.h"
#include "LrSummary.h"
#include "TrackManager.h"
#include "TrackRecord.h"

namespace {
void showNode(CCNode* node, bool visible) {
    if (node) node->setVisible(visible);
}
void setOpacity(GameEngineNodeProtocol* node, uint8_t opacity) {
    if (node) node->setOpacity(opacity);
}
// Offsets from the label's initial position, so calling it twice does not move the label twice.
void moveDown(GameEngineLabel* label, double by) {
    if (label) label->setPosition(CGPoint{label->initialPosition().x, label->initialPosition().y - by});
}
// The stored no-time marker shows as the placeholder rather than being formatted as a number.
std::string shortTime(float seconds) {
    if (seconds == TrackRecord::kNoTime) return LrSummaryTime::kNoTime;
    return GameEngineMisc::Instance()->convertTimeToFixedTimeStringShort(seconds);
}
}  // namespace

void LrSummaryTime::setProperty(const std::string& name, CCNode* node) {
    static const GameEngineMenuMembers members{
        menuMember("spStarOn1", &LrSummaryTime::spStarOn1),   menuMember("spStarOn2", &LrSummaryTime::spStarOn2),
        menuMember("spStarOn3", &LrSummaryTime::spStarOn3),   menuMember("lbTime", &LrSummaryTime::lbTime),
        menuMember("lbTimeVal", &LrSummaryTime::lbTimeVal),   menuMember("lbBest", &LrSummaryTime::lbBest),
        menuMember("lbBestVal", &LrSummaryTime::lbBestVal),   menuMember("lbRecord", &LrSummaryTime::lbRecord),
        menuMember("lbTimeFor", &LrSummaryTime::lbTimeFor),   menuMember("lbTimeForVal", &LrSummaryTime::lbTimeForVal),
        menuMember("spGet1", &LrSummaryTime::spGet1),         menuMember("spGet2", &LrSummaryTime::spGet2),
        menuMember("spGet3", &LrSummaryTime::spGet3),
    };
    if (!members.bind(*this, name, node)) LrSummaryPage::setProperty(name, node);
}

// With level times of 30, 40 and 50 s, a time of 29.9 gets 3, exactly 30 gets 2, 49.9 gets 1 and
// 50 gets 0.
int32_t LrSummaryTime::starsForTime(double time, double seconds3Stars, double seconds2Stars, double seconds1Stars) {
    if (time < seconds3Stars) return 3;
    if (time < seconds2Stars) return 2;
    if (time < seconds1Stars) return 1;
    return 0;
}

LrSummaryTime::RunResult LrSummaryTime::recordRun(Track* track, Landscape* landscape) {
    RunResult result;
    if (!track) return result;
    GameHelper* gh = GameHelper::Instance();
    // Only a goal finish scores. Any other end clears the track's stars and stored time.
    result.finished = gh->deathReason() == GameHelper::kDeathGoal;
    if (result.finished) {
        const double t = gh->currentTime();
        if (landscape)
            result.stars = starsForTime(t, landscape->seconds3Stars(), landscape->seconds2Stars(),
                                        landscape->seconds1Stars());
        track->setStars(result.stars);
        // The kept best is a float of an earlier run's time: compared with
        // this run's time as kept (a float too), an equal time is no record.
        result.record = track->bestTime() == TrackRecord::kNoTime || track->time() < track->bestTime();
        // The board gets the hundredths the summary shows for the time, so
        // that both read the same (20.05 s is 2005, not the 2004 that the
        // float's 20.04999 x 100 would truncate to).
        if (!track->leaderboardID().empty())
            GameEngineGameCenter::Instance()->submitScore(GameEngineMisc::fixedHundredths(track->time()),
                                                          track->leaderboardID());
    } else {
        track->setStars(0);
        track->setTime(TrackRecord::kNoTime);
    }
    track->update();
    if (result.finished) {
        // A zero-star finish adds nothing but still resubmits the total.
        const int32_t total = GameEngineStorage::Instance()->addToValueForKeyAddInt("totalStars", result.stars);
        GameEngineGameCenter::Instance()->submitScore(total, kTotalStarsLeaderboard);
    }
    VMLog("summary: %s stars %d, time %.4f, best %.4f", track->name().c_str(), result.stars, double(track->time()),
          double(track->bestTime()));
    return result;
}

void LrSummaryTime::hideTargetRow() {
    // Used both for a missed goal and for three stars, as neither has a next target.
    for (GameEngineLabel* label : {lbBestVal, lbBest, lbTimeVal, lbTime}) moveDown(label, kRowDrop);
    for (CCNode* node : std::initializer_list<CCNode*>{lbTimeFor, lbTimeForVal, spGet1, spGet2, spGet3})
        showNode(node, false);
}

void LrSummaryTime::show() {
    LrSummaryPage::show();
    // The delay restarts at 0.2 s on each show. Each star and the record then push it on by 0.8 s,
    // so every reveal starts after the one before.
    if (_lrSummary) _lrSummary->setStarShowDelay(0.2f);
    GameHelper* gh = GameHelper::Instance();
    Track* track = TrackManager::Instance()->selectedTrack();
    LrGame* game = sceneDelegate() ? dynamic_cast<LrGame*>(sceneDelegate()->getLayerWithName("LrGame")) : nullptr;
    Landscape* landscape = game ? game->landscape() : nullptr;
    const bool finished = gh->deathReason() == GameHelper::kDeathGoal;

    if (finished) {
        showNode(lbTimeFor, true);
        showNode(lbTimeForVal, true);
    } else {
        hideTargetRow();
    }
    _lastResult = recordRun(track, landscape);
    if (finished && track) {
        GameEngineMisc* misc = GameEngineMisc::Instance();
        // Indexed by the stars already earned, so the row names the time for one more star. With 1
        // star it shows the two-star time, spGet1 and spGet2 are fully opaque and spGet3 is dimmed
        // to 80.
        const float times[3] = {landscape ? landscape->seconds1Stars() : 0.0f,
                                landscape ? landscape->seconds2Stars() : 0.0f,
                                landscape ? landscape->seconds3Stars() : 0.0f};
        const int32_t stars = track->stars();
        if (stars >= 3) {
            hideTargetRow();
        } else {
            if (lbTimeForVal) lbTimeForVal->setString(misc->convertTimeToFixedTimeStringShort(times[stars]));
            setOpacity(spGet1, 255);
            setOpacity(spGet2, stars >= 1 ? 255 : 80);
            setOpacity(spGet3, stars >= 2 ? 255 : 80);
        }
    }
    // Example with two stars and a record: the stars start at 0.2 and 1.0 s, the record at 1.8 s,
    // and the ranking step is due 2.6 s from now.
    showStars(track ? track->stars() : 0);

    if (lbRecord) {
        if (_lastResult.record) {
            const float delay = _lrSummary ? _lrSummary->starShowDelay() : 0.2f;
            lbRecord->setVisible(true);
            lbRecord->setOpacity(0);
            lbRecord->setScale(8.0f);
            lbRecord->setRotation(0);
            lbRecord->runAction(CCSequence::actionOne(CCDelayTime::actionWithDuration(delay).get(),
                                                      CCScaleTo::actionWithDuration(0.3, 1.0f).get())
                                    .get());
            lbRecord->runAction(
                CCSequence::actions({CCDelayTime::actionWithDuration(delay).get(),
                                     CCFadeTo::actionWithDuration(0.3, 255).get(),
                                     CCCallFunc::actionWithTarget(this, callfunc_selector(LrSummaryTime::playDingSound)).get()})
                    .get());
            if (_lrSummary) _lrSummary->setStarShowDelay(delay + 0.8f);
        } else {
            lbRecord->setVisible(false);
        }
    }
    // Reads the delay left after every reveal, so the summary's ranking step waits for the last
    // animation.
    if (_lrSummary) _lrSummary->setRankingSmashAfter(Clock::now() + _lrSummary->starShowDelay());
    if (lbTimeVal) lbTimeVal->setString(track ? shortTime(track->time()) : kNoTime);
    if (lbBestVal) lbBestVal->setString(track ? shortTime(track->bestTime()) : kNoTime);
}

void LrSummaryTime::hide() {
    // Every star impact adds a particle burst. The bursts are detached and released here so the
    // next show starts with none.
    for (const Ref<CCParticleSystemQuad>& particle : _particles) particle->removeFromParentAndCleanup(true);
    _particles.clear();
    LrSummaryPage::hide();
}

void LrSummaryTime::showStars(int32_t count) {
    GameEngineSprite* stars[3] = {spStarOn1, spStarOn2, spStarOn3};
    for (GameEngineSprite* star : stars) showNode(star, false);
    // Counts above 3 are capped at the three star sprites.
    for (int32_t i = 0; i < std::min<int32_t>(count, 3); ++i) {
        // With a summary, its running delay is used and advanced. Without one, star i starts at
        // 0.2 + 0.8 i seconds: 0.2, 1.0, 1.8.
        const float delay = _lrSummary ? _lrSummary->starShowDelay() : 0.2f + 0.8f * float(i);
        showStar(stars[i], delay);
        if (_lrSummary) _lrSummary->setStarShowDelay(delay + 0.8f);
    }
}

void LrSummaryTime::showStar(CCSprite* star, double delay) {
    if (!star) return;
    star->setVisible(true);
    star->setScale(16.0f);
    star->setOpacity(0);
    star->runAction(CCSequence::actionOne(CCDelayTime::actionWithDuration(delay).get(),
                                          CCScaleTo::actionWithDuration(0.3, 1.0f).get())
                        .get());
    // The impact runs only once the fade has finished, so the burst appears as the star lands at
    // full size.
    star->runAction(CCSequence::actions(
                        {CCDelayTime::actionWithDuration(delay).get(), CCFadeTo::actionWithDuration(0.3, 255).get(),
                         CCCallFuncND::actionWithTarget(this, callfuncND_selector(LrSummaryTime::starImpact), star).get()})
                        .get());
}

void LrSummaryTime::starImpact(Object* /*sender*/, void* data) {
    // The sound plays even when the particle file fails to load or the star is null.
    playSmashSound();
    auto* star = static_cast<CCNode*>(data);
    Ref<CCParticleSystemQuad> particle = CCParticleSystemQuad::particleWithFile("particleStar2.plist");
    if (!particle || !star) return;
    particle->setPosition(star->position());
    // Z 10 draws the burst above the page's sprites. The reference is kept so hide can remove the
    // burst.
    addChild(particle.get(), 10);
    _particles.push_back(particle);
}

void LrSummaryTime::playSmashSound() { GameEngineAudio::Instance()->playEffectPitchGain("starSmash.wav", 1.0f, 1.0f); }

// Same sample as the smash, played higher and quieter.
void LrSummaryTime::playDingSound() { GameEngineAudio::Instance()->playEffectPitchGain("starSmash.wav", 1.3f, 0.8f); }
