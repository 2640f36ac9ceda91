#pragma once
// The screen as it is shown: the video memory's colour indexes through its palette, the text
// cursor, the 4:3 picture of screenshots, and PNG files of either.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/video_memory.h"

struct SDL_Surface;

namespace display {

// Pixels as 0x00RRGGBB, row by row.
struct picture {
  int width = 0, height = 0;
  std::vector<std::uint32_t> pixels;
};

// The 640 x 350 screen as shown, one pixel per screen pixel (without the text cursor).
picture screen_picture(const platform::video_memory& vm);
// The same into a 640 x 350 buffer the caller owns.
void render_screen(const platform::video_memory& vm, std::uint32_t* out);
// Paints the text cursor where the program left it visible, in text mode only.
void paint_cursor(const platform::video_memory& vm, std::uint32_t* out);

// The height of the 4:3 picture `width` pixels wide: three quarters of it, rounded, as the window
// shapes its picture.
int height_at_4_3(int width);

// The 640 x 350 screen at the 4:3 shape it is shown in: `width` x height_at_4_3(width) (1280 x 960
// unless told), each pixel the screen pixel nearest its centre (SDL's nearest-neighbour stretch,
// as in the window), no blur. A width below 1 counts as 1.
picture aspect_correct(const picture& screen, int width = 1280);

// Writes an 8-bit RGB PNG; with `exclusive`, never replaces an existing file (errno is EEXIST
// when one is there).
bool write_png(const std::string& path, const picture& p, bool exclusive, std::string& error);

// A rectangle of output pixels.
struct placement {
  int x, y, width, height;
};
// Where the screen goes inside an output area: 4:3, centred, black around it; a whole multiple
// of 640 x 480 when one comes within a tenth of the largest fit, so every column is as wide.
placement place_4_3(int area_width, int area_height);
// The output pixels of placement `p` that show screen pixels x0..x1, y0..y1 (inclusive) when
// the whole screen is stretched into it: the pixels those screen pixels overlap, and one to spare
// on each side for the rounding of SDL's fixed-point steps.
placement covering(const placement& p, int x0, int y0, int x1, int y1);
// The screen pixel that output pixel (ox, oy) shows when the screen is stretched into `p`; false
// outside it (the black around the screen).
bool screen_pixel_at(const placement& p, int ox, int oy, int& x, int& y);

// Stretches screen pixels x0..x1, y0..y1 (inclusive) of `screen` (640 x 350) into placement `p`
// of `out`, with nearest pixels, through `tall` (640 x p.height); all three of one pixel format.
// The output pixels land exactly where a stretch of the whole screen puts them. `changed` gets
// the output pixels that may have changed; false when SDL failed.
bool stretch_part(SDL_Surface* screen, SDL_Surface* tall, SDL_Surface* out, const placement& p,
                  int x0, int y0, int x1, int y1, placement& changed);

}  // namespace display
