#!/bin/sh
# hilbert is not part of this suite; say so, so the menu comes back after a key.
dir=$(dirname "$0")
exec "$dir/notice" "The program hilbert is not part of this suite, so it cannot be started here."
