#pragma once

#include <glm/glm.hpp>
#include <memory>
#include <string>

#include "platform/assets/picture_codec.h"
#include "platform/render/widget.h"

namespace pb {

// A UI picture from a file below content/ or from a picture the game made
// at run time (a downloaded banner).
class UITexture : public Widget {
 public:
  std::string picture;             // PNG path below content/; used while no image is set
  glm::vec2 size{200.0f, 100.0f};  // UI units
  glm::vec4 color{1.0f};           // RGBA 0..1

  // Shows a copy of the picture (RGBA pixels, `width` x `height`) instead.
  void setImage(const unsigned char* rgba, int width, int height);
  // Back to the file picture (or nothing).
  void clearImage();
  bool hasImage() const { return image_ != nullptr; }

  void draw(Canvas& canvas, const Camera& gui) override;

 private:
  std::shared_ptr<const Image> image_;
  std::string imageKey_;  // changes with every new image, so the frame is drawn again
};

}  // namespace pb
