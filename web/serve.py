#!/usr/bin/env python3
"""Serves the web page (out/web) on 127.0.0.1, at a port it prints.

    web/serve.py [--port N] [FOLDER]

Port 0 (the default) takes a free one. Only this machine can reach it.
WebAssembly is sent as application/wasm, which browsers need to compile it
while it downloads.
"""
import argparse
import functools
import http.server
import sys


class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {
        **http.server.SimpleHTTPRequestHandler.extensions_map,
        ".wasm": "application/wasm",
        ".js": "text/javascript",
        ".data": "application/octet-stream",
        ".csv": "text/csv; charset=utf-8",
    }

    def log_message(self, format, *args):
        pass  # one line per request would drown the address


def main():
    parser = argparse.ArgumentParser(description="Serve the gauges' web page on 127.0.0.1.")
    parser.add_argument("folder", nargs="?", default="out/web", help="the page's folder (default out/web)")
    parser.add_argument("--port", type=int, default=0, help="the port (default: a free one)")
    args = parser.parse_args()
    handler = functools.partial(Handler, directory=args.folder)
    try:
        server = http.server.ThreadingHTTPServer(("127.0.0.1", args.port), handler)
    except OSError as e:
        sys.exit(f"serve: cannot listen on 127.0.0.1:{args.port}: {e.strerror}")
    print(f"serving {args.folder} at http://127.0.0.1:{server.server_address[1]}/ (Ctrl-C stops)", flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
