// The page's program starts, natively on the virtual clock: the chain of starts through the
// registry, the batch files run in place, the notice, and the failure messages.

#include "web/page_host.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "platform/host/driver.h"
#include "platform/screen_reading.h"

namespace {

using platform::driver;

// What the page's main does, on the virtual clock and driven as a test session is.
class page_run {
 public:
  using body = std::function<int(platform::video_memory&, platform::clock&)>;

  // The memory is reset and prepared and the driver exists before the thread starts, since the
  // program's side uses the same memory at once. The clock is made on the program's thread and
  // lives there until the end has been reported.
  explicit page_run(body b) : vm_(std::make_unique<platform::video_memory>()) {
    platform::reset_video_memory(*vm_);
    driver::prepare(*vm_, platform::virtual_start_us);
    driver_ = std::make_unique<driver>(*vm_);
    thread_ = std::thread([this, b = std::move(b)] {
      std::unique_ptr<platform::clock> clk = platform::make_virtual_clock(*vm_);
      int code = 0;
      // run_programs turns the exits of its programs into return values; an exit from a body made
      // by on_page_machine arrives here instead.
      try {
        code = b(*vm_, *clk);
      } catch (const platform::program_exit& e) {
        code = e.code;
      }
      clk->program_ended(code);
    });
  }

  // A test may leave its program waiting for a key. The stop request makes it unwind, the loop
  // passes program time in steps of a second until it has, and only then can the join return.
  ~page_run() {
    if (!driver_->ended()) {
      vm_->stop_requested.store(1);
      while (!driver_->ended()) driver_->run_for(1000000);
    }
    thread_.join();
  }
  // The thread holds this object's address, so it must stay where it is; deleting the copies rules
  // out moves too.
  page_run(const page_run&) = delete;
  page_run& operator=(const page_run&) = delete;

  driver::outcome idle() { return driver_->run_until_idle(); }
  void type(std::string_view keys) { driver_->type(keys); }
  std::string row(int r) const { return platform::row_text(*vm_, r); }
  // The tests tell by the title which build is running now.
  std::string title() const { return vm_->window_title; }
  bool ended() const { return driver_->ended(); }
  int exit_code() const { return driver_->exit_code(); }

 private:
  std::unique_ptr<platform::video_memory> vm_;
  std::unique_ptr<driver> driver_;
  std::thread thread_;
};

// The suite from one build on, as the page runs it, with a table of batch files of the test's.
page_run::body suite_from(std::string build, std::span<const web::batch_file> batch_files) {
  // The name is copied, but the span only points at the table, which must outlive the run: the
  // tests declare the table first. The run is not nested, so a start of the menu replaces the
  // program.
  return [build, batch_files](platform::video_memory& vm, platform::clock& clk) {
    return web::run_programs(vm, clk, build, {}, false, batch_files);
  };
}

// One machine on a page host, not nested, for a body of the test's own.
page_run::body on_page_machine(std::function<int(platform::machine&)> program,
                               std::span<const web::batch_file> batch_files = {}) {
  // A start that succeeds throws start_request, which only run_programs catches, so a body run
  // here may try only starts that fail.
  return [program, batch_files](platform::video_memory& vm, platform::clock& clk) {
    web::page_host host(vm, clk, false, batch_files);
    platform::machine m(vm, clk, host, "testprogram");
    return program(m);
  };
}

bool holds(const std::string& row, const std::string& text) {
  return row.find(text) != std::string::npos;
}

TEST(page_programs, a_start_replaces_the_program_by_the_named_build_until_the_menu_quits) {
  page_run run(suite_from("cornerhop", web::suite_batch_files()));
  ASSERT_EQ(run.idle(), driver::outcome::idle);
  EXPECT_EQ(run.title(), "cornerhop");
  EXPECT_TRUE(holds(run.row(5), "The CHAOS Game!")) << run.row(5);
  // The start unwinds cornerhop to the loop in run_programs, which goes on with the menu on the
  // same thread, memory and clock; the driver sees no end in between.
  run.type("q");  // cornerhop's Q starts menu.exe
  ASSERT_EQ(run.idle(), driver::outcome::idle);
  EXPECT_EQ(run.title(), "menu");
  EXPECT_TRUE(holds(run.row(5), "The CHAOS Lab")) << run.row(5);
  run.type("q");
  EXPECT_EQ(run.idle(), driver::outcome::ended);
  EXPECT_EQ(run.exit_code(), 0);
}

TEST(page_programs, a_batch_file_runs_its_program_in_place_and_its_menu_start_hands_back) {
  // relay1 runs snoflake.bat; here that starts cornerhop, whose Q (a start of menu.exe) ends it
  // and hands back to the launcher, which starts the menu.
  const web::batch_file table[] = {{"snoflake.bat", "cornerhop", "unused"}};
  // No key is typed for relay1: its command is already inside a nested run when the program first
  // waits. There the start of menu.exe throws program_exit with code 0, the nested run returns,
  // run_command reports success, and relay1's own start of the menu, which is not nested, goes
  // through.
  page_run run(suite_from("relay1", table));
  ASSERT_EQ(run.idle(), driver::outcome::idle);
  EXPECT_EQ(run.title(), "cornerhop");
  run.type("q");
  ASSERT_EQ(run.idle(), driver::outcome::idle);
  EXPECT_EQ(run.title(), "menu");
  EXPECT_TRUE(holds(run.row(5), "The CHAOS Lab")) << run.row(5);
}

TEST(page_programs, a_batch_file_whose_program_the_suite_lacks_shows_its_notice) {
  const web::batch_file table[] = {
      {"snoflake.bat", "nothing", "The Koch snowflake (nothing) is not built yet."}};
  // The registry has no build "nothing", so run_command runs the build "notice" instead, nested,
  // with the table's text as its command line.
  page_run run(suite_from("relay1", table));
  ASSERT_EQ(run.idle(), driver::outcome::idle);
  EXPECT_EQ(run.title(), "notice");
  EXPECT_TRUE(holds(run.row(1), "The Koch snowflake (nothing) is not built yet.")) << run.row(1);
  EXPECT_TRUE(holds(run.row(3), "Press any key to return to the menu.")) << run.row(3);
  // The key ends the notice, and relay1 goes on to start the menu as after any batch file.
  run.type(" ");
  ASSERT_EQ(run.idle(), driver::outcome::idle);
  EXPECT_EQ(run.title(), "menu");
}

TEST(page_programs, every_batch_file_of_the_list_starts_a_build_or_has_a_notice) {
  for (const web::batch_file& b : web::suite_batch_files()) {
    EXPECT_FALSE(b.build.empty()) << b.name;
    // The notice must name its build in brackets, as "(nothing)" does in the test above. It is
    // required even where the suite has the build, so the text is ready whichever way run_command
    // goes.
    const std::string in_brackets = std::string("(").append(b.build).append(")");
    EXPECT_TRUE(holds(std::string(b.notice), in_brackets)) << b.name;
  }
  // Also catches an empty list, with which the loop would check nothing and pass.
  EXPECT_EQ(web::suite_batch_files().size(), 6u);
}

TEST(page_programs, a_command_the_table_lacks_gets_the_interpreters_complaint) {
  page_run run(on_page_machine([](platform::machine& m) {
    // The blanks around the name are trimmed before the lookup and do not appear in the complaint.
    m.run_command("  nothing.bat ");
    // Keeps the program waiting, so that the run is idle and not ended when the row is read.
    return m.read_key();
  }));
  ASSERT_EQ(run.idle(), driver::outcome::idle);
  // The text has 22 characters; the 23rd, a blank, shows that nothing follows the message
  // directly.
  EXPECT_EQ(run.row(1).substr(0, 23), "nothing.bat: not found ");
}

TEST(page_programs, starts_that_fail_keep_their_messages) {
  struct example {
    std::string file_name;
    std::string message;
  };
  // The first name is well formed but in no registry entry. The other two yield no build name at
  // all, so they are refused before the registry is asked, although "menu" itself exists.
  const example examples[] = {
      {"nothing.exe", "File not found in module testprogram at address 0001:0007"},
      {"../menu.exe", "Bad file name in module testprogram at address 0001:0007"},
      {"", "Bad file name in module testprogram at address 0001:0007"},
  };
  // Each example needs a run of its own, because a failed start ends its program. The run is gone
  // before the next example, so the body may hold a reference to this one.
  for (const example& e : examples) {
    // The 7 comes back in the message as the last part of the address, 0001:0007.
    page_run run(
        on_page_machine([&e](platform::machine& m) -> int { m.run_program(e.file_name, 7); }));
    ASSERT_EQ(run.idle(), driver::outcome::idle) << e.file_name;
    EXPECT_EQ(run.row(1).substr(0, e.message.size()), e.message) << e.file_name;
    EXPECT_TRUE(holds(run.row(2), "Hit any key to return to system")) << e.file_name;
    // The failed start waits for this key and then leaves by program_exit with code 1, which
    // page_run catches; the body never returns a value.
    run.type("x");
    EXPECT_EQ(run.idle(), driver::outcome::ended) << e.file_name;
    EXPECT_EQ(run.exit_code(), 1) << e.file_name;
  }
}

TEST(page_programs, the_programs_that_exist_are_the_builds_of_the_list) {
  // The checks run on the program's thread inside a function that returns int, where the ASSERT
  // macros would not compile, as they return without a value.
  page_run run(on_page_machine([](platform::machine& m) {
    EXPECT_TRUE(m.program_exists("menu.exe"));
    EXPECT_TRUE(m.program_exists("cornerhop.EXE"));
    // The extension may be missing, or in capitals as above, but the name before it must match in
    // case.
    EXPECT_TRUE(m.program_exists("relay6"));
    EXPECT_FALSE(m.program_exists("CORNERHOP.EXE"));  // as natively: file names are exact
    EXPECT_FALSE(m.program_exists("nothing.exe"));
    EXPECT_FALSE(m.program_exists("menu/.exe"));
    return 0;
  }));
  // Nothing in the body waits for a key, so the first run already reaches the end.
  EXPECT_EQ(run.idle(), driver::outcome::ended);
}

}  // namespace
