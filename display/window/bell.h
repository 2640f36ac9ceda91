#pragma once
// The window's bell: a short tone for character 7. The audio device is opened only while a tone
// plays, so a waiting program costs no audio thread; with no audio device at all the bell is
// silent.

#include <SDL.h>

#include <cstdint>
#include <vector>

namespace display {

class bell {
 public:
  bell() = default;
  ~bell();
  bell(const bell&) = delete;
  bell& operator=(const bell&) = delete;

  // Sounds the tone at now (microseconds of the window's clock); a tone already sounding covers
  // bells that come in a burst.
  void ring(std::int64_t now);
  // Closes the audio device once the tone has played out.
  void tick(std::int64_t now);

 private:
  static constexpr int tone_ms = 180;
  static constexpr double tone_hz = 880;

  bool open();
  void close();

  SDL_AudioDeviceID device_ = 0;
  bool broken_ = false;
  std::int64_t close_at_ = 0;
  std::vector<std::int16_t> tone_;
};

}  // namespace display
