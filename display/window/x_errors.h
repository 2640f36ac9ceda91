#pragma once
// X11's errors that are no fault of the display's.

namespace display {

// SDL wakes its waiting event loop by sending an event to the window over a second connection
// to the X server; one sent just as the window closes can reach the server after the window is
// gone. Xlib's default handler would end the display with status 1 for that BadWindow: from
// here on it is passed over, and every other error still goes to the handler before. Call it once
// the x11 video driver is up.
void forgive_late_wakeups();

}  // namespace display
