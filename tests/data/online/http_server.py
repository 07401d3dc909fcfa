#!/usr/bin/env python3
"""A small HTTP server on 127.0.0.1 for the download and store-link tests.

Prints its port on the first line, then serves until its standard input
closes. Paths:
  /ok            200, "hello world"
  /big           200, 5 MiB
  /stall         200, announces 1000 bytes, sends 10 and stalls for 20 s
  /missing       404 with a body
  .../r<N>...    302 to the same path with r<N-1> (no query); r0 answers 200
  .../scheme     302 to an itms-apps: address
  .../loop       302 to itself
"""
import re
import sys
import threading
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def send(self, status, body=b"", headers=()):
        self.send_response(status)
        for k, v in headers:
            self.send_header(k, v)
        self.send_header("Content-Length", str(len(body)))
        self.send_header("Connection", "close")
        self.end_headers()
        try:
            self.wfile.write(body)
        except (BrokenPipeError, ConnectionResetError):
            pass

    def do_GET(self):
        path = self.path.split("?", 1)[0]
        m = re.search(r"/r(\d+)", path)
        if m:
            n = int(m.group(1))
            if n == 0:
                return self.send(200, b"store page")
            target = path[: m.start()] + "/r%d" % (n - 1) + path[m.end():]
            return self.send(302, b"", [("Location", target)])
        if path.endswith("/scheme"):
            return self.send(302, b"", [("Location", "itms-apps://apps.example.org/app/id1")])
        if path.endswith("/loop"):
            return self.send(302, b"", [("Location", path)])
        if path == "/ok":
            return self.send(200, b"hello world")
        if path == "/big":
            return self.send(200, b"x" * (5 << 20))
        if path == "/stall":
            self.send_response(200)
            self.send_header("Content-Length", "1000")
            self.end_headers()
            try:
                self.wfile.write(b"0123456789")
                self.wfile.flush()
            except (BrokenPipeError, ConnectionResetError):
                return
            time.sleep(20)
            return
        if path.endswith("/app/plain"):
            return self.send(200, b"store page")
        return self.send(404, b"not here")


def main():
    server = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    print(server.server_address[1], flush=True)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    sys.stdin.read()  # until the test closes the pipe
    server.shutdown()


if __name__ == "__main__":
    main()
