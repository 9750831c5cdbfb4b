#!/usr/bin/env python3
"""The page's server (web/serve.py): it stays inside its folder, answers bad
paths with 400, drops idle clients, bounds how many it serves at once, and
relays live rows to the page and the page's requests back.

    tests/web/serve_test.py

Serves a folder of its own holding a file, a link to /etc and a link to a
file outside; checks each answer with raw HTTP over a socket. Python's
standard library only.
"""
import os
import re
import socket
import subprocess
import sys
import tempfile
import time
from pathlib import Path

SERVE = Path(__file__).resolve().parent.parent.parent / "web" / "serve.py"
failures = []


def check(ok, what):
    print(f"{'ok  ' if ok else 'FAIL'} {what}", flush=True)
    if not ok:
        failures.append(what)


def free_udp_port():
    s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    s.bind(("127.0.0.1", 0))
    port = s.getsockname()[1]
    s.close()
    return port


def start(folder, *options):
    server = subprocess.Popen([sys.executable, str(SERVE), folder, *options], stdout=subprocess.PIPE,
                              stderr=subprocess.STDOUT, text=True)
    for _ in range(3):
        line = server.stdout.readline()
        found = re.search(r"http://127\.0\.0\.1:(\d+)/", line)
        if found:
            return server, int(found.group(1))
    server.kill()
    raise SystemExit(f"serve.py gave no address: {line!r}")


def ask(port, request, timeout=5.0):
    """The status code of the answer to a raw request (0: the connection closed without one)."""
    with socket.create_connection(("127.0.0.1", port), timeout=timeout) as s:
        s.sendall(request.encode("latin-1"))
        answer = b""
        try:
            while b"\r\n" not in answer:
                chunk = s.recv(4096)
                if not chunk:
                    break
                answer += chunk
        except socket.timeout:
            return -1
    m = re.match(rb"HTTP/1\.[01] (\d{3})", answer)
    return int(m.group(1)) if m else 0


def get(port, path):
    return ask(port, f"GET {path} HTTP/1.0\r\n\r\n")


def body_of(port, path):
    with socket.create_connection(("127.0.0.1", port), timeout=5) as s:
        s.sendall(f"GET {path} HTTP/1.0\r\n\r\n".encode())
        data = b""
        while chunk := s.recv(65536):
            data += chunk
    return data.split(b"\r\n\r\n", 1)[1]


def paths_stay_inside(port, folder):
    check(get(port, "/index.html") == 200 and body_of(port, "/index.html") == b"the page", "a file of the folder: 200")
    check(get(port, "/") == 200, "the folder itself: its index.html")
    cases = [
        ("/etc-link/passwd", 404, "a file through a link to /etc"),
        ("/outside.txt", 404, "a link to a file outside the folder"),
        ("/sub/", 404, "a folder without index.html is not listed"),
        ("/index.html%00.png", 400, "a NUL in the path"),
        ("/%2e%2e/%2e%2e/etc/passwd", 400, "an escaped .. in the path"),
        ("/../../etc/passwd", 400, "a .. in the path"),
        ("/a%5c..%5cb", 400, "a backslash in the path"),
        ("/%ff%fe", 400, "a path that is no UTF-8"),
        ("/missing.js", 404, "a file that is not there"),
    ]
    for path, status, what in cases:
        got = get(port, path)
        check(got == status, f"{what} ({path}): {status} (got {got})")
    check(get(port, "/index.html") == 200, "the server still answers after them")
    check(b"root:" not in body_of(port, "/etc-link/passwd"), "nothing of /etc/passwd is sent")


def idle_and_bounded(folder):
    server, port = start(folder, "--idle", "1.5", "--max-clients", "4")
    try:
        idle = [socket.create_connection(("127.0.0.1", port)) for _ in range(4)]
        time.sleep(0.3)
        check(get(port, "/index.html") == 503, "with 4 silent clients held, a fifth is refused with 503 at once")
        time.sleep(2.0)
        closed = 0
        for s in idle:
            s.settimeout(1.0)
            try:
                closed += s.recv(1) == b""
            except (socket.timeout, ConnectionResetError):
                pass
            s.close()
        check(closed == 4, f"silent clients are dropped after the idle time ({closed} of 4)")
        check(get(port, "/index.html") == 200, "then the server serves again")
        threads = len(os.listdir(f"/proc/{server.pid}/task"))
        slow = [socket.create_connection(("127.0.0.1", port)) for _ in range(50)]
        time.sleep(0.5)
        grown = len(os.listdir(f"/proc/{server.pid}/task")) - threads
        check(grown <= 4, f"50 slow clients hold at most 4 threads (held {grown})")
        for s in slow:
            s.close()
    finally:
        server.kill()
        server.wait()


def relays_live_rows(folder):
    rows_port, events_port = free_udp_port(), free_udp_port()
    events = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    events.bind(("127.0.0.1", events_port))
    events.settimeout(5)
    server, port = start(folder, "--live", f"udp:{rows_port}", "--send", f"udp:{events_port}")
    try:
        stream = socket.create_connection(("127.0.0.1", port), timeout=5)
        stream.sendall(b"GET /live HTTP/1.0\r\n\r\n")
        got = b""
        while b"event: source" not in got:
            got += stream.recv(4096)
        sender = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        sender.sendto(b"pitch=-2.5,bank=10\n", ("127.0.0.1", rows_port))
        deadline = time.monotonic() + 5
        while b"data: pitch=-2.5,bank=10\n\n" not in got and time.monotonic() < deadline:
            got += stream.recv(4096)
        check(b"event: row\ndata: pitch=-2.5,bank=10\n\n" in got, "a datagram reaches the page as a row event")
        check(b"text/event-stream" in got, "as server-sent events")
        stream.close()

        def post(body):
            return ask(port, f"POST /event HTTP/1.0\r\nContent-Length: {len(body)}\r\n\r\n{body}")

        check(post("ap_airspeed=140") == 204, "the page's event is taken")
        try:
            check(events.recv(1024) == b"ap_airspeed=140\n", "and sent on to the simulator as one row")
        except socket.timeout:
            check(False, "and sent on to the simulator as one row")
        for bad in ["pitch=3", "ap_airspeed=1e9999", "ap_airspeed=140\nbank=1", "x" * 300]:
            check(post(bad) == 400, f"a request that is no event is refused: {bad[:24]!r}")
        events.settimeout(0.5)
        try:
            check(False, f"nothing else was sent: {events.recv(1024)!r}")
        except socket.timeout:
            check(True, "nothing else was sent")
    finally:
        server.kill()
        server.wait()


def main():
    with tempfile.TemporaryDirectory() as temp:
        folder = Path(temp) / "web"
        (folder / "sub").mkdir(parents=True)
        (folder / "index.html").write_text("the page")
        (Path(temp) / "secret.txt").write_text("not for the page")
        os.symlink("/etc", folder / "etc-link")
        os.symlink(Path(temp) / "secret.txt", folder / "outside.txt")
        server, port = start(str(folder))
        try:
            paths_stay_inside(port, folder)
            check(get(port, "/live") == 404, "/live without --live: 404")
        finally:
            server.kill()
            server.wait()
        idle_and_bounded(str(folder))
        relays_live_rows(str(folder))
    if failures:
        print(f"serve_test: {len(failures)} failed", file=sys.stderr)
        sys.exit(1)
    print("serve_test: all passed")


if __name__ == "__main__":
    main()
