#include "display/pictures/picture.h"

#include <SDL.h>
#include <png.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/host/user_files.h"

namespace display {

using platform::screen_height;
using platform::screen_width;

namespace {

std::uint32_t colour_of(const platform::video_memory& vm, std::uint8_t index) {
  // The memory is shared with another process: mask, never trust an index.
  const platform::rgb c = platform::rgb_of(vm.palette[index & 15] & 63);
  return static_cast<std::uint32_t>(c.r) << 16 | static_cast<std::uint32_t>(c.g) << 8 | c.b;
}

// The cursor's scan lines in its 14-line cell, as the machine's text mode showed it.
constexpr int cursor_first_line = 11, cursor_last_line = 12;

}  // namespace

void render_screen(const platform::video_memory& vm, std::uint32_t* out) {
  std::uint32_t lookup[16];
  for (int i = 0; i < 16; ++i) lookup[i] = colour_of(vm, static_cast<std::uint8_t>(i));
  for (int y = 0; y < screen_height; ++y) {
    const std::uint8_t* row = vm.pixels[y];
    std::uint32_t* line = out + static_cast<std::size_t>(y) * screen_width;
    for (int x = 0; x < screen_width; ++x) line[x] = lookup[row[x] & 15];
  }
}

void paint_cursor(const platform::video_memory& vm, std::uint32_t* out) {
  if (vm.mode != 0 || vm.cursor_visible == 0) return;
  const int row = vm.cursor_row, column = vm.cursor_column;
  if (row < 1 || row > platform::text_rows || column < 1 || column > platform::text_columns) return;
  const std::uint32_t colour = colour_of(vm, vm.text[row - 1][column - 1].foreground);
  const int x0 = (column - 1) * platform::cell_width;
  for (int line = cursor_first_line; line <= cursor_last_line; ++line) {
    std::uint32_t* p =
        out + static_cast<std::size_t>((row - 1) * platform::cell_height + line) * screen_width +
        x0;
    std::fill(p, p + platform::cell_width, colour);
  }
}

picture screen_picture(const platform::video_memory& vm) {
  picture p;
  p.width = screen_width;
  p.height = screen_height;
  p.pixels.resize(static_cast<std::size_t>(screen_width) * screen_height);
  render_screen(vm, p.pixels.data());
  return p;
}

int height_at_4_3(int width) { return std::max(1, (width * 3 + 2) / 4); }

picture aspect_correct(const picture& screen, int width) {
  picture p;
  p.width = std::max(1, width);
  p.height = height_at_4_3(p.width);
  p.pixels.assign(static_cast<std::size_t>(p.width) * p.height, 0);
  // Both pictures are 0x00RRGGBB, so SDL stretches with nearest pixels and converts nothing; it
  // only reads the screen's pixels.
  SDL_Surface* from = SDL_CreateRGBSurfaceWithFormatFrom(
      const_cast<std::uint32_t*>(screen.pixels.data()), screen.width, screen.height, 32,
      screen.width * 4, SDL_PIXELFORMAT_RGB888);
  SDL_Surface* to = SDL_CreateRGBSurfaceWithFormatFrom(p.pixels.data(), p.width, p.height, 32,
                                                       p.width * 4, SDL_PIXELFORMAT_RGB888);
  if (from == nullptr || to == nullptr || SDL_BlitScaled(from, nullptr, to, nullptr) != 0)
    p.pixels.assign(p.pixels.size(), 0);  // out of memory: a black picture, never a torn one
  SDL_FreeSurface(to);
  SDL_FreeSurface(from);
  return p;
}

bool write_png(const std::string& path, const picture& p, bool exclusive, std::string& error) {
  std::vector<std::uint8_t> rgb(static_cast<std::size_t>(p.width) * p.height * 3);
  for (std::size_t i = 0; i < p.pixels.size(); ++i) {
    rgb[3 * i] = static_cast<std::uint8_t>(p.pixels[i] >> 16);
    rgb[3 * i + 1] = static_cast<std::uint8_t>(p.pixels[i] >> 8);
    rgb[3 * i + 2] = static_cast<std::uint8_t>(p.pixels[i]);
  }
  // Made in memory first: the file is then written by the suite's own writer, which tells the
  // real reason a write fails (a full disk) where libpng says only "Write Error".
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(p.width);
  image.height = static_cast<png_uint_32>(p.height);
  image.format = PNG_FORMAT_RGB;
  png_alloc_size_t size = 0;
  std::vector<std::uint8_t> bytes;
  bool made =
      png_image_write_to_memory(&image, nullptr, &size, 0, rgb.data(), p.width * 3, nullptr) != 0;
  if (made) {
    bytes.resize(size);
    made = png_image_write_to_memory(&image, bytes.data(), &size, 0, rgb.data(), p.width * 3,
                                     nullptr) != 0;
  }
  if (!made) {
    error = "cannot write " + path + ": " + image.message;
    png_image_free(&image);
    errno = ENOMEM;
    return false;
  }
  png_image_free(&image);
  // A replaced file is written beside it and renamed, so a reader never sees half a picture.
  platform::file_error e;
  if (platform::write_user_file(path, {reinterpret_cast<const char*>(bytes.data()), size},
                                !exclusive, e))
    return true;
  error = e.message();
  errno = e.number;  // the caller of an exclusive write looks for EEXIST
  return false;
}

placement place_4_3(int area_width, int area_height) {
  int w = std::max(1, std::min(area_width, area_height * 4 / 3));
  int h = std::max(1, std::min(area_height, (w * 3 + 2) / 4));
  // A whole multiple of 640 across keeps every screen column equally wide.
  const int k = w / screen_width;
  if (k >= 1 && k * screen_width * 10 >= w * 9) {
    w = k * screen_width;
    h = k * 480;
  }
  return {(area_width - w) / 2, (area_height - h) / 2, w, h};
}

bool screen_pixel_at(const placement& p, int ox, int oy, int& x, int& y) {
  if (p.width <= 0 || p.height <= 0 || ox < p.x || oy < p.y || ox >= p.x + p.width ||
      oy >= p.y + p.height)
    return false;
  x = static_cast<int>(static_cast<long long>(ox - p.x) * platform::screen_width / p.width);
  y = static_cast<int>(static_cast<long long>(oy - p.y) * platform::screen_height / p.height);
  return true;
}

placement covering(const placement& p, int x0, int y0, int x1, int y1) {
  // Output pixels at..at+size-1 show screen pixels 0..count-1.
  const auto span = [](int first, int last, int count, int at, int size, int& from, int& to) {
    from = std::max(at, at + static_cast<int>(std::int64_t{first} * size / count) - 1);
    to = std::min(at + size,
                  at + static_cast<int>((std::int64_t{last + 1} * size + count - 1) / count) + 1);
  };
  int left, right, top, bottom;
  span(x0, x1, screen_width, p.x, p.width, left, right);
  span(y0, y1, screen_height, p.y, p.height, top, bottom);
  return {left, top, right - left, bottom - top};
}

bool stretch_part(SDL_Surface* screen, SDL_Surface* tall, SDL_Surface* out, const placement& p,
                  int x0, int y0, int x1, int y1, placement& changed) {
  // SDL steps through a part at the part's own ratio, which may round differently from the
  // whole. So each pass stretches along one axis only, always across the whole of that axis:
  // the changed columns down the full height, then the rows they cover across the full width.
  changed = covering(p, x0, y0, x1, y1);
  SDL_Rect columns_from{x0, 0, x1 - x0 + 1, screen_height};
  SDL_Rect columns_to{x0, 0, x1 - x0 + 1, p.height};
  if (SDL_BlitScaled(screen, &columns_from, tall, &columns_to) != 0) return false;
  SDL_Rect rows_from{0, changed.y - p.y, screen_width, changed.height};
  SDL_Rect rows_to{p.x, changed.y, p.width, changed.height};
  return SDL_BlitScaled(tall, &rows_from, out, &rows_to) == 0;
}

}  // namespace display
