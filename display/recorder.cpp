#include "display/recorder.h"

#include <fcntl.h>
#include <gif_lib.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "display/picture.h"

namespace display {

namespace {

// A colour as shown, in two bits a channel: the sixteen colours' values 0x00, 0x55, 0xAA and 0xFF
// are the levels 0 to 3. 64 codes in all.
std::uint8_t code_of(std::uint32_t rgb) {
  return static_cast<std::uint8_t>(((rgb >> 22) & 3) << 4 | ((rgb >> 14) & 3) << 2 |
                                   ((rgb >> 6) & 3));
}

std::uint8_t code_of_entry(std::uint8_t six_bit) {
  const platform::rgb c = platform::rgb_of(six_bit & 63);
  return code_of(static_cast<std::uint32_t>(c.r) << 16 | static_cast<std::uint32_t>(c.g) << 8 |
                 c.b);
}

// Program time as the GIF counts it: hundredths of a second since the recording started.
std::int64_t hundredths(std::int64_t us) { return (us + 5000) / 10000; }

// The longest delay a frame can say.
constexpr std::int64_t longest_delay = 65535;
// The last frame shows at least as long as any other could.
constexpr int last_frame_hundredths = static_cast<int>(recorder::frame_interval_us / 10000);

}  // namespace

recorder::~recorder() {
  std::string ignored;
  if (recording()) stop(last_us_, ignored);
}

bool recorder::start(const std::string& path, int width, bool exclusive,
                     const platform::video_memory& vm, std::int64_t now_us, std::string& error) {
  std::string ignored;
  if (recording()) stop(now_us, ignored);
  const int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (exclusive ? O_EXCL : O_TRUNC);
  const int fd = open(path.c_str(), flags, 0644);
  if (fd < 0) {
    error = "cannot write " + path + ": " + std::strerror(errno);
    return false;
  }
  int code = 0;
  gif_ = EGifOpenFileHandle(fd, &code);  // giflib owns the descriptor from here on
  if (gif_ == nullptr) {
    close(fd);
    error = "cannot write " + path + ": " + GifErrorString(code);
    return false;
  }
  path_ = path;
  width_ = width == 0 ? platform::screen_width : width;
  height_ = width == 0 ? platform::screen_height : height_at_4_3(width);
  start_us_ = now_us;
  frames_ = 0;
  broken_ = false;
  holding_ = false;
  colours_.clear();
  for (int i = 0; i < 16; ++i) global_palette_[i] = vm.palette[i] & 63;

  GifColorType colours[16];
  for (int i = 0; i < 16; ++i) {
    const platform::rgb c = platform::rgb_of(global_palette_[i]);
    colours[i] = {c.r, c.g, c.b};
  }
  ColorMapObject* map = GifMakeMapObject(16, colours);
  EGifSetGifVersion(gif_, true);
  // Played over and over, as a picture on a slide is.
  static const GifByteType netscape[] = {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};
  static const GifByteType forever[] = {1, 0, 0};
  if (map == nullptr || EGifPutScreenDesc(gif_, width_, height_, 8, 0, map) != GIF_OK ||
      EGifPutExtensionLeader(gif_, APPLICATION_EXT_FUNC_CODE) != GIF_OK ||
      EGifPutExtensionBlock(gif_, sizeof netscape, netscape) != GIF_OK ||
      EGifPutExtensionBlock(gif_, sizeof forever, forever) != GIF_OK ||
      EGifPutExtensionTrailer(gif_) != GIF_OK)
    fail();
  GifFreeMapObject(map);
  take(vm, now_us);
  if (!broken_) return true;
  stop(now_us, error);
  return false;
}

void recorder::look(const platform::video_memory& vm, std::int64_t now_us) {
  if (!recording() || broken_) return;
  if (vm.change_counter.load(std::memory_order_acquire) == last_counter_) return;
  if (now_us < last_us_ + frame_interval_us) return;  // it waits for the next look
  take(vm, now_us);
}

void recorder::take(const platform::video_memory& vm, std::int64_t now_us) {
  last_counter_ = vm.change_counter.load(std::memory_order_acquire);
  const picture screen = screen_picture(vm);
  const picture shown = width_ == platform::screen_width && height_ == platform::screen_height
                            ? screen
                            : aspect_correct(screen, width_);
  std::vector<std::uint8_t> colours(shown.pixels.size());
  std::transform(shown.pixels.begin(), shown.pixels.end(), colours.begin(), code_of);

  // The box of what changed since the last frame; the whole picture for the first.
  int x0 = 0, y0 = 0, x1 = width_ - 1, y1 = height_ - 1;
  if (!colours_.empty()) {
    x0 = width_, y0 = height_, x1 = -1, y1 = -1;
    for (int y = 0; y < height_; ++y) {
      const std::size_t row = static_cast<std::size_t>(y) * width_;
      const auto a = colours.begin() + static_cast<std::ptrdiff_t>(row);
      const auto b = colours_.begin() + static_cast<std::ptrdiff_t>(row);
      const auto first = std::mismatch(a, a + width_, b).first;
      if (first == a + width_) continue;
      auto last = a + width_ - 1;
      while (*last == *(b + (last - a))) --last;
      x0 = std::min(x0, static_cast<int>(first - a));
      x1 = std::max(x1, static_cast<int>(last - a));
      y0 = std::min(y0, y);
      y1 = y;
    }
    if (x1 < 0) return;  // drawn again as it was: nothing to show
  }
  if (holding_ && !write_held(now_us)) return;

  // The box in the palette's indexes: each colour shown is one of its sixteen entries.
  held_frame f;
  std::uint8_t index_of[64] = {};
  for (int i = 15; i >= 0; --i) {
    f.palette[i] = vm.palette[i] & 63;
    index_of[code_of_entry(f.palette[i])] = static_cast<std::uint8_t>(i);
  }
  f.x = x0, f.y = y0, f.width = x1 - x0 + 1, f.height = y1 - y0 + 1;
  f.at_us = now_us;
  f.indexes.resize(static_cast<std::size_t>(f.width) * f.height);
  for (int y = 0; y < f.height; ++y)
    for (int x = 0; x < f.width; ++x)
      f.indexes[static_cast<std::size_t>(y) * f.width + x] =
          index_of[colours[static_cast<std::size_t>(y0 + y) * width_ + x0 + x]];
  held_ = std::move(f);
  holding_ = true;
  colours_ = std::move(colours);
  last_us_ = now_us;
}

bool recorder::write_held(std::int64_t until_us) {
  holding_ = false;
  const std::int64_t delay = hundredths(until_us - start_us_) - hundredths(held_.at_us - start_us_);
  GraphicsControlBlock control{};
  control.DisposalMode = DISPOSE_DO_NOT;  // the next frame draws over this one
  control.TransparentColor = NO_TRANSPARENT_COLOR;
  control.DelayTime = static_cast<int>(std::clamp<std::int64_t>(delay, 1, longest_delay));
  GifByteType extension[4];
  const std::size_t length = EGifGCBToExtension(&control, extension);

  const bool own_colours = !std::equal(held_.palette, held_.palette + 16, global_palette_);
  ColorMapObject* map = nullptr;
  if (own_colours) {
    GifColorType colours[16];
    for (int i = 0; i < 16; ++i) {
      const platform::rgb c = platform::rgb_of(held_.palette[i]);
      colours[i] = {c.r, c.g, c.b};
    }
    map = GifMakeMapObject(16, colours);
  }
  bool ok =
      (!own_colours || map != nullptr) &&
      EGifPutExtension(gif_, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(length), extension) ==
          GIF_OK &&
      EGifPutImageDesc(gif_, held_.x, held_.y, held_.width, held_.height, false, map) == GIF_OK;
  for (int y = 0; ok && y < held_.height; ++y)
    ok = EGifPutLine(gif_, held_.indexes.data() + static_cast<std::size_t>(y) * held_.width,
                     held_.width) == GIF_OK;
  if (map != nullptr) GifFreeMapObject(map);
  if (!ok) {
    fail();
    return false;
  }
  ++frames_;
  return true;
}

void recorder::fail() { broken_ = true; }

bool recorder::stop(std::int64_t now_us, std::string& error) {
  if (!recording()) return true;
  if (holding_ && !broken_)
    write_held(std::max(now_us, held_.at_us + last_frame_hundredths * 10000));
  int code = 0;
  const bool closed = EGifCloseFile(gif_, &code) == GIF_OK;
  gif_ = nullptr;
  held_ = {};
  colours_.clear();
  if (closed && !broken_) return true;
  // A recording with a hole in it would show wrong pictures: none is better.
  std::remove(path_.c_str());
  error = "cannot write " + path_ + (closed ? "" : std::string(": ") + GifErrorString(code));
  return false;
}

std::string start_or_stop(recorder& r, const platform::video_memory& vm,
                          const std::string& directory, const std::string& name,
                          std::int64_t now_us) {
  std::string error;
  if (r.recording()) {
    const std::string path = r.path();
    if (r.stop(now_us, error)) return "recording saved to " + path;
    std::fprintf(stderr, "chaoslab: %s\n", error.c_str());
    return "recording failed: " + error;
  }
  char stamp[32];
  const std::time_t t = std::time(nullptr);
  std::tm local{};
  localtime_r(&t, &local);
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  const std::string base = directory + "/" + name + "-" + stamp;
  for (int n = 1; n <= 99; ++n) {
    const std::string path = base + (n > 1 ? "-" + std::to_string(n) : "") + ".gif";
    // The window's picture, as its screenshots are.
    if (r.start(path, 1280, true, vm, now_us, error)) return "";
    if (errno != EEXIST) break;
  }
  std::fprintf(stderr, "chaoslab: %s\n", error.c_str());
  return "recording failed: " + error;
}

}  // namespace display
