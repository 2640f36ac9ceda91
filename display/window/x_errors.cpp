#include "display/window/x_errors.h"

#ifdef CHAOSLAB_X11
#include <X11/Xlib.h>
#include <X11/Xproto.h>
#endif

namespace display {

#ifdef CHAOSLAB_X11

namespace {

XErrorHandler next_handler = nullptr;

int on_x_error(Display* display, XErrorEvent* error) {
  // A sent event whose window is gone has no one left to tell.
  if (error->error_code == BadWindow && error->request_code == X_SendEvent) return 0;
  return next_handler != nullptr ? next_handler(display, error) : 0;
}

}  // namespace

void forgive_late_wakeups() {
  if (next_handler == nullptr) next_handler = XSetErrorHandler(on_x_error);
}

#else

void forgive_late_wakeups() {}

#endif

}  // namespace display
