#!/bin/sh
# The Mandelbrot map: starts mm from the suite's directory.
dir=$(dirname "$0")
if [ -x "$dir/mm" ]; then
  exec "$dir/mm"
fi
exec "$dir/notice" "The Mandelbrot map (mm) is not built yet."
