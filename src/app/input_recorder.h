#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <glm/glm.hpp>
#include <string>

namespace pb {

// Writes a window session as scripted input (see scripted_input.h): the
// header (seed, screen size, start time, system language), then every finger and back-key
// event under the number of the frame that takes it in, and each frame's
// time step, and the web requests that failed for coming too late. Every line is flushed as it is written, so a session that ends
// abruptly still leaves a file that replays up to its last frame.
class InputRecorder {
 public:
  // Creates `file` and writes the header; throws InputError if it cannot.
  InputRecorder(const std::filesystem::path& file, std::uint32_t seed, glm::ivec2 size,
                const std::string& startTime, const std::string& language,
                const std::string& scene);

  void down(long frame, int finger, glm::vec2 pos);
  void move(long frame, int finger, glm::vec2 pos);
  void up(long frame, int finger);
  void back(long frame);
  void size(long frame, glm::ivec2 size);
  void frameTime(long frame, double dt);
  // A web request that had no answer within the frame's wait.
  void lateWeb(long frame, const std::string& url);

 private:
  void line(const std::string& text);

  std::filesystem::path file_;
  std::ofstream out_;
  bool failed_ = false;
};

}  // namespace pb
