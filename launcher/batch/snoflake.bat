#!/bin/sh
# The Koch snowflake: starts kochdraw from the suite's directory.
dir=$(dirname "$0")
if [ -x "$dir/kochdraw" ]; then
  exec "$dir/kochdraw"
fi
exec "$dir/notice" "The Koch snowflake (kochdraw) is not built yet."
