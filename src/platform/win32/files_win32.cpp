#include <windows.h>

#include <algorithm>
#include <atomic>
#include <string_view>

#include "platform/os.h"
#include "platform/wildcard.h"

namespace os {
namespace {

const wchar_t* wide(const std::u16string& path) {
  return reinterpret_cast<const wchar_t*>(path.c_str());
}

std::atomic<long long> writeFault{-1};
std::atomic<bool> deleteFault{false};
std::atomic<long long> sizeFault{-1};
std::atomic<std::uint64_t> limit{readLimitBytes};

}  // namespace

bool createFolder(const std::u16string& path) { return CreateDirectoryW(wide(path), nullptr) != 0; }

PathKind pathKind(const std::u16string& path) {
  DWORD attributes = GetFileAttributesW(wide(path));
  if (attributes == INVALID_FILE_ATTRIBUTES) return PathKind::missing;
  return (attributes & FILE_ATTRIBUTE_DIRECTORY) ? PathKind::folder : PathKind::file;
}

std::uint64_t fileSize(const std::u16string& path) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExW(wide(path), GetFileExInfoStandard, &data)) return 0;
  return static_cast<std::uint64_t>(data.nFileSizeHigh) << 32 | data.nFileSizeLow;
}

std::vector<std::u16string> findFiles(const std::u16string& folder, const std::u16string& pattern) {
  std::vector<std::u16string> names;
  std::u16string query = folder + pattern;
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW(wide(query), &found);
  if (search == INVALID_HANDLE_VALUE) return names;
  do {
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
    std::u16string name(reinterpret_cast<const char16_t*>(found.cFileName));
    // Windows also matches the pattern against 8.3 short names, so "*.xml" would find
    // "map.xmlbak" (MAP~1.XML): the long name must match too.
    if (wildcardMatch(name, pattern)) names.push_back(std::move(name));
  } while (FindNextFileW(search, &found));
  FindClose(search);
  return names;
}

std::uint64_t readLimit() { return limit.load(); }

void setReadLimit(std::uint64_t bytes) { limit.store(bytes); }

ReadResult readFile(const std::u16string& path, std::string& bytes) {
  bytes.clear();
  const std::uint64_t most = readLimit();
  HANDLE file = CreateFileW(wide(path), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    // A folder can't be opened this way at all; saying so is all the attributes are asked for.
    DWORD attributes = GetFileAttributesW(wide(path));
    bool folder = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
    return folder ? ReadResult::notAFile : ReadResult::cannotOpen;
  }
  // Asked of the opened handle, so nothing can be swapped in between a check and the open: a
  // pipe or a console would wait for input, and a device such as NUL has no end to read to.
  ReadResult result = ReadResult::ok;
  BY_HANDLE_FILE_INFORMATION facts{};
  LARGE_INTEGER size{};
  if (GetFileType(file) != FILE_TYPE_DISK) {
    result = ReadResult::notAFile;
  } else if (!GetFileInformationByHandle(file, &facts) || !GetFileSizeEx(file, &size)) {
    result = ReadResult::failed;
  } else if (facts.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
    result = ReadResult::notAFile;
  } else {
    if (long long told = sizeFault.exchange(-1); told >= 0) size.QuadPart = told;
    if (static_cast<std::uint64_t>(size.QuadPart) > most) result = ReadResult::tooBig;
  }
  if (result != ReadResult::ok) {
    CloseHandle(file);
    return result;
  }
  // Sized to the file as it is now and read straight into, so its bytes take one allocation. A
  // file that shrank meanwhile is cut where its data ended; one that grew goes on in blocks, up
  // to the limit.
  bytes.resize(size.QuadPart > 0 ? static_cast<std::size_t>(size.QuadPart) : 0);
  std::size_t filled = 0;
  bool ok = true;
  DWORD n = 1;
  while (filled < bytes.size()) {
    DWORD want = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - filled, 1u << 30));
    if (!ReadFile(file, bytes.data() + filled, want, &n, nullptr)) ok = false;
    if (!ok || n == 0) break;
    filled += n;
  }
  bytes.resize(filled);
  char block[65536];
  while (ok && n != 0 && bytes.size() <= most) {
    if (!ReadFile(file, block, sizeof block, &n, nullptr)) ok = false;
    if (!ok || n == 0) break;
    bytes.append(block, n);
  }
  CloseHandle(file);
  if (!ok) result = ReadResult::failed;
  if (bytes.size() > most) result = ReadResult::tooBig;
  if (result != ReadResult::ok) std::string().swap(bytes);  // the memory goes too
  return result;
}

bool writeFile(const std::u16string& path, std::string_view bytes) {
  HANDLE file = CreateFileW(wide(path), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  std::size_t want = bytes.size();
  long long fault = writeFault.exchange(-1);
  if (fault >= 0 && static_cast<std::size_t>(fault) < want) want = static_cast<std::size_t>(fault);
  DWORD written = 0;
  bool wrote = WriteFile(file, bytes.data(), static_cast<DWORD>(want), &written, nullptr) != 0;
  // The data must be on the disk before the caller moves the file over the old one.
  bool flushed = FlushFileBuffers(file) != 0;
  bool closed = CloseHandle(file) != 0;
  return wrote && written == bytes.size() && flushed && closed;
}

bool replaceFile(const std::u16string& from, const std::u16string& to) {
  return MoveFileExW(wide(from), wide(to), MOVEFILE_REPLACE_EXISTING) != 0;
}

bool deleteFile(const std::u16string& path) {
  if (deleteFault.exchange(false)) return false;
  return DeleteFileW(wide(path)) != 0;
}

std::string toUtf8(std::u16string_view text) {
  if (text.empty()) return {};
  auto source = reinterpret_cast<const wchar_t*>(text.data());
  int length = static_cast<int>(text.size());
  int bytes = WideCharToMultiByte(CP_UTF8, 0, source, length, nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(bytes), '\0');
  WideCharToMultiByte(CP_UTF8, 0, source, length, out.data(), bytes, nullptr, nullptr);
  return out;
}

std::u16string toUtf16(std::string_view text) {
  if (text.empty()) return {};
  int length = static_cast<int>(text.size());
  int units = MultiByteToWideChar(CP_UTF8, 0, text.data(), length, nullptr, 0);
  std::u16string out(static_cast<std::size_t>(units), u'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), length, reinterpret_cast<wchar_t*>(out.data()),
                      units);
  return out;
}

void failNextWriteAfter(std::size_t bytes) { writeFault = static_cast<long long>(bytes); }

void failNextDelete() { deleteFault = true; }

void misjudgeNextFileSize(std::size_t bytes) { sizeFault = static_cast<long long>(bytes); }

}  // namespace os
