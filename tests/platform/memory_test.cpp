#include <gtest/gtest.h>

#include <cstdint>

#include "platform/os.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/mman.h>
#endif

namespace {

// Three pages: readable, no access, readable. The middle one is what a broken pointer of the
// game lands on; reading it would crash the game.
struct Pages {
  std::uintptr_t base = 0;
  Pages() {
#ifdef _WIN32
    void* p = VirtualAlloc(nullptr, 3 * 4096, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
    DWORD old;
    VirtualProtect(static_cast<char*>(p) + 4096, 4096, PAGE_NOACCESS, &old);
#else
    void* p = mmap(nullptr, 3 * 4096, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    mprotect(static_cast<char*>(p) + 4096, 4096, PROT_NONE);
#endif
    base = reinterpret_cast<std::uintptr_t>(p);
  }
  ~Pages() {
#ifdef _WIN32
    VirtualFree(reinterpret_cast<void*>(base), 0, MEM_RELEASE);
#else
    munmap(reinterpret_cast<void*>(base), 3 * 4096);
#endif
  }
};

TEST(Readable, AnswersPageByPage) {
  Pages pages;
  std::uintptr_t b = pages.base;
  struct Case {
    const char* what;
    std::uintptr_t address;
    std::size_t length;
    bool readable;
  } cases[] = {
      {"first page", b, 4096, true},
      {"within the first page", b + 100, 64, true},
      {"the last byte of the first page", b + 4095, 1, true},
      {"nothing, on the first page", b + 10, 0, true},
      {"nothing, on the no-access page", b + 4100, 0, false},
      {"the no-access page", b + 4096, 8, false},
      {"running into the no-access page", b + 4090, 16, false},
      {"the last page", b + 8192, 4096, true},
      {"spanning all three", b, 3 * 4096, false},
      {"below 0x10000", 0x8000, 8, false},
      {"null", 0, 8, false},
      {"past the end of user space", std::uintptr_t{1} << 47, 8, false},
      {"a kernel address", ~std::uintptr_t{0} << 47, 8, false},
      {"wrapping past the end of memory", ~std::uintptr_t{0} - 4, 16, false},
  };
  for (const Case& c : cases) EXPECT_EQ(os::readable(c.address, c.length), c.readable) << c.what;
}

TEST(Readable, AFreedRangeIsNotReadable) {
  std::uintptr_t gone;
  {
    Pages pages;
    gone = pages.base;
  }
  EXPECT_FALSE(os::readable(gone, 8));
}

// Each time asked afresh: a page the game unmapped or closed after a check that found it
// readable is unreadable from then on, and one mapped again is readable again. An answer kept
// from before would send a read into a page that is gone, which crashes the game.
TEST(Readable, FollowsPagesChangedAfterACheck) {
  enum class Change { unmap, noAccess, unmapAndMapAgain };
  struct Case {
    const char* what;
    Change change;
    bool readableAfter;
  } cases[] = {
      {"unmapped", Change::unmap, false},
      {"made no-access", Change::noAccess, false},
      {"unmapped and mapped again", Change::unmapAndMapAgain, true},
  };
  for (const Case& c : cases) {
    Pages pages;
    std::uintptr_t last = pages.base + 8192;
    ASSERT_TRUE(os::readable(last, 4096)) << c.what;
    void* at = reinterpret_cast<void*>(last);
#ifdef _WIN32
    DWORD old;
    if (c.change == Change::noAccess) {
      VirtualProtect(at, 4096, PAGE_NOACCESS, &old);
    } else {
      VirtualFree(at, 4096, MEM_DECOMMIT);
      if (c.change == Change::unmapAndMapAgain) VirtualAlloc(at, 4096, MEM_COMMIT, PAGE_READWRITE);
    }
#else
    if (c.change == Change::noAccess) {
      mprotect(at, 4096, PROT_NONE);
    } else {
      munmap(at, 4096);
      if (c.change == Change::unmapAndMapAgain) {
        mmap(at, 4096, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0);
      }
    }
#endif
    EXPECT_EQ(os::readable(last, 8), c.readableAfter) << c.what;
    EXPECT_TRUE(os::readable(pages.base, 4096)) << c.what;
  }
}

}  // namespace
