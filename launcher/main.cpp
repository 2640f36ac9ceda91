#include "launcher/launcher.h"
#include "platform/program_main.h"

// Each build gets its module name and batch file from the build.
int main(int argc, char** argv) {
  return platform::program_main(argc, argv, CHAOSLAB_RELAY_MODULE, [](platform::machine& m) {
    return launcher::launcher(m, CHAOSLAB_RELAY_BATCH_FILE).run();
  });
}
