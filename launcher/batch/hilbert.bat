#!/bin/sh
# The Hilbert curve: starts hilbert from the suite's directory.
dir=$(dirname "$0")
if [ -x "$dir/hilbert" ]; then
  exec "$dir/hilbert"
fi
exec "$dir/notice" "The Hilbert curve (hilbert) is not built yet."
