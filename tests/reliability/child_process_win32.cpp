#include <windows.h>

#include "child_process.h"

namespace qor::trials {
namespace {

HANDLE asHandle(std::intptr_t value) { return reinterpret_cast<HANDLE>(value); }

std::wstring ownFolder() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) return {};
    if (length < path.size()) {
      path.resize(length);
      break;
    }
    path.resize(path.size() * 2);
  }
  return path.substr(0, path.find_last_of(L"\\/") + 1);
}

std::wstring widened(const std::string& text) {
  if (text.empty()) return {};
  int length = static_cast<int>(text.size());
  int units = MultiByteToWideChar(CP_UTF8, 0, text.data(), length, nullptr, 0);
  std::wstring out(static_cast<std::size_t>(units), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), length, out.data(), units);
  return out;
}

std::string lastError(const char* call) {
  return std::string(call) + " failed: error " + std::to_string(GetLastError());
}

}  // namespace

ChildProcess::~ChildProcess() { kill(); }

bool ChildProcess::start(const std::string& name, const std::vector<std::string>& arguments,
                         std::string& error) {
  std::wstring program = ownFolder() + widened(name);
  std::wstring commandLine = L"\"" + program + L"\"";
  for (const std::string& argument : arguments) commandLine += L" \"" + widened(argument) + L"\"";

  // Only the write end is inherited; the read end stays the test's own.
  SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
  HANDLE readEnd = nullptr, writeEnd = nullptr;
  if (!CreatePipe(&readEnd, &writeEnd, &inherited, 0)) {
    error = lastError("CreatePipe");
    return false;
  }
  SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = writeEnd;
  startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  PROCESS_INFORMATION made{};
  BOOL started = CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0,
                                nullptr, nullptr, &startup, &made);
  if (!started) error = lastError("CreateProcessW");
  CloseHandle(writeEnd);
  if (!started) {
    CloseHandle(readEnd);
    return false;
  }
  CloseHandle(made.hThread);
  process_ = reinterpret_cast<std::intptr_t>(made.hProcess);
  output_ = reinterpret_cast<std::intptr_t>(readEnd);
  buffer_.clear();
  endedByItself_ = false;
  exitCode_ = 0;
  return true;
}

// Never blocks on the pipe itself: a process the child started (Wine starts services for a
// program's first window) may inherit the write end and keep it open after the child has gone, so
// the end of the output is the end of the child, not of the pipe.
bool ChildProcess::fill() {
  for (;;) {
    DWORD available = 0;
    if (!PeekNamedPipe(asHandle(output_), nullptr, 0, nullptr, &available, nullptr)) return false;
    if (available > 0) {
      char block[4096];
      DWORD want = available < sizeof block ? available : DWORD{sizeof block};
      DWORD n = 0;
      if (!ReadFile(asHandle(output_), block, want, &n, nullptr) || n == 0) return false;
      buffer_.append(block, n);
      return true;
    }
    if (process_ < 0 || WaitForSingleObject(asHandle(process_), 1) == WAIT_OBJECT_0) {
      // Gone: what it wrote is all in the pipe by now; one more look takes the last of it.
      if (!PeekNamedPipe(asHandle(output_), nullptr, 0, nullptr, &available, nullptr) ||
          available == 0) {
        return false;
      }
    }
  }
}

void ChildProcess::kill() {
  if (process_ < 0) return;
  HANDLE process = asHandle(process_);
  constexpr UINT killedCode = 0x4B494C4C;  // "KILL": no exit of the child's own gives it
  if (WaitForSingleObject(process, 0) != WAIT_OBJECT_0) TerminateProcess(process, killedCode);
  // TerminateProcess only starts the end: the files are closed once the process is signalled.
  WaitForSingleObject(process, INFINITE);
  DWORD code = 0;
  GetExitCodeProcess(process, &code);
  endedByItself_ = code != killedCode;
  exitCode_ = static_cast<int>(code);
  CloseHandle(process);
  process_ = -1;
  while (fill()) {
  }
  CloseHandle(asHandle(output_));
  output_ = -1;
}

void pauseFor(std::uint32_t microseconds) {
  // Sleep counts milliseconds; a pause below one is a yield.
  Sleep(microseconds / 1000);
}

}  // namespace qor::trials
