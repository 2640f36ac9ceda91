#include "menu/menu.h"

#include "shared/pages.h"
#include "shared/screens.h"

namespace menu {

int entry(platform::machine& m) { return menu(m).run(); }

menu::menu(platform::machine& m) : m_(m) {}

namespace {
// The key of an entry: its highlighted letter, in upper case.
char key_of(const item& e) { return platform::upper(std::string(1, e.text[e.hot]))[0]; }
}  // namespace

int menu::run() {
  show_menu();
  for (;;) {
    const std::string key = platform::upper(m_.poll_key());
    if (key == "Q" || key == platform::keys::escape_key) return 0;
    if (key.size() != 1) continue;
    for (std::size_t i = 0; i < items.size(); ++i) {
      const item& e = items[i];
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
  m_.set_screen_mode(platform::text_mode);
  const shared::text_line heading[] = {{5, 33, platform::colour::white, "The CHAOS Lab"}};
  shared::draw_title_screen(m_, {.banner_row = 4, .banner_height = 4}, heading);
  for (const item& e : items) menu_entry(e.row, e.column, e.text, e.hot);
  menu_entry(quit_row, 12, "Quit", 0);
  // Single keys pick everything here, so the cursor would only distract.
  m_.set_cursor(std::nullopt, std::nullopt, 0);
}

void menu::menu_entry(int row, int column, const std::string& text, int hot) {
  shared::print_hot_label(m_, row, column, text, hot, platform::colour::blue, platform::stay);
}

void menu::show_note(const std::string& text) {
  // The note line runs across the inside of the panel; a new note replaces the old one whole.
  m_.set_colours(14, 1);
  m_.set_cursor(note_row, 6);
  m_.print_text(std::string(68, ' '), platform::stay);
  m_.set_cursor(note_row, 12);
  m_.print_text(text.substr(0, 62), platform::stay);
}

void menu::start(const item& e, int location) {
  // The menu stays until the next program draws its own screen, so nothing flashes between the
  // two; should the start fail, its message comes on the note line.
  m_.set_colours(14, 1);
  m_.set_cursor(note_row, 6);
  m_.run_program(e.program, location);
}

}  // namespace menu
