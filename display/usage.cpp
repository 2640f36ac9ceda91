/*
 * Turns manual page source into plain help text, one line at a time. A typesetter drops what lies
 * outside four named sections and gathers the rest as a tag and a paragraph. A request that ends a
 * paragraph flushes both into finished lines; finish() does the same for the last one, so it has
 * to follow the last line(). Input that is not understood is reported in an optional list, and the
 * work goes on.
 */
#include "display/usage.h"

#include <algorithm>
#include <array>

#include "chaoslab/manual_page.h"

namespace display {

namespace {

constexpr std::size_t widest_line = 79;
// Where the text of an option or a command starts, after its name.
constexpr std::size_t body_column = 19;

constexpr std::array<std::string_view, 4> usage_sections = {"SYNOPSIS", "OPTIONS",
                                                            "SCRIPT COMMANDS", "EXIT STATUS"};
constexpr std::array<std::string_view, 8> font_requests = {"B",  "I",  "BR", "IR",
                                                           "RB", "RI", "BI", "IB"};

template <std::size_t n>
bool one_of(std::string_view s, const std::array<std::string_view, n>& set) {
  return std::find(set.begin(), set.end(), s) != set.end();
}

// Columns on a terminal: UTF-8 continuation bytes take none.
std::size_t columns(std::string_view s) {
  // The letter é is 0xc3 0xa9, and 0xa9 & 0xc0 is 0x80, so its two bytes count as one column.
  return static_cast<std::size_t>(std::count_if(
      s.begin(), s.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xc0) != 0x80; }));
}

// A request's arguments, as groff splits them: at blanks, a double-quoted argument whole ("" in
// it is one quote).
std::vector<std::string> arguments(std::string_view rest) {
  std::vector<std::string> out;
  std::size_t i = 0;
  while (true) {
    while (i < rest.size() && rest[i] == ' ') ++i;
    if (i >= rest.size()) return out;
    std::string argument;
    if (rest[i] == '"') {
      for (++i; i < rest.size(); ++i) {
        // Between the outer quotes, a ""b"" c gives a "b" c as one argument. A missing closing
        // quote takes the rest of the line.
        if (rest[i] != '"') {
          argument += rest[i];
        } else if (i + 1 < rest.size() && rest[i + 1] == '"') {
          argument += '"';
          ++i;
        } else {
          ++i;
          break;
        }
      }
    } else {
      while (i < rest.size() && rest[i] != ' ') argument += rest[i++];
    }
    out.push_back(std::move(argument));
  }
}

class typesetter {
 public:
  explicit typesetter(std::vector<std::string>* faults) : faults_(faults) {}

  void line(std::string_view l, int number) {
    number_ = number;
    // Comments start with a dot as well, so they are dropped before the request test, which would
    // report them inside a usage section.
    if (l.starts_with(".\\\"")) return;
    if (!l.empty() && (l.front() == '.' || l.front() == '\'')) {
      request(l.substr(1));
      return;
    }
    // Tested before the faults below, so other sections, and whatever precedes the first .SH, may
    // hold any text.
    if (!in_usage_) return;
    if (l.empty() || l.front() == ' ') {
      fault("a blank line, or a line starting with a blank");
      return;
    }
    text(plain(l));
  }

  std::string finish() {
    flush();
    std::string out;
    for (const std::string& l : lines_) out.append(l).append("\n");
    return out;
  }

 private:
  void request(std::string_view l) {
    const auto blank = l.find(' ');
    const std::string_view name = l.substr(0, blank);
    // Without this test npos + 1 would wrap to 0 and make the request's own name its argument.
    const std::string_view rest = blank == std::string_view::npos ? "" : l.substr(blank + 1);
    if (name == "SH") {
      // Has to come before synopsis_ changes: the text still held belongs to the section that ends
      // here and is set by its rules.
      flush();
      std::string title;
      for (const std::string& a : arguments(rest)) title += (title.empty() ? "" : " ") + a;
      in_usage_ = one_of(title, usage_sections);
      synopsis_ = title == "SYNOPSIS";
      blank_before_ = false;
      last_plain_ = false;
      if (in_usage_ && !synopsis_) {
        for (std::size_t i = 1; i < title.size(); ++i)
          if (title[i] >= 'A' && title[i] <= 'Z')
            title[i] = static_cast<char>(title[i] - 'A' + 'a');
        lines_.emplace_back();
        lines_.push_back(title + ":");
      }
      return;
    }
    if (!in_usage_) return;
    if (name == "TP") {
      flush();
      // A list after a paragraph stands apart from it.
      blank_before_ = blank_before_ || last_plain_;
      expect_tag_ = true;
    } else if (name == "PP" || name == "P" || name == "LP") {
      flush();
      // Set after flush(), which would otherwise put the empty line above the paragraph just ended
      // and clear the flag.
      blank_before_ = true;
    } else if (name == "br") {
      flush();
    } else if (one_of(name, font_requests)) {
      const std::vector<std::string> words = arguments(rest);
      if (words.empty()) {
        fault(std::string(".").append(name).append(" with nothing after it on its line"));
        return;
      }
      std::string joined;
      // .B and .I set their words apart; the others run theirs together, alternating fonts.
      const bool one_font = name.size() == 1;
      for (const std::string& w : words) joined += (one_font && !joined.empty() ? " " : "") + w;
      text(plain(joined));
    } else {
      fault(std::string("the request .").append(name).append(" is not one the usage text knows"));
    }
  }

  // The text of a line without its escapes.
  std::string plain(std::string_view s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
      if (s[i] != '\\') {
        out += s[i];
        continue;
      }
      const char next = i + 1 < s.size() ? s[i + 1] : '\0';
      if (next == 'f' && i + 2 < s.size() && std::string_view("BIRP").find(s[i + 2]) != npos) {
        i += 2;
      } else if (next == '-' || next == 'e' || next == '&') {
        if (next != '&') out += next == '-' ? '-' : '\\';
        ++i;
      } else {
        fault(std::string("the escape \\")
                  .append(1, next)
                  .append(" is not one the usage text knows"));
        ++i;
      }
    }
    return out;
  }

  void text(std::string t) {
    if (expect_tag_) {
      tag_ = std::move(t);
      has_tag_ = true;
      expect_tag_ = false;
    } else {
      paragraph_ += (paragraph_.empty() ? "" : " ") + t;
    }
  }

  void flush() {
    // Returning here leaves blank_before_ as it is, so .PP followed at once by .TP still gives one
    // empty line.
    if (!has_tag_ && paragraph_.empty()) return;
    if (synopsis_) {
      // Synopsis forms are not wrapped; emit() reports one that is too wide. Both prefixes take 7
      // columns, which lines the forms up.
      emit((first_synopsis_ ? "usage: " : "       ") + paragraph_);
      first_synopsis_ = false;
    } else {
      if (blank_before_) lines_.emplace_back();
      blank_before_ = false;
      const std::string body(body_column, ' ');
      last_plain_ = !has_tag_;
      if (has_tag_) {
        std::string first = "  " + tag_;
        // Two blanks have to fit between the tag and column 19, so a tag may take 15 columns.
        // --script FILE takes 13 and is padded with 4 blanks; --a-very-long-option takes 20 and
        // gets a line of its own.
        if (columns(first) + 2 <= body_column) {
          first.append(body_column - columns(first), ' ');
        } else {
          emit(first);
          first = body;
        }
        wrap(first, body);
      } else {
        wrap("  ", "  ");
      }
    }
    tag_.clear();
    has_tag_ = false;
    paragraph_.clear();
  }

  // Sets the paragraph in lines of at most widest_line columns, the first after `first`, the
  // others after `next`.
  void wrap(const std::string& first, const std::string& next) {
    std::string l = first;
    bool words = false;
    std::size_t i = 0;
    while (i < paragraph_.size()) {
      const auto end = std::min(paragraph_.find(' ', i), paragraph_.size());
      const std::string_view word = std::string_view(paragraph_).substr(i, end - i);
      i = end + 1;
      if (word.empty()) continue;
      // On a fresh line `words` is false, so a word too long for the width is placed there anyway,
      // with no wordless line before it, and emit() reports it.
      if (words && columns(l) + 1 + columns(word) > widest_line) {
        emit(l);
        l = next;
        words = false;
      }
      l.append(words ? " " : "").append(word);
      words = true;
    }
    while (!l.empty() && l.back() == ' ') l.pop_back();
    emit(l);
  }

  void emit(std::string l) {
    if (columns(l) > widest_line)
      fault("a usage line wider than " + std::to_string(widest_line) + " columns: " + l);
    lines_.push_back(std::move(l));
  }

  void fault(const std::string& why) {
    // number_ is the input line being read when the fault is found, so a line that is too wide
    // carries the number of the request that flushed it, or of the last line.
    if (faults_ != nullptr) faults_->push_back("line " + std::to_string(number_) + ": " + why);
  }

  static constexpr auto npos = std::string_view::npos;
  std::vector<std::string>* faults_;
  std::vector<std::string> lines_;
  std::string tag_, paragraph_;
  int number_ = 0;
  bool in_usage_ = false, synopsis_ = false, first_synopsis_ = true;
  bool expect_tag_ = false, has_tag_ = false, blank_before_ = false, last_plain_ = false;
};

}  // namespace

std::string usage_from_manual(std::string_view roff, std::vector<std::string>* faults) {
  typesetter t(faults);
  int number = 0;
  // A newline at the very end starts no further line; an empty one there would be a fault in a
  // usage section.
  for (std::size_t start = 0; start < roff.size();) {
    const auto end = std::min(roff.find('\n', start), roff.size());
    t.line(roff.substr(start, end - start), ++number);
    start = end + 1;
  }
  return t.finish();
}

std::string_view manual_page() { return chaoslab::manual_page_text; }

const std::string& usage() {
  // Built on the first call and kept until the program exits, so the reference stays valid. No
  // list is passed, so faults go unreported here.
  static const std::string text = usage_from_manual(manual_page());
  return text;
}

}  // namespace display
