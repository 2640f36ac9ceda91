/*
 * Hands the command line to platform::program_main, which receives a callback that runs
 * growthlab::growthlab on a machine.
 */
#include "growthlab/growthlab.h"
#include "platform/program_main.h"

int main(int argc, char** argv) {
  return platform::program_main(argc, argv, "growthlab",
                                [](platform::machine& m) { return growthlab::growthlab(m).run(); });
}
