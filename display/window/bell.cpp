#include "display/window/bell.h"

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

namespace display {

namespace {

// Whether a sound device may be there at all: without one, SDL's ALSA backend would fill the
// terminal with complaints at the first bell. SDL_AUDIODRIVER overrides the guess.
bool audio_may_exist() {
  if (std::getenv("SDL_AUDIODRIVER") != nullptr || std::getenv("PULSE_SERVER") != nullptr)
    return true;
  struct stat st {};
  if (stat("/dev/snd", &st) == 0) return true;
  if (const char* run = std::getenv("XDG_RUNTIME_DIR"); run != nullptr)
    for (const char* socket : {"/pulse/native", "/pipewire-0"})
      if (stat((std::string(run) + socket).c_str(), &st) == 0) return true;
  return false;
}

}  // namespace

bell::~bell() { close(); }

void bell::ring(std::int64_t now) {
  if (broken_) return;
  if (device_ == 0 && !open()) {
    broken_ = true;
    return;
  }
  if (SDL_GetQueuedAudioSize(device_) == 0)
    SDL_QueueAudio(device_, tone_.data(), static_cast<Uint32>(tone_.size() * sizeof tone_[0]));
  close_at_ = now + tone_ms * 1000 + 1000000;
}

void bell::tick(std::int64_t now) {
  if (device_ != 0 && now >= close_at_ && SDL_GetQueuedAudioSize(device_) == 0) close();
}

bool bell::open() {
  if (!audio_may_exist()) return false;
  if (SDL_WasInit(SDL_INIT_AUDIO) == 0 && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
  SDL_AudioSpec want{}, have{};
  want.freq = 44100;
  want.format = AUDIO_S16SYS;
  want.channels = 1;
  want.samples = 1024;
  device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (device_ == 0) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  if (tone_.empty()) {
    // A soft square wave with short ramps at both ends, so it starts and stops without a click.
    const int samples = want.freq * tone_ms / 1000, ramp = want.freq / 200;
    tone_.resize(static_cast<std::size_t>(samples));
    for (int i = 0; i < samples; ++i) {
      const double phase = std::fmod(i * tone_hz / want.freq, 1.0);
      const double envelope =
          std::min({1.0, i / static_cast<double>(ramp), (samples - i) / static_cast<double>(ramp)});
      tone_[static_cast<std::size_t>(i)] =
          static_cast<std::int16_t>((phase < 0.5 ? 1 : -1) * 6000 * envelope);
    }
  }
  SDL_PauseAudioDevice(device_, 0);
  return true;
}

void bell::close() {
  if (device_ != 0) SDL_CloseAudioDevice(device_);
  device_ = 0;
}

}  // namespace display
