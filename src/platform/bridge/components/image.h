#pragma once

#include "src/platform/bridge/components/resource_table.h"
#include "src/platform/image.h"

namespace platform {

// An image a page made, held on the resource table.
class ImageResource final : public Resource {
 public:
  explicit ImageResource(RgbaImage image) : m_image(std::move(image)) {}
  const RgbaImage& image() const { return m_image; }

 private:
  RgbaImage m_image;
};

// A copy of the image of the resource id under `key`, or a ComponentError.
RgbaImage image_arg(const ComponentCall& call, const char* key);

}  // namespace platform
