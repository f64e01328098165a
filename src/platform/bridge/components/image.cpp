// The image component: images made from encoded bytes, from a file or from
// RGBA pixels, held on the resource table, and read back.
#include "src/platform/bridge/components/image.h"

#include <filesystem>
#include <fstream>
#include <iterator>

namespace platform {
namespace {

// Larger files are no icon a page would show.
constexpr std::uintmax_t kMaxImageFileBytes = 64u * 1024 * 1024;

nlohmann::ordered_json add_image(const ComponentCall& call, RgbaImage image) {
  // The answer is the new resource id, which the page passes back as `rid` to read the image or as
  // `icon` to use it.
  return component_state(call.app).resources.add(std::make_shared<ImageResource>(std::move(image)));
}

nlohmann::ordered_json from_bytes(const ComponentCall& call) {
  std::vector<std::uint8_t> bytes =
      call.args.raw_bytes() ? *call.args.raw_bytes() : call.args.bytes("bytes");
  if (bytes.empty()) call.args.invalid("bytes", "the bytes of an encoded image are required");
  return add_image(call, take(call.app.decode_image(bytes)));
}

nlohmann::ordered_json from_path(const ComponentCall& call) {
  std::filesystem::path path = call.args.text("path");
  std::error_code error;
  // The size is checked before anything is read, so an oversized file never gets loaded. The
  // error_code form also lets a missing file be reported with its path.
  auto size = std::filesystem::file_size(path, error);
  if (error)
    throw ComponentError("the image " + path.string() + " cannot be read: " + error.message());
  if (size > kMaxImageFileBytes)
    throw ComponentError("the image " + path.string() + " is too large");
  std::ifstream file(path, std::ios::binary);
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(file)), {});
  // A file that could not be opened has its fail bit set without the end-of-file bit, so it stops
  // here instead of reaching the decoder as empty data.
  if (!file && !file.eof()) throw ComponentError("the image " + path.string() + " cannot be read");
  return add_image(call, take(call.app.decode_image(bytes)));
}

nlohmann::ordered_json new_image(const ComponentCall& call) {
  RgbaImage image;
  image.width = call.args.count("width");
  image.height = call.args.count("height");
  if (image.width == 0) call.args.invalid("width", "a width of at least 1 is required");
  if (image.height == 0) call.args.invalid("height", "a height of at least 1 is required");
  image.rgba = call.args.bytes("rgba");
  // Four bytes for each pixel, with no row padding: a 2 × 3 image needs exactly 24 bytes, and both
  // 23 and 25 are refused.
  if (image.rgba.size() != std::size_t(image.width) * image.height * 4) {
    call.args.invalid("rgba", "width × height × 4 bytes are required");
  }
  return add_image(call, std::move(image));
}

nlohmann::ordered_json rgba(const ComponentCall& call) {
  // Answers a JSON array with one number for each byte, the same form that `new` takes as its
  // `rgba` argument.
  return image_arg(call, "rid").rgba;
}

nlohmann::ordered_json size(const ComponentCall& call) {
  RgbaImage image = image_arg(call, "rid");
  return {{"width", image.width}, {"height", image.height}};
}

constexpr OperationEntry kOperations[] = {
    {"from_bytes", from_bytes},
    {"from_path", from_path},
    {"new", new_image},
    {"rgba", rgba},
    {"size", size},
};

}  // namespace

// Returns by value, so the caller's image stays valid whatever later happens to the resource.
RgbaImage image_arg(const ComponentCall& call, const char* key) {
  auto resource =
      component_state(call.app).resources.get<ImageResource>(call.args.rid(key), "an image");
  return resource->image();
}

std::span<const OperationEntry> image_operations() {
  return kOperations;
}

}  // namespace platform
