#!/bin/sh
# The Lorenz attractor: starts lorenz from the suite's directory.
dir=$(dirname "$0")
if [ -x "$dir/lorenz" ]; then
  exec "$dir/lorenz"
fi
exec "$dir/notice" "The Lorenz attractor (lorenz) is not built yet."
