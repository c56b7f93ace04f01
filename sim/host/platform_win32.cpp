#include <windows.h>

#include <string>

#include "host/platform.h"
#include "host/plugin_loader.h"

namespace sim {

std::uint32_t currentProcessId() { return GetCurrentProcessId(); }

std::string executableFolder() {
  wchar_t path[MAX_PATH * 2];
  DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH * 2);
  if (length == 0 || length >= MAX_PATH * 2) return ".\\";
  std::wstring wide(path, length);
  wide = wide.substr(0, wide.find_last_of(L"\\/") + 1);
  int bytes = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr,
                                  0, nullptr, nullptr);
  std::string out(bytes, '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), out.data(), bytes,
                      nullptr, nullptr);
  return out;
}

namespace {

std::wstring widen(const std::string& text) {
  int count = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring out(count, L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), count);
  return out;
}

class Win32PluginLoader final : public PluginLoader {
 public:
  explicit Win32PluginLoader(HMODULE library) : library_(library) {}
  void* module() const override { return library_; }
  // FreeLibrary makes the system loader call DllMain with detach.
  void detach() override {
    if (!library_) return;
    FreeLibrary(library_);
    library_ = nullptr;
  }

 private:
  HMODULE library_;
};

}  // namespace

std::unique_ptr<PluginLoader> PluginLoader::load(const std::string& file, std::string& error) {
  // LoadLibraryW runs DllMain with attach, as it does for a real host.
  HMODULE library = LoadLibraryW(widen(file).c_str());
  if (!library) {
    error = "LoadLibraryW failed (" + std::to_string(GetLastError()) + ")";
    return nullptr;
  }
  return std::make_unique<Win32PluginLoader>(library);
}

}  // namespace sim
