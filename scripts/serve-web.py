#!/usr/bin/env python3
"""Serves the browser build (build/web) for playing and testing.

    scripts/serve-web.py [--address 127.0.0.1] [--port 8080] [SITE_DIR]

Loopback by default; --address 0.0.0.0 (or the machine's address) lets a phone on the
player's own network reach it. Every answer carries the cross-origin isolation headers
(a threaded build needs them; the present one runs without) and no caching, so a fresh
build is what the page loads.
"""
import argparse
import functools
import http.server
import sys


class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      ".wasm": "application/wasm", ".js": "text/javascript", ".data": "application/octet-stream"}

    def end_headers(self):
        self.send_header("Cross-Origin-Opener-Policy", "same-origin")
        self.send_header("Cross-Origin-Embedder-Policy", "require-corp")
        self.send_header("Cross-Origin-Resource-Policy", "same-origin")
        self.send_header("Cache-Control", "no-store")
        super().end_headers()

    def log_message(self, fmt, *args):
        if self.server.verbose:
            super().log_message(fmt, *args)


def main():
    ap = argparse.ArgumentParser(description="Serve the browser build of heavyroute.")
    ap.add_argument("--address", default="127.0.0.1", help="address to listen on (default 127.0.0.1)")
    ap.add_argument("--port", type=int, default=8080, help="port (default 8080; 0 picks a free one)")
    ap.add_argument("--quiet", action="store_true", help="no line per request")
    ap.add_argument("site", nargs="?", default="build/web")
    a = ap.parse_args()
    server = http.server.ThreadingHTTPServer((a.address, a.port), functools.partial(Handler, directory=a.site))
    server.verbose = not a.quiet
    host, port = server.server_address[:2]
    print(f"serving {a.site} on http://{host}:{port}/", flush=True)
    if a.address not in ("127.0.0.1", "localhost", "::1"):
        print("reachable from other machines on this network: open http://<this machine's address>:"
              f"{port}/ in the phone's browser", flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    return 0


if __name__ == "__main__":
    sys.exit(main())
