#include "app/scripted_input.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/engine.h"
#include "platform/input_state.h"
#include "platform/screen_point.h"

namespace pb {

ScriptedInput ScriptedInput::fromFile(const std::filesystem::path& file) {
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
        return v;
      } catch (const std::exception&) {
        throw bad("'" + t + "' is not a number");
      }
    };
    auto isNum = [](const std::string& t) {
      char* end = nullptr;
      std::strtod(t.c_str(), &end);
      return !t.empty() && end == t.c_str() + t.size();
    };
    Event e{};
    e.line = n;
    double frame = num(w[0]);
    if (frame < 0 || frame != static_cast<long>(frame))
      throw bad("the frame must be a whole number >= 0");
    e.frame = static_cast<long>(frame);
    if (w.size() < 2) throw bad("missing event after the frame number");
    const std::string& kind = w[1];
    if ((kind == "down" || kind == "move") && w.size() == 5) {
      e.kind = kind == "down" ? Event::Down : Event::Move;
      e.finger = static_cast<int>(num(w[2]));
      e.pos = {static_cast<float>(num(w[3])), static_cast<float>(num(w[4]))};
    } else if (kind == "up" && w.size() == 3) {
      e.kind = Event::Up;
      e.finger = static_cast<int>(num(w[2]));
    } else if (kind == "back" && w.size() == 2) {
      e.kind = Event::Back;
    } else if (kind == "tap" && w.size() == 4 && isNum(w[2]) && isNum(w[3])) {
      e.kind = Event::TapAt;
      e.pos = {static_cast<float>(num(w[2])), static_cast<float>(num(w[3]))};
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

bool ScriptedInput::apply(long frame, TouchTracker& touches, Engine& engine) {
  bool back = false;
  std::vector<Event> added;
  for (auto& e : events_) {
    if (e.frame != frame) continue;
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
        added.push_back(up);
        break;
      }
    }
  }
  events_.insert(events_.end(), added.begin(), added.end());
  return back;
}

}  // namespace pb
