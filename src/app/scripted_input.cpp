#include "app/scripted_input.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/core/engine.h"
#include "platform/core/input_state.h"
#include "platform/input/touch_tracker.h"
#include "platform/ui/screen_point.h"

namespace pb {

namespace {
constexpr std::uintmax_t kMaxInputBytes = 16u << 20;
}

ScriptedInput ScriptedInput::fromFile(const std::filesystem::path& file) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec))
    throw InputError(file.string() + ": cannot be read (not a file)");
  if (std::filesystem::file_size(file, ec) > kMaxInputBytes)
    throw InputError(file.string() + ": cannot be read (longer than 16 MB)");
  std::ifstream in(file);
  if (!in) throw InputError(file.string() + ": cannot be read");
  std::stringstream ss;
  ss << in.rdbuf();
  return fromText(ss.str(), file.string());
}

ScriptedInput ScriptedInput::fromText(const std::string& text, const std::string& label) {
  ScriptedInput s;
  s.label_ = label;
  // A recording cut off while a line was written ends before that line.
  std::string whole = text;
  if (whole.starts_with(kRecordingMark) && whole.back() != '\n') whole.erase(whole.rfind('\n') + 1);
  std::istringstream lines(whole);
  std::string line;
  int n = 0;
  while (std::getline(lines, line)) {
    ++n;
    if (auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
    std::istringstream words(line);
    std::vector<std::string> w;
    for (std::string t; words >> t;) w.push_back(t);
    if (w.empty()) continue;
    auto bad = [&](const std::string& what) {
      return InputError(label + ":" + std::to_string(n) + ": " + what);
    };
    auto num = [&](const std::string& t) {
      try {
        size_t used = 0;
        double v = std::stod(t, &used);
        if (used != t.size()) throw std::invalid_argument(t);
        if (!std::isfinite(v)) throw std::out_of_range(t);
        return v;
      } catch (const std::exception&) {
        throw bad("'" + t + "' is not a finite number");
      }
    };
    // A screen position: within the range of a float.
    auto coord = [&](const std::string& t) {
      double v = num(t);
      if (std::abs(v) > FLT_MAX) throw bad("'" + t + "' is beyond the range of a coordinate");
      return static_cast<float>(v);
    };
    // A frame or finger: a whole number from 0 within the range of an int.
    auto whole = [&](const std::string& t, const char* what) {
      double v = num(t);
      if (v < 0 || v > INT_MAX || v != std::floor(v))
        throw bad(std::string("the ") + what + " must be a whole number from 0 to " +
                  std::to_string(INT_MAX) + ", got '" + t + "'");
      return static_cast<int>(v);
    };
    auto isNum = [](const std::string& t) {
      char* end = nullptr;
      std::strtod(t.c_str(), &end);
      return !t.empty() && end == t.c_str() + t.size();
    };
    auto screenSize = [&](const std::string& t) {
      auto x = t.find('x');
      if (x == std::string::npos || !isNum(t.substr(0, x)) || !isNum(t.substr(x + 1)))
        throw bad("expected a size <w>x<h>, got '" + t + "'");
      glm::ivec2 size(static_cast<int>(num(t.substr(0, x))),
                      static_cast<int>(num(t.substr(x + 1))));
      if (size.x <= 0 || size.y <= 0) throw bad("a size must be at least 1x1");
      return size;
    };
    // The header of a recording.
    if (w[0] == "seed" && w.size() == 2) {
      double v = num(w[1]);
      if (v < 0 || v > 4294967295.0 || v != static_cast<double>(static_cast<std::uint32_t>(v)))
        throw bad("the seed must be a whole number from 0 to 4294967295");
      s.seed_ = static_cast<std::uint32_t>(v);
      continue;
    }
    if (w[0] == "size" && w.size() == 2) {
      s.size_ = screenSize(w[1]);
      continue;
    }
    if (w[0] == "now" && w.size() >= 2) {
      std::string rest = line.substr(line.find("now") + 3);
      rest.erase(0, rest.find_first_not_of(" \t"));
      rest.erase(rest.find_last_not_of(" \t\r") + 1);
      s.now_ = rest;
      continue;
    }
    if (w[0] == "language" && w.size() == 2) {
      auto language = parseLanguage(w[1]);
      if (!language || *language == SystemLanguage::Unknown)
        throw bad("'" + w[1] + "' is not a system language (e.g. English, German, Japanese)");
      s.language_ = languageName(*language);
      continue;
    }
    Event e{};
    e.line = n;
    e.frame = whole(w[0], "frame");
    if (w.size() < 2) throw bad("missing event after the frame number");
    const std::string& kind = w[1];
    if ((kind == "down" || kind == "move") && w.size() == 5) {
      e.kind = kind == "down" ? Event::Down : Event::Move;
      e.finger = whole(w[2], "finger");
      e.pos = {coord(w[3]), coord(w[4])};
    } else if (kind == "up" && w.size() == 3) {
      e.kind = Event::Up;
      e.finger = whole(w[2], "finger");
    } else if (kind == "back" && w.size() == 2) {
      e.kind = Event::Back;
    } else if (kind == "dt" && w.size() == 3) {
      double dt = num(w[2]);
      if (!(dt > 0.0)) throw bad("a frame time must be more than 0 seconds");
      s.frameTimes_[e.frame] = dt;
      continue;
    } else if (kind == "size" && w.size() == 3) {
      e.kind = Event::Size;
      glm::ivec2 size = screenSize(w[2]);
      e.pos = glm::vec2(size);
    } else if (kind == "tap" && w.size() == 4 && isNum(w[2]) && isNum(w[3])) {
      e.kind = Event::TapAt;
      e.pos = {coord(w[2]), coord(w[3])};
    } else if (kind == "tap" && w.size() >= 3) {
      e.kind = Event::TapObject;
      // Object names may hold spaces: the path is the rest of the line.
      auto at = line.find("tap");
      std::string rest = line.substr(at + 3);
      rest.erase(0, rest.find_first_not_of(" \t"));
      rest.erase(rest.find_last_not_of(" \t\r") + 1);
      e.path = rest;
    } else {
      throw bad(
          "expected 'down|move <finger> <x> <y>', 'up <finger>', 'back', 'tap <x> <y>', "
          "'tap <object path>', 'dt <seconds>' or 'size <w>x<h>'");
    }
    s.events_.push_back(e);
  }
  std::stable_sort(s.events_.begin(), s.events_.end(),
                   [](const Event& a, const Event& b) { return a.frame < b.frame; });
  return s;
}

std::optional<double> ScriptedInput::frameTime(long frame) const {
  auto it = frameTimes_.find(frame);
  if (it == frameTimes_.end()) return std::nullopt;
  return it->second;
}

long ScriptedInput::lastFrame() const {
  long last = -1;
  for (auto& e : events_) last = std::max(last, e.frame + (e.kind >= Event::TapAt ? 2 : 0));
  return std::max(last, lastTimedFrame());
}

// Events are sorted by frame and the frames come in order, so each event is
// looked at once: the whole script costs time linear in its length.
bool ScriptedInput::apply(long frame, TouchTracker& touches, Engine& engine) {
  bool back = false;
  while (next_ < events_.size() && events_[next_].frame < frame) ++next_;
  std::vector<const Event*> due;
  for (; next_ < events_.size() && events_[next_].frame == frame; ++next_)
    due.push_back(&events_[next_]);
  while (!ups_.empty() && ups_.begin()->first < frame) ups_.erase(ups_.begin());
  std::vector<Event> lifts;
  for (auto it = ups_.begin(); it != ups_.end() && it->first == frame; it = ups_.erase(it))
    lifts.push_back(it->second);
  for (auto& l : lifts) due.push_back(&l);
  for (const Event* ep : due) {
    const Event& e = *ep;
    switch (e.kind) {
      case Event::Down:
        touches.down(e.finger, e.pos);
        break;
      case Event::Move:
        touches.move(e.finger, e.pos);
        break;
      case Event::Up:
        touches.up(e.finger);
        break;
      case Event::Back:
        back = true;
        break;
      case Event::Size:
        engine.input().screenWidth = static_cast<int>(e.pos.x);
        engine.input().screenHeight = static_cast<int>(e.pos.y);
        break;
      case Event::TapAt:
      case Event::TapObject: {
        glm::vec2 pos = e.pos;
        if (e.kind == Event::TapObject) {
          GameObject* o = engine.findPath(e.path);
          if (!o)
            throw InputError(label_ + ":" + std::to_string(e.line) + ": no object at '" + e.path +
                             "' in scene " + engine.sceneName());
          std::string why;
          auto p = screenPointOfObject(engine, *o, why);
          if (!p)
            throw InputError(label_ + ":" + std::to_string(e.line) + ": cannot tap '" + e.path +
                             "': " + why);
          pos = *p;
        }
        int finger = tapFinger_++;
        touches.down(finger, pos);
        Event up{};
        up.frame = frame + 2;
        up.kind = Event::Up;
        up.finger = finger;
        up.line = e.line;
        ups_.emplace(up.frame, up);
        break;
      }
    }
  }
  return back;
}

}  // namespace pb
