// Bike sounds and effects: engine, wind, brake, ground and slide streams,
// bumps, rider sounds, the rocket, the exhaust and the future bike's glow.

#include "Bike.h"

void Bike::initAudio() {}
void Bike::setEngineIdle(bool) {}
void Bike::setEngineRun(bool) {}
void Bike::setEngineOff() {}
void Bike::updateAudio() {}
void Bike::updateUndergroundSound() {}
void Bike::checkPlayBump(int) {}
void Bike::playImpactSound() {}
void Bike::playBoneSound() {}
void Bike::playPainSound() {}
void Bike::playSlideAudio(double) {}
void Bike::updateRocket(double) {}
void Bike::turnOffRocket() {}
void Bike::resetRocketLoading() {}
void Bike::checkRemoveRocketParticle(double) {}
void Bike::removeRocketParticle() {}
void Bike::setRocketFlamePosition() {}
void Bike::setFutureEffectPosition() {}
void Bike::updateExhauster(double) {}
void Bike::postTick(double) {}
void Bike::onGamePause() {}
void Bike::onGameContinue() {}
