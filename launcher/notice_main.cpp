#include <string>

#include "launcher/notice.h"
#include "platform/program_main.h"

// notice SENTENCE...: the words of the sentence may come as one argument or as several.
int main(int argc, char** argv) {
  std::string sentence;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) sentence += ' ';
    sentence += argv[i];
  }
  return platform::program_main(argc, argv, "notice", [&sentence](platform::machine& m) {
    return launcher::notice(m, sentence).run();
  });
}
