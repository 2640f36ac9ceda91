#include "display/script/script.h"

#include <gtest/gtest.h>

namespace display {
namespace {

using kind = script_command::kind;

TEST(headless_script, reads_every_command_and_skips_comments_and_blank_lines) {
  const std::string text =
      "# a tour\n"
      "\n"
      "type p{enter}\r\n"
      "   idle   # until it waits\n"
      "wait 1500\n"
      "png  shots/first picture.png  \n"
      "text screen.txt\n"
      "speed 1000  # to watch it grow\n"
      "speed 0\n";
  std::vector<script_command> c;
  std::string error;
  ASSERT_TRUE(parse_script(text, c, error)) << error;
  ASSERT_EQ(c.size(), 7u);
  EXPECT_EQ(c[0].what, kind::type);
  EXPECT_EQ(c[0].keys, "p\r");
  EXPECT_EQ(c[0].line, 3);
  EXPECT_EQ(c[1].what, kind::idle);
  EXPECT_EQ(c[2].what, kind::wait);
  EXPECT_EQ(c[2].ms, 1500);
  EXPECT_EQ(c[3].what, kind::png);
  EXPECT_EQ(c[3].file, "shots/first picture.png");
  EXPECT_EQ(c[4].what, kind::text);
  EXPECT_EQ(c[4].file, "screen.txt");
  EXPECT_EQ(c[4].line, 7);
  EXPECT_EQ(c[5].what, kind::speed);
  EXPECT_EQ(c[5].rate, 1000u);
  EXPECT_EQ(c[6].rate, 0u);
}

TEST(headless_script, mouse_commands_take_a_pixel_or_wheel_steps) {
  std::vector<script_command> c;
  std::string error;
  ASSERT_TRUE(
      parse_script("click 0 349\ndoubleclick 639 0 # corner\nwheel -127\nwheel 3\n"
                   "press 1 2\npress 3 4 right # out\npress 5 6 left\nrelease\n",
                   c, error))
      << error;
  ASSERT_EQ(c.size(), 8u);
  EXPECT_EQ(c[0].what, kind::click);
  EXPECT_EQ(c[0].x, 0);
  EXPECT_EQ(c[0].y, 349);
  EXPECT_EQ(c[1].what, kind::double_click);
  EXPECT_EQ(c[1].x, 639);
  EXPECT_EQ(c[2].what, kind::wheel);
  EXPECT_EQ(c[2].steps, -127);
  EXPECT_EQ(c[3].steps, 3);
  EXPECT_EQ(c[4].what, kind::press);
  EXPECT_EQ(c[4].x, 1);
  EXPECT_EQ(c[4].button, 1);
  EXPECT_EQ(c[5].y, 4);
  EXPECT_EQ(c[5].button, 3);
  EXPECT_EQ(c[6].button, 1);
  EXPECT_EQ(c[7].what, kind::release);
}

TEST(headless_script, a_png_line_ending_in_a_number_asks_for_a_4_3_picture_that_wide) {
  struct example {
    const char* line;
    std::string file;
    int width;
  };
  const example examples[] = {
      {"png shot.png", "shot.png", 0},
      {"png shot.png 1280", "shot.png", 1280},
      {"png  sheet one.png\t 640  ", "sheet one.png", 640},
      {"png a.png 5120", "a.png", 5120},
      {"png 1280.png", "1280.png", 0},               // one word is the file name
      {"text notes 1280.txt", "notes 1280.txt", 0},  // text takes no width
  };
  for (const example& e : examples) {
    std::vector<script_command> c;
    std::string error;
    ASSERT_TRUE(parse_script(e.line, c, error)) << e.line << ": " << error;
    ASSERT_EQ(c.size(), 1u);
    EXPECT_EQ(c[0].file, e.file) << e.line;
    EXPECT_EQ(c[0].width, e.width) << e.line;
  }
}

TEST(headless_script, reads_the_lesson_commands) {
  const std::string text =
      "caption  The chaos game: a triangle  \n"
      "record shots/run.gif\n"
      "record wide.gif 800\n"
      "pause\n"
      "stop  # the end\n"
      "caption\n";
  std::vector<script_command> c;
  std::string error;
  ASSERT_TRUE(parse_script(text, c, error)) << error;
  ASSERT_EQ(c.size(), 6u);
  EXPECT_EQ(c[0].what, kind::caption);
  EXPECT_EQ(c[0].text, "The chaos game: a triangle");
  EXPECT_EQ(c[1].what, kind::record);
  EXPECT_EQ(c[1].file, "shots/run.gif");
  EXPECT_EQ(c[1].width, 0);
  EXPECT_EQ(c[2].file, "wide.gif");
  EXPECT_EQ(c[2].width, 800);
  EXPECT_EQ(c[3].what, kind::pause);
  EXPECT_EQ(c[4].what, kind::stop);
  EXPECT_EQ(c[5].what, kind::caption);
  EXPECT_EQ(c[5].text, "");
}

// A script from elsewhere writes only files of its commands' kinds, in the output folder or below
// it, and no hidden one.
TEST(headless_script, file_names_stay_below_the_output_folder_and_keep_their_kind) {
  for (const char* line :
       {"png a..b.png", "text a/b..c/d.txt", "record x/./y.GIF", "png ./a.png 800"}) {
    std::vector<script_command> c;
    std::string error;
    EXPECT_TRUE(parse_script(line, c, error)) << line << ": " << error;
  }
  struct example {
    const char* line;
    const char* message;
  };
  const example refused[] = {
      {"png /tmp/a.png", "png writes in the output folder or below it, not to /tmp/a.png"},
      {"text ../notes.txt", "text writes in the output folder or below it, not to"},
      {"record a/../../b.gif", "record writes in the output folder or below it, not to"},
      {"png a/.. 800", "png writes in the output folder or below it, not to a/.."},
      {"text .bashrc", "text writes no hidden file: .bashrc"},
      {"png .git/x.png", "png writes no hidden file: .git/x.png"},
      {"text notes.md", "text writes a .txt file, not notes.md"},
      {"record run.png", "record writes a .gif file, not run.png"},
      {"numbers run.txt", "numbers writes a .csv file, not run.txt"},
      {"numbers ../run.csv", "numbers writes in the output folder or below it, not to"},
      {"png 1280", "png writes a .png file, not 1280"},
      {"png shot.png 1280px", "png writes a .png file, not shot.png 1280px"},
      {"png shot.png -", "png writes a .png file, not shot.png -"},
      {"png shot.png v1.2", "png writes a .png file, not shot.png v1.2"},
      {"png shots/.png", "png writes no hidden file"},
      {"png shots/", "png writes a .png file, not shots/"},
      // A name a message echoes puts nothing on the terminal that it would act on.
      {"png a\x1b[31mred.png", "png's file name holds a control character: a\\e[31mred.png"},
      {"text a\rb.txt", "text's file name holds a control character: a\\rb.txt"},
      {"record \x01.gif", "record's file name holds a control character: \\x01.gif"},
      {"png a\xc2\x9b"
       "2J.png",
       "png's file name holds a control character: a\\u009b2J.png"},
      {"text a\x7f.txt", "text's file name holds a control character: a\\x7f.txt"},
  };
  for (const example& e : refused) {
    std::vector<script_command> c;
    std::string error;
    EXPECT_FALSE(parse_script(e.line, c, error)) << e.line;
    EXPECT_NE(error.find(e.message), std::string::npos) << e.line << " gave: " << error;
  }
}

// Each command's word reads back as that command.
TEST(headless_script, every_command_word_parses_as_its_command) {
  for (kind k :
       {kind::type, kind::idle, kind::wait, kind::png, kind::text, kind::speed, kind::record,
        kind::stop, kind::pause, kind::caption, kind::numbers, kind::release}) {
    const std::string word(command_word(k));
    const std::string rest = k == kind::type      ? " x"
                             : k == kind::wait    ? " 5"
                             : k == kind::speed   ? " 100"
                             : k == kind::png     ? " a.png"
                             : k == kind::text    ? " a.txt"
                             : k == kind::record  ? " a.gif"
                             : k == kind::numbers ? " a.csv"
                                                  : "";
    std::vector<script_command> c;
    std::string error;
    ASSERT_TRUE(parse_script(word + rest, c, error)) << word << ": " << error;
    EXPECT_EQ(c[0].what, k) << word;
  }
}

TEST(headless_script, type_text_is_taken_as_written) {
  struct example {
    const char* text;
    std::string keys;
  };
  const example examples[] = {
      {"a # b", "a # b"},  // a '#' inside the text is typed
      {"  two", "  two"},  // spaces after the first one are typed
      {"{{x}", "{x}"},
      {"{ENTER}{Esc}{space}{backspace}{tab}", "\r\x1b \b\t"},
      {"{up}{down}{left}{right}", std::string("\0H\0P\0K\0M", 8)},
      {"{home}{end}{pgup}{pgdn}{ins}{del}", std::string("\0G\0O\0I\0Q\0R\0S", 12)},
      {"{f1}{f10}", std::string("\0;\0D", 4)},
      {"\xc3\xa9\xe2\x95\x94", "\x82\xc9"},  // é and ╔ as code page 437
  };
  for (const example& e : examples) {
    std::string keys, error;
    EXPECT_TRUE(parse_keys(e.text, keys, error)) << e.text << ": " << error;
    EXPECT_EQ(keys, e.keys) << e.text;
  }
}

TEST(headless_script, a_bad_line_is_reported_with_its_number) {
  struct example {
    const char* text;
    const char* message;
  };
  const example examples[] = {
      {"idle\ntpye x\n", "line 2: unknown command \"tpye\""},
      {"type\n", "line 1: type needs the text to type"},
      {"type {f11}\n", "line 1: unknown key {f11}"},
      {"type {enter\n", "line 1: a '{' without its '}'"},
      {"type \t\n", "line 1: no key types the character U+0009 (name it in braces"},
      {"type \xe2\x82\xac\n", "line 1: no key types the character U+20AC"},
      {"type \xff\n", "line 1: the text is not valid UTF-8"},
      {"\n\nwait\n", "line 3: wait needs a number"},
      {"wait -5\n", "line 1: wait needs a whole number"},
      {"wait 1.5\n", "line 1: wait needs a whole number"},
      {"wait 99999999999999999999\n", "line 1: wait is at most"},
      {"idle now\n", "line 1: idle takes nothing after it"},
      {"png\n", "line 1: png needs a file name"},
      {"text   \n", "line 1: text needs a file name"},
      {"png a.png 639\n", "line 1: the width of a png picture is 640 to 5120 pixels, not 639"},
      {"png a.png 5121\n", "line 1: the width of a png picture is 640 to 5120 pixels, not 5121"},
      {"png a.png 0\n", "line 1: the width of a png picture is 640 to 5120 pixels, not 0"},
      {"png w.png -5\n", "line 1: the width of a png picture is 640 to 5120 pixels, not -5"},
      {"png w.png +1280\n", "line 1: the width of a png picture is 640 to 5120 pixels, not +1280"},
      {"png w.png 1280.5\n",
       "line 1: the width of a png picture is 640 to 5120 pixels, not 1280.5"},
      {"png w.png .5\n", "line 1: the width of a png picture is 640 to 5120 pixels, not .5"},
      {"png a.png 99999999999999999999\n", "line 1: the width of a png picture is 640 to"},
      {"png 2 3\n", "line 1: the width of a png picture is 640 to 5120 pixels, not 3"},
      {"speed\n", "line 1: speed needs a number of operations a second (0 for full speed)"},
      {"speed fast\n", "line 1: the speed is a whole number of operations a second"},
      {"speed -1\n", "line 1: the speed is a whole number of operations a second"},
      {"speed 1000001\n", "line 1: the speed is at most 1000000 operations a second"},
      {"speed 99999999999999999999\n", "line 1: the speed is at most 1000000"},
      {"click\n", "line 1: click's X is a whole number from 0 to 639"},
      {"click 640 0\n", "line 1: click's X is a whole number from 0 to 639, not 640"},
      {"click 10\n", "line 1: click's Y is a whole number from 0 to 349"},
      {"doubleclick 10 350\n", "line 1: doubleclick's Y is a whole number from 0 to 349, not 350"},
      {"click 1.5 2\n", "line 1: click's X is a whole number from 0 to 639, not 1.5"},
      {"click 1 2 3\n", "line 1: click takes X and Y only"},
      {"press 1\n", "line 1: press's Y is a whole number from 0 to 349"},
      {"press 1 2 middle\n", "line 1: press's button is left or right, not middle"},
      {"release 1 2\n", "line 1: release takes nothing after it"},
      {"wheel\n", "line 1: wheel's N is a whole number from -127 to 127"},
      {"wheel 128\n", "line 1: wheel's N is a whole number from -127 to 127, not 128"},
      {"wheel -\n", "line 1: wheel's N is a whole number from -127 to 127, not -"},
      {"wheel 99999999999\n", "line 1: wheel's N is a whole number"},
      {"record\n", "line 1: record needs a file name"},
      {"record a.gif 100\n", "line 1: the width of a recording is 640 to 5120 pixels, not 100"},
      {"stop now\n", "line 1: stop takes nothing after it"},
      {"pause 5\n", "line 1: pause takes nothing after it"},
      {"caption a\x01b\n", "line 1: a caption holds no control characters"},
      {"caption \xc3\n", "line 1: the caption is not valid UTF-8"},
  };
  for (const example& e : examples) {
    std::vector<script_command> c;
    std::string error;
    EXPECT_FALSE(parse_script(e.text, c, error)) << e.text;
    EXPECT_EQ(error.rfind(e.message, 0), 0u) << e.text << " gave: " << error;
  }
}

TEST(headless_script, a_byte_order_mark_before_the_first_line_is_skipped) {
  std::vector<script_command> c;
  std::string error;
  ASSERT_TRUE(parse_script("\xef\xbb\xbfidle\r\ntext a.txt\r\n", c, error)) << error;
  ASSERT_EQ(c.size(), 2u);
  EXPECT_EQ(c[0].what, kind::idle);
  EXPECT_EQ(c[1].file, "a.txt");
  // Only at the very start: anywhere else it is part of a word.
  EXPECT_FALSE(parse_script("idle\n\xef\xbb\xbfidle\n", c, error));
  EXPECT_EQ(error.rfind("line 2: unknown command", 0), 0u) << error;
}

// What a refused line echoes is escaped and cut: an escape sequence never reaches the terminal,
// and a megabyte of line gives a line of message.
TEST(headless_script, a_refused_line_is_echoed_escaped_and_cut) {
  const std::string long_word(1 << 20, 'x');
  struct example {
    std::string text;
    std::string message;
  };
  const example examples[] = {
      {"bogus\x1b[2J\n", "line 1: unknown command \"bogus\\e[2J\" (the commands are"},
      {"type {\x1b]0;x\x07}\n", "line 1: unknown key {\\e]0;x\\x07}"},
      {"wait 5\x9b\n", "line 1: wait needs a whole number of milliseconds, not \"5\\x9b\""},
      {"speed 1\x1b\n", "line 1: the speed is a whole number of operations a second"},
      {"click 1\x1bx 2\n", "line 1: click's X is a whole number from 0 to 639, not 1\\ex"},
      {long_word + "\n", "line 1: unknown command \"" + std::string(57, 'x') + "...\" (the"},
      {"png " + long_word + ".png\n", "line 1: png's file name is longer than a folder takes"},
      {"png a/" + long_word + "/b.png\n", "line 1: png's file name is longer than a folder takes"},
  };
  for (const example& e : examples) {
    std::vector<script_command> c;
    std::string error;
    EXPECT_FALSE(parse_script(e.text, c, error)) << shown(e.text);
    EXPECT_EQ(error.rfind(e.message, 0), 0u) << shown(e.text) << " gave: " << shown(error, 300);
    EXPECT_LT(error.size(), 300u) << shown(error, 300);
    for (char ch : error) EXPECT_FALSE(static_cast<unsigned char>(ch) < 32) << shown(error, 300);
  }
}

TEST(headless_script, shown_escapes_control_characters_and_cuts_long_text) {
  struct example {
    std::string text, head, tail;
  };
  const std::string sixty(60, 'a');
  const example examples[] = {
      {"plain \xc3\xa9 text", "plain \xc3\xa9 text", "plain \xc3\xa9 text"},
      {"\x1b[2J\r\n\t\x01\x7f", "\\e[2J\\r\\n\\t\\x01\\x7f", "\\e[2J\\r\\n\\t\\x01\\x7f"},
      {"\xff\xc3(\xc2\x85", "\\xff\\xc3(\\u0085", "\\xff\\xc3(\\u0085"},
      {sixty, sixty, sixty},
      {sixty + "b", std::string(57, 'a') + "...", "..." + std::string(56, 'a') + "b"},
      // An escape is never cut in two.
      {std::string(56, 'a') + "\x1b\x1b\x1b", std::string(56, 'a') + "...",
       "..." + std::string(51, 'a') + "\\e\\e\\e"},
      // Characters, not bytes, are counted.
      {std::string(60, 'x') + "\xe2\x95\x94", std::string(57, 'x') + "...",
       "..." + std::string(56, 'x') + "\xe2\x95\x94"},
  };
  for (const example& e : examples) {
    EXPECT_EQ(shown(e.text), e.head) << e.text;
    EXPECT_EQ(shown_path(e.text), e.tail) << e.text;
  }
}

TEST(headless_script, a_file_name_is_taken_in_the_output_folder) {
  struct example {
    const char *folder, *file, *path;
  };
  const example examples[] = {
      {"", "a.png", "a.png"},
      {".", "shots/a.png", "shots/a.png"},
      {"out", "a.png", "out/a.png"},
      {"out///", "a.png", "out/a.png"},
      {"/tmp/x", "b/a.gif", "/tmp/x/b/a.gif"},
      {"/", "a.txt", "/a.txt"},
  };
  for (const example& e : examples) EXPECT_EQ(output_path(e.folder, e.file), e.path) << e.folder;
}

TEST(headless_script, window_text_input_drops_characters_without_a_key) {
  EXPECT_EQ(keys_from_text("a\xe2\x82\xac\xc3\xa9"), "a\x82");
  EXPECT_EQ(keys_from_text("\xff"), "");
}

}  // namespace
}  // namespace display
