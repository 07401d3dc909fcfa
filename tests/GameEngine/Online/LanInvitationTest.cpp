// Invitations to a live race on the local network: the game service's
// listener that hands each invitation naming its player over once, and an
// invited player joining the inviter's match over the loopback network.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "GameEngineGameCenter.h"
#include "GameEngineMultiplayer.h"
#include "LanInviteListener.h"
#include "LanMatchLink.h"
#include "LanWire.h"
#include "LocalGameService.h"
#include "Log.h"
#include "OnlineTestSupport.h"

using namespace online_test;

namespace {

class LanInvitationTest : public ::testing::Test {
protected:
    LanTestPort port{46000};
    std::vector<uint8_t> invitation(const LanWire::Invitation& v) {
        std::vector<uint8_t> out(LanWire::kMaxInvitationBytes);
        out.resize(LanWire::encodeInvitation(v, out.data(), out.size()));
        return out;
    }
    // Runs `step` until the condition holds (at most 10 s).
    template <class Step, class Done>
    bool until(Step step, Done done) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            step();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }
};

TEST_F(LanInvitationTest, OnlyInvitationsNamingThePlayerAreHandedOverEachOnce) {
    std::vector<std::string> heard;
    LanInviteListener listener([&](const LanWire::Invitation& v) { heard.push_back(v.inviterName + ">" + v.matchName); });
    ASSERT_TRUE(listener.start("L:me"));
    LogCapture log;
    const std::vector<uint8_t> mine = invitation({7, "invite-1", "Ann", "L:a", "L:me"});
    const std::vector<uint8_t> other = invitation({8, "invite-2", "Bob", "L:b", "L:you"});
    const std::vector<uint8_t> again = invitation({7, "invite-3", "Ann", "L:a", "L:me"});
    std::vector<uint8_t> broken = mine;
    broken.pop_back();
    uint8_t beacon[LanWire::kMaxBeaconBytes];
    const size_t beaconSize = LanWire::encodeBeacon({9, 4000, "T", "Cy"}, beacon, sizeof beacon);

    for (int repeat = 0; repeat < 3; ++repeat) {
        listener.receive(mine.data(), mine.size(), 0x7F000001);
        listener.receive(other.data(), other.size(), 0x7F000001);
        listener.receive(broken.data(), broken.size(), 0x7F000002);
        listener.receive(beacon, beaconSize, 0x7F000003);
    }
    // The same inviter's next match is a new invitation; so is one from
    // another address.
    listener.receive(again.data(), again.size(), 0x7F000001);
    listener.receive(mine.data(), mine.size(), 0x7F000004);
    EXPECT_EQ(heard, (std::vector<std::string>{"Ann>invite-1", "Ann>invite-3", "Ann>invite-1"}));
    EXPECT_EQ(log.count("LAN: ignoring a bad invitation from 127.0.0.2"), 1u);
    EXPECT_EQ(log.count("LAN: ignoring"), 1u) << "beacons are not invitations, and are not complained about";
}

TEST_F(LanInvitationTest, TheInvitedPlayerAcceptsAndJoinsTheInvitersMatch) {
    OnlineFolders folders;
    writeText(folders.documents.file(LocalGameService::kFileName),
              PropertyList::toXML(Value::dictionary(
                  {{"Player", Value::dictionary({{"PlayerID", "L:bob"}, {"DisplayName", "Bob"}})}})));
    LogCapture log;
    GameEngineGameCenter* gc = GameEngineGameCenter::Instance();
    nextFrame();  // signed in: the invitation handler is set
    ASSERT_TRUE(gc->enabled());
    LocalGameService* service = LocalGameService::Instance();
    ASSERT_TRUE(service->listenForInvitations(true));

    // Ann's copy: its link invites Bob to a match of its own.
    struct Recorder : LanMatchLink::Listener {
        std::string peer;
        void lanConnected(const std::string& name) override { peer = name; }
        void lanPacket(const uint8_t*, size_t) override {}
        void lanEnded() override {}
    } ann;
    LanMatchLink inviter(&ann);
    ASSERT_TRUE(inviter.startMatchmaking("invite-0123", "Ann", {"L:bob"}, "L:ann"));
    ASSERT_TRUE(until([&] {
        inviter.poll();
        service->update(0);
    }, [&] { return gc->pendingInvite().has_value(); }));
    EXPECT_TRUE(log.contains("gameCenterAuthenticationChanged: Received invite"));
    EXPECT_EQ(gc->pendingInvite()->inviterPlayerID, "L:ann");
    EXPECT_EQ(gc->pendingInvite()->inviterName, "Ann");
    EXPECT_FALSE(gc->pendingPlayersToInvite());

    // Bob's copy takes the invitation: the match the invitation names, not
    // the one it was asked for; both invitation fields are cleared.
    struct Events : GameEngineMultiplayerDelegate {
        int connecting = 0;
        void multiplayerConnecting() override { ++connecting; }
    } bob;
    Ref<GameEngineMultiplayer> mp = makeRef<GameEngineMultiplayer>();
    mp->createMultiplayerGame(&bob, "SomeOtherMatch");
    EXPECT_FALSE(gc->pendingInvite());
    EXPECT_TRUE(log.contains("GameEngineMultiplayer: joining the match of \"Ann\" who invited us"));
    ASSERT_TRUE(until([&] {
        inviter.poll();
        mp->update(1.0 / 60);
        service->update(0);
    }, [&] { return inviter.open() && bob.connecting == 1; }));
    EXPECT_EQ(ann.peer, "Bob");
    EXPECT_EQ(mp->peerName(), "Ann");
    // Once paired the inviter stops inviting: no invitation arrives again.
    EXPECT_FALSE(gc->pendingInvite());
    mp->reset();
}

TEST_F(LanInvitationTest, PlayersChosenToInviteGetAMatchOfTheirOwn) {
    OnlineFolders folders;
    GameEngineGameCenter* gc = GameEngineGameCenter::Instance();
    nextFrame();
    LocalGameService::Instance()->handOverPlayersToInvite({"L:bob"});
    EXPECT_FALSE(gc->pendingPlayersToInvite()) << "handed over a frame later";
    nextFrame();
    ASSERT_TRUE(gc->pendingPlayersToInvite());
    EXPECT_EQ(*gc->pendingPlayersToInvite(), std::vector<std::string>{"L:bob"});

    // The invitation goes out with the beacons, under a fresh match name.
    std::vector<LanWire::Invitation> heard;
    LanInviteListener bob([&](const LanWire::Invitation& v) { heard.push_back(v); });
    ASSERT_TRUE(bob.start("L:bob"));
    Ref<GameEngineMultiplayer> mp = makeRef<GameEngineMultiplayer>();
    mp->createMultiplayerGame(nullptr, "Velmoratrix");
    EXPECT_FALSE(gc->pendingPlayersToInvite());
    ASSERT_TRUE(until([&] {
        mp->update(1.0 / 60);
        bob.poll();
    }, [&] { return !heard.empty(); }));
    EXPECT_EQ(heard[0].inviterPlayerID, LocalGameService::Instance()->localPlayer().playerID);
    EXPECT_EQ(heard[0].matchName.rfind("invite-", 0), 0u);
    EXPECT_EQ(heard[0].matchName.size(), 23u);
    mp->reset();
}

}  // namespace
