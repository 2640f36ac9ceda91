#include "display/finish_signals.h"

#include <signal.h>

#include <csignal>
#include <cstdio>
#include <initializer_list>

namespace display {

namespace {

volatile std::sig_atomic_t caught = 0;

// Only a store: the one thing a handler may safely do here.
void note(int s) { caught = s; }

}  // namespace

void catch_finish_signals() {
  struct sigaction action {};
  action.sa_handler = note;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (int s : {SIGINT, SIGTERM, SIGHUP}) sigaction(s, &action, nullptr);
}

int caught_signal() { return caught; }

int ended_by_signal_or(int code) {
  const int s = caught;
  if (s == 0) return code;
  std::fflush(nullptr);
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigaction(s, &action, nullptr);
  raise(s);
  return 128 + s;  // a signal that is blocked: its number, as the shell says it
}

}  // namespace display
