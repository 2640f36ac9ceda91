#pragma once
// SIGINT, SIGTERM and SIGHUP end the display as closing its window does: the handler only notes
// the signal, the window's loop and the runner look for it between two steps and finish what they
// write (a recording gets its last frame, its trailer and its final name). The window then ends as
// a closed one does (0); the runner ends by the same signal, so a script's caller sees it obeyed.

namespace display {

// Installs the handlers (before SDL starts, which then leaves them alone).
void catch_finish_signals();
// The signal caught, or 0.
int caught_signal();
// Ends the process by the signal caught, with its default action, once the run has finished; the
// run's exit code when none was caught.
int ended_by_signal_or(int code);

}  // namespace display
