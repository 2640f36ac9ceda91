// The files a program keeps, in the page: the browser's local storage for the page's address, one
// item a file ("chaoslab/places.txt"), so a student finds a kept place again on the next visit.
// Where the browser refuses storage (private windows may), nothing is kept and the program says so.

#include <optional>
#include <string>

#include "web/page_host.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#include <emscripten/threading.h>

#include <type_traits>

// clang-format off
// The item's length in bytes; -1 when there is none, -2 when the browser refuses to tell.
EM_JS(int, chaoslab_kept_length, (const char* name), {
  try {
    const text = window.localStorage.getItem("chaoslab/" + UTF8ToString(name));
    return text === null ? -1 : lengthBytesUTF8(text);
  } catch (e) {
    return -2;
  }
});

EM_JS(void, chaoslab_kept_read, (const char* name, char* out, int size), {
  try {
    stringToUTF8(window.localStorage.getItem("chaoslab/" + UTF8ToString(name)) || "", out, size);
  } catch (e) {
    stringToUTF8("", out, size);
  }
});

EM_JS(int, chaoslab_kept_write, (const char* name, const char* text), {
  try {
    window.localStorage.setItem("chaoslab/" + UTF8ToString(name), UTF8ToString(text));
    return 1;
  } catch (e) {
    return 0;
  }
});

// Read and written back in one turn of the page, so nothing else comes between.
EM_JS(int, chaoslab_kept_append, (const char* name, const char* line), {
  try {
    const key = "chaoslab/" + UTF8ToString(name);
    let text = window.localStorage.getItem(key) || "";
    if (text !== "" && !text.endsWith("\n")) text += "\n";
    window.localStorage.setItem(key, text + UTF8ToString(line) + "\n");
    return 1;
  } catch (e) {
    return 0;
  }
});
// clang-format on

namespace {

// The browser's storage is the page's: in the worker build each call runs on the page's thread,
// the program's thread waiting for its answer.
template <typename R, typename... A>
R on_page([[maybe_unused]] EM_FUNC_SIGNATURE sig, R (*f)(A...), A... args) {
#ifdef __EMSCRIPTEN_PTHREADS__
  const int r =
      emscripten_sync_run_in_main_runtime_thread(sig, reinterpret_cast<void*>(f), args...);
  if constexpr (!std::is_void_v<R>) return static_cast<R>(r);
#else
  return f(args...);
#endif
}

}  // namespace
#endif

namespace web {

namespace {
constexpr const char* refused = "the browser keeps nothing for this page";
}  // namespace

std::optional<std::string> page_host::read_kept_file(const std::string& name, std::string& why) {
  why.clear();
#ifdef __EMSCRIPTEN__
  const int length = on_page(EM_FUNC_SIG_II, chaoslab_kept_length, name.c_str());
  if (length == -2) why = refused;
  if (length < 0) return std::nullopt;
  std::string text(static_cast<std::size_t>(length) + 1, '\0');
  on_page(EM_FUNC_SIG_VIII, chaoslab_kept_read, name.c_str(), text.data(), length + 1);
  text.resize(static_cast<std::size_t>(length));
  return text;
#else
  (void)name;
  return std::nullopt;
#endif
}

bool page_host::append_kept_line(const std::string& name, const std::string& line,
                                 std::string& text, std::string& why) {
#ifdef __EMSCRIPTEN__
  if (on_page(EM_FUNC_SIG_III, chaoslab_kept_append, name.c_str(), line.c_str()) != 0) {
    text = read_kept_file(name, why).value_or("");
    return true;
  }
  why = refused;
#else
  (void)name;
  (void)line;
  (void)text;
  why = "no files are kept here";
#endif
  return false;
}

bool page_host::write_kept_file(const std::string& name, const std::string& text,
                                std::string& why) {
#ifdef __EMSCRIPTEN__
  if (on_page(EM_FUNC_SIG_III, chaoslab_kept_write, name.c_str(), text.c_str()) != 0) return true;
  why = refused;
#else
  (void)name;
  (void)text;
  why = "no files are kept here";
#endif
  return false;
}

}  // namespace web
