"""One copy invites another's player to a live race; the other accepts.

usage: invitation.py PROGRAM BUNDLE PORT

A (player "L:ann", the larger coin toss, so it hosts) invites the player
"L:bob"; B, whose player that is, listens for invitations and joins A's
match. A third copy C (player "L:cy") listens too and is never invited, so
it stays at its main menu. A and B race the first track of the first pack,
and each hears the other's finish report."""
import os
import plistlib
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from livecopies import Copy, wait_for_live_race, write_script  # noqa: E402


def documents_of(root, player_id, name):
    """A documents folder whose game service has this player."""
    os.makedirs(root, exist_ok=True)
    with open(os.path.join(root, "LocalGameService.plist"), "wb") as f:
        plistlib.dump({"Player": {"PlayerID": player_id, "DisplayName": name}}, f)
    return root


def main():
    program, bundle, port = sys.argv[1], sys.argv[2], int(sys.argv[3])
    # The base port of this test's range, offset by the process id (see tests/CMakeLists.txt).
    port += os.getpid() % 900
    started = time.monotonic()
    with tempfile.TemporaryDirectory() as tmp:
        # Enter on the host's pack and track selection picks the first of
        # each; the guest's lobby button is at the bottom centre.
        host = write_script(os.path.join(tmp, "host.txt"), [
            "1 wait LrPackSelect", "30 key-down Return", "31 key-up Return",
            "40 wait LrTrackSelect1", "70 key-down Return", "71 key-up Return",
            "80 wait LrStats", "81 key-down Up"])
        guest = write_script(os.path.join(tmp, "guest.txt"), [
            "1 wait LrPackSelect", "40 touch-begin 284 284", "41 touch-end 284 284",
            "80 wait LrStats", "81 key-down Up"])
        a = Copy(program, bundle, documents_of(os.path.join(tmp, "a"), "L:ann", "Ann"), port,
                 ["--live-invite", "L:bob", "--input", host, "--frames", "100000"],
                 {"VELMORATRIX_LIVE_COINTOSS": "2000"})
        b = Copy(program, bundle, documents_of(os.path.join(tmp, "b"), "L:bob", "Bob"), port,
                 ["--live-accept", "--input", guest, "--frames", "100000"],
                 {"VELMORATRIX_LIVE_COINTOSS": "1000"})
        c = Copy(program, bundle, documents_of(os.path.join(tmp, "c"), "L:cy", "Cy"), port,
                 ["--live-accept", "--frames", "100000"])
        try:
            a.wait_for('live race: inviting "L:bob"', 60)
            b.wait_for('LAN: invitation from "Ann" to match "invite-', 60)
            b.wait_for("gameCenterAuthenticationChanged: Received invite", 10)
            b.wait_for('live race: accepting the invitation of "Ann"', 30)
            wait_for_live_race(a, b)
            assert a.count("connected to 'Bob'") == 1 and b.count("connected to 'Ann'") == 1
            # C listened all along and was never named.
            c.wait_for("LAN: listening for invitations", 5)
            assert c.count("Received invite") == 0 and c.count("live race: matchmaking") == 0, c.text()[-600:]
            assert a.terminate() == 0, "A's exit code"
        finally:
            for copy in (a, b, c):
                copy.kill()
    print("invitation passed in %.1f s" % (time.monotonic() - started))


if __name__ == "__main__":
    main()
