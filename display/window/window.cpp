#include "display/window/window.h"

#include <SDL.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "display/finish_signals.h"
#include "display/pictures/area_scaler.h"
#include "display/pictures/area_scaler_renderer.h"
#include "display/pictures/changed_box.h"
#include "display/pictures/picture.h"
#include "display/pictures/recorder.h"
#include "display/pictures/screenshot.h"
#include "display/script/headless_runner.h"
#include "display/script/lesson_player.h"
#include "display/script/numbers_request.h"
#include "display/script/script.h"
#include "display/window/bell.h"
#include "display/window/change_watch.h"
#include "display/window/desktop.h"
#include "display/window/key_codes.h"
#include "display/window/mouse.h"
#include "display/window/pace_keys.h"
#include "display/window/program_process.h"
#include "display/window/x_errors.h"
#include "platform/clock.h"
#include "platform/keys.h"
#include "platform/machine.h"

namespace display {

namespace {

using platform::screen_height;
using platform::screen_width;

std::int64_t now_us() {
  return std::chrono::duration_cast<std::chrono::microseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// The text cursor shows for this long, then hides for as long, as on the machine's text screen.
constexpr std::int64_t blink_half_period_us = 267000;
// A message in the title bar (where a screenshot went) stays this long.
constexpr std::int64_t title_message_us = 4000000;
// How long Ctrl+F7 waits for the program to write its numbers; a program that looks at the
// keyboard answers within a frame.
constexpr std::int64_t numbers_wait_us = 2000000;

// CHAOSLAB_TRACE=1 prints when keys arrive and frames are shown, for measuring latency.
bool tracing() {
  static const bool on = [] {
    const char* t = std::getenv("CHAOSLAB_TRACE");
    return t != nullptr && *t != '\0' && std::strcmp(t, "0") != 0;
  }();
  return on;
}

void trace(const char* what, const std::string& detail = "") {
  if (!tracing()) return;
  std::fprintf(stderr, "chaoslab: trace %.3f ms %s %s\n", static_cast<double>(now_us()) / 1000.0,
               what, detail.c_str());
}

// SDL for the life of the display.
struct sdl_session {
  bool ok = false;
  explicit sdl_session(Uint32 flags) { ok = SDL_Init(flags) == 0; }
  ~sdl_session() { SDL_Quit(); }
};

// The default window: as large as the desktop allows at 4:3, a whole multiple of 640 x 480 when
// one comes close to that.
void default_size(int& width, int& height) {
  SDL_Rect usable{0, 0, 1024, 768};
  SDL_GetDisplayUsableBounds(0, &usable);
  // Room for the title bar and frame that the window manager adds.
  const int room_w = std::max(320, usable.w - 16), room_h = std::max(240, usable.h - 56);
  int w = std::min(room_w, room_h * 4 / 3);
  const int k = w / 640;
  if (k >= 1 && k * 640 * 100 >= w * 85) {
    width = 640 * k;
    height = 480 * k;
    return;
  }
  width = w;
  height = w * 3 / 4;
}

class window {
 public:
  window(platform::video_memory& vm, program_process& program, std::string name,
         lesson_player* lesson)
      : vm_(vm),
        program_(program),
        name_(std::move(name)),
        frame_(screen_width * screen_height),
        shown_(screen_width * screen_height),
        lesson_(lesson) {}

  ~window() {
    if (watcher_.joinable()) watcher_.join();
    changes_.reset();
    if (converted_ != nullptr) SDL_FreeSurface(converted_);
    if (shown_surface_ != nullptr) SDL_FreeSurface(shown_surface_);
    drop_averaged();
    gpu_.drop();  // before the renderer that owns its textures
    if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
    if (window_ != nullptr) SDL_DestroyWindow(window_);
  }

  bool open(std::string& error) {
    int w = 0, h = 0;
    default_size(w, h);
    window_ = SDL_CreateWindow(name_.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                               SDL_WINDOW_RESIZABLE);
    if (window_ == nullptr) {
      error = SDL_GetError();
      return false;
    }
    SDL_SetWindowMinimumSize(window_, 320, 240);
    shown_surface_ = SDL_CreateRGBSurfaceWithFormatFrom(
        shown_.data(), screen_width, screen_height, 32, screen_width * 4, SDL_PIXELFORMAT_RGB888);
    if (shown_surface_ == nullptr) {
      error = SDL_GetError();
      return false;
    }
    // The renderer scales the picture where it keeps the strokes' weights (area_scaler_renderer.h);
    // without one the window's own surface takes the CPU's averaging.
    renderer_ = SDL_CreateRenderer(window_, -1, 0);
    if (renderer_ == nullptr) trace("no renderer", SDL_GetError());
    program_ended_event_ = SDL_RegisterEvents(2);
    changes_ = std::make_unique<change_watch>(vm_, program_ended_event_ + 1);
    read_refresh_rate();
    SDL_StartTextInput();
    return true;
  }

  // Shows the program until it ends or the window closes; returns the exit code.
  int run() {
    watch_program();
    last_present_ = now_us() - frame_us_;
    blink_epoch_ = last_activity_ = now_us();
    for (;;) {
      const std::int64_t now = now_us();
      std::int64_t wait_us = std::min(next_check(now), lesson_due_) - now;
      // Standing still, the window sleeps until the blink or news of a change.
      const bool asleep = still(now) && !changes_->fall_asleep(shown_counter_);
      if (still(now) && !asleep) wait_us = 0;
      const int timeout_ms = wait_us > 0 ? static_cast<int>((wait_us + 999) / 1000) : 0;
      SDL_Event e;
      if (SDL_WaitEventTimeout(&e, timeout_ms) != 0) {
        handle(e);
        while (!quit_ && SDL_PollEvent(&e) != 0) handle(e);
      }
      if (asleep) changes_->wake();
      if (quit_ || caught_signal() != 0) {
        finish_recordings();
        return 0;
      }
      if (program_gone_ && !program_.alive()) {
        finish_recordings();
        return ended();
      }
      frame(now_us());
    }
  }

 private:
  // While the screen stands still the display sleeps: until the cursor's blink, a window event,
  // or the program's news that it drew something (change_watch.h), and at the longest for
  // still_check_us, for a program that draws a long while without ever blocking. A key brings
  // quick looks for a moment, so the answer to it shows as soon as the program has drawn it.
  static constexpr std::int64_t still_after_us = 1000000;
  static constexpr std::int64_t still_check_us = 250000;
  static constexpr std::int64_t quick_check_us = 2000;
  static constexpr std::int64_t quick_for_us = 200000;

  bool still(std::int64_t now) const {
    return !pending_ && now >= quick_until_ && !stale_ && now - last_activity_ >= still_after_us &&
           !recording_.recording();
  }

  std::int64_t next_check(std::int64_t now) const {
    if (pending_)
      return now < last_present_ + frame_us_ ? last_present_ + frame_us_ : now + quick_check_us;
    if (now < quick_until_) return now + quick_check_us;
    if (!still(now)) return now + frame_us_;
    std::int64_t due = now + still_check_us;
    if (vm_.mode == 0 && vm_.cursor_visible != 0) {
      const std::int64_t toggle =
          blink_epoch_ + ((now - blink_epoch_) / blink_half_period_us + 1) * blink_half_period_us;
      due = std::min(due, toggle);
    }
    return due;
  }

  // A thread that waits for the program to end and wakes the window loop when it does, so the
  // loop never has to ask.
  void watch_program() {
    const pid_t pid = program_.pid();
    const Uint32 event = program_ended_event_;
    watcher_ = std::thread([pid, event] {
      siginfo_t info{};
      while (waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT) != 0 &&
             errno == EINTR) {
      }
      SDL_Event e{};
      e.type = event;
      SDL_PushEvent(&e);
    });
  }

  // The window closes or the program ended: a recording gets its last frame's real length, and the
  // user is told where it went, since the title that said so is gone.
  void finish_recordings() {
    const std::int64_t now = now_us();
    if (recording_.recording()) {
      std::string error;
      if (recording_.stop(now, error))
        std::printf("chaoslab: recording saved to %s\n", recording_.path().c_str());
      else
        std::fprintf(stderr, "chaoslab: %s\n", error.c_str());
    }
    if (lesson_ != nullptr) {
      if (const std::string said = lesson_->end_recording(now); !said.empty())
        std::printf("chaoslab: %s\n", said.c_str());
    }
    std::fflush(stdout);
  }

  int ended() {
    if (program_.crashed())
      std::fprintf(stderr, "chaoslab: %s %s\n", running_name(vm_, name_).c_str(),
                   program_.crash_reason().c_str());
    return program_.exit_code();
  }

  void read_refresh_rate() {
    SDL_DisplayMode mode{};
    const int index = SDL_GetWindowDisplayIndex(window_);
    int hz = SDL_GetCurrentDisplayMode(index < 0 ? 0 : index, &mode) == 0 ? mode.refresh_rate : 0;
    if (hz < 24 || hz > 1000) hz = 60;
    frame_us_ = (1000000 + hz - 1) / hz;
  }

  void handle(const SDL_Event& e) {
    switch (e.type) {
      case SDL_QUIT:
        quit_ = true;
        break;
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_DISPLAY_CHANGED) read_refresh_rate();
        if (e.window.event == SDL_WINDOWEVENT_CLOSE) quit_ = true;
        stale_ = true;  // resized, exposed, shown: draw it all again
        break;
      case SDL_RENDER_TARGETS_RESET:
      case SDL_RENDER_DEVICE_RESET:
        out_w_ = -1;  // the textures are lost: make them again
        stale_ = true;
        break;
      case SDL_KEYDOWN:
        key_down(e.key);
        break;
      case SDL_TEXTINPUT:
        // The text of a display key (a pace key's "-", "=" or "0") is not the program's, nor is
        // any while a lesson plays.
        if (!drop_text_ && !lesson_playing()) type(keys_from_text(e.text.text));
        drop_text_ = false;
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP:
      case SDL_MOUSEMOTION:
      case SDL_MOUSEWHEEL:
        // Only to a program that reads the mouse; a full ring drops it, as it drops keys.
        // While a lesson plays, no stray click is the program's.
        if (const auto m = mouse_event_of(e, scaler_.place()); m && !lesson_playing())
          platform::push_mouse(vm_, *m);
        break;
      default:
        if (e.type == program_ended_event_) program_gone_ = true;
        break;
    }
  }

  void key_down(const SDL_KeyboardEvent& key) {
    drop_text_ = false;
    const bool alt = (key.keysym.mod & KMOD_ALT) != 0;
    const bool ctrl = (key.keysym.mod & KMOD_CTRL) != 0;
    // The display's own keys never reach the program.
    if (alt && (key.keysym.scancode == SDL_SCANCODE_RETURN ||
                key.keysym.scancode == SDL_SCANCODE_KP_ENTER)) {
      if (key.repeat == 0) toggle_full_screen();
      return;
    }
    if (ctrl && key.keysym.scancode == SDL_SCANCODE_F5) {
      if (key.repeat == 0)
        show_message(save_screenshot(vm_, screenshot_directory(), running_name(vm_, name_)));
      return;
    }
    if (ctrl && key.keysym.scancode == SDL_SCANCODE_F7) {
      if (key.repeat == 0) show_message(save_numbers());
      return;
    }
    if (ctrl && key.keysym.scancode == SDL_SCANCODE_F6) {
      if (key.repeat == 0)
        show_message(start_or_stop(recording_, vm_, screenshot_directory(),
                                   running_name(vm_, name_), now_us()));
      return;
    }
    if (pace_key(key.keysym, vm_)) {
      drop_text_ = true;
      pace_title_.key_applied(vm_, now_us());
      last_activity_ = now_us();
      return;
    }
    if (alt && key.keysym.scancode == SDL_SCANCODE_TAB) return;  // the window manager's
    if (lesson_playing()) {
      // The teacher's keys steer the lesson; the program sees no key until it has ended.
      using k = lesson_player::teacher_key;
      const SDL_Scancode code = key.keysym.scancode;
      drop_text_ = true;  // its text too, should the lesson end with it
      if (key.repeat == 0 &&
          (code == SDL_SCANCODE_SPACE || code == SDL_SCANCODE_RIGHT || code == SDL_SCANCODE_ESCAPE))
        lesson_->key(code == SDL_SCANCODE_SPACE   ? k::space
                     : code == SDL_SCANCODE_RIGHT ? k::right
                                                  : k::escape,
                     now_us());
      return;
    }
    type(key_code(key.keysym));
  }

  bool lesson_playing() const { return lesson_ != nullptr && lesson_->playing(); }

  // Ctrl+F7: the running program writes its numbers table beside the screenshots.
  std::string save_numbers() {
    std::string path, error;
    const auto write = [this](const std::string& p, std::string& e) { return ask_numbers(p, e); };
    if (!write_new_file(screenshot_directory(), running_name(vm_, name_), ".csv", write, path,
                        error))
      return "numbers not saved: " + failure_reason(error);
    std::string message = "numbers saved to " + path;
    if (vm_.numbers_dropped > 0)
      message += " (the newest " + std::to_string(vm_.numbers_rows) + " rows; " +
                 std::to_string(vm_.numbers_dropped) + " older ones dropped)";
    return message;
  }

  // Asks the program for its table at `path`, never over a file there; it answers at its next
  // look at the keyboard, which the request's wake brings about when it waits for a key.
  bool ask_numbers(const std::string& path, std::string& error) {
    return display::ask_numbers(
        vm_, path, false, numbers_wait_us, [this] { return program_gone_; },
        running_name(vm_, name_), error);
  }

  void show_message(const std::string& message) {
    if (message.empty()) return;
    title_message_ = message;
    title_message_until_ = now_us() + title_message_us;
    last_activity_ = now_us();
  }

  void type(const std::string& keys) {
    if (keys.empty()) return;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(keys.data());
    for (std::size_t i = 0; i < keys.size();) {
      const std::uint32_t n = (bytes[i] == 0 && i + 1 < keys.size()) ? 2 : 1;
      platform::push_key(vm_, bytes + i, n);  // a full ring drops the key, as the machine did
      i += n;
    }
    blink_epoch_ = last_activity_ = now_us();  // the cursor shows at once while typing
    quick_until_ = blink_epoch_ + quick_for_us;
    trace("key");
  }

  void toggle_full_screen() {
    const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    if (!full) {
      SDL_GetWindowSize(window_, &windowed_w_, &windowed_h_);
      windowed_plain_ = (SDL_GetWindowFlags(window_) & SDL_WINDOW_MAXIMIZED) == 0;
    }
    SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    // Without a window manager SDL forgets the size it goes back to: say it again.
    if (full && windowed_plain_) SDL_SetWindowSize(window_, windowed_w_, windowed_h_);
    SDL_ShowCursor(full ? SDL_ENABLE : SDL_DISABLE);
    stale_ = true;
    last_activity_ = now_us();
  }

  // One look at the screen: shows what changed since the last frame, at most once a refresh.
  void frame(std::int64_t now) {
    if (lesson_ != nullptr) {
      lesson_due_ = lesson_->play(now);
      show_message(lesson_->take_message());
    }
    recording_.look(vm_, now);
    if (const std::string failure = recording_.take_failure(); !failure.empty()) {
      std::fprintf(stderr, "chaoslab: %s\n", failure.c_str());
      show_message("recording failed: " + failure_reason(failure));
    }
    update_title(now);
    if (const std::uint32_t bells = vm_.bell_counter.load(std::memory_order_relaxed);
        bells != shown_bells_) {
      shown_bells_ = bells;
      bell_.ring(now);
    }
    bell_.tick(now);

    const std::uint32_t counter = vm_.change_counter.load(std::memory_order_acquire);
    const bool cursor = vm_.mode == 0 && vm_.cursor_visible != 0 &&
                        ((now - blink_epoch_) / blink_half_period_us) % 2 == 0;
    const bool drawn = counter != shown_counter_;
    if (!stale_ && !drawn && cursor == cursor_shown_ &&
        (!cursor || (vm_.cursor_row == cursor_row_ && vm_.cursor_column == cursor_column_))) {
      pending_ = false;
      return;
    }
    pending_ = true;
    // A program that went on drawing past the last frame has been drawing since that frame: its
    // wait runs from there, so that a drawing flat out is shown at the display's refresh.
    if (drawn && change_seen_ < 0) change_seen_ = drawing_at_present_ ? last_present_ : now;
    if (now < last_present_ + frame_us_) return;  // never faster than the display refreshes
    // A program still drawing (not yet back to waiting for a key) gets up to a frame to finish,
    // so a new screen appears whole rather than half drawn.
    if (drawn && !stale_ && vm_.waiting_for_input.load(std::memory_order_relaxed) == 0 &&
        now - change_seen_ < frame_us_)
      return;
    pending_ = false;
    change_seen_ = -1;
    drawing_at_present_ = vm_.waiting_for_input.load(std::memory_order_relaxed) == 0;
    if (drawn) last_activity_ = now;
    shown_counter_ = counter;
    cursor_shown_ = cursor;
    cursor_row_ = vm_.cursor_row;
    cursor_column_ = vm_.cursor_column;
    render_screen(vm_, frame_.data());
    if (cursor) paint_cursor(vm_, frame_.data());
    const std::int64_t before = tracing() ? now_us() : 0;
    if (renderer_ != nullptr ? show_rendered() : show()) {
      last_present_ = now;
      if (tracing())
        trace("frame", running_name(vm_, name_) + " " +
                           std::to_string(static_cast<double>(now_us() - before) / 1000.0) +
                           " ms " + (on_gpu_ ? "renderer" : "averaged"));
    }
  }

  // Puts the changed part of the frame into the window; false when nothing needed showing.
  bool show() {
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    if (surface == nullptr) return false;
    const bool resized =
        surface != surface_ || surface->w != surface_w_ || surface->h != surface_h_;
    if (resized && !take(surface)) return false;
    int x0 = 0, y0 = 0, x1 = screen_width - 1, y1 = screen_height - 1;
    const bool whole = stale_ || resized;
    if (!whole && !changed_box(frame_.data(), shown_.data(), x0, y0, x1, y1)) return false;
    stale_ = false;
    // SDL found no memory: draw it all again next time.
    const auto failed = [this] {
      stale_ = true;
      return false;
    };
    const auto row = [](std::vector<std::uint32_t>& v, int y) {
      return v.begin() + static_cast<std::ptrdiff_t>(y) * screen_width;
    };
    std::copy(row(frame_, y0), row(frame_, y1 + 1), row(shown_, y0));
    SDL_Surface* source = shown_surface_;
    if (converted_ != nullptr) {
      SDL_Rect box{x0, y0, x1 - x0 + 1, y1 - y0 + 1};
      if (SDL_BlitSurface(shown_surface_, &box, converted_, &box) != 0) return failed();
      source = converted_;
    }
    if (whole) SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
    placement sent{};
    if (!scaler_.show(source, surface, x0, y0, x1, y1, sent)) return failed();
    if (whole) {
      SDL_UpdateWindowSurface(window_);
    } else {
      const SDL_Rect rect{sent.x, sent.y, sent.width, sent.height};
      SDL_UpdateWindowSurfaceRects(window_, &rect, 1);
    }
    return true;
  }

  // The changed part of the frame through the renderer, which draws the whole window each time:
  // scaled by the renderer where it keeps the strokes' weights, else averaged on the CPU into a
  // picture of the window's size whose changed part is uploaded. False when nothing needed
  // showing.
  bool show_rendered() {
    int w = 0, h = 0;
    if (SDL_GetRendererOutputSize(renderer_, &w, &h) != 0 || w <= 0 || h <= 0) return false;
    const bool resized = w != out_w_ || h != out_h_;
    if (resized && !take_rendered(w, h)) return false;
    int x0 = 0, y0 = 0, x1 = screen_width - 1, y1 = screen_height - 1;
    const bool whole = stale_ || resized;
    if (!whole && !changed_box(frame_.data(), shown_.data(), x0, y0, x1, y1)) return false;
    stale_ = false;
    const auto row = [](std::vector<std::uint32_t>& v, int y) {
      return v.begin() + static_cast<std::ptrdiff_t>(y) * screen_width;
    };
    std::copy(row(frame_, y0), row(frame_, y1 + 1), row(shown_, y0));
    bool drawn = false;
    if (on_gpu_) {
      drawn = gpu_.show(shown_.data(), y0, y1);
    } else {
      if (whole) SDL_FillRect(averaged_, nullptr, 0);
      placement sent{};
      drawn = scaler_.show(shown_surface_, averaged_, x0, y0, x1, y1, sent);
      if (drawn && sent.width > 0 && sent.height > 0) {
        const SDL_Rect rect{sent.x, sent.y, sent.width, sent.height};
        drawn = SDL_UpdateTexture(averaged_texture_, &rect,
                                  static_cast<const std::uint8_t*>(averaged_->pixels) +
                                      std::ptrdiff_t{sent.y} * averaged_->pitch + sent.x * 4,
                                  averaged_->pitch) == 0;
      }
      drawn = drawn && SDL_RenderCopy(renderer_, averaged_texture_, nullptr, nullptr) == 0;
    }
    if (!drawn) {
      // Make it all again next time.
      out_w_ = -1;
      stale_ = true;
      return false;
    }
    SDL_RenderPresent(renderer_);
    return true;
  }

  // The renderer's output at a new size: its own scaling where that keeps the strokes' weights,
  // else the CPU's averaging into a picture of that size and a texture to show it.
  bool take_rendered(int w, int h) {
    out_w_ = -1;
    drop_averaged();
    on_gpu_ = renderer_scaler::keeps_strokes(w, h) && gpu_.take(renderer_, w, h);
    if (!on_gpu_) {
      averaged_ = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGB888);
      averaged_texture_ =
          SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, w, h);
      if (averaged_ == nullptr || averaged_texture_ == nullptr || !scaler_.take(averaged_) ||
          SDL_SetTextureBlendMode(averaged_texture_, SDL_BLENDMODE_NONE) != 0)
        return false;
    }
    out_w_ = w;
    out_h_ = h;
    return true;
  }

  void drop_averaged() {
    if (averaged_texture_ != nullptr) SDL_DestroyTexture(averaged_texture_);
    if (averaged_ != nullptr) SDL_FreeSurface(averaged_);
    averaged_texture_ = nullptr;
    averaged_ = nullptr;
  }

  // A new or resized window surface: where the screen goes in it, and the screen and its
  // scaling in the window's pixel format (SDL scales only between surfaces of one format).
  bool take(SDL_Surface* surface) {
    surface_ = nullptr;
    if (converted_ != nullptr) SDL_FreeSurface(converted_);
    converted_ = nullptr;
    if (surface->format->format != SDL_PIXELFORMAT_RGB888 &&
        (converted_ = surface_like(surface, screen_width, screen_height)) == nullptr)
      return false;
    if (!scaler_.take(surface)) return false;
    surface_ = surface;
    surface_w_ = surface->w;
    surface_h_ = surface->h;
    return true;
  }

  void update_title(std::int64_t now) {
    std::string title = running_name(vm_, name_) + pace_title_.text(vm_, now);
    if (lesson_ != nullptr && !lesson_->title().empty()) title += " - " + lesson_->title();
    if (recording_.recording()) title += " - recording to " + recording_.path();
    if (!title_message_.empty()) {
      if (now < title_message_until_)
        title += " - " + title_message_;
      else
        title_message_.clear();
    }
    if (title != title_) {
      title_ = title;
      SDL_SetWindowTitle(window_, title_.c_str());
    }
  }

  platform::video_memory& vm_;
  program_process& program_;
  std::string name_;
  std::vector<std::uint32_t> frame_, shown_;  // this frame, and what the window shows
  SDL_Window* window_ = nullptr;
  SDL_Surface* surface_ = nullptr;  // the window's, as last seen
  int surface_w_ = 0, surface_h_ = 0;
  area_scaler scaler_;                    // where the screen goes in it, and its scaling
  SDL_Surface* shown_surface_ = nullptr;  // shown_ as an SDL surface
  SDL_Surface* converted_ = nullptr;      // shown_ in the window's pixel format, when that differs
  SDL_Renderer* renderer_ = nullptr;      // the window's renderer, when SDL has one
  int out_w_ = -1, out_h_ = -1;           // its output's size, as last taken
  bool on_gpu_ = false;                   // scaled by the renderer rather than averaged
  renderer_scaler gpu_;                   // the renderer's scaling
  SDL_Surface* averaged_ = nullptr;       // else the CPU's averaging, at the output's size
  SDL_Texture* averaged_texture_ = nullptr;  // and the texture that shows it
  bell bell_;
  std::thread watcher_;
  Uint32 program_ended_event_ = 0;  // and the next event number: news of a change
  std::unique_ptr<change_watch> changes_;
  std::int64_t frame_us_ = 16667;
  std::int64_t blink_epoch_ = 0, last_activity_ = 0;
  std::int64_t last_present_ = 0, quick_until_ = 0;
  std::int64_t change_seen_ = -1;    // when a change not yet shown was first seen
  bool drawing_at_present_ = false;  // the program was still drawing at the last frame
  bool pending_ = false;             // something waits to be shown
  int windowed_w_ = 0, windowed_h_ = 0;
  bool windowed_plain_ = true;  // not maximised before full screen
  bool quit_ = false;
  bool drop_text_ = false;  // the text input that follows a display key
  bool program_gone_ = false;
  bool stale_ = true;
  std::uint32_t shown_counter_ = 0;
  std::uint32_t shown_bells_ = 0;
  bool cursor_shown_ = false;
  int cursor_row_ = 0, cursor_column_ = 0;
  std::string title_, title_message_;
  std::int64_t title_message_until_ = 0;
  pace_title pace_title_;  // the rate, or full speed for a moment
  lesson_player* lesson_;  // the lesson playing, if any
  std::int64_t lesson_due_ = lesson_player::never;
  recorder recording_;  // Ctrl+F6
};

}  // namespace

// SDL's D-Bus connection is never freed (D-Bus keeps it for the process): the test build's leak
// checker would report it at every exit and fail the run with exit code 1.
extern "C" __attribute__((used)) const char* __lsan_default_suppressions() {
  return "leak:libdbus-1\n";
}
extern "C" __attribute__((used)) const char* __lsan_default_options() {
  return "print_suppressions=0";
}

int run_window(const std::string& program_argument, bool no_graphics, std::uint32_t speed,
               const std::vector<std::string>& arguments,
               std::optional<std::vector<script_command>> lesson) {
  std::string error;
  const auto path = program_path(program_argument, error);
  if (!path) {
    std::fprintf(stderr, "chaoslab: %s\n", error.c_str());
    return 2;
  }
  shared_screen screen;
  if (!screen.create(error)) {
    std::fprintf(stderr, "chaoslab: %s\n", error.c_str());
    return 1;
  }
  screen.memory().graphics_available = no_graphics ? 0 : 1;
  screen.memory().pace_rate.store(speed, std::memory_order_relaxed);
  std::optional<lesson_player> player;
  if (lesson) player.emplace(screen.memory(), std::move(*lesson));
  // The window's own framebuffer takes partial updates (a blinking cursor costs a few hundred
  // pixels); through OpenGL every update would redraw the whole window, which costs a lot
  // where OpenGL is done in software.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  // A teaching program left waiting may let the screen saver come.
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  // The renderer's one smooth scale of one texture a frame takes SDL's software renderer about
  // 3.5 ms at 1920 x 1080 and no GL context (OpenGL done in software takes twice that);
  // SDL_RENDER_DRIVER picks another.
  SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
  // SIGINT and SIGTERM are the display's own (display/finish_signals.h), as SIGHUP is.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  const char* display = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  const char* named_driver = std::getenv("SDL_VIDEODRIVER");
  const desktop_choice desktop =
      choose_desktop(display, wayland, std::getenv("XDG_RUNTIME_DIR"), named_driver);
  if (!desktop.refusal.empty()) {
    std::fprintf(stderr, "%s\n", desktop.refusal.c_str());
    return 1;
  }
  if (!desktop.driver.empty()) SDL_SetHint(SDL_HINT_VIDEODRIVER, desktop.driver.c_str());
  sdl_session sdl(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
  // Where the desktop cannot be reached SDL fails, or falls back to drawing into memory, where
  // nobody would see the program waiting for keys that can never come.
  const char* driver = sdl.ok ? SDL_GetCurrentVideoDriver() : nullptr;
  if (!sdl.ok || (named_driver == nullptr && driver != nullptr &&
                  (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0))) {
    const std::string message = unreachable_desktop(display, wayland, sdl.ok ? "" : SDL_GetError());
    std::fprintf(stderr, "%s\n", message.c_str());
    return 1;
  }
  if (driver != nullptr && std::strcmp(driver, "x11") == 0) forgive_late_wakeups();
  program_process program;
  window w(screen.memory(), program, base_name(*path), player ? &*player : nullptr);
  if (!w.open(error)) {
    std::fprintf(stderr, "chaoslab: cannot open a window: %s\n", error.c_str());
    return 1;
  }
  if (!program.start(*path, screen, error, arguments)) {
    std::fprintf(stderr, "chaoslab: %s\n", error.c_str());
    return 127;
  }
  const int code = w.run();
  program.kill_all();
  return code;
}

}  // namespace display
