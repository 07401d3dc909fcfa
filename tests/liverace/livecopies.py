"""Shared helpers of the live-race checks: running copies of the game with
their logs read line by line, and waiting on log lines with deadlines."""
import os
import signal
import subprocess
import tempfile
import threading
import time


class Copy:
    """One running copy of the game; its output lines are collected."""

    def __init__(self, program, bundle, documents, port, args, env_extra=None):
        env = dict(os.environ)
        env.update({
            "SDL_VIDEODRIVER": "offscreen",
            "ALSOFT_DRIVERS": "null",
            "VELMORATRIX_LAN_PORT": str(port),
            "VELMORATRIX_LAN_BROADCAST": "127.255.255.255",
        })
        env.update(env_extra or {})
        os.makedirs(documents, exist_ok=True)
        self.documents = documents
        self.lines = []
        self.cond = threading.Condition()
        self.proc = subprocess.Popen(
            [program, "--fixed-step", "--bundle", bundle, "--documents", documents] + args,
            stdout=subprocess.PIPE, stderr=subprocess.STDOUT, env=env, text=True, errors="replace")
        self.reader = threading.Thread(target=self._read, daemon=True)
        self.reader.start()

    def _read(self):
        for line in self.proc.stdout:
            with self.cond:
                self.lines.append(line.rstrip("\n"))
                self.cond.notify_all()
        with self.cond:
            self.cond.notify_all()

    def wait_for(self, text, timeout, start=0):
        """Index of the first line at or after `start` containing `text`;
        raises when it does not come within `timeout` seconds."""
        deadline = time.monotonic() + timeout
        with self.cond:
            while True:
                for i in range(start, len(self.lines)):
                    if text in self.lines[i]:
                        return i
                left = deadline - time.monotonic()
                if left <= 0 or (self.proc.poll() is not None and not self.reader.is_alive()):
                    raise AssertionError("no line with %r within %.0f s; last lines:\n%s" %
                                         (text, timeout, "\n".join(self.lines[-40:])))
                self.cond.wait(min(left, 0.2))

    def count(self, text):
        with self.cond:
            return sum(1 for line in self.lines if text in line)

    def text(self):
        with self.cond:
            return "\n".join(self.lines)

    def terminate(self, timeout=30):
        if self.proc.poll() is None:
            self.proc.send_signal(signal.SIGTERM)
        try:
            return self.proc.wait(timeout)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            raise AssertionError("the copy did not end after SIGTERM")

    def kill(self):
        if self.proc.poll() is None:
            self.proc.kill()
        self.proc.wait()


def wait_for_live_race(host, guest):
    """Waits until the two copies have paired (the host as server), agreed
    on the host's configuration (the first track of the first pack), started
    racing and heard each other's finish report."""
    host.wait_for("GameEngineMultiplayer: connected to", 60)
    guest.wait_for("GameEngineMultiplayer: connected to", 60)
    assert host.count("as server") == 1 and guest.count("as client") == 1, "roles: " + host.text()[-400:]
    guest.wait_for("Multiplayer: configuration pack 'Beginner' track 'k01' bike", 60)
    host.wait_for("Multiplayer: configuration accepted", 60)
    for c in (host, guest):
        c.wait_for("race: state 2", 60)
        c.wait_for("race: state 3", 60)
    # The bounds are for failures only: two sanitized copies drawing every
    # frame beside a busy test run can take minutes over a race that lasts
    # 25 s of game time.
    host.wait_for("GameEngineMultiplayer: peer finished with reason 6 in", 240)
    guest.wait_for("GameEngineMultiplayer: peer finished with reason 6 in", 240)


def write_script(path, lines):
    with open(path, "w") as f:
        f.write("\n".join(lines) + "\n")
    return path


def wait_for_file(path, timeout):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if os.path.exists(path) and os.path.getsize(path) > 0:
            time.sleep(0.1)
            return
        time.sleep(0.1)
    raise AssertionError("%s was not written within %.0f s" % (path, timeout))
