// PNG files as the screenshots write them, read back.

#include <gtest/gtest.h>

#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "host/platform.h"
#include "render/renderer.h"

namespace {

using qor::sandbox::Image;

TEST(WritePng, WritesEveryPixelAsReadBack) {
  Image image;
  image.width = 7;
  image.height = 3;
  for (int i = 0; i < 21; ++i) {
    // The step's low byte is zero, so the OR only sets alpha to opaque. Red, green and blue step
    // by different amounts, so swapped channels show: pixel 1 is 0x0B1D29FF.
    image.pixels.push_back(static_cast<std::uint32_t>(i * 0x0B1D2900u) | 0xFFu);
  }
  // The process id keeps test runs going on at the same time from writing over each other's file.
  std::string path = (std::filesystem::temp_directory_path() /
                     ("qor_render_png_test_" + std::to_string(sim::currentProcessId()) + ".png"))
                        .string();
  std::string error;
  ASSERT_TRUE(qor::sandbox::writePng(image, path, error)) << error;
  int w = 0, h = 0, channels = 0;
  // The final 3 makes stb_image return three bytes per pixel whatever the file holds, hence the i
  // * 3 below and an alpha filled in rather than compared.
  unsigned char* data = stbi_load(path.c_str(), &w, &h, &channels, 3);
  ASSERT_NE(data, nullptr) << stbi_failure_reason();
  EXPECT_EQ(w, 7);
  EXPECT_EQ(h, 3);
  for (int i = 0; i < 21; ++i) {
    std::uint32_t p = image.pixels[static_cast<std::size_t>(i)];
    std::uint32_t read = (static_cast<std::uint32_t>(data[i * 3]) << 24) |
                         (static_cast<std::uint32_t>(data[i * 3 + 1]) << 16) |
                         (static_cast<std::uint32_t>(data[i * 3 + 2]) << 8) | 0xFFu;
    EXPECT_EQ(read, p) << "pixel " << i;
  }
  stbi_image_free(data);
  std::filesystem::remove(path);
}

TEST(WritePng, SaysWhyWhenItCannotWrite) {
  // Four pixels for 2 × 2, so only the path can make this write fail.
  Image image{2, 2, {0xFF, 0xFF, 0xFF, 0xFF}};
  std::string error;
  EXPECT_FALSE(qor::sandbox::writePng(image, "/nonexistent-folder/x.png", error));
  EXPECT_NE(error.find("/nonexistent-folder/x.png"), std::string::npos) << error;
  // One pixel where 4 × 4 needs 16: the size mismatch must be refused.
  Image broken{4, 4, {0xFF}};
  EXPECT_FALSE(qor::sandbox::writePng(broken, "/tmp/never.png", error));
}

}  // namespace
