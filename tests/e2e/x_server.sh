# shellcheck shell=bash
# What the window tests share, sourced by each: the tools they need, their work folder, a
# private X server, and the end of everything they started.

# x_test_setup WORKDIR TOOL...: exits 77 (skipped) where a tool is missing; makes WORKDIR with
# its pictures/ folder, empty, and goes there; what is added to `pids` is killed when the test ends.
x_test_setup() {
  workdir=$(realpath -m "$1")
  shift
  for tool in Xvfb "$@"; do
    if ! command -v "$tool" >/dev/null; then
      echo "skipped: $tool is not installed"
      exit 77
    fi
  done
  rm -rf "$workdir"
  mkdir -p "$workdir/pictures"
  cd "$workdir" || exit 1
  pids=()
  trap x_test_cleanup EXIT
}

x_test_cleanup() {
  for p in "${pids[@]}"; do kill -KILL "$p" 2>/dev/null; done
}

fail() {
  echo "FAIL: $*"
  exit 1
}

# start_x_server [XVFB OPTION]...: a private X server on a free display number, 1024 x 768, with
# DISPLAY naming it and screenshots going to pictures/.
start_x_server() {
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp "$@" 3>display.txt 2>xvfb.log &
  pids+=($!)
  for _ in $(seq 100); do [ -s display.txt ] && break; sleep 0.1; done
  [ -s display.txt ] || fail "Xvfb did not start: $(cat xvfb.log)"
  DISPLAY=":$(head -n1 display.txt)"
  export DISPLAY
  export XDG_PICTURES_DIR="$workdir/pictures"
}
