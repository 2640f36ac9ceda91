// The title screen and the three pages of the explanation.

#include "shared/pages.h"

#include <optional>
#include <string>

#include "mm/mm.h"
#include "shared/screens.h"

namespace mm {

using platform::stay;
using platform::text_mode;
using platform::keys::enter_key;
using platform::keys::escape_key;
using shared::text_line;
namespace colour = platform::colour;

namespace {
// The explanation's pages: the rule, the boundary, the keys.
constexpr int explanation_pages = 3;
}  // namespace

std::string mm::show_title() {
  m_.set_screen_mode(text_mode);
  const text_line heading[] = {
      {4, 31, colour::white, "The Mandelbrot Map"},
      {6, 15, colour::white, "Zoom into the set, as deep as the numbers go"},
  };
  const text_line purpose[] = {
      {10, 10, colour::light_grey, "Every point c of the screen is put through one rule, again"},
      {11, 8, colour::light_grey, "and again, starting from z = 0:"},
      {11, 45, colour::light_cyan, "z -> z\xFD + c"},
      {12, 8, colour::light_grey,
       "Black points never fly off: they are the Mandelbrot set.  Every"},
      {13, 8, colour::light_grey,
       "other point is coloured by the number of steps it took to escape."},
  };
  shared::draw_title_screen(m_, {}, heading, purpose);
  show_legend_key(15, 9, "Arrows", "move the zoom box");
  show_legend_key(16, 9, "+  -", "a larger or smaller box");
  show_legend_key(17, 9, "Enter", "zoom into the box");
  show_legend_key(18, 9, "Backspace", "back to the view before");
  show_legend_key(19, 9, "Home", "the whole set again");
  show_legend_key(15, 47, "I", "maximum iterations");
  show_legend_key(16, 47, "S", "status line on/off");
  show_legend_key(17, 47, "E", "the explanation");
  show_legend_key(18, 47, "Q", "quit (or Esc)");
  const text_line start[] = {
      {21, 8, colour::light_grey, "Press Enter to draw the whole set, E for the explanation."},
  };
  shared::print_lines(m_, start, colour::blue);
  return shared::ask_title_key(m_, {enter_key, "E", "Q", escape_key});
}

void mm::show_legend_key(int row, int column, const std::string& key, const std::string& text) {
  // The key stands out in white, as a hot letter does; its meaning follows in grey.
  m_.set_colours(colour::white, colour::blue);
  shared::print_at(m_, row, column, key, stay);
  m_.set_colours(colour::light_grey, colour::blue);
  shared::print_at(m_, row, column + (key.size() == 1 ? 4 : 11), text, stay);
}

void mm::show_explanation() {
  m_.set_screen_mode(text_mode);
  m_.set_cursor(std::nullopt, std::nullopt, 0);
  const text_line page_1[] = {
      {3, 21, colour::cyan, "The Mandelbrot Set  :  One Rule, Repeated"},
      {5, 5, 7, "The whole picture comes from one rule.  Take a point c of the plane, the"},
      {6, 3, 7, "complex number c = x + iy, and start with z = 0.  Then, again and again:"},
      {8, 34, colour::light_cyan, "z  ->  z\xFD + c"},
      {10, 5, 7, "square z and add c.  For some points z stays small for ever; for the"},
      {11, 3, 7, "others it grows, and once z lies farther than 2 from 0 it is sure to fly"},
      {12, 3, 7, "off to infinity.  So every point is either inside the set, if z never gets"},
      {13, 3, 7, "past 2, or outside it, after a certain number of steps."},
      {15, 5, 7, "The computer cannot wait for ever: it stops after the maximum number of"},
      {16, 3, 7, "iterations (key I); a point that has not escaped by then is drawn black."},
      {18, 5, 7, "Every other point is coloured by its escape count, the step at which z"},
      {19, 3, 7, "passed 2.  The counts 1 to 15 take the colours blue, light blue, cyan,"},
      {20, 3, 7, "light cyan, green, light green, yellow, white, grey, brown, red, light red,"},
      {21, 3, 7, "light magenta, magenta and dark grey; from 16 on they begin again.  Each"},
      {22, 3, 7, "band is a ring of points that escaped after the same number of steps."},
  };
  shared::show_framed_page(m_, page_1);
  show_page_footer(1);

  const text_line page_2[] = {
      {3, 18, colour::cyan, "The Boundary  :  Detail at Every Magnification"},
      {5, 5, 7, "The black set is all one piece, but its edge is wrinkled without end."},
      {6, 3, 7, "Zoom into the boundary and new detail appears, however far you go:"},
      {7, 3, 7, "spirals, branches and threads that never smooth out.  Points close to the"},
      {8, 3, 7, "edge take many steps to escape, so the maximum grows as you go deeper."},
      {10, 5, colour::light_cyan, "Where to look"},
      {11, 3, 7, "Seahorse valley, the gap between the big heart shape and the round bulb"},
      {12, 3, 7, "on its left, near x = -.75, y = .1: tails that curl like seahorses."},
      {13, 3, 7, "Elephant valley, the gap on the right of the heart, near x = .28, y = .01."},
      {14, 3, 7, "Tiny copies of the whole set sit on its threads.  The largest lies on the"},
      {15, 3, 7, "needle to the left, near x = -1.75, y = 0: zoom in and the heart, the"},
      {16, 3, 7, "bulbs and the needle come back, and every copy has copies of its own."},
      {18, 5, 7, "x and y on the status line are the middle of the view, width its width."},
      {19, 3, 7, "The numbers are kept in double precision, about 16 digits.  Below a width"},
      {20, 3, 7, "of 3.5E-13, a ten-million-millionth of the whole set's width, neighbouring"},
      {21, 3, 7, "pixels would share the same numbers and the picture would fall apart into"},
      {22, 3, 7, "blocks, so the map refuses to zoom any deeper."},
  };
  shared::show_framed_page(m_, page_2);
  show_page_footer(2);

  // Every key of the map, which the title screen has no room for.
  const text_line page_3[] = {
      {3, 27, colour::cyan, "The Keys of the Map  :  Going Places"},
      {5, 5, colour::light_cyan, "Moving"},
      {6, 3, 7, "Arrows, + and -  move and size the box    Enter  zoom in    Backspace  back"},
      {7, 3, 7, "Home  the whole set.   The mouse: a click (a tap) moves the box there, the"},
      {8, 3, 7, "wheel sizes it, a double click zooms in; held, the left zooms in, right out."},
      {9, 3, 7, "Z  fly into the box, Shift+Z back out    [ and ]  halve or double a flight"},
      {10, 5, colour::light_cyan, "Places"},
      {11, 3, 7, "T  type a place: the x and y of its centre, and its width"},
      {12, 3, 7, "K  keep this view in places.txt, a line of text to hand out or edit"},
      {13, 3, 7, "P  the list of places: ten to start from, and the ones kept"},
      {14, 3, 7, "W  a tour of them all, flying from one to the next; any key stops a flight"},
      {15, 5, colour::light_cyan, "Iterations and colours"},
      {16, 3, 7, "I  a maximum of your own     A  the maximum follows the depth again (auto)"},
      {17, 3, 7, "B  wider colour bands: 1, 2, 4, 8, 16 counts     F  smooth colours"},
      {18, 3, 7, "C  the colours turn, or stop"},
      {20, 5, colour::light_cyan, "The box's middle, c"},
      {21, 3, 7, "J  the Julia set of c (J or Esc: back)    O  the orbit of c: 0, c, c\xFD+c..."},
      {22, 3, 7, "S  the status line off or on     E  these pages     Q or Esc  leave"},
  };
  shared::show_framed_page(m_, page_3);
  show_page_footer(3);
}

void mm::show_page_footer(int page) { shared::page_footer(m_, page, explanation_pages, 65); }

}  // namespace mm
