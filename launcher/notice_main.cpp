#include <string>

#include "launcher/notice.h"
#include "platform/program_main.h"

// notice SENTENCE...: the words of the sentence may come as one argument or as several.
int main(int argc, char** argv) {
  std::string sentence;
  for (int i = 1; i < argc; ++i) sentence += (i > 1 ? " " : "") + std::string(argv[i]);
  return platform::program_main(argc, argv, "notice", [&sentence](platform::machine& m) {
    return launcher::notice(m, sentence).run();
  });
}
