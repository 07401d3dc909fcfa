"""A hostile peer against the live race.

usage: hostile_peer.py PROGRAM BUNDLE PORT

The game matchmakes with `--live-race`; this script pairs with it again and
again over loopback and each time breaks the protocol one way: every fault
of a packet's header, payload, entries and ghost records, a hello name that
is too long or not UTF-8, a 10 MB length prefix, 1000-deep nesting, silence
and a flood of 100,000 ghost records. Each costs one log line and the
connection, while the game keeps drawing; then it pairs with an honest copy
and exits 0 when asked to quit."""
import os
import plistlib
import socket
import struct
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from livecopies import Copy  # noqa: E402

MATCH = "H"


def frame(kind, data):
    return struct.pack("<IB", len(data) + 1, kind) + data


def name(text):
    return bytes([len(text)]) + text


def hello(display=b"Hostile", nonce=0):
    return frame(1, b"VMLR" + struct.pack("<HQ", 1, nonce) + name(MATCH.encode()) + name(display))


def packet(kind, payload, length=None):
    return frame(3, struct.pack("<iiI", 0, kind, len(payload) if length is None else length) + payload)


def bplist(d):
    return plistlib.dumps(d, fmt=plistlib.FMT_BINARY)


def ghost(kind=2, length=152, count=3, size=None, name_bytes=None, value=0.0):
    body = bytearray(size if size is not None else length)
    struct.pack_into("<iiiiii", body, 0, kind, 1, 0, 0, length, 5)
    if kind == 2 and len(body) >= 32:
        struct.pack_into("<i", body, 24, count)
        if len(body) >= 48:
            struct.pack_into("<d", body, 40, value)
    if name_bytes is not None:
        body[24:24 + len(name_bytes)] = name_bytes
    return bytes(body)


def deep(levels):
    """A binary property list of `levels` dictionaries, each inside the
    last (plistlib's writer would recurse that deep)."""
    # Object 0 is the key "k"; dictionary i holds dictionary i + 1 under it,
    # with two-byte references.
    objects = [b"\x51k"]
    for i in range(levels):
        value = i + 2 if i + 1 < levels else 0
        objects.append(b"\xd1" + struct.pack(">HH", 0, value))
    out = bytearray(b"bplist00")
    offsets = []
    for o in objects:
        offsets.append(len(out))
        out += o
    table = len(out)
    for off in offsets:
        out += struct.pack(">I", off)
    out += bytes(6) + bytes([4, 2]) + struct.pack(">QQQ", len(objects), 1, table)
    return bytes(out)


class Peer:
    """The hostile side: reads the game's beacons and connects to it."""

    def __init__(self, port):
        self.udp = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        self.udp.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        self.udp.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEPORT, 1)
        self.udp.bind(("0.0.0.0", port))
        self.last_port = None

    def next_game_port(self, timeout=20):
        """The TCP port of a beacon of the game newer than the last one used."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            self.udp.settimeout(max(0.05, deadline - time.monotonic()))
            try:
                data, _ = self.udp.recvfrom(512)
            except socket.timeout:
                break
            if len(data) < 17 or data[:4] != b"VMLR":
                continue
            tcp_port = struct.unpack_from("<H", data, 14)[0]
            match = data[17:17 + data[16]].decode(errors="replace")
            if match == MATCH and tcp_port != self.last_port:
                self.last_port = tcp_port
                return tcp_port
        raise AssertionError("no fresh beacon from the game")

    def connect(self, hello_frame=None, fresh=True):
        """Connects to the game's newest listening port; `fresh` waits for
        a new one (the game matchmakes again after an open match ends; a
        refused hello leaves it matchmaking on the same port)."""
        port = self.next_game_port() if fresh or self.last_port is None else self.last_port
        s = socket.create_connection(("127.0.0.1", port), timeout=5)
        s.sendall(hello_frame if hello_frame is not None else hello())
        return s


def closed_by_game(s, timeout=15):
    """True once the game has closed the connection."""
    s.settimeout(timeout)
    try:
        while True:
            data = s.recv(65536)
            if not data:
                return True
    except (ConnectionResetError, BrokenPipeError):
        return True
    except socket.timeout:
        return False


def main():
    program, bundle, port = sys.argv[1], sys.argv[2], int(sys.argv[3])
    # The base port of this test's range, offset by the process id (see tests/CMakeLists.txt).
    port += os.getpid() % 900
    started = time.monotonic()
    nested = bplist({"GameID": {"a": 1}})
    cases = [
        ("frame under 12 bytes", frame(3, b"\x01\x02\x03")),
        ("length field past the bytes", packet(10001, b"abc", 4)),
        ("length field over 1011", packet(10001, b"abc", 2000)),
        ("payload not a property list", packet(10001, b"not a plist")),
        ("payload not flat", packet(10005, nested)),
        ("GameID not an integer", packet(10005, bplist({"GameID": "1"}))),
        ("Token out of range", packet(10001, bplist({"Token": -1}))),
        ("OK not a boolean", packet(10003, bplist({"OK": 1}))),
        ("Pack over 256 bytes", packet(10001, bplist({"Pack": "p" * 257}))),
        ("Track not a string", packet(10001, bplist({"Track": 3}))),
        ("FinishReason over 7", packet(10008, bplist({"FinishReason": 8}))),
        ("FinishTime not finite", packet(10008, bplist({"FinishTime": float("nan")}))),
        ("FinishTime over a day", packet(10008, bplist({"FinishTime": 86401.0}))),
        ("ghost length not the payload's", packet(10007, ghost(size=160))),
        ("ghost length not a multiple of 8", packet(10007, ghost(length=156, count=3, size=156))),
        ("ghost size wrong for its type", packet(10007, ghost(kind=0, length=72, size=72))),
        ("ghost name unterminated", packet(10007, ghost(kind=1, length=120, size=120, name_bytes=b"a" * 64))),
        ("ghost value not finite", packet(10007, ghost(value=float("inf")))),
        ("ghost value beyond 1e6", packet(10007, ghost(value=2e6))),
        ("10 MB length prefix", struct.pack("<I", 10 * 1000 * 1000) + b"\x03" * 64),
        # 1000 dictionaries, each inside the last, do not fit a frame: the
        # frame that announces them is refused; 120 of them fit a packet.
        ("1000-deep nesting", packet(10001, deep(1000))),
        ("120-deep nesting in a packet", packet(10001, deep(120))),
    ]

    with tempfile.TemporaryDirectory() as tmp:
        game = Copy(program, bundle, os.path.join(tmp, "game"), port,
                    ["--live-race", MATCH, "--frames", "1000000"])
        peer = Peer(port)
        honest = None
        try:
            game.wait_for("live race: matchmaking", 60)
            dropped = 0

            def expect_drop(what, s, reason_text=None):
                nonlocal dropped
                assert closed_by_game(s), what + ": the game kept the connection"
                dropped += 1
                game.wait_for("LAN: dropped peer", 5)
                deadline = time.monotonic() + 5
                while game.count("LAN: dropped peer") < dropped and time.monotonic() < deadline:
                    time.sleep(0.05)
                assert game.count("LAN: dropped peer") == dropped, "%s: %d drop lines for %d cases" % (
                    what, game.count("LAN: dropped peer"), dropped)
                if reason_text:
                    assert reason_text in game.lines[-1] or any(reason_text in l for l in game.lines[-20:]), what
                s.close()

            for what, data in cases:
                s = peer.connect()
                s.sendall(data)
                expect_drop(what, s)

            # Hellos: a name over 64 bytes, a name that is not UTF-8.
            long_name = b"VMLR" + struct.pack("<HQ", 1, 0) + name(MATCH.encode()) + bytes([65]) + b"n" * 65
            for i, (what, h) in enumerate([("hello name over 64 bytes", frame(1, long_name)),
                                           ("hello name not UTF-8", hello(b"\xc3\x28"))]):
                s = peer.connect(h, fresh=i == 0)
                expect_drop(what, s)

            # Silence: paired, then nothing for 10 s.
            s = peer.connect(fresh=False)
            expect_drop("silence", s, "peer silent for 10 s")

            # A flood of 100,000 ghost records.
            s = peer.connect()
            record = packet(10007, ghost(kind=0, length=64, size=64))
            burst = record * 1000
            try:
                for _ in range(100):
                    s.sendall(burst)
            except (BrokenPipeError, ConnectionResetError):
                pass
            expect_drop("flood", s, "more than 2000 packets in a second")

            assert game.proc.poll() is None, "the game ended"
            # Then an honest copy pairs with it.
            honest = Copy(program, bundle, os.path.join(tmp, "honest"), port,
                          ["--live-race", MATCH, "--frames", "1000000"])
            game.wait_for("GameEngineMultiplayer: connected to", 60, len(game.lines) - 5)
            honest.wait_for("GameEngineMultiplayer: connected to", 30)
            elapsed = time.monotonic() - started
            assert game.terminate() == 0, "the game's exit code"
            last = game.wait_for("last frame", 5)
            frames = int(game.lines[last].split("last frame ")[1].split()[0].rstrip(","))
            # It kept drawing throughout: at least 5 frames a second.
            assert frames >= 5 * elapsed * 0.5, "only %d frames in %.0f s" % (frames, elapsed)
        finally:
            game.kill()
            if honest:
                honest.kill()
    print("hostile peer passed: %d cases in %.1f s" % (len(cases) + 4, time.monotonic() - started))


if __name__ == "__main__":
    main()
