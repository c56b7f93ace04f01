#include <dirent.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>

#include "platform/os.h"
#include "platform/wildcard.h"

namespace os {
namespace {

// Windows separators inside the editor, slashes at the system call.
std::string systemPath(const std::u16string& path) {
  std::string out = toUtf8(path);
  for (char& c : out) {
    if (c == '\\') c = '/';
  }
  return out;
}

// Up to `count` bytes into `into`: how many, 0 at the end of the file, -1 on an error.
ssize_t readSome(int fd, char* into, std::size_t count) {
  for (;;) {
    ssize_t n = read(fd, into, count);
    if (n >= 0 || errno != EINTR) return n;
  }
}

// Asks for huge pages under a buffer not yet touched, so a file of hundreds of megabytes is not
// read through a page fault every 4 KiB. Only the whole huge pages inside the buffer are asked for.
void adviseHugePages(char* data, std::size_t size) {
#ifdef MADV_HUGEPAGE
  constexpr std::uintptr_t huge = std::uintptr_t{1} << 21;
  auto start = reinterpret_cast<std::uintptr_t>(data);
  std::uintptr_t begin = (start + huge - 1) & ~(huge - 1);
  std::uintptr_t end = (start + size) & ~(huge - 1);
  if (end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#else
  (void)data;
  (void)size;
#endif
}

std::atomic<long long> writeFault{-1};
std::atomic<bool> deleteFault{false};
std::atomic<long long> sizeFault{-1};
std::atomic<std::uint64_t> limit{readLimitBytes};

}  // namespace

bool createFolder(const std::u16string& path) { return mkdir(systemPath(path).c_str(), 0777) == 0; }

PathKind pathKind(const std::u16string& path) {
  struct stat info {};
  if (stat(systemPath(path).c_str(), &info) != 0) return PathKind::missing;
  return S_ISDIR(info.st_mode) ? PathKind::folder : PathKind::file;
}

std::uint64_t fileSize(const std::u16string& path) {
  struct stat info {};
  if (stat(systemPath(path).c_str(), &info) != 0) return 0;
  return static_cast<std::uint64_t>(info.st_size);
}

std::vector<std::u16string> findFiles(const std::u16string& folder, const std::u16string& pattern) {
  std::vector<std::u16string> names;
  std::string base = systemPath(folder);
  DIR* dir = opendir(base.empty() ? "." : base.c_str());
  if (!dir) return names;
  if (!base.empty() && base.back() != '/') base += '/';
  while (dirent* entry = readdir(dir)) {
    std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    std::u16string wide = toUtf16(name);
    if (!wildcardMatch(wide, pattern)) continue;
    struct stat info {};
    if (stat((base + name).c_str(), &info) == 0 && S_ISDIR(info.st_mode)) continue;
    names.push_back(std::move(wide));
  }
  closedir(dir);
  return names;
}

std::uint64_t readLimit() { return limit.load(); }

void setReadLimit(std::uint64_t bytes) { limit.store(bytes); }

ReadResult readFile(const std::u16string& path, std::string& bytes) {
  bytes.clear();
  const std::uint64_t most = readLimit();
  // Without O_NONBLOCK opening a FIFO waits for a writer (a regular file reads the same either
  // way); the type is then asked of what was opened, so nothing can be swapped in between a
  // check and the open.
  int fd = open(systemPath(path).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return ReadResult::cannotOpen;
  struct stat info {};
  ReadResult result = ReadResult::ok;
  long long size = 0;
  if (fstat(fd, &info) != 0) {
    result = ReadResult::failed;
  } else if (!S_ISREG(info.st_mode)) {
    result = ReadResult::notAFile;
  } else {
    size = static_cast<long long>(info.st_size);
    if (long long told = sizeFault.exchange(-1); told >= 0) size = told;
    if (static_cast<std::uint64_t>(size) > most) result = ReadResult::tooBig;
  }
  if (result != ReadResult::ok) {
    close(fd);
    return result;
  }
  // Sized to the file as it is now and read straight into, so its bytes take one allocation. A
  // file that shrank meanwhile is cut where its data ended; one that grew goes on in blocks, up
  // to the limit.
  if (size > 0) {
    bytes.reserve(static_cast<std::size_t>(size));
    adviseHugePages(bytes.data(), bytes.capacity());
    bytes.resize(static_cast<std::size_t>(size));
  }
  std::size_t filled = 0;
  ssize_t n = 1;
  while (filled < bytes.size()) {
    n = readSome(fd, bytes.data() + filled, bytes.size() - filled);
    if (n <= 0) break;
    filled += static_cast<std::size_t>(n);
  }
  bytes.resize(filled);
  char block[65536];
  while (n > 0 && bytes.size() <= most && (n = readSome(fd, block, sizeof block)) > 0) {
    bytes.append(block, static_cast<std::size_t>(n));
  }
  close(fd);
  if (n < 0) result = ReadResult::failed;
  if (bytes.size() > most) result = ReadResult::tooBig;
  if (result != ReadResult::ok) std::string().swap(bytes);  // the memory goes too
  return result;
}

bool writeFile(const std::u16string& path, std::string_view bytes) {
  int fd = open(systemPath(path).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  std::size_t want = bytes.size();
  long long fault = writeFault.exchange(-1);
  if (fault >= 0 && static_cast<std::size_t>(fault) < want) want = static_cast<std::size_t>(fault);
  std::size_t written = 0;
  while (written < want) {
    ssize_t n = write(fd, bytes.data() + written, want - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    written += static_cast<std::size_t>(n);
  }
  // The data must be on the disk before the caller moves the file over the old one.
  bool synced = fsync(fd) == 0;
  bool closed = close(fd) == 0;
  return written == bytes.size() && synced && closed;
}

bool replaceFile(const std::u16string& from, const std::u16string& to) {
  return std::rename(systemPath(from).c_str(), systemPath(to).c_str()) == 0;
}

bool deleteFile(const std::u16string& path) {
  if (deleteFault.exchange(false)) return false;
  return unlink(systemPath(path).c_str()) == 0;
}

void failNextWriteAfter(std::size_t bytes) { writeFault = static_cast<long long>(bytes); }

void failNextDelete() { deleteFault = true; }

void misjudgeNextFileSize(std::size_t bytes) { sizeFault = static_cast<long long>(bytes); }

}  // namespace os
