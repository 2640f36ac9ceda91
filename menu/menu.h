#pragma once
// The suite's menu: lists every part of the suite and starts the one the user picks.

#include <array>
#include <string>

#include "platform/machine.h"

namespace menu {

// One line of the menu: where it stands, what it says, which of its letters is its key, and the
// program it starts.
struct item {
  int row;
  int column;
  const char* text;
  int hot;  // index of the key letter in text
  const char* program;
};

inline constexpr std::array<item, 10> items = {{
    {9, 12, "Chaos Game", 0, "cornerhop"},
    {11, 12, "Population Growth", 0, "growthlab"},
    {13, 12, "Mandelbrot Numbers", 11, "pixeltrack"},
    {15, 12, "Orbit Ride", 0, "orbitride"},
    {17, 12, "Koch Snowflake", 0, "relay1"},
    {9, 44, "MM", 0, "relay2"},
    {11, 44, "Three-Dimensional Ferns", 18, "relay3"},
    {13, 44, "Lorenz", 0, "relay4"},
    {15, 44, "Hilbert", 0, "relay5"},
    {17, 44, "Bifurcation Diagram", 0, "relay6"},
}};

inline constexpr int quit_row = 20;
inline constexpr int note_row = 22;

class menu {
 public:
  explicit menu(platform::machine& m);
  // Shows the menu until the user picks a program (which replaces the menu) or leaves the suite.
  int run();

 private:
  void show_menu();
  void menu_entry(int row, int column, const std::string& text, int hot);
  void show_note(const std::string& text);
  [[noreturn]] void start(const item& e, int location);

  platform::machine& m_;
};

// The entry point of the menu build.
int entry(platform::machine& m);

}  // namespace menu
