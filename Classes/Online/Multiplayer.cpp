#include "Multiplayer.h"

#include "BikeInfo.h"
#include "BikeInfoManager.h"
#include "GameHelper.h"
#include "LanWire.h"
#include "Log.h"
#include "Track.h"
#include "TrackManager.h"
#include "TrackPack.h"

namespace {
// The factory is installed while this file's globals are initialized. Instance below also copes if
// the engine instance was made before that.
Ref<GameEngineMultiplayer> makeMultiplayer() { return makeRef<Multiplayer>(); }
// The engine's Instance() makes this subclass from the first call on.
const bool kFactoryInstalled = (GameEngineMultiplayer::setInstanceFactory(makeMultiplayer), true);

std::string selectedBikeName() {
    BikeInfo* bike = BikeInfoManager::Instance()->selectedBike();
    return bike ? bike->name() : std::string();
}
}  // namespace

Multiplayer* Multiplayer::Instance() {
    (void)kFactoryInstalled;
    // An instance made as another class fails this cast, and a new Multiplayer is installed in its
    // place.
    if (auto* existing = dynamic_cast<Multiplayer*>(GameEngineMultiplayer::existingInstance())) return existing;
    Ref<Multiplayer> object = makeRef<Multiplayer>();
    GameEngineMultiplayer::installInstance(object);
    return object.get();
}

void Multiplayer::getMatchConfigurationData(Value& dict) {
    TrackManager* tracks = TrackManager::Instance();
    TrackPack* pack = tracks->selectedTrackPack();
    Track* track = tracks->selectedTrack();
    // A missing pack, track or bike is written as an empty string, so all three keys are always
    // present.
    dict.set("Pack", pack ? pack->name() : std::string());
    dict.set("Track", track ? track->landscapePath() : std::string());
    dict.set("Bike", selectedBikeName());
}

void Multiplayer::setMatchConfigurationData(const Value& dict, Value* reply) {
    if (isClient()) {
        const bool selected =
            TrackManager::Instance()->setCurrentPack(dict["Pack"].stringValue(), dict["Track"].stringValue());
        VMLog("Multiplayer: configuration pack '%s' track '%s' bike '%s': %s",
              LanWire::printable(dict["Pack"].stringValue()).c_str(),
              LanWire::printable(dict["Track"].stringValue()).c_str(),
              LanWire::printable(dict["Bike"].stringValue()).c_str(), selected ? "selected" : "not available");
        // When the track is unavailable, the version mismatch is set and no "OK" is sent. The
        // dictionary is still stored and the guest's bike still answered.
        if (!selected)
            setVersionMismatch(true);
        else if (reply)
            reply->set("OK", true);
        setMatchConfigurationDict(dict);
        if (reply) reply->set("Bike", selectedBikeName());
    } else if (isServer()) {
        VMLog("Multiplayer: configuration accepted, guest bike '%s'", LanWire::printable(dict["Bike"].stringValue()).c_str());
        setMatchConfigurationDict(dict);
    }
}

void Multiplayer::getGameFinishData(Value& dict) {
    GameHelper* gh = GameHelper::Instance();
    // The death reason is widened to int64_t and the double race time narrowed to float.
    dict.set("FinishReason", int64_t(gh->deathReason()));
    dict.set("FinishTime", float(gh->currentTime()));
}
