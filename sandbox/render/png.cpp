// PNG files through stb_image_write, its implementation compiled here only.

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "render/renderer.h"

namespace qor::sandbox {
namespace {

// stb's callback has no way to report failure, so a short write shows only in the stream's error
// flag, which writePng reads afterwards.
void writeToFile(void* context, void* data, int size) {
  auto* file = static_cast<std::FILE*>(context);
  std::fwrite(data, 1, static_cast<std::size_t>(size), file);
}

}  // namespace

bool writePng(const Image& image, const std::string& path, std::string& error) {
  // The signs are checked before the casts, and the pixel count must match because stb reads width
  // × height × 3 bytes.
  if (image.width <= 0 || image.height <= 0 ||
      image.pixels.size() !=
          static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height)) {
    error = "the image has no pixels to write";
    return false;
  }
  // stb wants bytes in R, G, B order; the image holds 0xRRGGBBAA words.
  std::vector<unsigned char> rgb(image.pixels.size() * 3);
  // Alpha is dropped: 0x11223344 becomes the bytes 11, 22, 33.
  for (std::size_t i = 0; i < image.pixels.size(); ++i) {
    std::uint32_t p = image.pixels[i];
    rgb[i * 3] = static_cast<unsigned char>(p >> 24);
    rgb[i * 3 + 1] = static_cast<unsigned char>(p >> 16);
    rgb[i * 3 + 2] = static_cast<unsigned char>(p >> 8);
  }
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) {
    error = "cannot write " + path + ": " + std::strerror(errno);
    return false;
  }
  int ok = stbi_write_png_to_func(writeToFile, file, image.width, image.height, 3, rgb.data(),
                                  image.width * 3);
  // Read before fclose, after which the stream is gone. fclose writes out what is still buffered,
  // so it can fail even when the earlier writes did not.
  bool flushed = std::ferror(file) == 0;
  if (std::fclose(file) != 0) flushed = false;
  if (!ok || !flushed) {
    error = "cannot write " + path + ": the disk refused the PNG data";
    return false;
  }
  return true;
}

}  // namespace qor::sandbox
