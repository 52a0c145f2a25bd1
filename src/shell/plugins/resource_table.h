// The page's resources: objects the shell keeps for the page and names by a number (images
// made by plugin:image), until plugin:resources|close drops them. Main thread only.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace quorvel::shell {

struct RgbaImage {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> rgba;  // 4 bytes a pixel, rows from the top
};

// The largest image the page may have decoded or made: 4096 x 4096 pixels (64 MiB of RGBA).
inline constexpr std::uint64_t kMaxImagePixels = std::uint64_t{4096} * 4096;

class ResourceTable {
 public:
  std::uint32_t add(RgbaImage image) {
    std::uint32_t rid = next_++;
    images_.emplace(rid, std::move(image));
    return rid;
  }
  const RgbaImage* image(std::uint32_t rid) const {
    auto found = images_.find(rid);
    return found != images_.end() ? &found->second : nullptr;
  }
  bool close(std::uint32_t rid) { return images_.erase(rid) > 0; }
  // A number for a resource kept elsewhere (the page's menus).
  std::uint32_t reserve() { return next_++; }

 private:
  std::uint32_t next_ = 1;
  std::map<std::uint32_t, RgbaImage> images_;
};

// "bad resource ID".
inline std::string bad_resource_message() { return "bad resource ID"; }

// The RGBA bytes for a width and height, or the reason they do not make an image.
inline std::string check_rgba(std::uint64_t width, std::uint64_t height, std::size_t bytes) {
  if (width == 0 || height == 0) return "an image needs a width and a height of at least 1";
  if (width * height > kMaxImagePixels) return "the image is larger than 4096 x 4096 pixels";
  if (bytes != width * height * 4) {
    return "the RGBA data has " + std::to_string(bytes) + " bytes, " + std::to_string(width) +
           " x " + std::to_string(height) + " pixels need " + std::to_string(width * height * 4);
  }
  return {};
}

}  // namespace quorvel::shell
