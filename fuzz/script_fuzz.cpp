// An arbitrary headless-runner script: parsing never fails badly, and what it accepts keeps the
// promises the runner relies on. The same bytes as a type line's text and as window text input.

#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "display/script/script.h"
#include "fuzz/check.h"
#include "platform/pace.h"

using fuzz::check;

namespace {

// Nothing a terminal would act on.
bool printable(std::string_view s) {
  for (char c : s)
    if (static_cast<unsigned char>(c) < 32 || c == 127) return false;
  return true;
}

// The last n characters of a name, in lower case.
std::string lower_end(const std::string& name, std::size_t n) {
  std::string end = name.substr(name.size() - n);
  for (char& ch : end) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  return end;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  std::vector<display::script_command> commands;
  std::string error;
  if (display::parse_script(text, commands, error)) {
    int last_line = 0;
    for (const display::script_command& c : commands) {
      check(c.line > last_line);
      last_line = c.line;
      switch (c.what) {
        case display::script_command::kind::type:
          check(!c.keys.empty());
          break;
        case display::script_command::kind::wait:
          check(c.ms >= 0 && c.ms <= display::longest_wait_ms);
          break;
        case display::script_command::kind::png:
        case display::script_command::kind::record:
          check(!c.file.empty() && printable(c.file));
          // Only names in the output folder or below it.
          check(c.file.front() != '/' && c.file.find("..") != 0);
          // The raw screen, or a 4:3 picture of a width the runner can always make.
          check(c.width == 0 ||
                (c.width >= display::narrowest_png_width && c.width <= display::widest_png_width));
          // A name never ends in the blank that set a width apart from it.
          check(c.file.back() != ' ' && c.file.back() != '\t');
          break;
        case display::script_command::kind::text:
          check(!c.file.empty() && printable(c.file));
          check(c.width == 0);
          break;
        case display::script_command::kind::numbers:
          check(!c.file.empty() && printable(c.file));
          check(c.file.front() != '/' && c.file.find("..") != 0);
          // A name that ends in .csv, in any case.
          check(c.file.size() > 4 && lower_end(c.file, 4) == ".csv");
          break;
        case display::script_command::kind::caption:
          check(c.text.size() <= display::longest_caption);
          break;
        case display::script_command::kind::idle:
        case display::script_command::kind::stop:
        case display::script_command::kind::pause:
        case display::script_command::kind::release:
          break;
        case display::script_command::kind::speed:
          check(c.rate <= platform::highest_pace_rate);
          break;
        case display::script_command::kind::click:
        case display::script_command::kind::double_click:
          check(c.x >= 0 && c.x < 640 && c.y >= 0 && c.y < 350);
          break;
        case display::script_command::kind::press:
          check(c.x >= 0 && c.x < 640 && c.y >= 0 && c.y < 350);
          check(c.button == 1 || c.button == 3);
          break;
        case display::script_command::kind::wheel:
          check(c.steps >= -127 && c.steps <= 127);
          break;
      }
    }
  } else {
    check(error.rfind("line ", 0) == 0);
    check(commands.size() <= size);
    // What the message quotes of the line is escaped and cut.
    check(printable(error) && error.size() < 600);
  }

  std::string bytes;
  error.clear();
  if (display::parse_keys(text, bytes, error)) {
    check(error.empty());
    // Every extended key is a 0 followed by its scan code.
    for (std::size_t i = 0; i < bytes.size(); ++i)
      if (bytes[i] == '\0') check(++i < bytes.size() && bytes[i] != '\0');
  } else {
    check(!error.empty());
  }

  for (const std::string& quoted : {display::shown(text), display::shown_path(text)}) {
    check(printable(quoted));
    check(quoted.size() <= 4 * display::shown_length);
  }

  const std::string keys = display::keys_from_text(text);
  check(keys.size() <= size);
  check(keys.find('\0') == std::string::npos);
  return 0;
}
