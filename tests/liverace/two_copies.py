"""Two copies of the game race each other over the loopback network.

usage: two_copies.py PROGRAM BUNDLE PORT

A hosts (the larger coin toss) and rides the first track of the first pack
at full throttle; B joins, takes A's configuration and rides the same track,
starting 3 s of race time later. Both logs show the configuration, the start
synchronisation, and the other side's finish report; A's result page says
"You Win!", B's "You Loose!", and only A's store counts the win. Killing B
brings A to "Player disconnected" and the main menu within 2 s."""
import glob
import os
import plistlib
import re
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from livecopies import Copy, wait_for_file, wait_for_live_race, write_script  # noqa: E402


def store(documents):
    path = os.path.join(documents, "gamedata.plist")
    if not os.path.exists(path):
        return {}
    with open(path, "rb") as f:
        return plistlib.load(f)


def main():
    program, bundle, port = sys.argv[1], sys.argv[2], int(sys.argv[3])
    # The base port of this test's range, offset by the process id (see tests/CMakeLists.txt).
    port += os.getpid() % 900
    started = time.monotonic()
    with tempfile.TemporaryDirectory() as tmp:
        host_dump = os.path.join(tmp, "host-summary.txt")
        guest_dump = os.path.join(tmp, "guest-summary.txt")
        # Enter taps the centred tile: the first pack, then its first track.
        # The host holds the throttle through the start's synchronisation
        # and countdown, which give the bike no control: it rides from the
        # moment its run's clock starts.
        host = write_script(os.path.join(tmp, "host.txt"), [
            "1 wait LrPackSelect", "30 key-down Return", "31 key-up Return",
            "40 wait LrTrackSelect1", "70 key-down Return", "71 key-up Return",
            "80 wait LrStats", "81 key-down Up",
            "90 wait LrSummary"] + ["%d dump %s-%d" % (f, host_dump, f) for f in range(200, 4000, 150)])
        # The guest's lobby: its Go button, bottom centre. The guest holds
        # the throttle 180 frames after its run's clock starts: with a fixed
        # step every frame is 1/60 s of race time, so the guest stands for
        # 3 s of its race while the host rides, whatever either copy's frame
        # rate and however long the start's synchronisation takes.
        guest = write_script(os.path.join(tmp, "guest.txt"), [
            "1 wait LrPackSelect", "40 touch-begin 284 284", "41 touch-end 284 284",
            "80 wait LrStats", "81 wait-racing", "261 key-down Up",
            "410 wait LrSummary"] + ["%d dump %s-%d" % (f, guest_dump, f) for f in range(440, 4000, 60)])
        docs_a, docs_b = os.path.join(tmp, "a"), os.path.join(tmp, "b")
        a = Copy(program, bundle, docs_a, port, ["--live-race", "T", "--input", host, "--frames", "100000"],
                 {"VELMORATRIX_LIVE_COINTOSS": "2000"})
        b = Copy(program, bundle, docs_b, port, ["--live-race", "T", "--input", guest, "--frames", "100000"],
                 {"VELMORATRIX_LIVE_COINTOSS": "1000"})
        try:
            wait_for_live_race(a, b)
            # Each side's log names the other's race time: A's line is B's.
            times = "host %s s, guest %s s" % tuple(
                c.lines[c.wait_for("peer finished with reason 6 in", 1)].rsplit(" in ", 1)[1].split()[0]
                for c in (b, a))
            a.wait_for("submit multiplayer won count 1", 30)
            won = time.time()
            wait_for_file(guest_dump + "-440", 60)
            # A's page as dumped after the win was counted (B's frame rate
            # decides when that is, so A dumps every 150 frames).
            deadline = time.monotonic() + 30
            later = []
            while not later and time.monotonic() < deadline:
                # Finished dumps only: "-FRAME"; a dump being written is a
                # temporary file beside it that is renamed when complete.
                later = [p for p in glob.glob(host_dump + "-*")
                         if re.fullmatch(r"-\d+", p[len(host_dump):]) and os.path.getmtime(p) > won + 0.2]
                time.sleep(0.1)
            assert later, "no dump of A's result page after the win"
            time.sleep(0.2)
            assert 'text="You Win!"' in open(later[0]).read(), "A's result page"
            # B's page: it may show before A's finish report reaches B (the
            # copies' frame rates differ on a busy machine) and then says
            # "Waiting for Player" until the report comes.
            deadline = time.monotonic() + 30
            pages = []
            while time.monotonic() < deadline:
                pages = [open(p).read() for p in sorted(glob.glob(guest_dump + "-*"))
                         if re.fullmatch(r"-\d+", p[len(guest_dump):])]
                if any('text="You Loose!"' in page for page in pages):
                    break
                time.sleep(0.1)
            assert any('text="You Loose!"' in page for page in pages), "B's result page"
            assert not any('text="You Win!"' in page for page in pages), "B's result page"
            assert b.count("submit multiplayer") == 0
            seen = len(a.lines)
            b.kill()
            # From B's end on: the system closes a killed process's sockets
            # only after taking down its memory, which for a sanitizer build
            # can itself take seconds on a busy machine.
            killed = time.monotonic()
            a.wait_for("GameEngineMultiplayer: match ended: Player disconnected", 2, seen)
            a.wait_for("live race: matchmaking", 2 - (time.monotonic() - killed), seen)
            assert time.monotonic() - killed <= 2.0, "main menu after %.2f s" % (time.monotonic() - killed)
            # The live race carries no ghost records: A raced a whole run.
            a.wait_for("GameEngineMultiplayer: 0 ghost records sent by this process", 5, seen)
            assert a.terminate() == 0, "A's exit code"
        finally:
            a.kill()
            b.kill()
        sa, sb = store(docs_a), store(docs_b)
        assert sa.get("MultiplayerWin") == 1 and sa.get("MultiplayerPlay") == 1, sa
        assert "MultiplayerWin" not in sb and "MultiplayerPlay" not in sb, sb
    print("live race passed in %.1f s (%s)" % (time.monotonic() - started, times))


if __name__ == "__main__":
    main()
