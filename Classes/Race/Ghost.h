#pragma once
// The game's ghost: records a bike's frame and two wheels as one sprite
// update of three entries (identifier 0) and plays such records onto the
// three ghost sprites of a ghost bike. Its file's configuration names the
// selected bike ("Bike"), which the ghost bike takes its look from.

#include <string>

#include "GameEngineGhost.h"
#include "Ref.h"
#include "Value.h"

class Bike;

class Ghost : public GameEngineGhost {
public:
    // A recording ghost of the bike, saved under the storage identifier.
    static Ref<Ghost> ghostWithBike(Bike* bike, const std::string& storageIdentifier);
    // The same, loaded from the file saved under that identifier.
    static Ref<Ghost> ghostWithBikeFromStorage(Bike* bike, const std::string& storageIdentifier);
    // A copy of another ghost's records, without a storage name.
    static Ref<Ghost> ghostWithBikeFromOtherGhost(Bike* bike, GameEngineGhost* other);
    // A ghost fed by the live-race peer, without a storage name.
    static Ref<Ghost> ghostWithBikeForMultiplayer(Bike* bike);

    bool initWithBike(Bike* bike, const std::string& storageIdentifier);
    bool initWithBikeFromStorage(Bike* bike, const std::string& storageIdentifier);
    bool initWithBikeFromOtherGhost(Bike* bike, GameEngineGhost* other);
    bool initWithBikeForMultiplayer(Bike* bike);

    void recordUpdate() override;
    void playbackSpriteUpdate(const GameEngineGhostRecordSpriteUpdate* record) override;
    void saveGhostConfiguration(Value& configuration) override;
    void playbackConfigurationChange(const Value& configuration) override;

    // The bike (not owned; null once it is gone).
    Bike* bike() const { return _bike.get(); }
    const Value& dictPlayerSprites() const { return _dictPlayerSprites; }

private:
    Value _dictPlayerSprites = Value::dictionary();
    WeakRef<Bike> _bike;
};
