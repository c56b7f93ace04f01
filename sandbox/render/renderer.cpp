/*
 * Builds one frame in three layers: the world first, then the plug-in's drawing, then the notes.
 * Each layer goes over the one before, so the order of the calls decides what covers what.
 */
#include "render/renderer.h"

#include <vector>

#include "host/host.h"
#include "render/internal.h"
#include "world/world.h"

namespace qor::sandbox {

struct Renderer::Impl {
  Fonts fonts;
  std::vector<float> inverseDepth;  // kept between frames: one allocation per size
};

Renderer::Renderer() : impl_(std::make_unique<Impl>()) {}
Renderer::~Renderer() = default;

void Renderer::render(const sim::World& world, const sim::Host& host, Image& image) {
  render(world, host, image, {});
}

void Renderer::render(const sim::World& world, const sim::Host& host, Image& image,
                      const ScreenNotes& notes) {
  if (image.width <= 0 || image.height <= 0) {
    image.pixels.clear();
    return;
  }
  std::size_t size = static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height);
  image.pixels.resize(size);
  // Clears as well as resizes: 0 is infinitely far, so anything in front of the camera passes the
  // depth test.
  impl_->inverseDepth.assign(size, 0.0f);
  Target target{image, impl_->inverseDepth, 0, image.height};
  drawWorld(world, viewOf(world, image.width, image.height), target);
  drawHostFrame(host, impl_->fonts, image);
  drawNotes(notes, impl_->fonts, image);
}

}  // namespace qor::sandbox
