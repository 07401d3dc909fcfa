/*
 * Runs volume fades as interval actions driven by the shared action manager. Each fade helper
 * builds a fader that goes from the current level of a sound source, the sound engine or the music
 * channel to a final level, and runFade wraps it in an action scheduled on the modifier's target.
 * Each update compares the property with the value the action last set and drops the action if
 * anything else changed it.
 */
#include "CDXPropertyModifierAction.h"

#include "CCActionManager.h"
#include "CDAudioManager.h"
#include "CDSoundEngine.h"

Ref<CDXPropertyModifierAction> CDXPropertyModifierAction::actionWithDuration(double duration,
                                                                             CDPropertyModifier* modifier) {
    auto action = makeRef<CDXPropertyModifierAction>();
    if (!action->initWithDuration(duration, modifier)) return {};
    return action;
}

bool CDXPropertyModifierAction::initWithDuration(double duration, CDPropertyModifier* modifier) {
    if (!modifier || !CCActionInterval::initWithDuration(duration)) return false;
    _modifier = modifier;
    // Read from the property so the first update's comparison matches unless the level is changed
    // from elsewhere before it.
    _lastSetValue = modifier->_getTargetProperty();
    return true;
}

// The copy drives the same modifier object, built afresh with the same duration.
Ref<CCAction> CDXPropertyModifierAction::copy() const { return actionWithDuration(_duration, _modifier.get()); }

void CDXPropertyModifierAction::update(double t) {
    const float current = _modifier->_getTargetProperty();
    // An exact compare holds because _lastSetValue is read back from the property, never computed;
    // for example, a fade at gain 0.4 that someone sets to 1 stops here.
    if (current != _lastSetValue) {
        // Removing may release this action: nothing below touches it.
        CCActionManager::sharedManager()->removeAction(this);
        return;
    }
    _modifier->modify(float(t));
    _lastSetValue = _modifier->_getTargetProperty();
}

void CDXPropertyModifierAction::runFade(double duration, CDPropertyModifier* modifier, bool shouldStop) {
    modifier->setStopTargetWhenComplete(shouldStop);
    Ref<CDXPropertyModifierAction> action = actionWithDuration(duration, modifier);
    if (!action) return;
    CCActionManager::sharedManager()->addAction(action.get(), modifier->target(), false);
}

void CDXPropertyModifierAction::fadeSoundEffect(double duration, float finalVolume, int curveType, bool shouldStop,
                                                CDSoundSource* effect) {
    if (!effect) return;
    auto fader = makeRef<CDSoundSourceFader>(effect, curveType, effect->gain(), finalVolume);
    runFade(duration, fader.get(), shouldStop);
}

void CDXPropertyModifierAction::fadeSoundEffects(double duration, float finalVolume, int curveType, bool shouldStop) {
    CDSoundEngine* engine = CDAudioManager::sharedManager()->soundEngine();
    if (!engine) return;
    auto fader = makeRef<CDSoundEngineFader>(engine, curveType, engine->masterGain(), finalVolume);
    runFade(duration, fader.get(), shouldStop);
}

void CDXPropertyModifierAction::fadeBackgroundMusic(double duration, float finalVolume, int curveType,
                                                    bool shouldStop) {
    CDLongAudioSource* music = CDAudioManager::sharedManager()->audioSourceForChannel(0);
    if (!music) return;
    auto fader = makeRef<CDLongAudioSourceFader>(music, curveType, music->volume(), finalVolume);
    runFade(duration, fader.get(), shouldStop);
}
