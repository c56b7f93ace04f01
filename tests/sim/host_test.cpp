#include "host/host.h"

#include <gtest/gtest.h>

#include <thread>
#include <utility>
#include <vector>

#include "platform/host.h"

namespace sim {
namespace {

// The simulated host must stop the run loudly on calls the game would not take, naming the hash,
// so a wrong native in the plug-in can't pass unnoticed.
TEST(HostStrictness, StopsTheRunOnAWrongNativeAndNamesTheHash) {
  struct Case {
    const char* what;
    void (*call)();
    const char* message;
  } cases[] = {
      {"unknown hash", [] {
         nativeInit(0x0123456789abcdef);
         nativeCall();
       }, "unknown native 0x0123456789abcdef"},
      {"too few words", [] {
         nativeInit(0xd1f0e9882bd42914);
         nativePush64(1);
         nativeCall();
       }, "native 0xd1f0e9882bd42914 \\(entity exists\\) takes 2 words, was given 1"},
      {"too many words", [] {
         nativeInit(0x6471f11ff69d8a77);
         nativePush64(1);
         nativeCall();
       }, "native 0x6471f11ff69d8a77 \\(player ped\\) takes 0 words, was given 1"},
      {"wait outside a script", [] { scriptWait(0); }, "scriptWait called outside a script"},
  };
  for (const Case& c : cases) {
    EXPECT_EXIT(
        {
          resetHost();
          c.call();
        },
        ::testing::ExitedWithCode(fatalExitCode), c.message)
        << c.what;
  }
}

// Only the host's own thread may call it (its scripts, the library entry): a plug-in thread that
// logs or draws by itself would race with the frame, and must be stopped naming the call.
TEST(HostStrictness, StopsTheRunOnACallFromAThreadItDidNotMake) {
  struct Case {
    void (*call)();
    const char* message;
  } cases[] = {
      {[] { logLine("[QOR] from a thread"); }, "logLine called from a thread the host did not make"},
      {[] { drawRect(0, 0, 1, 1, 0); }, "drawRect called from a thread the host did not make"},
      {[] { nativeInit(0xd1f0e9882bd42914); }, "nativeInit called from a thread the host did not"},
  };
  for (const Case& c : cases) {
    EXPECT_EXIT(
        {
          resetHost();
          c.call();  // from the host's thread: taken
          std::thread(c.call).join();
        },
        ::testing::ExitedWithCode(fatalExitCode), c.message);
  }
}

std::vector<std::uint64_t> wakeFrames;

void waitingScript() {
  for (;;) {
    wakeFrames.push_back(host().frameNumber());
    scriptWait(50);
  }
}

int moduleToken;

// 50 ms is three frames of a sixtieth; 0 is the next frame.
TEST(HostScripts, AWaitOfFiftyMillisecondsSleepsUntilTheClockHasPassedIt) {
  resetHost();
  wakeFrames.clear();
  scriptRegister(&moduleToken, waitingScript);
  host().runFrames(10);
  EXPECT_EQ(wakeFrames, (std::vector<std::uint64_t>{0, 3, 6, 9}));
  scriptUnregister(&moduleToken);
  EXPECT_EQ(host().scriptCount(), 0u);
}

TEST(HostScripts, ScriptsRunInRegistrationOrderEveryFrame) {
  resetHost();
  static std::vector<int> order;
  order.clear();
  int first, second;
  scriptRegister(&first, [] {
    for (;;) {
      order.push_back(1);
      scriptWait(0);
    }
  });
  scriptRegister(&second, [] {
    for (;;) {
      order.push_back(2);
      scriptWait(0);
    }
  });
  host().runFrames(2);
  EXPECT_EQ(order, (std::vector<int>{1, 2, 1, 2}));
  scriptUnregister(&first);
  host().runFrame();
  EXPECT_EQ(order.back(), 2);
  scriptUnregister(&second);
}

// A driver typing on the window system's keyboard sends its next key once a frame has said the
// last: said with a frame whose scripts ran before it came, the next key could share its frame.
TEST(HostWindowKeys, EachIsSaidAfterTheFirstFrameWhoseScriptsRanSinceItCame) {
  constexpr std::uint32_t keyF1 = 0x70, keyDown = 0x28;
  using Said = std::pair<std::uint64_t, std::vector<std::pair<std::uint32_t, bool>>>;
  static std::vector<Said> said;
  static bool typeWhileRunning = false;
  resetHost();
  said.clear();
  host().onWindowKeys([](std::uint64_t frame, const std::vector<Host::WindowKey>& keys) {
    Said line{frame, {}};
    for (const Host::WindowKey& key : keys) line.second.emplace_back(key.vk, key.up);
    said.push_back(line);
  });
  int token;
  scriptRegister(&token, [] {
    for (;;) {
      if (typeWhileRunning) host().keyboardMessage(keyDown, 1, 0x50, true, false, false, false);
      typeWhileRunning = false;
      scriptWait(0);
    }
  });
  host().runFrame();
  host().keyboardMessage(keyF1, 1, 0x3b, false, false, false, false);
  host().keyboardMessage(keyF1, 1, 0x3b, false, false, true, true);
  typeWhileRunning = true;
  host().runFrames(3);
  EXPECT_EQ(said,
            (std::vector<Said>{{1, {{keyF1, false}, {keyF1, true}}}, {2, {{keyDown, false}}}}));
  scriptUnregister(&token);
  host().onWindowKeys(nullptr);
}

}  // namespace
}  // namespace sim
