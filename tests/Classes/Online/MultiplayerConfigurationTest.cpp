// The game's side of a live race: what the host proposes, how a guest
// applies it, and what a finished run reports.
#include <gtest/gtest.h>

#include "BikeInfoManager.h"
#include "GameHelper.h"
#include "Multiplayer.h"
#include "RaceDataTestSupport.h"
#include "TrackPack.h"

namespace {

// The match's roles set as the coin toss would.
class RoleMultiplayer : public Multiplayer {
public:
    // Puts a fresh instance into a chosen role. It takes a unique ID that depends on the role, is
    // forced into matchmaking, and is then fed a sixteen-byte packet as if received. The packet's
    // role-dependent byte comes from the same flag as the ID, and the tests confirm the role with
    // isServer or isClient afterwards.
    void asRole(bool server) {
        setUniqueID(server ? 2 : 1);
        forceState(kStateMatchmaking);
        const uint8_t toss[16] = {0, 0, 0, 0, 0x10, 0x27, 0, 0, 4, 0, 0, 0, uint8_t(server ? 1 : 2), 0, 0, 0};
        receivePacket(toss, sizeof toss);
    }
};

using MultiplayerConfigurationTest = RaceDataTest;

// Both accessors must return one shared object, so engine code and game code see the same
// multiplayer state.
TEST_F(MultiplayerConfigurationTest, TheEnginesSharedObjectIsTheGames) {
    EXPECT_EQ(GameEngineMultiplayer::Instance(), Multiplayer::Instance());
    EXPECT_TRUE(Multiplayer::Instance()->dummy());
}

TEST_F(MultiplayerConfigurationTest, HostProposesGuestSelectsOrMarksAMismatch) {
    useShippedUnlocks();
    TrackManager* tracks = TrackManager::Instance();
    ASSERT_TRUE(tracks->setCurrentPack("Average", "k03"));
    BikeInfoManager* bikes = BikeInfoManager::Instance();
    bikes->setSelectedBike(bikes->getBikeWithName("Dirt Bike"));

    Ref<RoleMultiplayer> host = makeRef<RoleMultiplayer>();
    host->asRole(true);
    ASSERT_TRUE(host->isServer());
    Value proposal = Value::dictionary();
    // The host builds its proposal from the current pack, the current track and the selected bike,
    // giving exactly these three keys.
    host->getMatchConfigurationData(proposal);
    EXPECT_EQ(proposal, Value::dictionary({{"Pack", "Average"}, {"Track", "k03"}, {"Bike", "Dirt Bike"}}));

    struct Case {
        const char* pack;
        const char* track;
        bool ok;
    };
    // The first case is a pack and track the guest has. The second is a pack that does not exist,
    // and the third is a real pack that lacks the track. Only the first is accepted.
    for (const Case& c : {Case{"Pro", "k32", true}, Case{"Nowhere", "k01", false}, Case{"Beginner", "k32", false}}) {
        SCOPED_TRACE(std::string(c.pack) + "/" + c.track);
        // Each case starts the guest from Beginner/k01, so the selection it falls back to is
        // known.
        ASSERT_TRUE(tracks->setCurrentPack("Beginner", "k01"));
        Ref<RoleMultiplayer> guest = makeRef<RoleMultiplayer>();
        guest->asRole(false);
        ASSERT_TRUE(guest->isClient());
        Value reply = Value::dictionary();
        const Value config = Value::dictionary({{"Pack", c.pack}, {"Track", c.track}, {"Bike", "Quad"}});
        // Whatever the outcome, the reply carries the guest's own bike (Dirt Bike, selected above)
        // rather than the proposed Quad, and the received dictionary is kept as sent.
        guest->setMatchConfigurationData(config, &reply);
        EXPECT_EQ(reply.contains("OK"), c.ok);
        EXPECT_EQ(guest->versionMismatch(), !c.ok);
        EXPECT_EQ(reply["Bike"].stringValue(), "Dirt Bike");
        EXPECT_EQ(guest->matchConfigurationDict(), config);
        // The guest's own selection stays when it lacks the track.
        EXPECT_EQ(tracks->selectedTrackPack()->name(), c.ok ? c.pack : "Beginner");
        EXPECT_EQ(tracks->selectedTrack()->landscapePath(), c.ok ? c.track : "k01");
    }

    // Without a reply to fill, a track the guest lacks still marks the mismatch.
    Ref<RoleMultiplayer> guest = makeRef<RoleMultiplayer>();
    guest->asRole(false);
    // A null reply pointer is allowed: the mismatch flag is still set.
    guest->setMatchConfigurationData(Value::dictionary({{"Pack", "Nowhere"}, {"Track", "k01"}}), nullptr);
    EXPECT_TRUE(guest->versionMismatch());
}

TEST_F(MultiplayerConfigurationTest, FinishReportsReasonAndTime) {
    GameHelper* gh = GameHelper::Instance();
    gh->setDeathReason(1);
    gh->setCurrentTime(12.25);
    Value finish = Value::dictionary();
    Multiplayer::Instance()->getGameFinishData(finish);
    EXPECT_EQ(finish["FinishReason"].intValue(), 1);
    EXPECT_DOUBLE_EQ(finish["FinishTime"].doubleValue(), 12.25);
}

}  // namespace
