#include "display/script/script.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "platform/font.h"
#include "platform/machine.h"
#include "platform/pace.h"

namespace display {

namespace {

struct named_key {
  std::string_view name;
  std::string_view bytes;
};

using platform::keys::extended;
const std::array<named_key, 25>& key_names() {
  namespace k = platform::keys;
  static const std::string up = extended(k::up), down = extended(k::down), left = extended(k::left),
                           right = extended(k::right), home = extended(k::home),
                           end = extended(k::end), pgup = extended(k::page_up),
                           pgdn = extended(k::page_down), ins = extended(k::insert),
                           del = extended(k::del);
  static const std::array<std::string, 10> f = [] {
    std::array<std::string, 10> keys;
    for (int i = 0; i < 10; ++i) keys[i] = extended(static_cast<std::uint8_t>(k::f1 + i));
    return keys;
  }();
  static const std::array<named_key, 25> names = {{
      {"enter", "\r"}, {"esc", "\x1b"}, {"space", " "}, {"backspace", "\b"}, {"tab", "\t"},
      {"up", up},      {"down", down},  {"left", left}, {"right", right},    {"home", home},
      {"end", end},    {"pgup", pgup},  {"pgdn", pgdn}, {"ins", ins},        {"del", del},
      {"f1", f[0]},    {"f2", f[1]},    {"f3", f[2]},   {"f4", f[3]},        {"f5", f[4]},
      {"f6", f[5]},    {"f7", f[6]},    {"f8", f[7]},   {"f9", f[8]},        {"f10", f[9]},
  }};
  return names;
}

// The next code point of UTF-8 text, or -1 for a malformed sequence.
long next_code_point(std::string_view text, std::size_t& i) {
  const auto byte = [&](std::size_t at) { return static_cast<unsigned char>(text[at]); };
  const unsigned char first = byte(i);
  int length = first < 0x80         ? 1
               : (first >> 5) == 6  ? 2
               : (first >> 4) == 14 ? 3
               : (first >> 3) == 30 ? 4
                                    : 0;
  if (length == 0 || i + static_cast<std::size_t>(length) > text.size()) {
    ++i;
    return -1;
  }
  long cp = length == 1 ? first : first & (0x7f >> length);
  for (int n = 1; n < length; ++n) {
    const unsigned char b = byte(i + static_cast<std::size_t>(n));
    if ((b >> 6) != 2) {
      i += static_cast<std::size_t>(n);
      return -1;
    }
    cp = (cp << 6) | (b & 0x3f);
  }
  i += static_cast<std::size_t>(length);
  static constexpr long smallest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (cp < smallest[length] || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff)) return -1;
  return cp;
}

std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

bool blank(char c) { return c == ' ' || c == '\t'; }

std::string_view trim(std::string_view s) {
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  return s;
}

// The rest of an idle, wait or speed line, without a trailing comment.
std::string_view without_comment(std::string_view rest) {
  const auto hash = rest.find('#');
  return trim(hash == std::string_view::npos ? rest : rest.substr(0, hash));
}

bool all_digits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char d) { return d >= '0' && d <= '9'; });
}

// Whether the last word of a png line is a number (a sign, digits, a point): the width it asks
// for, which only whole numbers of pixels in range are; "-5" or "1.5" must not become a file name.
bool numeric(std::string_view s) {
  if (!s.empty() && (s.front() == '-' || s.front() == '+')) s.remove_prefix(1);
  const auto point = s.find('.');
  const std::string_view whole = s.substr(0, point);
  const std::string_view part = point == std::string_view::npos ? "" : s.substr(point + 1);
  return (all_digits(whole) || whole.empty()) && (all_digits(part) || part.empty()) &&
         !(whole.empty() && part.empty());
}

// The width a png line asks for, or 0 when it is out of range or no whole number.
int width_of(std::string_view digits) {
  if (!all_digits(digits)) return 0;
  int value = 0;
  for (char d : digits) {
    value = value * 10 + (d - '0');
    if (value > widest_png_width) return 0;
  }
  return value < narrowest_png_width ? 0 : value;
}

// The characters of text as a message shows them: each one as it is, or the escape that stands
// for a control character or a byte that is not UTF-8.
std::vector<std::string> shown_characters(std::string_view text) {
  std::vector<std::string> shown;
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t from = i;
    const long cp = next_code_point(text, i);
    char escape[24] = "";
    if (cp < 0) {
      i = from + 1;  // each byte of a broken sequence on its own
      std::snprintf(escape, sizeof escape, "\\x%02x", static_cast<unsigned char>(text[from]));
    } else if (cp == 0x1b) {
      std::snprintf(escape, sizeof escape, "\\e");
    } else if (cp == '\r' || cp == '\n' || cp == '\t') {
      std::snprintf(escape, sizeof escape, "\\%c", cp == '\r' ? 'r' : cp == '\n' ? 'n' : 't');
    } else if (cp < 32 || cp == 127) {
      std::snprintf(escape, sizeof escape, "\\x%02lx", cp);
    } else if (cp >= 0x80 && cp < 0xa0) {
      std::snprintf(escape, sizeof escape, "\\u%04lx", cp);
    }
    shown.emplace_back(escape[0] != '\0' ? std::string_view(escape) : text.substr(from, i - from));
  }
  return shown;
}

// How many characters a shown character takes: an escape its length, any other one.
std::size_t width_of_shown(const std::string& c) { return c.front() == '\\' ? c.size() : 1; }

// A character takes at most four bytes: more than that many bytes a character are cut anyway,
// and need not be looked at.
std::size_t bytes_enough(std::size_t longest) { return 4 * longest + 4; }

}  // namespace

std::string shown(std::string_view text, std::size_t longest) {
  const std::vector<std::string> characters =
      shown_characters(text.substr(0, bytes_enough(longest)));
  std::size_t total = 0;
  for (const std::string& c : characters) total += width_of_shown(c);
  std::string out;
  if (total <= longest) {
    for (const std::string& c : characters) out += c;
    return out;
  }
  std::size_t used = 3;  // the "..."
  for (const std::string& c : characters) {
    if (used + width_of_shown(c) > longest) break;
    used += width_of_shown(c);
    out += c;
  }
  return out + "...";
}

std::string shown_path(std::string_view path, std::size_t longest) {
  const std::size_t enough = bytes_enough(longest);
  const std::vector<std::string> characters =
      shown_characters(path.size() > enough ? path.substr(path.size() - enough) : path);
  std::size_t total = 0;
  for (const std::string& c : characters) total += width_of_shown(c);
  std::size_t first = 0;
  if (total > longest) {
    std::size_t used = 3;
    first = characters.size();
    while (first > 0 && used + width_of_shown(characters[first - 1]) <= longest)
      used += width_of_shown(characters[--first]);
  }
  std::string out = first > 0 ? "..." : "";
  for (std::size_t i = first; i < characters.size(); ++i) out += characters[i];
  return out;
}

std::string output_path(std::string_view folder, std::string_view file) {
  while (folder.size() > 1 && folder.back() == '/') folder.remove_suffix(1);
  if (folder.empty() || folder == ".") return std::string(file);
  return std::string(folder) + (folder.back() == '/' ? "" : "/") + std::string(file);
}

bool parse_keys(std::string_view text, std::string& bytes, std::string& error) {
  bytes.clear();
  for (std::size_t i = 0; i < text.size();) {
    if (text[i] == '{') {
      if (i + 1 < text.size() && text[i + 1] == '{') {
        bytes.push_back('{');
        i += 2;
        continue;
      }
      const auto close = text.find('}', i);
      if (close == std::string_view::npos) {
        error = "a '{' without its '}' (type {{ for a brace)";
        return false;
      }
      const std::string name = lower(text.substr(i + 1, close - i - 1));
      bool found = false;
      for (const named_key& k : key_names())
        if (k.name == name) {
          bytes.append(k.bytes);
          found = true;
          break;
        }
      if (!found) {
        error = "unknown key {" + shown(text.substr(i + 1, close - i - 1)) + "}";
        return false;
      }
      i = close + 1;
      continue;
    }
    const long cp = next_code_point(text, i);
    if (cp < 0) {
      error = "the text is not valid UTF-8";
      return false;
    }
    const int c = cp == 0 ? -1 : platform::cp437_from_unicode(static_cast<char32_t>(cp));
    if (c <= 0) {
      char code[24];
      std::snprintf(code, sizeof code, "U+%04lX", cp);
      error = std::string("no key types the character ") + code +
              (cp < 32 ? " (name it in braces, like {tab})" : "");
      return false;
    }
    bytes.push_back(static_cast<char>(c));
  }
  return true;
}

bool parse_rate(std::string_view text, std::uint32_t& rate, std::string& error) {
  const std::string most = std::to_string(platform::highest_pace_rate);
  if (!all_digits(text)) {
    error = "the speed is a whole number of operations a second (0 for full speed, at most " +
            most + "), not \"" + shown(text) + "\"";
    return false;
  }
  std::uint64_t value = 0;
  for (char d : text) {
    value = value * 10 + static_cast<std::uint64_t>(d - '0');
    if (value > platform::highest_pace_rate) {
      error = "the speed is at most " + most + " operations a second";
      return false;
    }
  }
  rate = static_cast<std::uint32_t>(value);
  return true;
}

std::string keys_from_text(std::string_view utf8) {
  std::string keys;
  for (std::size_t i = 0; i < utf8.size();) {
    const long cp = next_code_point(utf8, i);
    const int c = cp <= 0 ? -1 : platform::cp437_from_unicode(static_cast<char32_t>(cp));
    if (c > 0) keys.push_back(static_cast<char>(c));
  }
  return keys;
}

namespace {

// One command of the script language: its word and how the rest of its line is read into it.
// A reader returns false with why the line is refused.
struct command_form {
  std::string_view word;
  script_command::kind what;
  bool (*read)(std::string_view word, std::string_view rest, script_command& c, std::string& why);
};

bool read_type(std::string_view, std::string_view rest, script_command& c, std::string& why) {
  if (rest.empty()) {
    why = "type needs the text to type";
    return false;
  }
  return parse_keys(rest, c.keys, why);
}

bool read_wait(std::string_view, std::string_view rest, script_command& c, std::string& why) {
  const std::string_view ms = without_comment(rest);
  if (ms.empty()) {
    why = "wait needs a number of milliseconds";
    return false;
  }
  std::int64_t value = 0;
  for (char d : ms) {
    if (d < '0' || d > '9') {
      why = "wait needs a whole number of milliseconds, not \"" + shown(ms) + "\"";
      return false;
    }
    value = value * 10 + (d - '0');
    if (value > longest_wait_ms) {
      why = "wait is at most " + std::to_string(longest_wait_ms) + " ms";
      return false;
    }
  }
  c.ms = value;
  return true;
}

// The longest name a folder of the system takes for one part of a path, and for a whole path.
constexpr std::size_t longest_name_part = 255;
constexpr std::size_t longest_name = 4095;

// A file name a script may write: relative, with no ".." part, so it lands in the output folder
// or below it; no part starting with a dot, so no hidden file (a shell's settings) is touched;
// the command's own extension, so no other kind of file is replaced; and no control character,
// which a terminal would act on where a message names the file.
bool safe_file_name(std::string_view word, const std::string& file, std::string_view extension,
                    std::string& why) {
  const std::string w(word);
  if (file.empty()) {
    why = w + " needs a file name";
    return false;
  }
  for (std::size_t i = 0; i < file.size();) {
    const long cp = next_code_point(file, i);
    if (cp >= 0 && (cp < 32 || cp == 127 || (cp >= 0x80 && cp < 0xa0))) {
      why = w + "'s file name holds a control character: " + shown_path(file);
      return false;
    }
  }
  bool climbs = false, hidden = false, long_part = false;
  for (std::size_t start = 0; start <= file.size();) {
    const std::size_t slash = std::min(file.find('/', start), file.size());
    const std::string_view part = std::string_view(file).substr(start, slash - start);
    if (part == "..") climbs = true;
    if (part.size() > 1 && part.front() == '.' && part != "..") hidden = true;
    if (part.size() > longest_name_part) long_part = true;
    start = slash + 1;
  }
  if (file.front() == '/' || climbs) {
    why = w + " writes in the output folder or below it, not to " + shown_path(file);
    return false;
  }
  if (hidden) {
    why = w + " writes no hidden file: " + shown_path(file);
    return false;
  }
  if (long_part || file.size() > longest_name) {
    why = w + "'s file name is longer than a folder takes (" + std::to_string(longest_name_part) +
          " bytes a part, " + std::to_string(longest_name) + " in all): " + shown_path(file);
    return false;
  }
  if (file.size() <= extension.size() ||
      lower(std::string_view(file).substr(file.size() - extension.size())) != extension ||
      file[file.size() - extension.size() - 1] == '/') {
    why = w + " writes a " + std::string(extension) + " file, not " + shown_path(file);
    return false;
  }
  return true;
}

// A file name and, when the last word is digits, the width of the 4:3 picture.
bool read_picture(std::string_view word, std::string_view rest, script_command& c,
                  std::string& why) {
  std::string_view file = trim(rest);
  const auto gap = file.find_last_of(" \t");
  if (gap != std::string_view::npos && numeric(file.substr(gap + 1))) {
    const std::string_view digits = file.substr(gap + 1);
    c.width = width_of(digits);
    if (c.width == 0) {
      why = "the width of a " + std::string(word == "png" ? "png picture" : "recording") + " is " +
            std::to_string(narrowest_png_width) + " to " + std::to_string(widest_png_width) +
            " pixels, not " + shown(digits);
      return false;
    }
    file = trim(file.substr(0, gap));
  }
  c.file = std::string(file);
  return safe_file_name(word, c.file, c.what == script_command::kind::png ? ".png" : ".gif", why);
}

bool read_text(std::string_view word, std::string_view rest, script_command& c, std::string& why) {
  c.file = std::string(trim(rest));
  return safe_file_name(word, c.file, ".txt", why);
}

bool read_numbers(std::string_view word, std::string_view rest, script_command& c,
                  std::string& why) {
  c.file = std::string(trim(rest));
  return safe_file_name(word, c.file, ".csv", why);
}

// A command that takes nothing after it.
bool read_bare(std::string_view word, std::string_view rest, script_command&, std::string& why) {
  if (without_comment(rest).empty()) return true;
  why = std::string(word) + " takes nothing after it";
  return false;
}

bool read_caption(std::string_view, std::string_view rest, script_command& c, std::string& why) {
  const std::string_view text = trim(rest);
  if (text.size() > longest_caption) {
    why = "a caption is at most " + std::to_string(longest_caption) + " bytes";
    return false;
  }
  for (std::size_t i = 0; i < text.size();) {
    const long cp = next_code_point(text, i);
    if (cp < 32 || cp == 127) {
      why = cp < 0 ? "the caption is not valid UTF-8" : "a caption holds no control characters";
      return false;
    }
  }
  c.text = std::string(text);
  return true;
}

// The next word of the line as a whole number from lo to hi, taken off the front of rest; false
// with why for anything else.
bool read_whole(std::string_view& rest, int lo, int hi, const std::string& what, int& value,
                std::string& why) {
  rest = trim(rest);
  std::size_t end = 0;
  while (end < rest.size() && !blank(rest[end])) ++end;
  const std::string_view word = rest.substr(0, end);
  const bool negative = !word.empty() && word.front() == '-';
  const std::string_view digits = negative ? word.substr(1) : word;
  bool ok = all_digits(digits) && digits.size() <= 6;
  long number = 0;
  if (ok) {
    for (char d : digits) number = number * 10 + (d - '0');
    if (negative) number = -number;
    ok = number >= lo && number <= hi;
  }
  if (!ok) {
    why = what + " is a whole number from " + std::to_string(lo) + " to " + std::to_string(hi) +
          (word.empty() ? "" : ", not " + shown(word));
    return false;
  }
  value = static_cast<int>(number);
  rest.remove_prefix(end);
  return true;
}

bool read_click(std::string_view word, std::string_view rest, script_command& c, std::string& why) {
  std::string_view numbers = without_comment(rest);
  const std::string w(word);
  if (!read_whole(numbers, 0, 639, w + "'s X", c.x, why) ||
      !read_whole(numbers, 0, 349, w + "'s Y", c.y, why))
    return false;
  if (trim(numbers).empty()) return true;
  why = w + " takes X and Y only";
  return false;
}

bool read_press(std::string_view word, std::string_view rest, script_command& c, std::string& why) {
  std::string_view numbers = without_comment(rest);
  if (!read_whole(numbers, 0, 639, "press's X", c.x, why) ||
      !read_whole(numbers, 0, 349, "press's Y", c.y, why))
    return false;
  const std::string_view button = trim(numbers);
  if (button.empty() || button == "left") {
    c.button = 1;
  } else if (button == "right") {
    c.button = 3;
  } else {
    why = std::string(word) + "'s button is left or right, not " + shown(button);
    return false;
  }
  return true;
}

bool read_wheel(std::string_view, std::string_view rest, script_command& c, std::string& why) {
  std::string_view number = without_comment(rest);
  if (!read_whole(number, -127, 127, "wheel's N", c.steps, why)) return false;
  if (trim(number).empty()) return true;
  why = "wheel takes one number";
  return false;
}

bool read_speed(std::string_view, std::string_view rest, script_command& c, std::string& why) {
  const std::string_view rate = without_comment(rest);
  if (!rate.empty()) return parse_rate(rate, c.rate, why);
  why = "speed needs a number of operations a second (0 for full speed)";
  return false;
}

// Every command the runner takes, in the order the manual lists them.
using k = script_command::kind;
constexpr command_form command_forms[] = {
    {"type", k::type, read_type},          {"idle", k::idle, read_bare},
    {"wait", k::wait, read_wait},          {"png", k::png, read_picture},
    {"text", k::text, read_text},          {"speed", k::speed, read_speed},
    {"click", k::click, read_click},       {"doubleclick", k::double_click, read_click},
    {"wheel", k::wheel, read_wheel},       {"press", k::press, read_press},
    {"release", k::release, read_bare},    {"record", k::record, read_picture},
    {"stop", k::stop, read_bare},          {"pause", k::pause, read_bare},
    {"caption", k::caption, read_caption}, {"numbers", k::numbers, read_numbers},
};

std::string command_words() {
  std::vector<std::string_view> words;
  for (const command_form& f : command_forms) words.push_back(f.word);
  return listed(words);
}

}  // namespace

std::string listed(std::span<const std::string_view> words) {
  std::string out;
  for (std::size_t i = 0; i < words.size(); ++i) {
    if (i > 0) out.append(i + 1 == words.size() ? " and " : ", ");
    out.append(words[i]);
  }
  return out;
}

std::vector<platform::mouse_event> script_mouse_events(const script_command& c,
                                                       script_pointer& pointer) {
  using kind = platform::mouse_event::kind;
  switch (c.what) {
    case script_command::kind::wheel:
      return {{kind::wheel, pointer.x, pointer.y, 0, c.steps}};
    case script_command::kind::press:
      pointer = {c.x, c.y, c.button};
      return {{kind::click, c.x, c.y, c.button, 0}};
    case script_command::kind::release: {
      const int button = pointer.held == 0 ? 1 : pointer.held;
      pointer.held = 0;
      return {{kind::release, pointer.x, pointer.y, button, 0}};
    }
    default:
      pointer = {c.x, c.y, 0};
      return {{c.what == script_command::kind::click ? kind::click : kind::double_click, c.x, c.y,
               1, 0},
              {kind::release, c.x, c.y, 1, 0}};
  }
}

std::string_view command_word(script_command::kind what) {
  for (const command_form& f : command_forms)
    if (f.what == what) return f.word;
  return "";
}

bool parse_script(std::string_view text, std::vector<script_command>& commands,
                  std::string& error) {
  commands.clear();
  int number = 0;
  // An editor's UTF-8 byte-order mark is no part of the first command.
  std::size_t start = text.substr(0, 3) == "\xef\xbb\xbf" ? 3 : 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    start = end + 1;
    ++number;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const std::string_view content = trim(line);
    if (content.empty() || content.front() == '#') continue;

    const auto fail = [&](const std::string& why) {
      error = "line " + std::to_string(number) + ": " + why;
      return false;
    };
    std::size_t word_start = 0;
    while (blank(line[word_start])) ++word_start;
    std::size_t word_end = word_start;
    while (word_end < line.size() && !blank(line[word_end])) ++word_end;
    const std::string_view word = line.substr(word_start, word_end - word_start);
    // The text to type starts after exactly one blank, so leading spaces can be typed too.
    const std::string_view rest =
        word_end < line.size() ? line.substr(word_end + 1) : std::string_view();

    const auto form = std::find_if(std::begin(command_forms), std::end(command_forms),
                                   [&](const command_form& f) { return f.word == word; });
    if (form == std::end(command_forms))
      return fail("unknown command \"" + shown(word) + "\" (the commands are " + command_words() +
                  ")");
    script_command c;
    c.line = number;
    c.what = form->what;
    std::string why;
    if (!form->read(word, rest, c, why)) return fail(why);
    commands.push_back(std::move(c));
  }
  return true;
}

}  // namespace display
