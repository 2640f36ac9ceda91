#pragma once
// Whether a GIF file is whole: read to its trailer by giflib, and how many frames it holds.

#include <gif_lib.h>

#include <fstream>
#include <iterator>
#include <string>

namespace testing_support {

// The number of frames of a whole GIF, or -1 for a broken one (cut short, or without a trailer).
inline int whole_gif_frames(const std::string& path) {
  int error = 0;
  GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
  if (gif == nullptr) return -1;
  const int frames = DGifSlurp(gif) == GIF_OK ? gif->ImageCount : -1;
  DGifCloseFile(gif, &error);
  // giflib's reading stops at the trailer, or at the end of a file that lacks one.
  std::ifstream in(path, std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  return !bytes.empty() && bytes.back() == ';' ? frames : -1;
}

}  // namespace testing_support
