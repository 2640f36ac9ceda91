/*
 * A small interactive program for trying out the screen, the keyboard, program starts and ways to
 * end. run shows the menu and acts on one key at a time; the screens it calls wait for a key
 * before they return, and the menu is then drawn afresh. check_keys compares the bytes read with
 * expected_keys, and show_verdict calls the same function again to list them on failure, so the
 * order there is the order in which the keys must be typed.
 */
#include "tests/e2e/keyprobe.h"

#include <cstdlib>

namespace keyprobe {

namespace k = platform::keys;

std::string expected_keys() {
  std::string keys = "aZ7\x82";
  keys += {k::enter, k::escape, k::backspace, k::tab, k::space};
  // Each of these adds what k::extended gives for its scan code, and check_keys compares the
  // result byte by byte. The up key comes twice, first and last.
  for (std::uint8_t scan :
       {k::up, k::down, k::left, k::right, k::home, k::end, k::page_up, k::page_down, k::insert,
        k::del, k::f1, static_cast<std::uint8_t>(k::f1 + 9), k::up})
    keys += k::extended(scan);
  return keys;
}

int entry(platform::machine& m) { return keyprobe(m).run(); }

keyprobe::keyprobe(platform::machine& m) : m_(m) {}

int keyprobe::run() {
  show_menu();
  for (;;) {
    const int key = m_.read_key();
    // A case that ends in break has the menu drawn again below the switch; continue skips that and
    // leaves the screen as it is.
    switch (key) {
      case 'k':
        check_keys();
        break;
      case 'g':
        show_graphics();
        break;
      case 'l':
        greet();
        break;
      case 'b':
        m_.print_text("\a", platform::stay);
        continue;
      case 'r':
        m_.run_program("nosuch.exe", 1);
      case 'm':
        m_.run_program("menu.exe", 2);
      case 'p':
        m_.run_program("keyprobe.exe", 3);
      case 'x':
        m_.end_program(3);
      case 'c':
        std::abort();  // the display must notice a crash
      case 'q':
      case k::escape:
        return 0;
      default: {
        // Any other key: its code, an extended key as 0 and its scan code.
        std::string code = std::to_string(key);
        // The second byte has to be read here, or the loop would take it for a menu key. The bytes
        // 0 and 72 are shown as "0 72".
        if (key == 0) code.append(" ").append(std::to_string(m_.read_key()));
        m_.set_cursor(17, 1);
        m_.set_colours(7, 0);
        // The trailing spaces wipe what a longer code left behind.
        m_.print_text("Last key: " + code + "        ", platform::stay);
        // Back to the place behind "Key? ", which fills columns 1 to 5.
        m_.set_cursor(15, 6);
        continue;
      }
    }
    show_menu();
  }
}

void keyprobe::show_menu() {
  // Needed because show_graphics and a passed key check leave mode 9 on.
  m_.set_screen_mode(0);
  m_.set_colours(7, 0);
  m_.clear_screen();
  m_.set_colours(15, 1);
  std::string title = " keyprobe: a test program of chaoslab";
  // Padded to 80 characters so that the title's colours fill the whole row.
  title.resize(80, ' ');
  m_.print_text(title, platform::stay);
  m_.set_colours(7, 0);
  m_.set_cursor(3, 1);
  for (const char* line :
       {"  K  check the test keys", "  G  graphics screen", "  L  type a line",
        "  B  ring the bell", "  R  start a program that does not exist", "  M  start the menu",
        "  P  start keyprobe again", "  X  end with exit code 3", "  C  crash", "  Q  quit"})
    m_.print_text(line, platform::end_line);
  m_.set_cursor(15, 1);
  m_.print_text("Key? ", platform::stay);
  m_.set_cursor(std::nullopt, std::nullopt, 1);
}

// The bars are 40 pixels wide; the last, c = 15, runs from 600 to 639 and meets the right edge.
// The outline comes later and is drawn over whatever it touches.
void keyprobe::show_graphics() {
  m_.set_screen_mode(9);
  // Sixteen bars, one per colour, a white outline of the whole screen and a diagonal.
  for (int c = 0; c < 16; ++c)
    m_.draw_line(c * 40, 100, c * 40 + 39, 249, c, platform::line_shape::filled_box);
  m_.draw_line(0, 0, 639, 349, 15, platform::line_shape::box);
  m_.draw_line(0, 0, 639, 349, 14);
  m_.set_cursor(2, 3);
  m_.print_text("keyprobe graphics", platform::stay);
  m_.read_key();
}

void keyprobe::check_keys() {
  m_.set_colours(7, 0);
  m_.clear_screen();
  m_.print_text("Type the test keys.", platform::end_line);
  const std::string expected = expected_keys();
  std::string got;
  while (got.size() < expected.size()) {
    got.push_back(static_cast<char>(m_.read_key()));
    // The cast makes a byte such as \x82 show as 130, not as a negative number where char is
    // signed.
    m_.print_text(std::to_string(static_cast<unsigned char>(got.back())), platform::next_zone);
    // Stops at the first wrong byte, so the check does not wait for the rest; `got` then ends with
    // that byte.
    if (got.back() != expected[got.size() - 1]) break;
  }
  show_verdict(got == expected, got);
}

void keyprobe::show_verdict(bool passed, const std::string& got) {
  if (passed) {
    // Green left half, blue right half, a white outline: easy to find in a screenshot.
    m_.set_screen_mode(9);
    m_.draw_line(0, 0, 319, 349, 10, platform::line_shape::filled_box);
    m_.draw_line(320, 0, 639, 349, 9, platform::line_shape::filled_box);
    m_.draw_line(0, 0, 639, 349, 15, platform::line_shape::box);
    // Four letters from column 39 leave 38 columns free on either side, across the border of the
    // two halves.
    m_.set_cursor(13, 39);
    m_.print_text("PASS", platform::stay);
  } else {
    m_.set_colours(15, 4);
    m_.clear_screen();
    m_.print_text("FAIL: the keys differ. Received:", platform::end_line);
    for (unsigned char c : got) m_.print_text(std::to_string(c), platform::next_zone);
    m_.print_text("", platform::end_line);
    m_.print_text("Expected:", platform::end_line);
    for (unsigned char c : expected_keys()) m_.print_text(std::to_string(c), platform::next_zone);
  }
  // Holds the verdict on the screen, since run draws the menu over it on return.
  m_.read_key();
}

void keyprobe::greet() {
  // Row 19 lies below the menu, which stays visible while the name is typed.
  m_.set_cursor(19, 1);
  const std::string name = m_.read_line("Your name");
  m_.print_text("Hello, " + name + "!", platform::end_line);
  m_.print_text("Press a key.", platform::stay);
  // Without this wait the redrawn menu would wipe the greeting at once.
  m_.read_key();
}

}  // namespace keyprobe
