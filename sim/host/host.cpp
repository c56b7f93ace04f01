/*
 * Runs the simulated game host one frame at a time. One object holds the clock, the world, the
 * plug-in and what the plug-in registers or draws, and the exported C functions at the end act on
 * it. A frame advances the clock, sends key repeats, resumes the due scripts on their fibers,
 * steps the world and publishes what was drawn. Scripts take turns on the host's thread, so this
 * state carries no locks. Misuse that the exported calls detect ends the process through fatal.
 */
#include "host/host.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <map>
#include <thread>

#include "host/fiber.h"
#include "host/input_devices.h"
#include "host/platform.h"
#include "host/plugin_loader.h"
#include "world/game_memory.h"
#include "world/native_table.h"
#include "world/world.h"

namespace sim {

namespace {
constexpr std::size_t scriptStackBytes = 2 * 1024 * 1024;
constexpr int maxNativeWords = 32;
constexpr std::uint32_t otherProcessId = 0x7fff0001;
}  // namespace

// A registered function with the fiber it runs on. The host keeps it behind a pointer, so a script
// that registers another can make the list grow without moving the one that is running.
struct Script {
  void* module = nullptr;
  ScriptFunction function = nullptr;
  std::unique_ptr<Fiber> fiber;
  std::int64_t wakeTicks = 0;
};

struct HeldKey {
  std::int64_t nextRepeatTicks = 0;
};

struct Host::State {
  // The host's own thread: the one that made it, which runs the frames, the scripts' fibers and
  // the plug-in's library entry. No call of the plug-in may come from any other.
  std::thread::id thread = std::this_thread::get_id();

  // Scripts in registration order; an unregistered one is erased at once unless it runs now.
  std::vector<std::unique_ptr<Script>> scripts;
  Script* running = nullptr;
  std::vector<KeyboardHandler> keyboardHandlers;

  HostClock clock;
  std::int64_t pendingStallTicks = -1;
  std::uint64_t frame = 0;

  // Keys pressed through keyDown and not yet released. keyboardMessage leaves this map alone, so
  // window messages start no repeats of the host's own.
  std::map<std::uint32_t, HeldKey> heldKeys;
  std::vector<WindowKey> windowKeys;  // the window's messages since the last frame's scripts ran
  std::function<void(std::uint64_t, const std::vector<WindowKey>&)> windowKeysListener;
  bool keyRepeat = true;
  std::int64_t repeatDelayTicks = clockFrequency / 2;
  std::int64_t repeatIntervalTicks = clockFrequency / 30;

  Focus focus = Focus::game;
  HostInput input;

  std::vector<std::string> logLines;
  std::vector<std::string> notifications;
  std::function<void(const std::string&)> logListener;
  std::function<void(const std::string&)> notifyListener;
  // Each pair is the last finished frame and the one being drawn; readers get the finished one and
  // so don't see half a frame.
  std::vector<DrawRect> rects, drawingRects;
  std::vector<DrawText> texts, drawingTexts;
  bool blocked = false, blocking = false;

  std::uint32_t gameVersion = 0x6af783d4;
  World world;

  // One native call is built at a time: nativeInit opens it, nativePush64 adds words, and
  // nativeCall closes it before looking the hash up.
  bool callOpen = false;
  std::uint64_t callHash = 0;
  std::uint64_t words[maxNativeWords] = {};
  int wordCount = 0;
  // Native calls all answer in this one buffer, so a returned pointer keeps its values just until
  // the next nativeCall.
  alignas(16) std::uint64_t result[4] = {};
  std::map<std::uint64_t, std::uint64_t> callCounts;
  std::uint64_t callsTotal = 0;

  std::function<bool(NativeCall&)> nativeObserver;
  std::function<void(const std::string&)> fatalHandler;
  std::unique_ptr<PluginLoader> plugin;
};

Host::Host() : state_(std::make_unique<State>()) {
  showGameWindow(state_->focus);
  state_->world.onFault([this](const std::string& message) { fatal(message); });
}
Host::~Host() = default;
Host::State& Host::state() { return *state_; }

void Host::fatal(const std::string& message) {
  // The handler has to return for the message to be printed. _Exit runs no destructors and need
  // not flush streams, hence the flushes by hand. Callers count on not coming back: nativeCall
  // reads info right after its null check.
  if (state_->fatalHandler) state_->fatalHandler(message);
  std::fflush(stdout);
  std::cout.flush();
  std::fprintf(stderr, "qor-sim: %s\n", message.c_str());
  std::fflush(stderr);
  std::_Exit(fatalExitCode);
}

void Host::onFatal(std::function<void(const std::string&)> handler) {
  state_->fatalHandler = std::move(handler);
}

bool Host::loadPlugin(const std::string& file, std::string& error) {
  if (state_->plugin) {
    error = "a plug-in is already loaded";
    return false;
  }
  auto loader = PluginLoader::load(file, error);
  if (!loader) return false;
  state_->plugin = std::move(loader);
  return true;
}

void Host::unloadPlugin() {
  if (!state_->plugin) return;
  void* module = state_->plugin->module();
  // Detach is the plug-in's chance to unregister, so the count comes after it. The count must also
  // come before the loader is dropped, since a leftover script or handler would point into a
  // module the host has let go.
  state_->plugin->detach();
  auto left = std::count_if(state_->scripts.begin(), state_->scripts.end(),
                            [module](const auto& s) { return s->module == module; });
  if (left > 0 || !state_->keyboardHandlers.empty()) {
    fatal("the plug-in left " + std::to_string(left) + " scripts and " +
          std::to_string(state_->keyboardHandlers.size()) +
          " keyboard handlers registered after detach");
  }
  state_->plugin.reset();
}

bool Host::pluginLoaded() const { return state_->plugin != nullptr; }

void Host::stallNextFrame(double seconds) {
  // Adding 0.5 rounds to the nearest tick. A second call before the frame replaces the first.
  state_->pendingStallTicks = static_cast<std::int64_t>(seconds * clockFrequency + 0.5);
}

void Host::runFrame() {
  State& s = *state_;
  s.clock.advance(s.pendingStallTicks);
  s.pendingStallTicks = -1;
  std::int64_t ticks = s.clock.now();
  s.drawingRects.clear();
  s.drawingTexts.clear();
  s.blocking = false;

  if (s.keyRepeat) {
    for (auto& [vk, held] : s.heldKeys) {
      if (ticks >= held.nextRepeatTicks) {
        // Counted from now and not from the missed time, so a key repeats at most once a frame:
        // with a 33 ms interval and 100 ms frames it repeats in each frame and builds no backlog.
        held.nextRepeatTicks = ticks + s.repeatIntervalTicks;
        // Called from a copy, as a handler may register or unregister handlers while it runs; such
        // a change counts from the next event.
        for (KeyboardHandler handler : std::vector(s.keyboardHandlers)) {
          handler(vk, 1, 0, false, false, true, false);
        }
      }
    }
  }

  std::vector<WindowKey> windowKeys;
  // Taken before the scripts run: a message that comes in while they do stays for the next frame's
  // report.
  windowKeys.swap(s.windowKeys);

  // Scripts registered during the frame first run in the next one.
  std::vector<Script*> due;
  for (auto& script : s.scripts) {
    if (script->wakeTicks <= ticks) due.push_back(script.get());
  }
  for (Script* script : due) {
    // An earlier script of this frame may have unregistered this one, which frees it. The pointer
    // is therefore just compared with the list, and followed only once it is found there.
    auto alive = std::find_if(s.scripts.begin(), s.scripts.end(),
                              [script](const auto& p) { return p.get() == script; });
    if (alive == s.scripts.end()) continue;
    s.running = script;
    // Returns when the script calls scriptWait or its function ends, so a script that does neither
    // holds up the whole frame.
    script->fiber->resume();
    s.running = nullptr;
    if (script->fiber->finished()) {
      s.scripts.erase(std::find_if(s.scripts.begin(), s.scripts.end(),
                                   [script](const auto& p) { return p.get() == script; }));
    }
  }

  s.world.step();
  s.rects.swap(s.drawingRects);
  s.texts.swap(s.drawingTexts);
  // Blocking lasts one frame: a script that wants input kept blocked has to call blockGameInput in
  // each frame.
  s.blocked = s.blocking;
  if (s.windowKeysListener && !windowKeys.empty()) s.windowKeysListener(s.frame, windowKeys);
  ++s.frame;
  // What the frame asked of the plug-in's raw mouse thread is done before anyone looks.
  settleRawInput();
}

void Host::runFrames(int count) {
  for (int i = 0; i < count; ++i) runFrame();
}

std::int64_t Host::clockTicks() const { return state_->clock.now(); }
double Host::clockSeconds() const {
  return static_cast<double>(state_->clock.now()) / static_cast<double>(clockFrequency);
}
std::uint32_t Host::tickCount() const {
  // The cast keeps the low 32 bits, so the count starts again from 0 after 4294967296 ms, about
  // 49.7 days.
  return static_cast<std::uint32_t>(state_->clock.now() / (clockFrequency / 1000));
}
std::uint64_t Host::frameNumber() const { return state_->frame; }

void Host::keyDown(std::uint32_t vk) {
  State& s = *state_;
  // Read before the next line adds the key: a first press reports false, a second press without a
  // release reports true. Either one restarts the repeat delay.
  bool wasDown = s.heldKeys.count(vk) != 0;
  s.heldKeys[vk].nextRepeatTicks = s.clock.now() + s.repeatDelayTicks;
  for (KeyboardHandler handler : std::vector(s.keyboardHandlers)) {
    handler(vk, 1, 0, false, false, wasDown, false);
  }
}

void Host::keyUp(std::uint32_t vk) {
  State& s = *state_;
  // Erased first, so a handler that asks keyIsDown about this key gets false. The release is sent
  // even for a key that was not held.
  s.heldKeys.erase(vk);
  for (KeyboardHandler handler : std::vector(s.keyboardHandlers)) {
    handler(vk, 1, 0, false, false, true, true);
  }
}

void Host::keyboardMessage(std::uint32_t vk, std::uint32_t repeats, std::uint32_t scanCode,
                           bool extended, bool alt, bool wasDown, bool up) {
  state_->windowKeys.push_back(WindowKey{vk, up});
  for (KeyboardHandler handler : std::vector(state_->keyboardHandlers)) {
    handler(vk, static_cast<std::uint16_t>(repeats), static_cast<std::uint8_t>(scanCode),
            extended, alt, wasDown, up);
  }
}

void Host::onWindowKeys(
    std::function<void(std::uint64_t, const std::vector<WindowKey>&)> listener) {
  state_->windowKeysListener = std::move(listener);
}

bool Host::keyIsDown(std::uint32_t vk) const { return state_->heldKeys.count(vk) != 0; }

void Host::setKeyRepeat(bool on, double delay, double rate) {
  state_->keyRepeat = on;
  // The delay is in seconds; the rate is in repeats a second and must be above 0, as it divides.
  // With 0.25 and 20, repeats fall due 250 ms after the press and then 50 ms apart.
  state_->repeatDelayTicks = static_cast<std::int64_t>(delay * clockFrequency);
  state_->repeatIntervalTicks = static_cast<std::int64_t>(clockFrequency / rate);
}

void Host::setFocus(Focus focus) {
  state_->focus = focus;
  showGameWindow(focus);
}

HostInput& Host::input() { return state_->input; }

std::uint32_t Host::foregroundWindowProcess() const {
  switch (state_->focus) {
    case Focus::game:
      return currentProcessId();
    case Focus::otherProgram:
      return otherProcessId;
    case Focus::none:
      return 0;
  }
  return 0;
}

const std::vector<std::string>& Host::logLines() const { return state_->logLines; }
const std::vector<std::string>& Host::notifications() const { return state_->notifications; }
void Host::onLogLine(std::function<void(const std::string&)> listener) {
  state_->logListener = std::move(listener);
}
void Host::onNotification(std::function<void(const std::string&)> listener) {
  state_->notifyListener = std::move(listener);
}
const std::vector<DrawRect>& Host::frameRects() const { return state_->rects; }
const std::vector<DrawText>& Host::frameTexts() const { return state_->texts; }
bool Host::inputBlocked() const { return state_->blocked; }

void Host::setGameVersion(std::uint32_t build) { state_->gameVersion = build; }
std::uint32_t Host::gameVersion() const { return state_->gameVersion; }
World& Host::world() { return state_->world; }

std::uint64_t Host::nativeCalls(std::uint64_t hash) const {
  auto it = state_->callCounts.find(hash);
  return it == state_->callCounts.end() ? 0 : it->second;
}
std::uint64_t Host::nativeCallsTotal() const { return state_->callsTotal; }

void Host::onNativeCall(std::function<bool(NativeCall&)> observer) {
  state_->nativeObserver = std::move(observer);
}

std::size_t Host::scriptCount() const { return state_->scripts.size(); }
std::size_t Host::keyboardHandlerCount() const { return state_->keyboardHandlers.size(); }

namespace {
std::unique_ptr<Host>& hostSlot() {
  // Made on first use, and the thread that asks first becomes the host's thread.
  static std::unique_ptr<Host> slot = std::make_unique<Host>();
  return slot;
}

// The host's own creation: the game's rules (a loaded model of the right type), plus the
// world's option to make the host fail. Heading in radians.
int hostSpawn(EntityType type, ModelKey model, const Vec4* position, float heading,
              EntityHandle* out) {
  if (!position || !out) host().fatal("a spawn call given a null pointer");
  // The handle is written on failure too, as zero, so the result is 0 exactly when the handle is
  // zero.
  World& world = host().world();
  *out = world.hostSpawnFails(type) ? EntityHandle{} : world.spawn(type, model, *position, heading);
  return out->isZero() ? 0 : 1;
}

std::string hashText(std::uint64_t hash) {
  char text[32];
  std::snprintf(text, sizeof text, "0x%016" PRIx64, hash);
  return text;
}
}  // namespace

Host& host() { return *hostSlot(); }

Host& hostCalledBy(const char* call) {
  Host& h = host();
  // A real host's calls are made for its own thread: the scripts' fibers and the library entry
  // run on it, and it calls the keyboard handler there. A call from any other thread would race
  // with everything the host does; the plug-in must queue its work for its scripts instead.
  if (std::this_thread::get_id() != h.state().thread) {
    h.fatal(std::string(call) +
            " called from a thread the host did not make (only its scripts and the library entry "
            "may call it)");
  }
  return h;
}

void resetHost() {
  // The new host is complete before the old one is destroyed, and host() already returns it while
  // that happens. References from before are dead afterwards, and the calling thread becomes the
  // host's.
  hostSlot() = std::make_unique<Host>();
  resetRawInput();
}

}  // namespace sim

// ---- the exported calls, as Trovanel.dll exports them ---------------------------------------

using sim::host;

extern "C" {

void scriptRegister(void* module, ScriptFunction function) {
  sim::hostCalledBy("scriptRegister");
  auto& s = host().state();
  auto script = std::make_unique<sim::Script>();
  script->module = module;
  script->function = function;
  // Making the fiber runs nothing yet; the function starts at the first resume in runFrame.
  script->fiber = std::make_unique<sim::Fiber>([function] { function(); }, sim::scriptStackBytes);
  s.scripts.push_back(std::move(script));
}

void scriptUnregister(void* module) {
  sim::hostCalledBy("scriptUnregister");
  auto& s = host().state();
  // Erasing the running script would free the stack this very call stands on.
  if (s.running && s.running->module == module) {
    host().fatal("scriptUnregister called from one of the module's own scripts");
  }
  // The module's other scripts go wherever they are waiting, without being resumed to finish.
  std::erase_if(s.scripts, [module](const auto& script) { return script->module == module; });
}

void scriptWait(std::uint32_t milliseconds) {
  sim::hostCalledBy("scriptWait");
  auto& s = host().state();
  if (!s.running || sim::Fiber::current() == nullptr) {
    host().fatal("scriptWait called outside a script");
  }
  // With 16 ms frames, a wait of 100 set at 0 ends in the frame at 112 ms. A wait of 0 still lasts
  // until the next frame, as a script is resumed once a frame. Widening first keeps the product
  // from overflowing 32 bits.
  s.running->wakeTicks =
      s.clock.now() + std::int64_t{milliseconds} * (sim::clockFrequency / 1000);
  sim::Fiber::yield();
}

void keyboardHandlerRegister(KeyboardHandler handler) {
  sim::hostCalledBy("keyboardHandlerRegister");
  // A handler registered twice is called twice, and one unregister removes both.
  host().state().keyboardHandlers.push_back(handler);
}

void keyboardHandlerUnregister(KeyboardHandler handler) {
  sim::hostCalledBy("keyboardHandlerUnregister");
  std::erase(host().state().keyboardHandlers, handler);
}

void nativeInit(std::uint64_t hash) {
  sim::hostCalledBy("nativeInit");
  auto& s = host().state();
  s.callOpen = true;
  s.callHash = hash;
  s.wordCount = 0;
}

void nativePush64(std::uint64_t word) {
  sim::hostCalledBy("nativePush64");
  auto& s = host().state();
  if (!s.callOpen) host().fatal("nativePush64 without nativeInit");
  if (s.wordCount == sim::maxNativeWords) {
    host().fatal("native " + sim::hashText(s.callHash) + " given more than 32 words");
  }
  s.words[s.wordCount++] = word;
}

std::uint64_t* nativeCall() {
  sim::hostCalledBy("nativeCall");
  auto& s = host().state();
  if (!s.callOpen) host().fatal("nativeCall without nativeInit");
  s.callOpen = false;
  const sim::NativeInfo* info = sim::findNative(s.callHash);
  if (!info) host().fatal("unknown native " + sim::hashText(s.callHash));
  if (info->words != s.wordCount) {
    host().fatal("native " + sim::hashText(s.callHash) + " (" + info->name + ") takes " +
                 std::to_string(info->words) + " words, was given " +
                 std::to_string(s.wordCount));
  }
  // Counted before the observer is asked, so the calls it answers are counted too.
  ++s.callCounts[s.callHash];
  ++s.callsTotal;
  // Cleared so that a native that writes no result gives 0 and not the last call's value.
  std::fill(std::begin(s.result), std::end(s.result), 0);
  sim::NativeCall call{s.callHash, s.words, s.wordCount, s.result};
  // True means the observer has answered; the handler is skipped, so even a native without one can
  // be answered here.
  if (s.nativeObserver && s.nativeObserver(call)) return s.result;
  if (!info->handler) {
    host().fatal("native " + sim::hashText(s.callHash) + " (" + info->name +
                 ") is not simulated yet");
  }
  info->handler(s.world, call);
  return s.result;
}

std::uint32_t getGameVersion() { return sim::hostCalledBy("getGameVersion").state().gameVersion; }

std::uintptr_t getGameBase() {
  return sim::hostCalledBy("getGameBase").world().memory().imageBase();
}

void drawRect(float x, float y, float width, float height, std::uint32_t colour) {
  sim::hostCalledBy("drawRect");
  auto& s = host().state();
  // The last field numbers rectangles and texts in one sequence, so their order survives the two
  // lists: a rectangle, a text and a rectangle get 0, 1 and 2.
  s.drawingRects.push_back(
      sim::DrawRect{x, y, width, height, colour, s.drawingRects.size() + s.drawingTexts.size()});
}

void drawText(const char* text, float x, float y, float scale, std::uint32_t colour,
              int alignment) {
  sim::hostCalledBy("drawText");
  auto& s = host().state();
  s.drawingTexts.push_back(sim::DrawText{text ? text : "", x, y, scale, colour, alignment,
                                         s.drawingRects.size() + s.drawingTexts.size()});
}

void showNotification(const char* text) {
  sim::hostCalledBy("showNotification");
  auto& s = host().state();
  s.notifications.emplace_back(text ? text : "");
  if (s.notifyListener) s.notifyListener(s.notifications.back());
}

void logLine(const char* text) {
  sim::hostCalledBy("logLine");
  auto& s = host().state();
  s.logLines.emplace_back(text ? text : "");
  if (s.logListener) s.logListener(s.logLines.back());
}

void blockGameInput(int mode) {
  sim::hostCalledBy("blockGameInput");
  if (mode != 3) host().fatal("blockGameInput called with mode " + std::to_string(mode));
  host().state().blocking = true;
}

int spawnObject(ModelKey model, const Vec4* position, EntityHandle* out) {
  sim::hostCalledBy("spawnObject");
  return sim::hostSpawn(sim::EntityType::object, model, position, 0, out);
}

int spawnVehicle(ModelKey model, const Vec4* position, float heading, EntityHandle* out) {
  sim::hostCalledBy("spawnVehicle");
  return sim::hostSpawn(sim::EntityType::vehicle, model, position, heading, out);
}

int spawnPed(ModelKey model, const Vec4* position, float heading, EntityHandle* out) {
  sim::hostCalledBy("spawnPed");
  return sim::hostSpawn(sim::EntityType::ped, model, position, heading, out);
}

}  // extern "C"
