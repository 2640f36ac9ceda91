/*
 * Hands program_main a callback that builds a temporary game object and returns its run() result.
 */
#include "cornerhop/cornerhop.h"
#include "platform/program_main.h"

int main(int argc, char** argv) {
  return platform::program_main(argc, argv, "cornerhop",
                                [](platform::machine& m) { return cornerhop::cornerhop(m).run(); });
}
