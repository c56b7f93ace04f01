// qor-sandbox: the simulated game in a desktop window. It loads the plug-in from a game folder as
// qor-sim does, then runs the game at 60 frames a second with the window's keyboard, mouse and
// controllers as the game's own, and shows each frame as the game's screen would.

#include <SDL.h>

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

#include "closing.h"
#include "host/host.h"
#include "host/platform.h"
#include "keys.h"
#include "notices.h"
#include "options.h"
#include "render/renderer.h"
#include "scenario/game_folder.h"
#include "scenario/pictures.h"
#include "scenario/scenario.h"
#include "window_input.h"

namespace {

using qor::sandbox::Options;

constexpr int startWidth = 1280, startHeight = 720;
constexpr int framesPerSecond = 60;

int fail(const std::string& problem, int code = sim::scenarioBadInput) {
  std::cerr << "qor-sandbox: " << problem << '\n' << std::flush;
  return code;
}

// Flushed line by line, as qor-sim prints them, so a reader sees each line as the host gets it.
void printLine(std::string_view prefix, const std::string& line) {
  std::cout << prefix << line << '\n' << std::flush;
}

// Beside the build's bin folder, so each build has a game of its own and no run touches the tree.
std::string defaultGameFolder() {
  std::filesystem::path bin(sim::executableFolder());
  return (bin.parent_path().parent_path() / "sandbox-game").lexically_normal().string();
}

// The editor key the game folder's settings.ini sets: the sandbox reads the player's file as the
// editor will, without asking the editor.
std::string editorKey(const std::string& gameFolder) {
  std::string text;
  sim::readGameFile(gameFolder, "QORMapEditor/settings.ini", text);
  return qor::sandbox::editorKeyOf(text);
}

qor::sandbox::ScreenNotes notesAt(const qor::sandbox::NoticeFeed& feed, std::uint64_t frame,
                                  std::string hint) {
  qor::sandbox::ScreenNotes notes;
  for (qor::sandbox::ShownNotice& n : feed.shown(frame)) {
    notes.notices.push_back({std::move(n.text), n.opacity});
  }
  notes.hint = std::move(hint);
  return notes;
}

// The window's own events, and presses of the command line put through the same queue.
void pushKey(SDL_Window* window, std::uint32_t vk, bool down) {
  SDL_Event event{};
  event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  event.key.windowID = SDL_GetWindowID(window);
  event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  event.key.keysym.scancode = qor::sandbox::scancodeOf(vk);
  event.key.keysym.sym = SDL_GetKeyFromScancode(event.key.keysym.scancode);
  SDL_PushEvent(&event);
}

struct Window {
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;
  int textureWidth = 0, textureHeight = 0;

  ~Window() {
    if (texture) SDL_DestroyTexture(texture);
    if (renderer) SDL_DestroyRenderer(renderer);
    if (window) SDL_DestroyWindow(window);
  }

  // The picture is 0xRRGGBBAA words, which is SDL's RGBA8888 on any byte order.
  bool present(const qor::sandbox::Image& image) {
    if (!texture || textureWidth != image.width || textureHeight != image.height) {
      if (texture) SDL_DestroyTexture(texture);
      texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGBA8888,
                                  SDL_TEXTUREACCESS_STREAMING, image.width, image.height);
      if (!texture) return false;
      textureWidth = image.width;
      textureHeight = image.height;
    }
    SDL_UpdateTexture(texture, nullptr, image.pixels.data(),
                      image.width * static_cast<int>(sizeof(std::uint32_t)));
    SDL_RenderClear(renderer);
    SDL_RenderCopy(renderer, texture, nullptr, nullptr);
    SDL_RenderPresent(renderer);
    return true;
  }
};

// Sleeps until the next sixtieth; a frame that ran late starts the count again instead of
// running the frames after it back to back.
class Pacer {
 public:
  Pacer() : frequency_(SDL_GetPerformanceFrequency()), next_(SDL_GetPerformanceCounter()) {}
  void wait() {
    next_ += frequency_ / framesPerSecond;
    std::uint64_t now = SDL_GetPerformanceCounter();
    if (now >= next_) {
      next_ = now;
      return;
    }
    SDL_Delay(static_cast<std::uint32_t>((next_ - now) * 1000 / frequency_));
  }

 private:
  std::uint64_t frequency_;
  std::uint64_t next_;
};

int run(const Options& options) {
  sim::ScenarioSetup setup;
  setup.gameFolder = options.gameFolder.empty() ? defaultGameFolder() : options.gameFolder;
  setup.build = options.build;
  setup.world = options.world;
  setup.keepPluginLoaded = true;

  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER) != 0) {
    return fail(std::string("no window: ") + SDL_GetError());
  }
  int exitCode = 0;
  {
    Window w;
    w.window = SDL_CreateWindow("QOR Map Editor sandbox", SDL_WINDOWPOS_CENTERED,
                                SDL_WINDOWPOS_CENTERED, startWidth, startHeight,
                                SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (w.window) w.renderer = SDL_CreateRenderer(w.window, -1, 0);
    if (!w.renderer) {
      SDL_Quit();
      return fail(std::string("no window: ") + SDL_GetError());
    }
    SDL_RaiseWindow(w.window);

    std::unique_ptr<qor::sandbox::Renderer> picture;
    try {
      picture = std::make_unique<qor::sandbox::Renderer>();
    } catch (const std::runtime_error& e) {
      SDL_Quit();
      return fail(e.what());
    }

    sim::Host& h = sim::host();
    qor::sandbox::NoticeFeed feed;
    h.onLogLine([](const std::string& line) { printLine("", line); });
    h.onNotification([&feed, &h](const std::string& text) {
      printLine("notify: ", text);
      feed.add(text, h.frameNumber());
    });
    // The host outlives the feed: its listener lets go of it first.
    struct Unlisten {
      sim::Host& host;
      ~Unlisten() {
        host.onNotification([](const std::string& text) { printLine("notify: ", text); });
      }
    } unlisten{h};

    // A script's screenshots are the window's pictures.
    sim::PictureHooks hooks;
    hooks.render = [&picture, &feed](sim::Host& host, sim::ScreenPicture& shot, std::string&) {
      qor::sandbox::Image image{shot.width, shot.height, {}};
      picture->render(host.world(), host, image, notesAt(feed, host.frameNumber(), {}));
      shot.pixels = std::move(image.pixels);
      return true;
    };
    hooks.write = [](const sim::ScreenPicture& shot, const std::string& file, std::string& error) {
      return qor::sandbox::writePng({shot.width, shot.height, shot.pixels}, file, error);
    };
    sim::setPictureHooks(std::move(hooks));
    struct Unhook {
      ~Unhook() { sim::setPictureHooks({}); }
    } unhook;

    qor::sandbox::WindowInput input(w.window, h);
    input.followSize();

    if (!options.script.empty()) {
      exitCode = sim::playScenario(options.script, setup, std::cerr).exitCode;
      if (exitCode == sim::scenarioBadInput) {
        SDL_Quit();
        return exitCode;
      }
    } else if (!sim::startGame(setup, std::cerr)) {
      SDL_Quit();
      return sim::scenarioBadInput;
    }

    // A script plays with the host's repeats; the window's keys repeat as the keyboard does.
    h.setKeyRepeat(false);
    qor::sandbox::EditorHint hint(editorKey(setup.gameFolder));
    bool hintSaid = false;
    qor::sandbox::Image image;
    Pacer pacer;
    bool quit = false;
    for (int frame = 1; !quit && (options.frames == 0 || frame <= options.frames); ++frame) {
      for (const qor::sandbox::KeyPress& press : options.presses) {
        if (press.frame == frame) pushKey(w.window, press.vk, true);
        if (press.frame + 1 == frame) pushKey(w.window, press.vk, false);
      }
      if (frame == options.closeFrame) {
        SDL_Event close{};
        close.type = SDL_QUIT;
        SDL_PushEvent(&close);
      }
      SDL_Event event;
      while (SDL_PollEvent(&event)) {
        if (event.type == SDL_QUIT) quit = true;
        input.handle(event);
      }
      input.beforeFrame();
      h.runFrame();
      input.afterFrame();
      // The editor holds the game's input exactly while it is open.
      hint.afterFrame(h.inputBlocked());
      if (!hintSaid && !hint.text().empty()) printLine("hint: ", hint.text());
      hintSaid = true;
      image.width = h.input().clientWidth();
      image.height = h.input().clientHeight();
      picture->render(h.world(), h, image, notesAt(feed, h.frameNumber(), hint.text()));
      if (!w.present(image)) {
        exitCode = fail(std::string("cannot show the frame: ") + SDL_GetError());
        break;
      }
      pacer.wait();
    }

    if (!options.screenshot.empty() && image.width > 0) {
      std::string error;
      if (!qor::sandbox::writePng(image, options.screenshot, error)) {
        exitCode = fail("cannot write the screenshot: " + error);
      }
    }
    if (quit) {
      input.letGo();
      std::string line =
          qor::sandbox::closingLine(qor::sandbox::autosaveBeforeClosing(h, setup.gameFolder));
      if (!line.empty()) printLine("qor-sandbox: ", line);
    }
    if (h.pluginLoaded()) h.unloadPlugin();
  }
  SDL_Quit();
  return exitCode;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  bool help = false;
  std::string error;
  if (!qor::sandbox::parseOptions(argc, argv, options, help, error)) {
    std::cerr << "qor-sandbox: " << error << '\n' << qor::sandbox::usage << std::flush;
    return sim::scenarioBadInput;
  }
  if (help) {
    std::cout << qor::sandbox::usage;
    return 0;
  }
  return run(options);
}
