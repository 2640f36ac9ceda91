#include "menu/menu.h"

#include "shared/screens.h"

namespace menu {

menu::menu(platform::machine& m) : m_(m) {}

namespace {
// The key of an entry: its highlighted letter, in upper case.
char key_of(const entry& e) { return platform::upper(std::string(1, e.text[e.hot]))[0]; }
}  // namespace

int menu::run() {
  show_menu();
  for (;;) {
    const std::string key = platform::upper(m_.poll_key());
    if (key == "Q" || key == platform::keys::escape_key) return 0;
    if (key.size() != 1) continue;
    for (std::size_t i = 0; i < entries.size(); ++i) {
      const entry& e = entries[i];
      if (key[0] != key_of(e)) continue;
      // A program that is not built would end the suite with a start failure; say so instead.
      if (!m_.program_exists(e.program)) {
        show_note(std::string(e.text) + " is not built yet.");
        break;
      }
      start(e, static_cast<int>(i) + 1);
    }
  }
}

void menu::show_menu() {
  m_.set_screen_mode(0);
  m_.set_colors(std::nullopt, 7);
  m_.clear_screen();
  float row = 2;
  shared::draw_panel(m_, row, 5, 70, 23, 1);
  row = 4;
  shared::draw_panel(m_, row, 10, 60, 4, 3);
  m_.set_colors(15, 3);
  m_.set_cursor(5, 33);
  m_.print_text("The CHAOS Lab", platform::end_line);
  for (const entry& e : entries) menu_entry(e.row, e.column, e.text, e.hot);
  menu_entry(quit_row, 12, "Quit", 0);
  // Single keys pick everything here, so the cursor would only distract.
  m_.set_cursor(std::nullopt, std::nullopt, 0);
}

void menu::menu_entry(int row, int column, const std::string& text, int hot) {
  const auto at = static_cast<std::size_t>(hot);
  m_.set_cursor(row, column);
  m_.set_colors(7, 1);
  m_.print_text(text.substr(0, at), platform::stay);
  m_.set_colors(15, 1);
  m_.print_text(text.substr(at, 1), platform::stay);
  m_.set_colors(7, 1);
  m_.print_text(text.substr(at + 1), platform::stay);
}

void menu::show_note(const std::string& text) {
  // The note line runs across the inside of the panel; a new note replaces the old one whole.
  m_.set_colors(14, 1);
  m_.set_cursor(note_row, 6);
  m_.print_text(std::string(68, ' '), platform::stay);
  m_.set_cursor(note_row, 12);
  m_.print_text(text.substr(0, 62), platform::stay);
}

void menu::start(const entry& e, int location) {
  // The menu stays until the next program draws its own screen, so nothing flashes between the
  // two; should the start fail, its message comes on the note line.
  m_.set_colors(14, 1);
  m_.set_cursor(note_row, 6);
  m_.run_program(e.program, location);
}

}  // namespace menu
