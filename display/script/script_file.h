#pragma once
// Script and lesson files: found, read and parsed (script.h), and the files they name placed in
// the output folder.

#include <string>
#include <string_view>
#include <vector>

#include "display/script/script.h"

namespace display {

// Reads and parses a script file (what: "script" or "lesson", for messages) and places the files
// it names in the output folder ("" for the current one); false with "FILE: line N: why", or why
// it cannot be read. Only a plain file is read: a folder, a FIFO or a device is refused without
// waiting on it.
bool read_script(const std::string& path, const std::string& output,
                 std::vector<script_command>& commands, std::string& error,
                 std::string_view what = "script");

// Whether the folder --output names is one to write in; false with why.
bool check_output_folder(const std::string& folder, std::string& error);

// The file a --play argument names: the file itself when there is one (or when it is a path),
// else a lesson of the suite by its name (installed beside the suite, with or without
// ".script"); false with a message that lists the suite's lessons when there is neither.
bool find_lesson(const std::string& argument, std::string& path, std::string& error);

}  // namespace display
