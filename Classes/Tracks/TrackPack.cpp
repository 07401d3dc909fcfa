/*
 * Creates catalogue packs, registers each with the shared manager as it is made, and answers star
 * and unlock questions from the pack's tracks and its two conditions.
 */
#include "TrackPack.h"

#include "Track.h"
#include "TrackManager.h"

Ref<TrackPack> TrackPack::trackPackWithName(const std::string& name, const std::string& className, Theme* theme) {
    Ref<TrackPack> pack = makeRef<TrackPack>();
    pack->initWithName(name, className, theme);
    return pack;
}

TrackPack* TrackPack::initWithName(const std::string& name, const std::string& className, Theme* theme) {
    TrackManager* manager = TrackManager::Instance();
    _name = name;
    _tracks.clear();
    _className = className;
    _theme = theme;
    // The index follows registration order and starts at 1: with two packs already registered, the
    // new pack gets index 3.
    _index = int32_t(manager->trackPacks().size()) + 1;
    manager->addTrackPack(this);
    return this;
}

void TrackPack::addTrack(Track* track) {
    _possibleStars += 3;
    _tracks.push_back(track);
}

int32_t TrackPack::collectedStars() const {
    int32_t sum = 0;
    for (const Ref<Track>& track : _tracks) sum += track->bestStars();
    return sum;
}

bool TrackPack::isUnlocked() const {
    // A missing condition counts as met.
    return (!_unlock1 || _unlock1->checkUnlocked()) && (!_unlock2 || _unlock2->checkUnlocked());
}
