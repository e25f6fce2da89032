#include "app/scripted_input.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <istream>
#include <sstream>
#include <string_view>

#include "platform/core/engine.h"
#include "platform/core/input_state.h"
#include "platform/input/touch_tracker.h"
#include "platform/net/http_client.h"
#include "platform/services/date_time.h"
#include "platform/services/number_chars.h"
#include "platform/ui/screen_point.h"

namespace pb {

namespace {

constexpr std::uintmax_t kMaxInputBytes = 16u << 20;
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr const char* kBlanks = " \t\r\v\f";

// One line of a script: its words, and its number for the messages.
struct Line {
  explicit Line(const std::string& file) : label(file) {}
  const std::string& label;
  int number = 0;
  std::string_view text;  // without its comment
  std::vector<std::string_view> words;

  InputError bad(const std::string& what) const {
    return InputError(label + ":" + std::to_string(number) + ": " + what);
  }
  // The line from word `i` on (object names and dates hold spaces).
  std::string restFrom(size_t i) const {
    std::string_view rest = text.substr(size_t(words[i].data() - text.data()));
    return std::string(rest.substr(0, rest.find_last_not_of(kBlanks) + 1));
  }
};

std::string quoted(std::string_view t) { return "'" + std::string(t) + "'"; }

// The text of a number as the scripts write it: from_chars' forms, and a
// leading '+' as hand-written scripts have it.
std::string_view numberText(std::string_view t) {
  if (t.size() > 1 && t[0] == '+' && t[1] != '-' && t[1] != '+') t.remove_prefix(1);
  return t;
}

bool isNumber(std::string_view t) {
  t = numberText(t);
  double v = 0;
  auto [end, ec] = numberFromChars(t.data(), t.data() + t.size(), v);
  return ec != std::errc::invalid_argument && end == t.data() + t.size();
}

// Any finite number. One too small to tell from zero reads as zero; the
// readers that need a number above zero say so.
double number(const Line& l, std::string_view word) {
  std::string_view t = numberText(word);
  double v = 0;
  auto [end, ec] = numberFromChars(t.data(), t.data() + t.size(), v);
  if (ec == std::errc::invalid_argument || end != t.data() + t.size())
    throw l.bad(quoted(word) + " is not a number");
  if (ec == std::errc::result_out_of_range) {
    // Past the largest double, or below the smallest.
    double huge = std::strtod(std::string(t).c_str(), nullptr);
    if (std::isinf(huge)) throw l.bad(quoted(word) + " is not a finite number (too large)");
    return 0.0;
  }
  if (!std::isfinite(v)) throw l.bad(quoted(word) + " is not a finite number");
  return v;
}

// A whole number from 0 to `most`.
double whole(const Line& l, std::string_view t, const char* what, double most) {
  double v = number(l, t);
  if (v < 0 || v > most || v != std::floor(v))
    throw l.bad(std::string("the ") + what + " must be a whole number from 0 to " +
                std::to_string(static_cast<long long>(most)) + ", got " + quoted(t));
  return v;
}

int wholeInt(const Line& l, std::string_view t, const char* what) {
  return static_cast<int>(whole(l, t, what, INT_MAX));
}

// A screen position: within the range of a float.
float coordinate(const Line& l, std::string_view t) {
  double v = number(l, t);
  if (std::abs(v) > FLT_MAX) throw l.bad(quoted(t) + " is beyond the range of a coordinate");
  return static_cast<float>(v);
}

glm::vec2 point(const Line& l, size_t at) {
  return {coordinate(l, l.words[at]), coordinate(l, l.words[at + 1])};
}

// A screen size <w>x<h>, from `least` to kMaxScreenSide pixels a side.
glm::ivec2 screenSize(const Line& l, std::string_view t, int least) {
  auto x = t.find('x');
  if (x == std::string_view::npos || !isNumber(t.substr(0, x)) || !isNumber(t.substr(x + 1)))
    throw l.bad("expected a size <w>x<h>, got " + quoted(t));
  double w = number(l, t.substr(0, x)), h = number(l, t.substr(x + 1));
  auto fits = [&](double side) {
    return side >= least && side <= kMaxScreenSide && side == std::floor(side);
  };
  if (!fits(w) || !fits(h))
    throw l.bad("a size must be whole pixels from " + std::to_string(least) + " to " +
                std::to_string(kMaxScreenSide) + " a side, got " + quoted(t));
  return {static_cast<int>(w), static_cast<int>(h)};
}

// A frame's time step: above 0 and at most kMaxFrameTime seconds.
double frameTime(const Line& l, std::string_view t) {
  double dt = number(l, t);
  const std::string limits = "a frame time must be above 0 and at most 1 second";
  if (dt > 0.0 && dt < DBL_MIN)
    throw l.bad(limits + ": " + quoted(t) + " is a denormal, too small to count as time");
  bool digits = t.substr(0, t.find_first_of("eE")).find_first_of("123456789") !=
                std::string_view::npos;
  if (dt == 0.0 && digits) throw l.bad(limits + ": " + quoted(t) + " is too small to tell from 0");
  if (!(dt > 0.0) || dt > kMaxFrameTime) throw l.bad(limits + ", got " + quoted(t));
  return dt;
}

// The event lines, one reader for each kind; each has the frame already.
using EventReader = void (*)(const Line&, ScriptedInput::Event&);
struct EventKind {
  const char* word;
  size_t words;  // with the frame and the kind; 0: three or more
  EventReader read;
};

void readFinger(const Line& l, ScriptedInput::Event& e) {
  e.kind = l.words[1] == "down" ? ScriptedInput::Event::Down : ScriptedInput::Event::Move;
  e.finger = wholeInt(l, l.words[2], "finger");
  e.pos = point(l, 3);
}

void readUp(const Line& l, ScriptedInput::Event& e) {
  e.kind = ScriptedInput::Event::Up;
  e.finger = wholeInt(l, l.words[2], "finger");
}

void readBack(const Line&, ScriptedInput::Event& e) { e.kind = ScriptedInput::Event::Back; }

void readDt(const Line& l, ScriptedInput::Event& e) {
  e.kind = ScriptedInput::Event::Dt;
  e.dt = frameTime(l, l.words[2]);
}

void readSize(const Line& l, ScriptedInput::Event& e) {
  e.kind = ScriptedInput::Event::Size;
  e.pos = glm::vec2(screenSize(l, l.words[2], 1));
}

// The address as the recording wrote it, with %XX for the bytes that
// cannot stand in a word.
void readLate(const Line& l, ScriptedInput::Event& e) {
  if (l.words[2] != "web") throw l.bad("expected 'late web <url>'");
  e.kind = ScriptedInput::Event::LateWeb;
  std::string_view w = l.words[3];
  auto digit = [](char c) {
    return c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
  };
  for (size_t i = 0; i < w.size(); ++i) {
    if (w[i] != '%') {
      e.path += w[i];
      continue;
    }
    if (i + 2 >= w.size())
      throw l.bad("'" + std::string(w) + "' is not a recorded web address (a cut %XX)");
    int hi = digit(w[i + 1]), lo = digit(w[i + 2]);
    if (hi < 0 || lo < 0)
      throw l.bad("'" + std::string(w) + "' is not a recorded web address (a bad %XX)");
    e.path += char(hi * 16 + lo);
    i += 2;
  }
}

// A tap on a screen point when both words are numbers, else on an object
// whose path is the rest of the line (object names may hold spaces).
void readTap(const Line& l, ScriptedInput::Event& e) {
  if (l.words.size() == 4 && isNumber(l.words[2]) && isNumber(l.words[3])) {
    e.kind = ScriptedInput::Event::TapAt;
    e.pos = point(l, 2);
  } else {
    e.kind = ScriptedInput::Event::TapObject;
    e.path = l.restFrom(2);
  }
}

constexpr EventKind kEventKinds[] = {
    {"down", 5, readFinger}, {"move", 5, readFinger}, {"up", 3, readUp},
    {"back", 2, readBack},   {"dt", 3, readDt},       {"size", 3, readSize},
    {"tap", 0, readTap},     {"late", 4, readLate},
};

// What a header line sets.
struct Header {
  std::optional<std::uint32_t> seed;
  std::optional<glm::ivec2> size;
  std::optional<std::string> now;
  std::optional<std::string> language;
};

// Reads a header line into `h`; false when the line is none.
bool readHeader(const Line& l, Header& h) {
  const auto& w = l.words;
  if (w[0] == "seed" && w.size() == 2) {
    h.seed = static_cast<std::uint32_t>(whole(l, w[1], "seed", 4294967295.0));
  } else if (w[0] == "size" && w.size() == 2) {
    h.size = screenSize(l, w[1], kMinScreenSide);
  } else if (w[0] == "now" && w.size() >= 2) {
    std::string now = l.restFrom(1);
    if (!parseDateTime(now))
      throw l.bad("'now " + now + "' is not a date-time such as 2026-12-24 18:00:00");
    h.now = now;
  } else if (w[0] == "language" && w.size() == 2) {
    auto language = parseLanguage(w[1]);
    if (!language || *language == SystemLanguage::Unknown)
      throw l.bad(quoted(w[1]) + " is not a system language (e.g. English, German, Japanese)");
    h.language = languageName(*language);
  } else {
    return false;
  }
  return true;
}

ScriptedInput::Event readEvent(const Line& l) {
  ScriptedInput::Event e;
  e.line = l.number;
  e.frame = wholeInt(l, l.words[0], "frame");
  if (l.words.size() < 2) throw l.bad("missing event after the frame number");
  for (const EventKind& k : kEventKinds) {
    if (l.words[1] != k.word) continue;
    if (k.words ? l.words.size() != k.words : l.words.size() < 3) break;
    k.read(l, e);
    return e;
  }
  throw l.bad(
      "expected 'down|move <finger> <x> <y>', 'up <finger>', 'back', 'tap <x> <y>', "
      "'tap <object path>', 'dt <seconds>', 'size <w>x<h>' or 'late web <url>'");
}

}  // namespace

// A script's lines one at a time, with the byte-order mark and a recording's
// cut-off last line left out.
class ScriptedInput::Lines {
 public:
  Lines(std::istream& in, const std::string& label) : in_(in), label_(label) {}

  // Reads the next line with words into `l`; false at the end.
  bool next(std::string& text, Line& l) {
    while (std::getline(in_, text)) {
      ++number_;
      bool whole = !in_.eof();
      if (number_ == 1) {
        if (text.starts_with(kByteOrderMark)) text.erase(0, kByteOrderMark.size());
        recording_ = text.starts_with(kRecordingMark);
      }
      // A recording cut off while a line was written ends before that line.
      if (recording_ && !whole) return false;
      l.number = number_;
      l.text = text;
      if (auto hash = l.text.find('#'); hash != std::string_view::npos)
        l.text = l.text.substr(0, hash);
      l.words.clear();
      for (size_t at = l.text.find_first_not_of(kBlanks); at != std::string_view::npos;) {
        size_t end = l.text.find_first_of(kBlanks, at);
        l.words.push_back(l.text.substr(at, end - at));
        at = end == std::string_view::npos ? end : l.text.find_first_not_of(kBlanks, end);
      }
      if (!l.words.empty()) return true;
    }
    return false;
  }

  // From the first line again.
  void rewind() {
    in_.clear();
    in_.seekg(0);
    number_ = 0;
    recording_ = false;
  }

  const std::string& label() const { return label_; }

 private:
  std::istream& in_;
  std::string label_;
  int number_ = 0;
  bool recording_ = false;
};

ScriptedInput::ScriptedInput() = default;
ScriptedInput::~ScriptedInput() = default;
ScriptedInput::ScriptedInput(ScriptedInput&&) noexcept = default;
ScriptedInput& ScriptedInput::operator=(ScriptedInput&&) noexcept = default;

ScriptedInput ScriptedInput::fromFile(const std::filesystem::path& file) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec))
    throw InputError(file.string() + ": cannot be read (not a file)");
  if (std::filesystem::file_size(file, ec) > kMaxInputBytes)
    throw InputError(file.string() + ": cannot be read (longer than 16 MB)");
  auto in = std::make_unique<std::ifstream>(file, std::ios::binary);
  if (!*in) throw InputError(file.string() + ": cannot be read");
  return read(std::move(in), file.string());
}

ScriptedInput ScriptedInput::fromText(const std::string& text, const std::string& label) {
  return read(std::make_unique<std::istringstream>(text), label);
}

// Every line is read and checked once; a script in frame order is then
// played from its stream, any other is held sorted by frame.
ScriptedInput ScriptedInput::read(std::unique_ptr<std::istream> in, const std::string& label) {
  ScriptedInput s;
  s.label_ = label;
  s.in_ = std::move(in);
  s.lines_ = std::make_unique<Lines>(*s.in_, label);
  Header header;
  bool inOrder = true;
  long lastEventFrame = -1;
  std::string text;
  Line l{label};
  while (s.lines_->next(text, l)) {
    if (readHeader(l, header)) continue;
    Event e = readEvent(l);
    inOrder = inOrder && e.frame >= lastEventFrame;
    lastEventFrame = std::max(lastEventFrame, e.frame);
    s.lastFrame_ = std::max(s.lastFrame_, e.frame + (e.kind >= Event::TapAt ? 2 : 0));
    if (e.kind == Event::Dt) s.lastTimedFrame_ = std::max(s.lastTimedFrame_, e.frame);
  }
  if (s.in_->bad()) throw InputError(label + ": cannot be read");
  s.seed_ = header.seed;
  s.size_ = header.size;
  s.now_ = header.now;
  s.language_ = header.language;
  s.lines_->rewind();
  if (!inOrder) {
    while (s.lines_->next(text, l))
      if (Header ignored; !readHeader(l, ignored)) s.held_.push_back(readEvent(l));
    std::stable_sort(s.held_.begin(), s.held_.end(),
                     [](const Event& a, const Event& b) { return a.frame < b.frame; });
    s.lines_.reset();
    s.in_.reset();
  }
  return s;
}

// The next event in frame order, from the held events or the stream.
bool ScriptedInput::nextEvent(Event& e) {
  if (!lines_) {
    if (nextHeld_ >= held_.size()) return false;
    e = std::move(held_[nextHeld_++]);
    return true;
  }
  std::string text;
  Line l{label_};
  while (lines_->next(text, l)) {
    if (Header ignored; readHeader(l, ignored)) continue;
    e = readEvent(l);
    return true;
  }
  lines_.reset();
  in_.reset();
  return false;
}

// Makes current_ the events of `frame`; those of frames before it that were
// never asked for are passed over.
void ScriptedInput::load(long frame) {
  if (frame == loaded_) return;
  loaded_ = frame;
  applied_ = false;
  current_.clear();
  for (;;) {
    if (!ahead_) {
      Event e;
      if (!nextEvent(e)) return;
      ahead_ = std::move(e);
    }
    if (ahead_->frame > frame) return;
    if (ahead_->frame == frame) current_.push_back(std::move(*ahead_));
    ahead_.reset();
  }
}

std::optional<double> ScriptedInput::frameTime(long frame) {
  load(frame);
  std::optional<double> dt;
  for (auto& e : current_)
    if (e.kind == Event::Dt) dt = e.dt;
  return dt;
}

bool ScriptedInput::apply(long frame, TouchTracker& touches, Engine& engine) {
  load(frame);
  bool back = false;
  std::vector<const Event*> due;
  if (!applied_)
    for (auto& e : current_) due.push_back(&e);
  applied_ = true;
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
      case Event::Dt:
        break;
      case Event::LateWeb:
        engine.service<HttpClient>().lateInNextPoll(e.path);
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
        Event up;
        up.frame = frame + 2;
        up.kind = Event::Up;
        up.finger = finger;
        up.line = e.line;
        ups_.emplace(up.frame, std::move(up));
        break;
      }
    }
  }
  return back;
}

}  // namespace pb
