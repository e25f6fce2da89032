#pragma once

#include <glm/glm.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace pb {

// A piece of label text in one colour.
struct TextRun {
  std::string text;
  glm::vec4 color{1.0f};    // RGBA 0..1, from the mark-up or the label's colour
  bool ignoreTint = false;  // inside [c]...[/c]: the label's tint does not apply
  bool colored = false;     // the colour came from the mark-up
};

// Splits label text at its colour mark-up: "[rrggbb]" starts that colour,
// "[-]" returns to the colour before it, "[c]" and "[/c]" enclose text whose
// colour ignores the label's tint. Brackets that are none of these stay text.
// Neighbouring runs of equal colour are joined.
std::vector<TextRun> parseMarkup(std::string_view text);

// The colour a run is drawn in: its mark-up colour times the label's tint,
// unless the run ignores the tint; unmarked runs take the tint itself.
glm::vec4 runColor(const TextRun& run, const glm::vec4& tint);

// The text without its mark-up.
std::string stripMarkup(std::string_view text);

}  // namespace pb
