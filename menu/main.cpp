/*
 * Gives the platform a callable that builds the menu and runs it.
 */
#include "menu/menu.h"
#include "platform/program_main.h"

int main(int argc, char** argv) {
  return platform::program_main(argc, argv, "menu",
                                [](platform::machine& m) { return menu::menu(m).run(); });
}
