/*
 * Runs the launcher and the notice in test sessions and checks what they leave behind: screen
 * rows, commands, started programs and the exit code. A session wraps one program as a lambda;
 * idle() lets it go on until it ends or waits for a key, and type() supplies that key. Tests of
 * failures set a start error in the session's options before the session is made, since the
 * options are handed over with it.
 */
#include "launcher/launcher.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "chaoslab/batch_files.h"
#include "launcher/notice.h"
#include "tests/session.h"

using platform::start_error;
using testing_support::session;
using testing_support::session_options;
using outcome = platform::driver::outcome;

namespace {

// A row's text as the screen shows it: the text, then spaces to column 80.
std::string padded(const std::string& text) { return text + std::string(80 - text.size(), ' '); }

// The module name matters to the failure tests, whose expected lines contain "in module relay1".
session_options as_relay1() {
  session_options o;
  o.module = "relay1";
  return o;
}

// The launcher on a screen that already shows something, as the menu's screen would.
session relay1(session_options o) {
  // The old text stands on background 1 and the colours go back to background 0 before the
  // launcher runs, so a test can tell a cleared cell from one left over.
  return session(
      [](platform::machine& m) {
        m.set_colours(7, 1);
        m.clear_screen();
        m.print_text("left over", platform::end_line);
        m.set_colours(7, 0);
        return launcher::launcher(m, "snoflake.bat").run();
      },
      std::move(o));
}

}  // namespace

// The table of launcher/batch_files.list: each build of the launcher runs its own batch file, and
// a notice names what is missing in words that agree with it.
TEST(batch_files, every_launcher_build_runs_its_batch_file_and_no_other_build_any) {
  EXPECT_EQ(launcher::batch_file_of("relay1"), "snoflake.bat");
  EXPECT_EQ(launcher::batch_file_of("relay2"), "mm.bat");
  EXPECT_EQ(launcher::batch_file_of("menu"), "");
  EXPECT_EQ(launcher::batch_file_of(""), "");
  std::vector<std::string_view> seen;
// The list expands this check once for each of its lines. The count comes before the push, so a
// batch file listed for two builds fails and is named in the message.
#define CHAOSLAB_CHECK_LAUNCHER(build, batch)                         \
  EXPECT_EQ(launcher::batch_file_of(build), batch);                   \
  EXPECT_EQ(std::count(seen.begin(), seen.end(), batch), 0) << batch; \
  seen.push_back(batch);
  CHAOSLAB_LAUNCHER_BATCH_FILES(CHAOSLAB_CHECK_LAUNCHER)
#undef CHAOSLAB_CHECK_LAUNCHER
}

TEST(batch_files, the_ferns_are_not_built_yet) {
  // Stays empty if the list has no image3d.bat line, and then the comparison below fails.
  std::string fern_notice;
#define CHAOSLAB_FIND_NOTICE(batch, build, notice) \
  if (std::string_view(batch) == "image3d.bat") fern_notice = notice;
  CHAOSLAB_BATCH_FILES(CHAOSLAB_FIND_NOTICE)
#undef CHAOSLAB_FIND_NOTICE
  EXPECT_EQ(fern_notice, "The three-dimensional ferns (fernplot) are not built yet.");
}

TEST(launcher, clears_runs_the_batch_file_then_starts_the_menu) {
  session_options o = as_relay1();
  o.command_output = "sh: 1: snoflake.bat: not found\n";
  session s = relay1(o);
  EXPECT_EQ(s.idle(), outcome::ended);
  ASSERT_EQ(s.log().commands_run, std::vector<std::string>{"snoflake.bat"});
  EXPECT_EQ(s.log().programs_started, std::vector<std::string>{"menu.exe"});
  // The screen was cleared before the command printed its complaint at the top.
  EXPECT_EQ(s.row(1), padded("sh: 1: snoflake.bat: not found"));
  // The complaint is 30 characters long, so column 40 shows the background left by the clearing:
  // 0, not the earlier 1.
  EXPECT_EQ(s.background(1, 40), 0);
  EXPECT_EQ(s.row(2), std::string(80, ' '));
}

TEST(launcher, an_interpreter_that_cannot_start_stops_before_the_menu) {
  for (const auto& [error, message] : std::vector<std::pair<start_error, std::string>>{
           {start_error::illegal_function_call, "Illegal function call"},
           {start_error::out_of_memory, "Out of memory"}}) {
    SCOPED_TRACE(message);
    session_options o = as_relay1();
    o.command_result = error;
    session s = relay1(o);
    // The program is still alive here, waiting at the key prompt; it ends with code 1 after the
    // key below.
    EXPECT_EQ(s.idle(), outcome::idle);
    // The last 0002 is run_batch_step, the number run() passes along with the batch file.
    EXPECT_EQ(s.row(1), padded(message + " in module relay1 at address 0002:0002"));
    EXPECT_EQ(s.text_at(2, 1, 31), "Hit any key to return to system");
    EXPECT_TRUE(s.log().programs_started.empty());
    s.type("x");
    EXPECT_EQ(s.idle(), outcome::ended);
    EXPECT_EQ(s.exit_code(), 1);
    EXPECT_TRUE(s.log().programs_started.empty());
  }
}

TEST(launcher, a_menu_that_cannot_start_gives_its_reason_and_the_key_prompt) {
  for (const auto& [error, message] : std::vector<std::pair<start_error, std::string>>{
           {start_error::file_not_found, "File not found"},
           {start_error::path_access, "Path/File access error"},
           {start_error::too_many_files, "Too many files"}}) {
    SCOPED_TRACE(message);
    session_options o = as_relay1();
    o.program_start_result = error;
    session s = relay1(o);
    EXPECT_EQ(s.idle(), outcome::idle);
    EXPECT_EQ(s.log().commands_run.size(), 1u);
    // The log holds the attempt to start the menu even though that start fails.
    EXPECT_EQ(s.log().programs_started, std::vector<std::string>{"menu.exe"});
    // The last 0003 is start_menu_step, which tells this failure from one of the batch file.
    const std::string line = message + " in module relay1 at address 0001:0003";
    EXPECT_EQ(s.text_at(1, 1, static_cast<int>(line.size())), line);
    EXPECT_EQ(s.text_at(2, 1, 31), "Hit any key to return to system");
    s.type("x");
    EXPECT_EQ(s.idle(), outcome::ended);
    EXPECT_EQ(s.exit_code(), 1);
  }
}

namespace {

session notice_of(std::string sentence, std::string before = "") {
  session_options o;
  o.module = "notice";
  return session(
      [sentence = std::move(sentence), before = std::move(before)](platform::machine& m) {
        // Printing with stay leaves the cursor in mid-row, the case in which the notice must first
        // move to a line of its own.
        if (!before.empty()) m.print_text(before, platform::stay);
        return launcher::notice(m, sentence).run();
      },
      std::move(o));
}

}  // namespace

TEST(notice, shows_the_sentence_and_waits_for_any_key) {
  session s = notice_of("The program mm is not part of this suite, so it cannot be started here.");
  EXPECT_EQ(s.idle(), outcome::idle);
  EXPECT_EQ(s.row(1),
            padded("The program mm is not part of this suite, so it cannot be started here."));
  // print_wrapped ends the sentence's row and run() ends one more, so row 2 is blank and the
  // prompt stands in row 3.
  EXPECT_EQ(s.row(2), std::string(80, ' '));
  EXPECT_EQ(s.text_at(3, 1, 36), "Press any key to return to the menu.");
  EXPECT_TRUE(s.cursor_visible());
  // An extended key is one key: its scan code (Up's is the letter H) must not reach the menu.
  s.type_key(platform::keys::up);
  EXPECT_EQ(s.idle(), outcome::ended);
  EXPECT_EQ(s.keys_left(), 0u);
  EXPECT_EQ(s.exit_code(), 0);
  EXPECT_TRUE(s.log().programs_started.empty());
}

TEST(notice, a_long_sentence_breaks_between_words_below_what_was_printed) {
  std::string words;
  for (int i = 0; i < 20; ++i) words += "abcdefgh ";  // nine columns a word and its space
  session s = notice_of(words, "sh: complaint");
  s.idle();
  EXPECT_EQ(s.text_at(1, 1, 13), "sh: complaint");
  // Nine words fill row 2 to column 80 exactly; the tenth starts row 3 with no space before it.
  std::string full;
  for (int i = 0; i < 8; ++i) full += "abcdefgh ";
  // Eight words with their spaces and a ninth without make 72 + 8 = 80 columns. The notice's
  // column count then wraps round to 1, so the tenth word gets neither a line break nor a space.
  full += "abcdefgh";
  EXPECT_EQ(s.row(2), full);
  EXPECT_EQ(s.row(3), full);
  // Two full rows take 18 of the 20 words, which leaves two for this row.
  EXPECT_EQ(s.row(4), padded("abcdefgh abcdefgh"));
  EXPECT_EQ(s.row(5), std::string(80, ' '));
  EXPECT_EQ(s.text_at(6, 1, 36), "Press any key to return to the menu.");
}
