#!/usr/bin/env python3
"""Serves the web page (out/web) on 127.0.0.1, at a port it prints, and
relays a simulator's live rows to it.

    web/serve.py [--port N] [--bind ADDRESS] [--idle S] [--max-clients N]
                 [--live udp:PORT] [--send udp:PORT] [FOLDER]

Port 0 (the default) takes a free one. Only this machine can reach it unless
--bind gives another address (0.0.0.0: every network the machine is on, for a
tablet). WebAssembly is sent as application/wasm, which browsers need to
compile it while it downloads.

Only files that resolve inside FOLDER are served: a link that leads out of it
is answered 404, a path that cannot name a file there (a NUL, a backslash, a
"..", bad percent-encoding) 400. A client that sends nothing for a while is
dropped (--idle, default 10 s), and at most --max-clients connections
(default 32) are served at once; the others get 503 at once.

With --live udp:[ADDRESS:]PORT, the rows arriving there (panel fly --help
tells their form) go to every page that listens on /live, as server-sent
events: one "row" event per datagram, and a "status" event each second
("rows N, bad M" as the relay counts them; it does not parse the rows, the
page does). With --send udp:[ADDRESS:]PORT, a page's POST to /event of a
row such as "ap_airspeed=140" goes there as one datagram (the HUD's request
back to the simulator); only the names in EVENTS are taken.
"""
import argparse
import functools
import http.server
import os
import queue
import re
import socket
import sys
import threading
import time
import urllib.parse

MAX_CLIENTS = 32        # connections served at once
IDLE_SECONDS = 10       # a client silent this long is dropped
MAX_STREAMS = 16        # pages listening on /live at once
STREAM_BACKLOG = 64     # rows held for a slow page before the oldest are dropped
EVENTS = {"ap_airspeed"}  # what a page may send back
EVENT_ROW = re.compile(r"^([a-z_]+)=(-?[0-9]+(\.[0-9]+)?)\n?$")


def parse_udp(text, option):
    """(address, port) of udp:PORT or udp:ADDRESS:PORT; exits on a bad one."""
    m = re.fullmatch(r"udp:(?:([0-9.]+):)?([0-9]{1,5})", text or "")
    if not m or not 1 <= int(m.group(2)) <= 65535:
        sys.exit(f"serve: {option} expects udp:PORT or udp:ADDRESS:PORT, got '{text}'")
    return m.group(1) or "127.0.0.1", int(m.group(2))


class Relay:
    """The live rows from a UDP port, handed to every listening page."""

    def __init__(self, address, port, send_to=None):
        self.sock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        try:
            self.sock.bind((address, port))
        except OSError as e:
            sys.exit(f"serve: cannot listen on udp:{address}:{port}: {e.strerror}")
        self.name = f"udp:{address}:{port}"
        self.send_to = send_to
        self.out = socket.socket(socket.AF_INET, socket.SOCK_DGRAM) if send_to else None
        self.lock = threading.Lock()
        self.listeners = set()
        self.rows = 0
        threading.Thread(target=self.receive, daemon=True).start()

    def receive(self):
        while True:
            data = self.sock.recv(65536)
            text = data.decode("utf-8", "replace").replace("\r", "")
            with self.lock:
                self.rows += 1
                listeners = list(self.listeners)
            for q in listeners:
                if q.full():  # a page that does not keep up loses its oldest rows, not the others' rows
                    try:
                        q.get_nowait()
                    except queue.Empty:
                        pass
                q.put_nowait(text)

    def listen(self):
        q = queue.Queue(STREAM_BACKLOG)
        with self.lock:
            if len(self.listeners) >= MAX_STREAMS:
                return None
            self.listeners.add(q)
        return q

    def leave(self, q):
        with self.lock:
            self.listeners.discard(q)

    def send(self, row):
        self.out.sendto(row.encode(), self.send_to)


class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {
        **http.server.SimpleHTTPRequestHandler.extensions_map,
        ".wasm": "application/wasm",
        ".js": "text/javascript",
        ".data": "application/octet-stream",
        ".csv": "text/csv; charset=utf-8",
    }
    timeout = IDLE_SECONDS  # the socket's: a read or write that waits longer ends the connection
    relay = None            # set by main with --live

    def log_message(self, format, *args):
        pass  # one line per request would drown the address

    def inside_path(self):
        """The file the request names inside the folder, or None after answering 400 or 404."""
        raw = self.path.split("?", 1)[0].split("#", 1)[0]
        try:
            path = urllib.parse.unquote(raw, errors="strict")
        except UnicodeDecodeError:
            self.send_error(400, "bad percent-encoding in the path")
            return None
        parts = [p for p in path.split("/") if p]
        if not path.startswith("/") or "\0" in path or "\\" in path or any(p in (".", "..") for p in parts):
            self.send_error(400, "not a path of this page")
            return None
        root = os.path.realpath(self.directory)
        file = os.path.realpath(os.path.join(root, *parts))
        if os.path.commonpath([root, file]) != root:
            self.send_error(404, "not found")  # a link out of the folder: as if it were not there
            return None
        if os.path.isdir(file):
            file = os.path.join(file, "index.html")
            if os.path.realpath(file) != file or not os.path.isfile(file):
                self.send_error(404, "not found")
                return None
        return file

    def translate_path(self, path):
        return self._file

    def list_directory(self, path):
        self.send_error(404, "not found")
        return None

    def do_GET(self):
        if self.path.split("?", 1)[0] == "/live":
            return self.stream_rows()
        self._file = self.inside_path()
        if self._file is not None:
            super().do_GET()

    def do_HEAD(self):
        self._file = self.inside_path()
        if self._file is not None:
            super().do_HEAD()

    def do_POST(self):
        if self.path != "/event" or not self.relay or not self.relay.out:
            self.send_error(404, "not found")
            return
        length = self.headers.get("Content-Length", "")
        if not length.isdigit() or int(length) > 256:
            self.send_error(400, "an event is one short row")
            return
        row = self.rfile.read(int(length)).decode("utf-8", "replace")
        m = EVENT_ROW.match(row)
        if not m or m.group(1) not in EVENTS:
            self.send_error(400, "an event is one row such as ap_airspeed=140")
            return
        self.relay.send(m.group(1) + "=" + m.group(2) + "\n")
        self.send_response(204)
        self.send_header("Content-Length", "0")
        self.end_headers()

    def stream_rows(self):
        if not self.relay:
            self.send_error(404, "no live rows: the server was started without --live")
            return
        q = self.relay.listen()
        if q is None:
            self.send_error(503, "too many pages listen already")
            return
        try:
            self.send_response(200)
            self.send_header("Content-Type", "text/event-stream")
            self.send_header("Cache-Control", "no-store")
            self.end_headers()
            self.wfile.write(f"event: source\ndata: {self.relay.name}\n\n".encode())
            next_status = 0.0
            while True:
                try:
                    rows = [q.get(timeout=1.0)]
                    while not q.empty() and len(rows) < STREAM_BACKLOG:
                        rows.append(q.get_nowait())
                except queue.Empty:
                    rows = []
                out = "".join("event: row\n" + "".join(f"data: {line}\n" for line in r.split("\n") if line) + "\n"
                              for r in rows)
                if time.monotonic() >= next_status:
                    out += f"event: status\ndata: rows {self.relay.rows}\n\n"
                    next_status = time.monotonic() + 1.0
                if out:
                    self.wfile.write(out.encode())
                    self.wfile.flush()
        except (OSError, ValueError):
            pass  # the page went away
        finally:
            self.relay.leave(q)


class BoundedServer(http.server.ThreadingHTTPServer):
    """A thread a connection, at most MAX_CLIENTS at once."""

    daemon_threads = True
    max_clients = MAX_CLIENTS

    def __init__(self, *args, **kwargs):
        super().__init__(*args, **kwargs)
        self.slots = threading.BoundedSemaphore(self.max_clients)

    def process_request(self, request, client_address):
        if not self.slots.acquire(blocking=False):
            try:
                request.sendall(b"HTTP/1.0 503 Service Unavailable\r\nContent-Length: 0\r\nConnection: close\r\n\r\n")
            except OSError:
                pass
            self.shutdown_request(request)
            return
        super().process_request(request, client_address)

    def process_request_thread(self, request, client_address):
        try:
            super().process_request_thread(request, client_address)
        finally:
            self.slots.release()

    def handle_error(self, request, client_address):
        if isinstance(sys.exc_info()[1], OSError):
            return  # a client that went away or timed out mid-answer: no fault of the server's
        super().handle_error(request, client_address)


def main():
    parser = argparse.ArgumentParser(description="Serve the gauges' web page on 127.0.0.1.")
    parser.add_argument("folder", nargs="?", default="out/web", help="the page's folder (default out/web)")
    parser.add_argument("--port", type=int, default=0, help="the port (default: a free one)")
    parser.add_argument("--bind", default="127.0.0.1", help="the address to serve on (default 127.0.0.1)")
    parser.add_argument("--idle", type=float, default=IDLE_SECONDS,
                        help=f"seconds a silent client is kept (default {IDLE_SECONDS})")
    parser.add_argument("--max-clients", type=int, default=MAX_CLIENTS,
                        help=f"connections served at once (default {MAX_CLIENTS})")
    parser.add_argument("--live", help="relay the live rows arriving on udp:[ADDRESS:]PORT to the page")
    parser.add_argument("--send", help="with --live: send the page's requests to udp:[ADDRESS:]PORT")
    args = parser.parse_args()
    if args.send and not args.live:
        sys.exit("serve: --send goes with --live udp:PORT")
    if not os.path.isdir(args.folder):
        sys.exit(f"serve: no folder {args.folder} (./run web builds it)")
    if args.idle <= 0 or args.max_clients < 1:
        sys.exit("serve: --idle must be above 0 and --max-clients at least 1")
    Handler.timeout = args.idle
    BoundedServer.max_clients = args.max_clients
    if args.live:
        Handler.relay = Relay(*parse_udp(args.live, "--live"), parse_udp(args.send, "--send") if args.send else None)
    handler = functools.partial(Handler, directory=args.folder)
    try:
        server = BoundedServer((args.bind, args.port), handler)
    except OSError as e:
        sys.exit(f"serve: cannot listen on {args.bind}:{args.port}: {e.strerror}")
    page = f"http://{args.bind}:{server.server_address[1]}/"
    if args.live:
        page += "?live=1"
        print(f"serve: relaying the live rows of {Handler.relay.name} to the page", flush=True)
    print(f"serving {args.folder} at {page} (Ctrl-C stops)", flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
