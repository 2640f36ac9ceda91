#pragma once
// keyprobe: a small program of the test suite that exercises the display end to end: it shows
// the key codes it receives, checks a fixed sequence of keys, draws a graphics screen, rings the
// bell, starts programs, ends with a chosen exit code and crashes on request.

#include <string>

#include "platform/machine.h"

namespace keyprobe {

// The keys the window test types, as the program must receive them: text input (a letter, a
// capital, a digit, an accented letter), the named keys, the cursor block and F1, F10, and the
// keypad's up arrow with Num Lock off.
std::string expected_keys();

class keyprobe {
 public:
  explicit keyprobe(platform::machine& m);
  int run();

 private:
  void show_menu();
  void show_graphics();
  void check_keys();
  void greet();
  void show_verdict(bool passed, const std::string& got);

  platform::machine& m_;
};

// The entry point: the probe on the machine.
int entry(platform::machine& m);

}  // namespace keyprobe
