/*
 * Checks the fern model on its own with worked values, then the whole program through a session
 * that types keys, lets it run until it waits or ends, and reads back text, colours and pixels.
 * The picture tests lean on two helpers: picture() brings the program to its first cue, and
 * expected_first_picture() computes the same pixels independently from a fresh machine's random
 * numbers. That comparison holds only while a fresh machine starts with the same random sequence
 * as the program's and the program draws one number a move.
 */
#include "fernplot/fernplot.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "tests/session.h"

using testing_support::session;
using testing_support::session_options;
using outcome = platform::driver::outcome;

namespace {

constexpr int width = platform::screen_width, height = platform::screen_height;

// The program at its credit screen.
std::unique_ptr<session> start(session_options options = {}) {
  auto s = std::make_unique<session>("fernplot", std::move(options));
  s->idle();
  return s;
}

// The program past its two text screens with `keys` typed ahead, run until it waits.
std::unique_ptr<session> picture(const std::string& keys = "") {
  auto s = start();
  s->type("\r");
  s->idle();
  // The extra keys go in together with the Enter, before the program runs on, so they are already
  // waiting when view 0 makes its first move.
  s->type("\r" + keys);
  s->idle();
  return s;
}

using screen = std::vector<int>;  // colour indexes, row after row

screen pixels_of(const session& s) {
  screen out(static_cast<std::size_t>(width * height));
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) out[static_cast<std::size_t>(y * width + x)] = s.pixel(x, y);
  return out;
}

int count(const screen& p, int colour) {
  int n = 0;
  for (int c : p) n += c == colour ? 1 : 0;
  return n;
}

// The cue's box beneath the picture: 14 characters of 8 by 8 pixels from (509, 339).
constexpr int cue_x1 = 509, cue_x2 = 509 + 14 * 8 - 1, cue_y1 = 339, cue_y2 = 346;

// Pixels of a colour outside the cue's box.
int outside_cue(const session& s, int colour) {
  // The cue shares colour 2 with view 0, so without this subtraction an empty view 0 would still
  // count the cue's letters.
  return s.count_pixels(0, 0, width - 1, height - 1, colour) -
         s.count_pixels(cue_x1, cue_y1, cue_x2, cue_y2, colour);
}

// A plain machine beside the program's, for its generator and its font.
struct plain_machine {
  // The order of the members matters: the machine is built from the three above it and, being
  // last, is destroyed before them.
  std::unique_ptr<platform::video_memory> vm = std::make_unique<platform::video_memory>();
  std::unique_ptr<platform::clock> clk;
  testing_support::ending_host host;
  std::unique_ptr<platform::machine> m;
  plain_machine() {
    platform::reset_video_memory(*vm);
    clk = platform::make_real_clock(*vm);
    m = std::make_unique<platform::machine>(*vm, *clk, host, "fernplot");
  }
};

// The first picture of a run, worked out here from the transformations and views as written
// down for the program, with the same random numbers: frame, four views, cue.
screen expected_first_picture() {
  // Two machines keep the jobs apart: one only supplies random numbers, the other only draws the
  // cue's letters.
  plain_machine generator, font;
  screen p(static_cast<std::size_t>(width * height), 0);
  auto put = [&p](int x, int y, int c) { p[static_cast<std::size_t>(y * width + x)] = c; };
  // The frame goes in first, as in the program, so that a fern dot landing on it wins.
  for (int x = 1; x <= 639; ++x) put(x, 1, 8), put(x, 349, 8);
  for (int y = 1; y <= 349; ++y) put(1, y, 8), put(639, y, 8);

  const double angles[4][3] = {{30, 115, 25}, {45, 105, 70}, {15, 70, 20}, {95, 40, -30}};
  const int colours[4] = {2, 10, 11, 14};
  // Declared outside the view loop because the program, too, carries its transformation from one
  // view into the next.
  int k = 0;
  for (int view = 0; view < 4; ++view) {
    const double d = std::numbers::pi / 180;
    const double a = angles[view][0] * d, b = angles[view][1] * d, g = angles[view][2] * d;
    double x = 0, y = 0, z = 0;
    for (int move = 0; move < 25000; ++move) {
      const double r = generator.m->random_unit();
      // No test matches an r exactly on a threshold, so k keeps its value from the move before.
      if (r < 0.01) k = 0;
      if (r > 0.01 && r < 0.85) k = 1;
      if (r > 0.85 && r < 0.92) k = 2;
      if (r > 0.92) k = 3;
      double nx = 0, ny = 0, nz = 0;
      // The formulas are written out instead of read from ifs_table, so a wrong number in the
      // table shows up as differing pixels. The new coordinates wait in nx, ny and nz until all
      // three are worked out from the old point.
      switch (k) {
        case 0:
          ny = 0.18 * y;
          break;
        case 1:
          nx = 0.83 * x;
          ny = 0.86 * y + 0.1 * z + 1.62;
          nz = -0.12 * y + 0.84 * z;
          break;
        case 2:
          nx = 0.22 * x - 0.23 * y;
          ny = 0.24 * x + 0.22 * y + 0.82;
          nz = 0.32 * z;
          break;
        default:
          nx = -0.22 * x + 0.23 * y;
          ny = 0.24 * x + 0.22 * y + 0.82;
          nz = 0.32 * z;
      }
      x = nx, y = ny, z = nz;
      const double u = x * std::cos(a) + y * std::cos(b) + z * std::cos(g);
      const double v = x * std::sin(a) + y * std::sin(b) + z * std::sin(g);
      // std::lround takes halves away from zero, the rounding that project() promises.
      const long px = std::lround(60 + 40 * u), py = std::lround(-180 + 50 * v);
      if (px < -320 || px >= 320 || py < -240 || py >= 240) continue;
      // Truncating the quotient matches the program's integer division: for py = -180, -16740 /
      // 128 is -130.78 and becomes -130, where rounding down would give -131.
      const auto q = static_cast<long>(std::trunc(static_cast<double>(py * 93) / 128));
      put(static_cast<int>(px + 320), static_cast<int>(175 - q), colours[view]);
    }
  }
  font.m->open_graphics();
  font.m->set_draw_colour(2);
  font.m->draw_text_at(cue_x1, cue_y1, "<Enter>  <Esc>");
  // Only the letters' own pixels are copied, so fern dots between them stay as the views left
  // them.
  for (int y = cue_y1; y <= cue_y2; ++y)
    for (int x = cue_x1; x <= cue_x2; ++x)
      if (font.vm->pixels[y][x] == 2) put(x, y, 2);
  return p;
}

}  // namespace

// ------------------------------------------------------------------------------ the model

TEST(fernplot_model, the_selection_keeps_the_previous_transformation_exactly_on_a_threshold) {
  struct selection {
    double r;
    int previous, chosen;
  };
  // On each threshold the previous value is neither neighbour's index: 0.85 lies between 1 and 2
  // and starts from 3. A test that wrongly included its bound would therefore return something
  // else.
  const selection cases[] = {
      {0.0, 3, 0},    {0.0099, 2, 0},  {0.01, 2, 2},         {0.0101, 0, 1}, {0.5, 0, 1},
      {0.8499, 3, 1}, {0.85, 3, 3},    {0.8501, 0, 2},       {0.9199, 0, 2}, {0.92, 1, 1},
      {0.9201, 0, 3}, {0.99999, 0, 3}, {std::nan(""), 2, 2},
  };
  for (const selection& c : cases) {
    SCOPED_TRACE(c.r);
    EXPECT_EQ(fernplot::select_transform(c.r, c.previous), c.chosen);
  }
}

TEST(fernplot_model, the_transformations_use_the_old_point_for_all_three_coordinates) {
  const fernplot::point3 p{1, 2, 3};
  struct image {
    int k;
    double x, y, z;
  };
  // Image 1 shows the mistake most clearly: z' from the old y is -0.24 + 2.52 = 2.28, but from the
  // new y of 3.64 it would be about 2.08.
  const image images[] = {
      {0, 0, 0.36, 0},
      {1, 0.83, 0.86 * 2 + 0.3 + 1.62, -0.24 + 2.52},
      {2, 0.22 - 0.46, 0.24 + 0.44 + 0.82, 0.96},
      {3, -0.22 + 0.46, 0.24 + 0.44 + 0.82, 0.96},
  };
  for (const image& i : images) {
    SCOPED_TRACE(i.k);
    const fernplot::point3 q = fernplot::apply_transform(i.k, p);
    EXPECT_DOUBLE_EQ(q.x, i.x);
    EXPECT_DOUBLE_EQ(q.y, i.y);
    EXPECT_DOUBLE_EQ(q.z, i.z);
  }
}

TEST(fernplot_model, the_root_lands_on_380_305_in_every_view_and_q_truncates_towards_zero) {
  for (const fernplot::view& v : fernplot::views) {
    // At the origin u and v are zero whatever the angles, so only the offsets remain and the four
    // views agree.
    const fernplot::placed root = fernplot::project({0, 0, 0}, fernplot::view_axes(v));
    EXPECT_EQ(root.px, 60);
    EXPECT_EQ(root.py, -180);
    int x = 0, y = 0;
    ASSERT_TRUE(fernplot::fern_pixel(root, x, y));
    EXPECT_EQ(x, 380);
    EXPECT_EQ(y, 305);  // q = -16740 / 128 = -130.78, taken as -130
  }
  struct plot_case {
    int px, py;
    bool plotted;
    int x, y;
  };
  // The first two cases are opposite corners of the accepted range, and the last four step one
  // unit past each side: the lower bounds belong to the range, the upper ones do not.
  const plot_case cases[] = {
      {-320, -240, true, 0, 175 + 174},  // q = -174.375 gives -174
      {319, 239, true, 639, 175 - 173},  // q = 173.65 gives 173
      {0, 1, true, 320, 175},            // q = 0.73 gives 0
      {0, -1, true, 320, 175},           // and so does -0.73
      {-321, 0, false, 0, 0},           {320, 0, false, 0, 0},
      {0, -241, false, 0, 0},           {0, 240, false, 0, 0},
  };
  for (const plot_case& c : cases) {
    SCOPED_TRACE(std::to_string(c.px) + ", " + std::to_string(c.py));
    int x = 0, y = 0;
    EXPECT_EQ(fernplot::fern_pixel({c.px, c.py}, x, y), c.plotted);
    if (c.plotted) {
      EXPECT_EQ(x, c.x);
      EXPECT_EQ(y, c.y);
    }
  }
}

TEST(fernplot_model, placing_takes_halves_away_from_zero) {
  // u = x / 16 and v = x / 2, so that 40 u and 50 v land on exact halves.
  const fernplot::axes a{1.0 / 16, 0.5, 0, 0, 0, 0};
  struct placing {
    double x;
    int px, py;
  };
  // The cases tell rounding rules apart: halves to even would turn 62.5 into 62, and halves
  // upwards would turn -2.5 into -2 and -142.5 into -142.
  const placing cases[] = {
      {1, 63, -155},     // 60 + 2.5 = 62.5
      {-25, -3, -805},   // 60 - 62.5 = -2.5
      {1.5, 64, -143},   // -180 + 37.5 = -142.5
      {-7.5, 41, -368},  // -180 - 187.5 = -367.5
  };
  for (const placing& c : cases) {
    SCOPED_TRACE(c.x);
    const fernplot::placed p = fernplot::project({c.x, 0, 0}, a);
    EXPECT_EQ(p.px, c.px);
    EXPECT_EQ(p.py, c.py);
  }
}

// ------------------------------------------------------------------------------ text screens

TEST(fernplot_screens, credits_then_the_blue_explanation_page_with_its_definitions) {
  auto s = start();
  EXPECT_EQ(s->text_at(5, 35, 10), "Four Ferns");
  EXPECT_EQ(s->foreground(5, 35), 15);
  EXPECT_EQ(s->background(5, 35), 1);
  EXPECT_EQ(s->background(1, 1), 7);
  EXPECT_EQ(s->text_at(14, 14, 2), " I");  // the detail lines start at column 15
  s->type("\r");
  s->idle();

  // Every one of the 2000 cells is checked, so a line printed with another background would be
  // found.
  for (int r = 1; r <= 25; ++r)
    for (int c = 1; c <= 80; ++c) ASSERT_EQ(s->background(r, c), 1) << r << ", " << c;
  EXPECT_EQ(s->text_at(3, 15, 50), "Iterated Function Systems : Affine Transformations");
  EXPECT_EQ(s->foreground(3, 15), 15);
  EXPECT_NE(s->row(6).find("chaos game"), std::string::npos);
  EXPECT_NE(s->row(9).find("\"Iterated Function System\""), std::string::npos);
  EXPECT_EQ(s->foreground(6, 3), 7);

  struct definition {
    int row, column;
    std::string word, meaning;
  };
  const definition definitions[] = {
      {11, 12, "    Iterated", " : repeated again and again."},
      {12, 17, "    Function", " : a mathematical process."},
      {13, 22, "    System", " : process for doing things."},
  };
  for (const definition& d : definitions) {
    SCOPED_TRACE(d.word);
    const int w = static_cast<int>(d.word.size()), n = static_cast<int>(d.meaning.size());
    EXPECT_EQ(s->text_at(d.row, 1, d.column - 1), std::string(d.column - 1, ' '));
    EXPECT_EQ(s->text_at(d.row, d.column, w + n), d.word + d.meaning);
    // Each word begins with four spaces, so column + 4 is its first letter; column + w + 1 below
    // is the colon, just after the meaning's leading space.
    EXPECT_EQ(s->foreground(d.row, d.column + 4), 15);
    EXPECT_EQ(s->foreground(d.row, d.column + w + 1), 7);
  }
  EXPECT_EQ(s->row(14), std::string(80, ' '));
  EXPECT_EQ(s->text_at(15, 1, 5), "    \"");
  for (int r = 16; r <= 21; ++r) {
    EXPECT_EQ(s->text_at(r, 1, 2), "  ");
    EXPECT_NE(s->text_at(r, 3, 1), " ");
  }
  EXPECT_NE(s->row(21).find("25,000 points.\""), std::string::npos);
  EXPECT_EQ(s->text_at(23, 3, 1), "[");
  EXPECT_NE(s->row(23).find("own summary"), std::string::npos);
  EXPECT_EQ(s->text_at(24, 70, 7), "<Enter>");

  // Keys typed before Enter leave the page and leave no visible trace: blue on blue.
  s->type("ab");
  EXPECT_EQ(s->idle(), outcome::idle);
  EXPECT_EQ(s->mode(), 0);
  // The cue fills columns 70 to 76, so the echo starts at column 77.
  EXPECT_EQ(s->text_at(24, 77, 2), "ab");
  EXPECT_EQ(s->foreground(24, 77), 1);
  EXPECT_EQ(s->foreground(24, 78), 1);
  s->type("\r");
  s->idle();
  // The mode goes from 0 to 9 only with this Enter, which shows that the letters before it did not
  // end the page.
  EXPECT_EQ(s->mode(), 9);
}

// ------------------------------------------------------------------------------ the picture

TEST(fernplot_picture, palette_frame_views_and_cue_match_a_computation_of_the_same_moves) {
  auto s = picture();
  EXPECT_FALSE(s->ended());
  const std::uint8_t* palette = s->memory().palette;
  EXPECT_EQ(palette[0], 0);
  EXPECT_EQ(palette[2], 2);
  EXPECT_EQ(palette[10], 58);
  EXPECT_EQ(palette[11], 62);
  EXPECT_EQ(palette[14], 26);

  // The frame: one pixel in at the left and top, on the right and bottom edges.
  EXPECT_EQ(s->count_pixels(1, 1, 639, 1, 8), 639);
  EXPECT_EQ(s->count_pixels(1, 349, 639, 349, 8), 639);
  EXPECT_EQ(s->count_pixels(1, 1, 1, 349, 8), 349);
  EXPECT_EQ(s->count_pixels(639, 1, 639, 349, 8), 349);
  // Row 0 and column 0 lie outside the frame and stay black; the corner pixel belongs to both
  // counts, hence 640 + 350.
  EXPECT_EQ(s->count_pixels(0, 0, 639, 0, 0) + s->count_pixels(0, 0, 0, 349, 0), 640 + 350);
  EXPECT_GT(s->count_pixels(cue_x1, cue_y1, cue_x2, cue_y2, 2), 50);

  const screen got = pixels_of(*s);
  // Makes sure each view really drew something, so that the comparison below cannot pass on two
  // empty pictures.
  for (int colour : {2, 10, 11, 14}) EXPECT_GT(count(got, colour), 1000) << colour;
  const screen want = expected_first_picture();
  // Differences are counted rather than the vectors compared, so a failure prints one number
  // instead of 224,000 values.
  int wrong = 0;
  for (std::size_t i = 0; i < got.size(); ++i) wrong += got[i] != want[i] ? 1 : 0;
  EXPECT_EQ(wrong, 0);
}

TEST(fernplot_picture, a_first_move_by_the_stem_plots_the_root_at_380_305_in_every_view) {
  // A seed whose first number selects the stem; keys typed ahead leave the earlier views empty,
  // so that number is the first move of view k.
  plain_machine probe;
  double seed = 1;
  // Each seed is judged by the first number it yields, because that is the one the program will
  // draw for its first move.
  for (;; seed += 1) {
    probe.m->seed_random(seed);
    if (probe.m->random_unit() < 0.01) break;
  }
  for (int k = 0; k < 4; ++k) {
    SCOPED_TRACE(k);
    session_options options;
    options.module = "fernplot";
    // The session runs this function instead of a named program, so the generator can be seeded
    // before the entry point starts.
    session s(
        [seed](platform::machine& m) {
          m.seed_random(seed);
          return fernplot::entry(m);
        },
        options);
    s.idle();
    s.type("\r");
    s.idle();
    s.type("\r");
    // Each key is read before its view draws a random number, so k keys skip k views and leave the
    // seed's first number to view k. The stem then maps the origin to itself, since 0.18 * 0 is 0,
    // and the dot falls on the root.
    for (int i = 0; i < k; ++i) s.type("x");
    s.idle();
    EXPECT_EQ(s.pixel(380, 305), fernplot::views[static_cast<std::size_t>(k)].colour);
  }
}

TEST(fernplot_picture, every_run_draws_the_same_first_picture_and_a_key_draws_another) {
  auto a = picture();
  auto b = picture();
  const screen first = pixels_of(*a);
  EXPECT_EQ(first, pixels_of(*b));

  a->type("\r");
  EXPECT_EQ(a->idle(), outcome::idle);
  const screen second = pixels_of(*a);
  EXPECT_NE(second, first);  // the following random numbers scatter the points anew
  for (int colour : {2, 10, 11, 14}) EXPECT_GT(count(second, colour), 1000) << colour;
  EXPECT_EQ(a->count_pixels(1, 1, 639, 1, 8), 639);
}

TEST(fernplot_picture, esc_at_the_end_ends_with_code_0_on_the_graphics_screen) {
  auto s = picture();
  s->type("\x1b");
  EXPECT_EQ(s->idle(), outcome::ended);
  EXPECT_EQ(s->exit_code(), 0);
  // run() returns without closing the graphics screen, so the mode is still 9 after the end.
  EXPECT_EQ(s->mode(), 9);
  EXPECT_EQ(s->started_program(), "");
}

TEST(fernplot_picture, a_key_during_the_drawing_ends_the_view_and_esc_does_not_end_the_program) {
  for (const std::string key : {"x", "\x1b", "\r", " "}) {
    SCOPED_TRACE(static_cast<int>(key[0]));
    // Typed with the Enter that leaves the explanation: read at the first move of view 0.
    auto s = picture(key);
    // The key was read before the first dot, so nothing of view 0 exists; the next view sets the
    // key back to '+' and draws in full.
    EXPECT_EQ(outside_cue(*s, 2), 0);
    EXPECT_GT(outside_cue(*s, 10), 1000);
    EXPECT_GT(outside_cue(*s, 11), 1000);
    EXPECT_GT(outside_cue(*s, 14), 1000);
    EXPECT_FALSE(s->ended());
    EXPECT_GT(s->count_pixels(cue_x1, cue_y1, cue_x2, cue_y2, 2), 50);
  }
}

TEST(fernplot_picture, a_key_halfway_through_a_view_leaves_it_part_drawn) {
  const int full = outside_cue(*picture(), 2);
  auto s = start();
  s->type("\r");
  s->idle();
  s->type("\r");
  // Every move costs one keyboard poll of program time: 10000 of them fall inside view 0.
  s->pass_us(10000 * platform::virtual_poll_cost_us);
  s->type("x");
  EXPECT_EQ(s->idle(), outcome::idle);
  const int part = outside_cue(*s, 2);
  // About 10000 of 25000 moves are made, two fifths of the view. The limits are loose because dots
  // that land on the same pixel count once, so pixels do not grow in step with moves.
  EXPECT_GT(part, 100);
  EXPECT_LT(part, full * 3 / 4);
  EXPECT_GT(outside_cue(*s, 10), 1000);
}

TEST(fernplot_picture, plus_during_the_drawing_is_read_and_changes_nothing) {
  const screen plain = pixels_of(*picture());
  // The three keys are read at the first three moves. Reading them draws no random number, so the
  // picture must match the undisturbed one pixel for pixel.
  auto s = picture("+++");
  EXPECT_EQ(pixels_of(*s), plain);
  EXPECT_EQ(s->keys_left(), 0u);
  EXPECT_FALSE(s->ended());  // still waiting for a fresh key
}

TEST(fernplot_picture, an_extended_key_ends_two_views) {
  auto s = start();
  s->type("\r");
  s->idle();
  s->type("\r");
  // The up key arrives as two codes and a view reads one at a time: the first ends view 0, the
  // second view 1, and view 2 finds no key.
  s->type_key(platform::keys::up);
  s->idle();
  EXPECT_EQ(outside_cue(*s, 2), 0);
  EXPECT_EQ(outside_cue(*s, 10), 0);
  EXPECT_GT(outside_cue(*s, 11), 1000);
  EXPECT_GT(outside_cue(*s, 14), 1000);
  EXPECT_FALSE(s->ended());

  // At the cue its first code redraws the picture and its second ends the first view.
  s->type_key(platform::keys::up);
  EXPECT_EQ(s->idle(), outcome::idle);
  EXPECT_EQ(outside_cue(*s, 2), 0);
  EXPECT_GT(outside_cue(*s, 10), 1000);
  EXPECT_FALSE(s->ended());
}

TEST(fernplot_picture, without_a_graphics_screen_the_first_drawing_ends_with_code_1) {
  session_options no_graphics;
  no_graphics.graphics_available = false;
  auto s = start(no_graphics);
  s->type("\r");
  s->idle();
  s->type("\r");
  EXPECT_EQ(s->idle(), outcome::ended);
  // The code 1 cannot come from run(), whose only return value is 0; the program ends before any
  // picture is drawn.
  EXPECT_EQ(s->exit_code(), 1);
  EXPECT_EQ(s->mode(), 0);
  // Below the explanation's cue, on a row of its own and not in the page's hidden blue.
  EXPECT_EQ(s->text_at(23, 1, 24), "Graphics not initialised");
  EXPECT_EQ(s->foreground(23, 1), 7);
  EXPECT_EQ(s->background(23, 1), 0);
  // The cue was printed on row 24 and now stands on row 22, so the page has scrolled up by two
  // rows.
  EXPECT_EQ(s->text_at(22, 70, 7), "<Enter>");
}
