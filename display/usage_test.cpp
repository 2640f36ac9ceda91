#include "display/usage.h"

#include <gtest/gtest.h>

#include <sstream>

#include "display/script/script.h"

namespace display {
namespace {

// Empty lines inside the text are kept, while the newline at its end adds none.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  return lines;
}

TEST(display_usage, the_manual_page_gives_the_usage_text_without_a_fault) {
  std::vector<std::string> faults;
  const std::string text = usage_from_manual(manual_page(), &faults);
  for (const std::string& f : faults) ADD_FAILURE() << "doc/chaoslab.1.in " << f;
  EXPECT_EQ(text, usage());
  const std::vector<std::string> lines = lines_of(text);
  // Stops the test here if it fails, because the next checks index the first three lines directly.
  ASSERT_GE(lines.size(), 4u);
  EXPECT_EQ(lines[0], "usage: chaoslab [--no-graphics] [--speed RATE] [PROGRAM [ARGS...]]");
  EXPECT_EQ(lines[1], "       chaoslab --play LESSON [OPTION]... [PROGRAM [ARGS...]]");
  EXPECT_EQ(lines[2], "       chaoslab --headless --script FILE [OPTION]... [PROGRAM [ARGS...]]");
  for (const char* heading : {"Options:", "Script commands:", "Exit status:"})
    EXPECT_NE(std::find(lines.begin(), lines.end(), heading), lines.end()) << heading;
}

// Every command the usage names is one the script parser takes, in the form the usage gives it.
TEST(display_usage, every_script_command_it_names_is_one_the_runner_takes) {
  const std::vector<std::string> lines = lines_of(usage());
  auto at = std::find(lines.begin(), lines.end(), "Script commands:");
  ASSERT_NE(at, lines.end());
  int commands = 0;
  for (++at; at != lines.end() && (at->empty() || at->front() == ' '); ++at) {
    // A command's line: its form, then its text where the text of every command starts.
    const auto gap = at->find("  ", 2);
    if (at->size() < 3 || (*at)[2] == ' ' || gap == std::string::npos || gap > 17) continue;
    const std::string form = at->substr(2, gap - 2);
    std::string line;
    std::istringstream words(form);
    for (std::string w; words >> w;) {
      // A file of the command's own kind.
      const std::string file = line == "text"      ? "notes.txt"
                               : line == "record"  ? "run.gif"
                               : line == "numbers" ? "run.csv"
                                                   : "a.png";
      const std::string example = w == "TEXT"    ? "{enter}"
                                  : w == "MS"    ? "250"
                                  : w == "FILE"  ? file
                                  : w == "WIDTH" ? "1280"
                                  : w == "RATE"  ? "1000"
                                  : w == "X"     ? "320"
                                  : w == "Y"     ? "175"
                                  : w == "N"     ? "-2"
                                                 : w;
      line += (line.empty() ? "" : " ") + example;
    }
    std::vector<script_command> parsed;
    std::string error;
    EXPECT_TRUE(parse_script(line, parsed, error)) << form << " as \"" << line << "\": " << error;
    ++commands;
  }
  EXPECT_GE(commands, 11);  // type, idle, wait, png (twice), text, speed, record, stop, pause,
                            // caption
}

TEST(display_usage, sets_the_manual_requests_it_knows_as_plain_text) {
  struct example {
    const char* roff;
    const char* text;
  };
  // In the wrapping example the twelve words up to llll take 59 columns after the 19 of the
  // indent, 78 in all. Adding mmmm would make 83, over the limit of 79, so it starts the next
  // line.
  const example examples[] = {
      {".SH NAME\nx \\- y\n.SH SYNOPSIS\n.B prog\n[\\fB\\-a\\fR]\n.br\n.B prog \\-b\n",
       "usage: prog [-a]\n       prog -b\n"},
      {".SH EXIT STATUS\nZero\nwhen fine.\n.PP\nTwo \\e \\&.\n",
       "\nExit status:\n  Zero when fine.\n\n  Two \\ .\n"},
      {".SH OPTIONS\n.TP\n.BI \\-\\-script \" FILE\"\nThe\n.IR FILE ,\nread.\n"
       ".TP\n.B \\-\\-a\\-very\\-long\\-option\nText.\n",
       "\nOptions:\n  --script FILE    The FILE, read.\n  --a-very-long-option\n"
       "                   Text.\n"},
      // Wrapped at 79 columns, below the text's start.
      {".SH OPTIONS\n.TP\n.B \\-x\n"
       "aaaa bbbb cccc dddd eeee ffff gggg hhhh iiii jjjj kkkk llll mmmm nnnn oooo\n",
       "\nOptions:\n  -x               aaaa bbbb cccc dddd eeee ffff gggg hhhh iiii jjjj kkkk "
       "llll\n"
       "                   mmmm nnnn oooo\n"},
      // Sections that are not part of the usage are left out, whatever they hold.
      {".SH FILES\n.nf\n\\(em\n.SH OPTIONS\n.TP\n.B \\-h\nHelp.\n",
       "\nOptions:\n  -h               Help.\n"},
  };
  for (const example& e : examples) {
    std::vector<std::string> faults;
    EXPECT_EQ(usage_from_manual(e.roff, &faults), e.text) << e.roff;
    // The message is evaluated only when the check fails, so front() is not called on an empty
    // list.
    EXPECT_TRUE(faults.empty()) << e.roff << faults.front();
  }
}

TEST(display_usage, a_request_or_escape_it_does_not_know_is_a_fault_with_its_line) {
  struct example {
    // A std::string, since one example is joined at run time and a plain pointer to that temporary
    // would dangle.
    std::string roff;
    const char* fault;
  };
  const example examples[] = {
      {".SH OPTIONS\n.nf\n", "line 2: the request .nf is not one the usage text knows"},
      {".SH OPTIONS\n\n\\(em\n", "line 2: a blank line"},
      {".SH OPTIONS\nA \\(em B\n", "line 2: the escape \\( is not one the usage text knows"},
      {".SH OPTIONS\n.B\nbold\n", "line 2: .B with nothing after it on its line"},
      {".SH OPTIONS\nx\n.TP\n.B " + std::string(80, 'w') + "\n",
       "line 4: a usage line wider than 79 columns"},
  };
  for (const example& e : examples) {
    std::vector<std::string> faults;
    usage_from_manual(e.roff, &faults);
    ASSERT_FALSE(faults.empty()) << e.roff;
    // rfind at position 0 tests for a prefix: some messages go on after the part given here. Only
    // the first fault is compared, as a source may cause several.
    EXPECT_EQ(faults.front().rfind(e.fault, 0), 0u) << e.roff << " gave: " << faults.front();
  }
}

}  // namespace
}  // namespace display
