#pragma once
// A notice for the batch files: shows a sentence, waits for a key and ends, so that whatever ran
// the batch file (the launcher) carries on. A shell script cannot read the window's keys itself.

#include <string>

#include "platform/machine.h"

namespace launcher {

class notice {
 public:
  notice(platform::machine& m, std::string sentence);
  int run();

 private:
  void print_wrapped(const std::string& text);

  platform::machine& m_;
  std::string sentence_;
};

}  // namespace launcher
