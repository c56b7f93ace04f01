/*
 * Connects the scenario's picture hooks to the sandbox renderer: one hook draws the host's world
 * into a ScreenPicture, the other hands such a picture to the PNG writer, and each returns a bool
 * with `error` for the reason.
 */
#include "qor_sim_pictures.h"

#include <memory>
#include <stdexcept>
#include <utility>

#include "host/host.h"
#include "render/renderer.h"
#include "scenario/pictures.h"

namespace sim {

void installSandboxPictures(const std::string& folder) {
  PictureHooks hooks;
  hooks.folder = folder;
  hooks.render = [](Host& host, ScreenPicture& picture, std::string& error) {
    // Static, so one renderer serves all pictures; if its constructor throws, the pointer stays
    // null and the next picture tries again.
    static std::unique_ptr<qor::sandbox::Renderer> renderer;
    static qor::sandbox::Image image;
    try {
      if (!renderer) renderer = std::make_unique<qor::sandbox::Renderer>();
    } catch (const std::runtime_error& fault) {
      error = fault.what();
      return false;
    }
    image.width = picture.width;
    image.height = picture.height;
    renderer->render(host.world(), host, image);
    picture.pixels = image.pixels;
    return true;
  };
  hooks.write = [](const ScreenPicture& picture, const std::string& file, std::string& error) {
    qor::sandbox::Image image{picture.width, picture.height, picture.pixels};
    return qor::sandbox::writePng(image, file, error);
  };
  setPictureHooks(std::move(hooks));
}

}  // namespace sim
