#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "platform/assets/picture_codec.h"

namespace pb {

class AssetSource;

// Where each baked picture lies in the art sheets: art/index.json and
// art/sheet-N.png in the content, made by tools/bake_art from the pictures
// the scenes name. Read once, when first asked.
class PictureSheets {
 public:
  static constexpr const char* kIndex = "art/index.json";

  struct Place {
    std::string sheet;                        // content path of the sheet's PNG
    int x = 0, y = 0, width = 0, height = 0;  // pixels in the sheet
  };

  explicit PictureSheets(const AssetSource& content) : content_(content) {}
  // The picture's place, or nullptr when the sheets do not hold it (see
  // problem()).
  const Place* find(const std::string& picture);
  // Why the index could not be used (empty when it could).
  const std::string& problem();
  // The message for a picture the sheets lack, naming the tool that bakes them.
  std::string missingMessage(const std::string& picture);
  // The picture's pixels, reading its sheet for it alone; nothing, with the
  // reason in `why`, when it cannot be had.
  std::optional<Image> load(const std::string& picture, std::string* why = nullptr);
  // The picture at `place` cut out of its decoded sheet; nothing when the
  // place lies outside the sheet.
  static std::optional<Image> cut(const Image& sheet, const Place& place);
  // A sheet's PNG bytes decoded. The size is read from the header and
  // checked as for every other picture of the content before any pixel is
  // decoded; nothing, with the reason in `why`, for bytes that are not a
  // PNG, too large or damaged. Safe on any thread once the PNG decoder is
  // prepared (picture_decoder.h).
  static std::optional<Image> decode(std::string_view bytes, std::string* why = nullptr);

 private:
  void load();

  const AssetSource& content_;
  bool loaded_ = false;
  std::string problem_;
  std::map<std::string, Place> places_;
};

}  // namespace pb
