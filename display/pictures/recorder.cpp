#include "display/pictures/recorder.h"

#include <gif_lib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "display/pictures/changed_box.h"
#include "display/pictures/picture.h"
#include "display/pictures/screenshot.h"

namespace display {

namespace {

// Program time as the GIF counts it: hundredths of a second since the recording started.
std::int64_t hundredths(std::int64_t us) { return (us + 5000) / 10000; }

// giflib's words for its error, which it may not have.
std::string gif_reason(int code) {
  const char* words = GifErrorString(code);
  return words != nullptr ? words : "giflib error " + std::to_string(code);
}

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
  failure_.clear();
  struct stat there {};
  if (exclusive && lstat(path.c_str(), &there) == 0) {
    error = "cannot write " + path + ": " + std::strerror(EEXIST);
    errno = EEXIST;
    return false;
  }
  platform::file_error e;
  if (!file_.create(path, e)) {
    error = e.message();
    errno = e.number;
    return false;
  }
  int code = 0;
  gif_ = EGifOpen(this, &recorder::put, &code);
  if (gif_ == nullptr) {
    file_.abandon();
    error = "cannot write " + path + ": " + gif_reason(code);
    return false;
  }
  exclusive_ = exclusive;
  pending_.clear();
  end_ = 0;
  path_ = path;
  width_ = width == 0 ? platform::screen_width : width;
  height_ = width == 0 ? platform::screen_height : height_at_4_3(width);
  start_us_ = now_us;
  frames_ = 0;
  holding_ = false;
  screen_.clear();
  for (int i = 0; i < 16; ++i) global_palette_[i] = vm.palette[i] & 63;
  // Which screen pixel each pixel of the picture shows: a picture of the pixels' own coordinates,
  // stretched as a screenshot is.
  picture where{platform::screen_width, platform::screen_height, {}};
  for (int y = 0; y < where.height; ++y)
    for (int x = 0; x < where.width; ++x)
      where.pixels.push_back(static_cast<std::uint32_t>(y) << 12 | static_cast<std::uint32_t>(x));
  const picture stretched = width == 0 ? where : aspect_correct(where, width);
  column_of_.resize(static_cast<std::size_t>(width_));
  row_of_.resize(static_cast<std::size_t>(height_));
  for (int x = 0; x < width_; ++x) column_of_[x] = static_cast<int>(stretched.pixels[x] & 0xfff);
  for (int y = 0; y < height_; ++y)
    row_of_[y] = static_cast<int>(stretched.pixels[static_cast<std::size_t>(y) * width_] >> 12);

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
  const bool begun = map != nullptr &&
                     EGifPutScreenDesc(gif_, width_, height_, 8, 0, map) == GIF_OK &&
                     EGifPutExtensionLeader(gif_, APPLICATION_EXT_FUNC_CODE) == GIF_OK &&
                     EGifPutExtensionBlock(gif_, sizeof netscape, netscape) == GIF_OK &&
                     EGifPutExtensionBlock(gif_, sizeof forever, forever) == GIF_OK &&
                     EGifPutExtensionTrailer(gif_) == GIF_OK;
  GifFreeMapObject(map);
  // The header is written at once, so a file that cannot be written says so at the start.
  if (!begun || !flush()) {
    if (!begun) fail({file_.temporary(), "write", gif_reason(gif_->Error), 0});
    error = take_failure();
    return false;
  }
  take(vm, now_us);
  return true;
}

void recorder::look(const platform::video_memory& vm, std::int64_t now_us) {
  if (!recording()) return;
  if (vm.change_counter.load(std::memory_order_acquire) == last_counter_) return;
  if (now_us < last_us_ + frame_interval_us) return;  // it waits for the next look
  take(vm, now_us);
}

void recorder::take(const platform::video_memory& vm, std::int64_t now_us) {
  using platform::screen_height;
  using platform::screen_width;
  last_counter_ = vm.change_counter.load(std::memory_order_acquire);
  // A copy, so that a program drawing meanwhile cannot tear what is compared and written.
  std::vector<std::uint8_t> screen(static_cast<std::size_t>(screen_width) * screen_height);
  std::memcpy(screen.data(), vm.pixels, screen.size());
  for (std::uint8_t& p : screen) p &= 15;
  std::uint8_t palette[16];
  for (int i = 0; i < 16; ++i) palette[i] = vm.palette[i] & 63;

  // The box of screen pixels that changed: all of them in the first frame or when a colour of
  // the palette changed.
  const bool all = screen_.empty() || !std::equal(palette, palette + 16, palette_);
  int x0 = 0, y0 = 0, x1 = screen_width - 1, y1 = screen_height - 1;
  // Drawn again as it was: nothing to show.
  if (!all && !changed_box(screen.data(), screen_.data(), x0, y0, x1, y1)) return;
  if (holding_ && !write_held(now_us)) return;

  // The picture's columns and rows that show the box.
  const auto from = [](const std::vector<int>& of, int low, int high, int& first, int& last) {
    first = static_cast<int>(std::lower_bound(of.begin(), of.end(), low) - of.begin());
    last = static_cast<int>(std::upper_bound(of.begin(), of.end(), high) - of.begin()) - 1;
  };
  held_frame f;
  int left = 0, right = 0, top = 0, bottom = 0;
  from(column_of_, x0, x1, left, right);
  from(row_of_, y0, y1, top, bottom);
  f.x = left, f.y = top, f.width = right - left + 1, f.height = bottom - top + 1;
  std::copy(palette, palette + 16, f.palette);
  f.at_us = now_us;
  f.indexes.resize(static_cast<std::size_t>(f.width) * f.height);
  const auto at = [](const std::vector<std::uint8_t>& s, int x, int y) {
    return s[static_cast<std::size_t>(y) * screen_width + x];
  };
  // What did not change is shown through an index no changed pixel needs.
  bool used[16] = {};
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x)
      if (all || at(screen, x, y) != at(screen_, x, y)) used[at(screen, x, y)] = true;
  if (!all) f.transparent = static_cast<int>(std::find(used, used + 16, false) - used);
  if (f.transparent == 16) f.transparent = -1;
  for (int y = top; y <= bottom; ++y) {
    std::uint8_t* out = f.indexes.data() + static_cast<std::size_t>(y - top) * f.width;
    // A screen row shown twice or more in the picture is worked out once.
    if (y > top && row_of_[y] == row_of_[y - 1]) {
      std::copy(out - f.width, out, out);
      continue;
    }
    const int sy = row_of_[y];
    for (int x = left; x <= right; ++x) {
      const int sx = column_of_[x];
      const std::uint8_t now = at(screen, sx, sy);
      *out++ = f.transparent >= 0 && now == at(screen_, sx, sy)
                   ? static_cast<std::uint8_t>(f.transparent)
                   : now;
    }
  }
  held_ = std::move(f);
  holding_ = true;
  screen_ = std::move(screen);
  std::copy(palette, palette + 16, palette_);
  last_us_ = now_us;
}

bool recorder::write_held(std::int64_t until_us) {
  holding_ = false;
  const std::int64_t delay = hundredths(until_us - start_us_) - hundredths(held_.at_us - start_us_);
  GraphicsControlBlock control{};
  control.DisposalMode = DISPOSE_DO_NOT;  // the next frame draws over this one
  control.TransparentColor = held_.transparent >= 0 ? held_.transparent : NO_TRANSPARENT_COLOR;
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
    fail({file_.temporary(), "write", gif_reason(gif_->Error), 0});
    return false;
  }
  if (!flush()) return false;
  ++frames_;
  return true;
}

int recorder::put(GifFileType* gif, const unsigned char* bytes, int size) {
  // Kept until the frame is whole, then written with a trailer after it (flush).
  auto* self = static_cast<recorder*>(gif->UserData);
  self->pending_.insert(self->pending_.end(), bytes, bytes + size);
  return size;
}

bool recorder::flush() {
  // The frame and a trailer after it, over the trailer before: the file always ends a GIF.
  pending_.push_back(';');
  platform::file_error e;
  const bool ok = file_.write_at(end_, pending_.data(), pending_.size(), e);
  const auto written = static_cast<std::int64_t>(pending_.size()) - 1;
  pending_.clear();
  if (!ok) {
    fail(e);
    return false;
  }
  end_ += written;
  return true;
}

void recorder::fail(const platform::file_error& e) {
  // What reached the file before is a GIF: the trailer after the last whole frame, nothing after.
  static const unsigned char trailer = ';';
  platform::file_error ignored;
  const bool kept = frames_ > 0 && file_.write_at(end_, &trailer, 1, ignored) &&
                    file_.truncate(end_ + 1, ignored) && finish_file(ignored);
  failure_ = e.message();
  if (kept)
    failure_ += "; the " + std::to_string(frames_) + (frames_ == 1 ? " frame" : " frames") +
                " before are kept in " + path_;
  file_.abandon();
  int code = 0;
  pending_.clear();
  EGifCloseFile(gif_, &code);  // what it still writes goes nowhere
  gif_ = nullptr;
  holding_ = false;
  held_ = {};
  screen_.clear();
}

bool recorder::finish_file(platform::file_error& e) {
  if (file_.finish(!exclusive_, e)) return true;
  // A name taken since the start: the next free one, as a new screenshot's.
  const std::string base = path_.substr(0, path_.size() - (path_.size() >= 4 ? 4 : 0));
  for (int n = 2; n <= 99 && exclusive_ && e.number == EEXIST && file_.is_open(); ++n) {
    path_ = base + "-" + std::to_string(n) + ".gif";
    file_.rename_to(path_);
    if (file_.finish(false, e)) return true;
  }
  return false;
}

std::string recorder::take_failure() {
  std::string f = std::move(failure_);
  failure_.clear();
  return f;
}

bool recorder::stop(std::int64_t now_us, std::string& error) {
  if (!recording()) return true;
  if (holding_ && !write_held(std::max(now_us, held_.at_us + last_frame_hundredths * 10000))) {
    error = take_failure();
    return false;
  }
  int code = 0;
  const bool closed = EGifCloseFile(gif_, &code) == GIF_OK;
  gif_ = nullptr;
  held_ = {};
  screen_.clear();
  // The trailer giflib wrote at the end already stands there.
  pending_.clear();
  platform::file_error e;
  if (closed && file_.truncate(end_ + 1, e) && finish_file(e)) return true;
  file_.abandon();
  error = closed ? e.message() : "cannot write " + path_ + ": " + gif_reason(code);
  return false;
}

std::string start_or_stop(recorder& r, const platform::video_memory& vm,
                          const std::string& directory, const std::string& name,
                          std::int64_t now_us) {
  std::string path, error;
  if (r.recording()) {
    if (r.stop(now_us, error)) return "recording saved to " + r.path();
    std::fprintf(stderr, "chaoslab: %s\n", error.c_str());
    return "recording failed: " + failure_reason(error);
  }
  // The window's picture, as its screenshots are.
  const auto start = [&](const std::string& p, std::string& e) {
    return r.start(p, 1280, true, vm, now_us, e);
  };
  if (write_new_file(directory, name, ".gif", start, path, error)) return "";
  return "recording failed: " + failure_reason(error);
}

}  // namespace display
