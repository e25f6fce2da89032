#include "app/scripted_input.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <fstream>
#include <sstream>

#include "platform/engine.h"
#include "platform/input_state.h"
#include "platform/screen_point.h"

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
  std::istringstream lines(text);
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
    } else if (kind == "tap" && w.size() == 4) {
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
          "expected 'down|move <finger> <x> <y>', 'up <finger>', 'back', 'tap <x> <y>' or "
          "'tap <object path>'");
    }
    s.events_.push_back(e);
  }
  std::stable_sort(s.events_.begin(), s.events_.end(),
                   [](const Event& a, const Event& b) { return a.frame < b.frame; });
  return s;
}

long ScriptedInput::lastFrame() const {
  long last = -1;
  for (auto& e : events_) last = std::max(last, e.frame + (e.kind >= Event::TapAt ? 2 : 0));
  return last;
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
