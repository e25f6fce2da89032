/*
 * Turns a window session into the text that ScriptedInput reads back. The constructor opens the
 * file and writes the header; after that each event becomes one line that starts with its frame
 * number, and all text goes through line(). The reader keeps the order of lines within a frame, so
 * events must be recorded in the order they happened.
 */
#include "app/input_recorder.h"

#include <iostream>

#include "app/scripted_input.h"
#include "platform/services/number_chars.h"

namespace pb {
namespace {

// The shortest text that reads back as exactly the same number.
template <class T>
std::string exact(T v) {
  char buf[64];
  auto [end, ec] = numberToChars(buf, buf + sizeof buf, v);
  return ec == std::errc() ? std::string(buf, end) : std::string("0");
}

// The coordinates stay floats: 0.1f is written as 0.1, where widening it to double first would
// give 0.10000000149011612.
std::string point(glm::vec2 p) { return exact(p.x) + " " + exact(p.y); }

// An address as one word of a line: the banner's addresses come from its
// server, so blanks, line breaks, '#' and bytes beyond ASCII are written as
// %XX (and '%' too, so that the replay reads back exactly the address).
std::string oneWord(const std::string& url) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  // Unsigned, so that a byte such as 0xC3 counts as beyond ASCII and gives hex[12] and hex[3],
  // written %C3. The reader accepts capital hex digits only.
  for (unsigned char c : url) {
    if (c <= 0x20 || c >= 0x7f || c == '#' || c == '%') {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    } else {
      out += char(c);
    }
  }
  // The reader wants exactly four words in a late line, so an empty address must still leave one.
  return out.empty() ? "%00" : out;
}

}  // namespace

InputRecorder::InputRecorder(const std::filesystem::path& file, std::uint32_t seed, glm::ivec2 size,
                             const std::string& startTime, const std::string& language,
                             const std::string& scene)
    : file_(file), out_(file, std::ios::trunc) {
  if (!out_) throw InputError(file.string() + ": cannot be written");
  // The mark must open the first line: by it the reader knows a recording and drops a last line
  // that was cut off.
  line(std::string(kRecordingMark) + " of a window session from scene " + scene +
       "; replay it with");
  line("#   picturebook --headless --scene " + scene + " --input " + file.filename().string());
  line("seed " + std::to_string(seed));
  line("size " + std::to_string(size.x) + "x" + std::to_string(size.y));
  line("now " + startTime);
  line("language " + language);
}

void InputRecorder::down(long frame, int finger, glm::vec2 pos) {
  line(std::to_string(frame) + " down " + std::to_string(finger) + " " + point(pos));
}

void InputRecorder::move(long frame, int finger, glm::vec2 pos) {
  line(std::to_string(frame) + " move " + std::to_string(finger) + " " + point(pos));
}

void InputRecorder::up(long frame, int finger) {
  line(std::to_string(frame) + " up " + std::to_string(finger));
}

void InputRecorder::back(long frame) { line(std::to_string(frame) + " back"); }

void InputRecorder::size(long frame, glm::ivec2 size) {
  line(std::to_string(frame) + " size " + std::to_string(size.x) + "x" + std::to_string(size.y));
}

void InputRecorder::frameTime(long frame, double dt) {
  line(std::to_string(frame) + " dt " + exact(dt));
}

void InputRecorder::lateWeb(long frame, const std::string& url) {
  line(std::to_string(frame) + " late web " + oneWord(url));
}

void InputRecorder::line(const std::string& text) {
  out_ << text << '\n';
  out_.flush();
  // A failed stream ignores later writes, so failed_ keeps this to one message.
  if (!out_ && !failed_) {
    failed_ = true;
    std::cerr << "picturebook: cannot write " << file_.string() << "; the recording stops here\n";
  }
}

}  // namespace pb
