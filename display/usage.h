#pragma once
// The usage text of `chaoslab --help`, made from the manual page (doc/chaoslab.1.in), so the two
// never disagree: its sections SYNOPSIS, OPTIONS, SCRIPT COMMANDS and EXIT STATUS set as plain
// text at most 79 columns wide.
//
// Only the man requests and escapes the manual uses in those sections are understood: .SH .TP .PP
// .br .B .I .BR .IR .RB .RI .BI .IB, the fonts \fB \fI \fR \fP and \- \e \& \(em \(aq. Anything
// else there is a fault, named in `faults` (the display's tests keep the manual free of them).

#include <string>
#include <string_view>
#include <vector>

namespace display {

std::string usage_from_manual(std::string_view roff, std::vector<std::string>* faults = nullptr);

// The manual page as built (with its list of programs), and the usage text made from it.
std::string_view manual_page();
const std::string& usage();

}  // namespace display
