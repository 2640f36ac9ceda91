#!/usr/bin/env python3
"""Serves the browser edition's site to this computer only, cross-origin isolated.

Every answer carries Cross-Origin-Opener-Policy: same-origin and Cross-Origin-Embedder-Policy:
require-corp, which let the page use shared memory and so run the suite's worker build at its
full pace (web/README.md); .wasm goes out as application/wasm, so browsers compile the module
as it downloads.

    tools/web_server.py PORT DIRECTORY
"""

import functools
import http.server
import sys

ISOLATION = {
    "Cross-Origin-Opener-Policy": "same-origin",
    "Cross-Origin-Embedder-Policy": "require-corp",
}


class SiteHandler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {
        **http.server.SimpleHTTPRequestHandler.extensions_map,
        ".wasm": "application/wasm",
        ".js": "text/javascript",
        ".webmanifest": "application/manifest+json",
    }

    def end_headers(self):
        for name, value in ISOLATION.items():
            self.send_header(name, value)
        # A new build shows at the next load; the page's service worker keeps the copy for
        # offline use.
        self.send_header("Cache-Control", "no-cache")
        super().end_headers()


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: web_server.py PORT DIRECTORY")
    port, directory = int(sys.argv[1]), sys.argv[2]
    handler = functools.partial(SiteHandler, directory=directory)
    with http.server.ThreadingHTTPServer(("127.0.0.1", port), handler) as server:
        print(f"chaoslab in the browser: http://127.0.0.1:{port}/", flush=True)
        try:
            server.serve_forever()
        except KeyboardInterrupt:
            pass


if __name__ == "__main__":
    main()
