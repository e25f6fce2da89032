/*
 * Turns label text into coloured runs in one pass from left to right. Plain characters gather in a
 * buffer; a recognised tag first closes the buffer under the colour state in force so far and only
 * then changes that state. The state is a stack of colours and a single tint flag, so colours nest
 * but "[c]" does not. Stripping goes through the same parser, so both agree on what counts as a
 * tag.
 */
#include "platform/ui/markup.h"

#include <cctype>

namespace pb {

namespace {

bool hexColor(std::string_view s, glm::vec4& out) {
  if (s.size() != 6) return false;
  int v[6];
  for (int i = 0; i < 6; ++i) {
    char c = char(std::tolower(static_cast<unsigned char>(s[i])));
    if (c >= '0' && c <= '9') {
      v[i] = c - '0';
    } else if (c >= 'a' && c <= 'f') {
      v[i] = c - 'a' + 10;
    } else {
      return false;
    }
  }
  // "ff8000" gives the digits 15, 15, 8, 0, 0, 0 and so (1, 128/255, 0) with full alpha.
  out = {(v[0] * 16 + v[1]) / 255.0f, (v[2] * 16 + v[3]) / 255.0f, (v[4] * 16 + v[5]) / 255.0f,
         1.0f};
  return true;
}

}  // namespace

std::vector<TextRun> parseMarkup(std::string_view text) {
  std::vector<TextRun> runs;
  std::vector<glm::vec4> stack;  // colours started and not yet returned from
  bool ignoreTint = false;
  std::string current;
  // Must run before the stack or the flag changes, because the buffered text belongs to the old
  // state.
  auto flush = [&] {
    if (current.empty()) return;
    TextRun r;
    r.text = std::move(current);
    r.colored = !stack.empty();
    r.color = stack.empty() ? glm::vec4(1.0f) : stack.back();
    r.ignoreTint = ignoreTint;
    if (!runs.empty() && runs.back().colored == r.colored && runs.back().color == r.color &&
        runs.back().ignoreTint == r.ignoreTint) {
      runs.back().text += r.text;
    } else {
      runs.push_back(std::move(r));
    }
    current.clear();
  };
  size_t i = 0;
  while (i < text.size()) {
    if (text[i] == '[') {
      size_t close = text.find(']', i + 1);
      if (close != std::string_view::npos) {
        std::string_view tag = text.substr(i + 1, close - i - 1);
        glm::vec4 c;
        bool known = true;
        if (tag == "-") {
          flush();
          // A "[-]" with no colour open is still swallowed as a tag.
          if (!stack.empty()) stack.pop_back();
        } else if (tag == "c") {
          flush();
          ignoreTint = true;
        } else if (tag == "/c") {
          flush();
          ignoreTint = false;
        } else if (hexColor(tag, c)) {
          flush();
          stack.push_back(c);
        } else {
          known = false;
        }
        if (known) {
          i = close + 1;
          continue;
        }
      }
    }
    // Only the bracket itself is taken as text, so in "[x[ff0000]" the scan goes on inside the
    // unknown tag and still finds the colour.
    current += text[i++];
  }
  flush();
  return runs;
}

glm::vec4 runColor(const TextRun& run, const glm::vec4& tint) {
  if (!run.colored) return run.ignoreTint ? glm::vec4(1.0f) : tint;
  return run.ignoreTint ? run.color : run.color * tint;
}

std::string stripMarkup(std::string_view text) {
  std::string out;
  for (auto& r : parseMarkup(text)) out += r.text;
  return out;
}

}  // namespace pb
