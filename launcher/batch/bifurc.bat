#!/bin/sh
# The bifurcation diagram: starts bifurcate from the suite's directory.
dir=$(dirname "$0")
if [ -x "$dir/bifurcate" ]; then
  exec "$dir/bifurcate"
fi
exec "$dir/notice" "The bifurcation diagram (bifurcate) is not built yet."
