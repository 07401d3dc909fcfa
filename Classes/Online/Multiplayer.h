#pragma once
// The game's side of the live race: the host proposes its pack, track and
// bike; the guest selects the proposed track and answers with its own bike
// (and "OK" when it has that track); each side reports how and when its run
// ended. The engine's GameEngineMultiplayer::Instance() returns this object.

#include "GameEngineMultiplayer.h"

class Multiplayer : public GameEngineMultiplayer {
public:
    // The shared instance, made on first use.
    static Multiplayer* Instance();

    void getMatchConfigurationData(Value& dict) override;
    void setMatchConfigurationData(const Value& dict, Value* reply) override;
    void getGameFinishData(Value& dict) override;

    bool dummy() const { return _dummy; }
    void setDummy(bool v) { _dummy = v; }

private:
    bool _dummy = true;
};
