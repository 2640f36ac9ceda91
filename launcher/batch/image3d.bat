#!/bin/sh
# The three-dimensional ferns: starts fernplot from the suite's directory.
dir=$(dirname "$0")
if [ -x "$dir/fernplot" ]; then
  exec "$dir/fernplot"
fi
exec "$dir/notice" "The three-dimensional ferns (fernplot) is not built yet."
