#include "platform/host/program_main.h"
#include "tests/e2e/keyprobe.h"

int main(int argc, char** argv) {
  return platform::program_main(argc, argv, "keyprobe", keyprobe::entry);
}
