#pragma once
// Recordings: the screen as it changes, into an animated GIF (giflib). The recorder reads the
// video memory as the window and the page do: a frame whenever the screen changed, at most 25 a
// second of the program's clock, each frame's delay taken from that clock, so a recording of a run
// on the virtual clock plays at the program's own pace. A frame holds only the box of pixels that
// changed, in the sixteen colours of the screen's palette, and within the box the pixels that did
// not change are transparent (an index no changed pixel uses), so they cost next to nothing.
// The GIF grows beside its final name and is renamed there when it ends, so the recording of that
// name from before stays whole until then; after every frame the file on disk ends in a trailer,
// so a write that fails (a full disk) ends the recording at once with the frames before it kept.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/host/user_files.h"
#include "platform/video_memory.h"

struct GifFileType;

namespace display {

class recorder {
 public:
  // The shortest time between two frames: 25 a second.
  static constexpr std::int64_t frame_interval_us = 40000;

  recorder() = default;
  ~recorder();
  recorder(const recorder&) = delete;
  recorder& operator=(const recorder&) = delete;

  // Starts recording into `path` with the screen as it is now as the first frame: the 640 x 350
  // screen, or with `width` the 4:3 picture that wide (as `png FILE WIDTH` makes it). With
  // `exclusive` an existing file is never replaced (errno EEXIST when one is there, and a name
  // taken meanwhile gets a number added at the end). False with a reason when the file cannot be
  // written; a recording already running is ended first.
  bool start(const std::string& path, int width, bool exclusive, const platform::video_memory& vm,
             std::int64_t now_us, std::string& error);
  // Looks at the screen at the program's time now_us: a frame when it changed and a frame's
  // interval has passed since the last one. A frame that cannot be written ends the recording
  // (take_failure says why).
  void look(const platform::video_memory& vm, std::int64_t now_us);
  // Ends the recording: the last frame stays until now_us. False with a reason when the file
  // could not be written whole.
  bool stop(std::int64_t now_us, std::string& error);
  // Why a recording ended by itself, and what of it was kept, once; then empty.
  std::string take_failure();

  bool recording() const { return gif_ != nullptr; }
  const std::string& path() const { return path_; }
  int frames() const { return frames_; }
  // When a look can next take a frame (the screen may have changed since the last one).
  std::int64_t next_look_us() const { return last_us_ + frame_interval_us; }

 private:
  void take(const platform::video_memory& vm, std::int64_t now_us);
  bool write_held(std::int64_t until_us);
  bool flush();
  void fail(const platform::file_error& e);
  bool finish_file(platform::file_error& e);
  static int put(GifFileType* gif, const unsigned char* bytes, int size);

  GifFileType* gif_ = nullptr;
  platform::user_file file_;
  bool exclusive_ = false;
  std::vector<unsigned char> pending_;  // what giflib gave since the last frame
  std::int64_t end_ = 0;                // where the trailer stands in the file
  std::string failure_;
  std::string path_;
  int width_ = 0, height_ = 0;
  // The screen pixel each column and each row of the picture shows, as aspect_correct picks it.
  std::vector<int> column_of_, row_of_;
  std::int64_t start_us_ = 0, last_us_ = 0;
  std::uint32_t last_counter_ = 0;
  int frames_ = 0;
  std::uint8_t global_palette_[16] = {};
  // The screen of the last frame (colour indexes, row by row) and its palette; empty before the
  // first.
  std::vector<std::uint8_t> screen_;
  std::uint8_t palette_[16] = {};

  // The frame taken last, written once the next one says how long it stays.
  struct held_frame {
    int x = 0, y = 0, width = 0, height = 0;
    int transparent = -1;  // the index of the pixels that did not change, if any
    std::uint8_t palette[16] = {};
    std::vector<std::uint8_t> indexes;
    std::int64_t at_us = 0;
  };
  held_frame held_;
  bool holding_ = false;
};

// The window's recording key: starts a recording of the 4:3 picture beside the screenshots in
// `directory`, under a new name (NAME-YYYYMMDD-HHMMSS.gif), or ends the one running. Returns what
// the title says of it.
std::string start_or_stop(recorder& r, const platform::video_memory& vm,
                          const std::string& directory, const std::string& name,
                          std::int64_t now_us);

}  // namespace display
