#!/usr/bin/env bash
# Builds the browser edition (build/web/site) and serves it to this computer only, on
# http://127.0.0.1:8000 (PORT=... for another port), cross-origin isolated (tools/web_server.py),
# so the page runs its worker build. Ctrl+C stops the server.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/setup.sh web
# Debian's emscripten runs its JavaScript passes with Node.js, which finds Debian's Node modules
# (acorn) only through NODE_PATH when Node.js itself is not Debian's.
export NODE_PATH=/usr/share/nodejs
cmake --preset web >/dev/null
cmake --build --preset web
port=${PORT:-8000}
exec python3 tools/web_server.py "$port" build/web/site
