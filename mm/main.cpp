#include "mm/mm.h"
#include "platform/host/program_main.h"

// The build's name and its entry point come from programs.list.
int main(int argc, char** argv) {
  return platform::program_main(argc, argv, CHAOSLAB_BUILD, CHAOSLAB_ENTRY);
}
