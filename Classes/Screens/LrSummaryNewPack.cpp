/*
 * Announces a newly unlocked pack by name. unlockedPack writes the name into the label, and show
 * starts it at five times its size and transparent, then shrinks and fades it in over 0.3 s with
 * the unlock sound. The page adds no tap answer of its own.
 */
#include "LrSummaryNewPack.h"

#include "CCActionInstant.h"
#include "CCActionInterval.h"
#include "GameEngineAudio.h"
#include "TrackPack.h"

void LrSummaryNewPack::setProperty(const std::string& name, CCNode* node) {
    static const GameEngineMenuMembers members{
        menuMember("spBack", &LrSummaryNewPack::spBack),
        menuMember("lbTrackName", &LrSummaryNewPack::lbTrackName),
    };
    if (!members.bind(*this, name, node)) LrSummaryPage::setProperty(name, node);
}

void LrSummaryNewPack::show() {
    LrSummaryPage::show();
    if (!lbTrackName) return;
    lbTrackName->setScale(5.0f);
    lbTrackName->setOpacity(0);
    lbTrackName->runAction(
        CCSequence::actionOne(CCScaleTo::actionWithDuration(0.3, 1.0f).get(),
                              CCCallFunc::actionWithTarget(this, callfunc_selector(LrSummaryNewPack::playUnlockSound)).get())
            .get());
    lbTrackName->runAction(CCFadeTo::actionWithDuration(0.3, 255).get());
}

void LrSummaryNewPack::unlockedPack(TrackPack* pack) {
    if (pack && lbTrackName) lbTrackName->setString(pack->name());
}

// Uses the same sample and gain as the bike page.
void LrSummaryNewPack::playUnlockSound() { GameEngineAudio::Instance()->playEffectGain("unlockBike.wav", 0.3f); }
