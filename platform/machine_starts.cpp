// Program starts, commands and the end of a program.

#include <algorithm>
#include <cstdio>

#include "platform/machine.h"
#include "platform/machine_state.h"

namespace platform {

// Passes program starts, commands and kept files to the host, and ends the running program. A
// start or command that fails goes to fail, which prints the error with the module and address,
// waits for a key and calls end_program. That throws program_exit, so control does not come back
// to the caller.
void machine::fail(start_error e, int operation, int location) {
  char where[32];
  std::snprintf(where, sizeof where, "%04X:%04X", operation & 0xFFFF, location & 0xFFFF);
  print_text(std::string(message_of(e)) + " in module " + module_ + " at address " + where,
             end_line);
  print_text("Hit any key to return to system", stay);
  read_key();
  end_program(1);
}

void machine::run_program(const std::string& file_name, int location) {
  changed();
  const start_error e = host_.start_program(file_name);
  // Coming back at all is a failure, so even none is reported as an error. The 1 marks a program
  // start in the address; run_command passes 2.
  fail(e == start_error::none ? start_error::illegal_function_call : e, 1, location);
}

void machine::run_command(const std::string& command_line, int location) {
  changed();
  const start_error e = host_.run_command(command_line, [this](std::string_view text) {
    // The interpreter's own output, shown as it comes, line by line.
    std::size_t begin = 0;
    // Runs one past the end so that the last piece is printed too: "a\r\nb" gives "a" with a line
    // end, then "b" with the cursor left after it.
    for (std::size_t i = 0; i <= text.size(); ++i) {
      if (i == text.size() || text[i] == '\n') {
        std::string_view piece = text.substr(begin, i - begin);
        if (!piece.empty() && piece.back() == '\r') piece.remove_suffix(1);
        print_text(piece, i == text.size() ? stay : end_line);
        begin = i + 1;
      }
    }
  });
  if (e != start_error::none) fail(e, 2, location);
}

bool machine::program_exists(const std::string& file_name) {
  return host_.program_exists(file_name);
}

void machine::end_program(int code) {
  changed();
  throw program_exit{code};
}

bool kept_file_name(std::string_view name) {
  // Together with the character list this keeps out paths: "save-1.txt" passes, "../a" fails at
  // its first character and "a/b" at the slash.
  if (name.empty() || name.size() > 64 || name.front() == '.') return false;
  return std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
           c == '-' || c == '_';
  });
}

std::optional<std::string> machine::read_kept_file(const std::string& name, std::string& why) {
  if (!kept_file_name(name)) {
    why = "\"" + name + "\" is no name for a kept file";
    return std::nullopt;
  }
  return host_.read_kept_file(name, why);
}

bool machine::append_kept_line(const std::string& name, const std::string& line, std::string& text,
                               std::string& why) {
  if (!kept_file_name(name)) {
    why = "\"" + name + "\" is no name for a kept file";
    return false;
  }
  // One line: a line end in it would add two.
  if (line.find_first_of("\r\n") != std::string::npos) {
    why = "a kept line holds no line end";
    return false;
  }
  return host_.append_kept_line(name, line, text, why);
}

bool machine::write_kept_file(const std::string& name, const std::string& text, std::string& why) {
  if (!kept_file_name(name)) {
    why = "\"" + name + "\" is no name for a kept file";
    return false;
  }
  return host_.write_kept_file(name, text, why);
}

}  // namespace platform
