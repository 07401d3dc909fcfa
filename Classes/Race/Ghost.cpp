/*
 * Records a bike as a ghost and poses a bike's ghost sprites from ghost records. Each of the four
 * factories makes a ghost and runs one init: a recorder with a storage name, the same plus loading
 * that stored file, a copy of another ghost's data, or one fed by the live-race peer. The bike is
 * held weakly, so playback and configuration changes do nothing once it is gone, and recording
 * then writes only inactive entries. Recording and playback agree on identifier 0 and on the entry
 * order frame, front wheel, rear wheel.
 */
#include "Ghost.h"

#include "Bike.h"
#include "BikeInfo.h"
#include "BikeInfoManager.h"
#include "CCSprite.h"
#include "GameEnginePhysicObject.h"

// Each factory makes the ghost first and then runs the matching init; every init returns true, so
// the result is not checked.
Ref<Ghost> Ghost::ghostWithBike(Bike* bike, const std::string& storageIdentifier) {
    Ref<Ghost> g = makeRef<Ghost>();
    g->initWithBike(bike, storageIdentifier);
    return g;
}

Ref<Ghost> Ghost::ghostWithBikeFromStorage(Bike* bike, const std::string& storageIdentifier) {
    Ref<Ghost> g = makeRef<Ghost>();
    g->initWithBikeFromStorage(bike, storageIdentifier);
    return g;
}

Ref<Ghost> Ghost::ghostWithBikeFromOtherGhost(Bike* bike, GameEngineGhost* other) {
    Ref<Ghost> g = makeRef<Ghost>();
    g->initWithBikeFromOtherGhost(bike, other);
    return g;
}

Ref<Ghost> Ghost::ghostWithBikeForMultiplayer(Bike* bike) {
    Ref<Ghost> g = makeRef<Ghost>();
    g->initWithBikeForMultiplayer(bike);
    return g;
}

bool Ghost::initWithBike(Bike* bike, const std::string& storageIdentifier) {
    _bike = bike;
    setStorageName(storageIdentifier);
    return true;
}

// The storage name has to be set before the load, because the load reads the file saved under that
// name.
bool Ghost::initWithBikeFromStorage(Bike* bike, const std::string& storageIdentifier) {
    initWithBike(bike, storageIdentifier);
    loadGhostDataFromStorage();
    return true;
}

bool Ghost::initWithBikeFromOtherGhost(Bike* bike, GameEngineGhost* other) {
    _bike = bike;
    copyGhostDataFrom(other);
    return true;
}

bool Ghost::initWithBikeForMultiplayer(Bike* bike) {
    _bike = bike;
    receiveMultiplayerData();
    return true;
}

void Ghost::recordUpdate() {
    // The record is made (and offered to the live-race peer) with or without
    // a bike: a part without a sprite, and every part of a missing bike,
    // leaves its entry inactive, so playback keeps that sprite's pose.
    GameEngineGhostRecordSpriteUpdate* r = newSpriteUpdate(3);
    // Without a new record nothing is sent this update.
    if (!r) return;
    // Playback accepts only records with identifier 0.
    r->base.identifier = 0;
    Bike* bike = _bike.get();
    // Index i here is index i in playback: the frame poses the ghost body, the front wheel the
    // front wheel sprite and the rear wheel the rear wheel sprite.
    GameEnginePhysicObject* parts[3] = {nullptr, nullptr, nullptr};
    if (bike) {
        parts[0] = bike->poBikeFrame();
        parts[1] = bike->poWheelFront();
        parts[2] = bike->poWheelRear();
    }
    for (int i = 0; i < 3; ++i) {
        CCSprite* s = parts[i] ? parts[i]->sprite() : nullptr;
        if (!s) continue;
        GameEngineGhostSprite& e = r->sprites()[i];
        e.active = 1;
        e.position = s->position();
        e.rotation = s->rotation();
        e.scaleX = s->scaleX();
        e.scaleY = s->scaleY();
    }
    sendMultiplayerRecord(&r->base);
}

void Ghost::playbackSpriteUpdate(const GameEngineGhostRecordSpriteUpdate* record) {
    Bike* bike = _bike.get();
    // Records from another source, records with no entries, and records that arrive after the bike
    // is gone are ignored.
    if (!bike || record->base.identifier != 0 || record->count < 1) return;
    CCSprite* sprites[3] = {bike->spGhostBody(), bike->spGhostWheelFront(), bike->spGhostWheelRear()};
    // Only the first three entries are used. A record of 5 entries poses 3 sprites; a record of 2
    // poses the body and front wheel, and the rear wheel sprite keeps its pose.
    const int32_t count = record->count < 3 ? record->count : 3;
    for (int32_t i = 0; i < count; ++i) {
        const GameEngineGhostSprite& e = record->sprites()[i];
        if (!e.active || !sprites[i]) continue;
        sprites[i]->setPosition(e.position);
        sprites[i]->setRotation(e.rotation);
        sprites[i]->setScaleX(e.scaleX);
        sprites[i]->setScaleY(e.scaleY);
    }
}

void Ghost::saveGhostConfiguration(Value& configuration) {
    BikeInfo* selected = BikeInfoManager::Instance()->selectedBike();
    // With no selected bike, no "Bike" key is written.
    if (selected) configuration.set("Bike", Value(selected->name()));
}

void Ghost::playbackConfigurationChange(const Value& configuration) {
    if (Bike* bike = _bike.get()) bike->setGhostConfiguration(configuration);
}
