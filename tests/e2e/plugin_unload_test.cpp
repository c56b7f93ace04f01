// Unloading the real QORMapEditor.asi after its editor was opened: the system loader holds its
// lock while the library entry runs, so a stop that waited for the raw mouse thread's exit would
// always run into its time-out, and the library would be unmapped under a live thread.

#include <windows.h>
#include <tlhelp32.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "host/host.h"
#include "host/platform.h"
#include "scenario/game_folder.h"

namespace {

constexpr wchar_t pluginName[] = L"QORMapEditor.asi";
constexpr std::uint32_t keyF1 = 0x70;
constexpr int threadQuerySetWin32StartAddress = 9;

bool logged(const std::string& text) {
  const auto& lines = sim::host().logLines();
  return std::any_of(lines.begin(), lines.end(),
                     [&text](const std::string& l) { return l.find(text) != std::string::npos; });
}

void pressKey(std::uint32_t vk) {
  sim::host().keyDown(vk);
  sim::host().runFrame();
  sim::host().keyUp(vk);
  sim::host().runFrames(2);
}

// The threads of this process that started in the loaded module `module`, opened for waiting.
std::vector<HANDLE> threadsStartedIn(HMODULE module) {
  const auto* image = reinterpret_cast<const unsigned char*>(module);
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(image);
  const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(image + dos->e_lfanew);
  auto begin = reinterpret_cast<std::uintptr_t>(image);
  std::uintptr_t end = begin + nt->OptionalHeader.SizeOfImage;
  using Query = LONG(NTAPI*)(HANDLE, int, void*, ULONG, ULONG*);
  auto query = reinterpret_cast<Query>(reinterpret_cast<void (*)()>(
      GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtQueryInformationThread")));
  std::vector<HANDLE> found;
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
  if (snapshot == INVALID_HANDLE_VALUE || !query) return found;
  THREADENTRY32 entry{};
  entry.dwSize = sizeof entry;
  for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry)) {
    if (entry.th32OwnerProcessID != GetCurrentProcessId()) continue;
    HANDLE thread =
        OpenThread(SYNCHRONIZE | THREAD_QUERY_INFORMATION, FALSE, entry.th32ThreadID);
    if (!thread) continue;
    void* start = nullptr;
    auto address = reinterpret_cast<std::uintptr_t>(
        query(thread, threadQuerySetWin32StartAddress, &start, sizeof start, nullptr) == 0
            ? start
            : nullptr);
    if (address >= begin && address < end) {
      found.push_back(thread);
    } else {
      CloseHandle(thread);
    }
  }
  CloseHandle(snapshot);
  return found;
}

// With the editor open the thread is still running when the host unloads; closed first, the
// editor's closing has already ended it. Either way the unload takes no time-out path and every
// thread the plug-in started ends (a wait on it that never returned would hang the test).
TEST(WindowsPluginUnload, EndsTheRawMouseThreadWithoutATimeOut) {
  for (bool closeFirst : {false, true}) {
    sim::resetHost();
    std::string error;
    std::string plugin = sim::prepareGameFolder(sim::executableFolder() + "../e2e-game", error);
    ASSERT_FALSE(plugin.empty()) << error;
    ASSERT_TRUE(sim::host().loadPlugin(plugin, error)) << error;
    sim::host().runFrames(3);
    pressKey(keyF1);
    ASSERT_TRUE(logged("on: WASD fly")) << "the editor didn't open";
    HMODULE module = GetModuleHandleW(pluginName);
    ASSERT_NE(module, nullptr);
    std::vector<HANDLE> threads = threadsStartedIn(module);
    EXPECT_EQ(threads.size(), 1u) << "the raw mouse thread, and only it";
    if (closeFirst) pressKey(keyF1);
    sim::host().unloadPlugin();
    EXPECT_FALSE(logged("did not stop")) << "closeFirst " << closeFirst;
    EXPECT_EQ(GetModuleHandleW(pluginName), nullptr) << "closeFirst " << closeFirst;
    for (HANDLE thread : threads) {
      EXPECT_EQ(WaitForSingleObject(thread, INFINITE), WAIT_OBJECT_0);
      CloseHandle(thread);
    }
  }
  sim::resetHost();
}

}  // namespace
