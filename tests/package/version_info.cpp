// Prints the version resource of a file as Windows itself reads it (the file's properties show the
// same), so the package's test sees what a player sees: `version_info FILE`.

#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// The first call only measures. With -1 the count includes the closing null, so "abc" gives 4 and
// the string is made 3 long. A failed conversion gives 0 and so an empty string.
std::wstring widened(const char* text) {
  int length = MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0);
  std::wstring wide(length > 1 ? static_cast<std::size_t>(length - 1) : 0, L'\0');
  if (length > 1) MultiByteToWideChar(CP_UTF8, 0, text, -1, wide.data(), length);
  return wide;
}

// The same two steps the other way, with the length counted in UTF-8 bytes: one "é" measures 3 and
// leaves 2.
std::string narrowed(const wchar_t* text) {
  int length = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  std::string narrow(length > 1 ? static_cast<std::size_t>(length - 1) : 0, '\0');
  if (length > 1) {
    WideCharToMultiByte(CP_UTF8, 0, text, -1, narrow.data(), length, nullptr, nullptr);
  }
  return narrow;
}

// The string of the US English, Unicode table, or "(missing)".
std::string stringValue(std::vector<unsigned char>& info, const wchar_t* name) {
  std::wstring path = std::wstring(L"\\StringFileInfo\\040904B0\\") + name;
  void* value = nullptr;
  UINT length = 0;
  // An entry that is present but has length 0 is reported like an absent one.
  if (!VerQueryValueW(info.data(), path.c_str(), &value, &length) || length == 0) {
    return "(missing)";
  }
  // The value points into info's own bytes, so nothing is freed here and info must outlive the
  // conversion.
  return narrowed(static_cast<const wchar_t*>(value));
}

std::string dotted(DWORD high, DWORD low) {
  char text[64];
  std::snprintf(text, sizeof text, "%u.%u.%u.%u", unsigned{HIWORD(high)}, unsigned{LOWORD(high)},
                unsigned{HIWORD(low)}, unsigned{LOWORD(low)});
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: version_info FILE\n", stderr);
    return 2;
  }
  std::wstring file = widened(argv[1]);
  DWORD ignored = 0;
  DWORD size = GetFileVersionInfoSizeW(file.c_str(), &ignored);
  if (size == 0) {
    std::fprintf(stderr, "version_info: no version resource in %s (error %lu)\n", argv[1],
                 GetLastError());
    return 1;
  }
  std::vector<unsigned char> info(size);
  if (!GetFileVersionInfoW(file.c_str(), 0, size, info.data())) {
    std::fprintf(stderr, "version_info: cannot read the version of %s (error %lu)\n", argv[1],
                 GetLastError());
    return 1;
  }

  for (const wchar_t* name : {L"CompanyName", L"FileDescription", L"FileVersion", L"InternalName",
                              L"OriginalFilename", L"ProductName", L"ProductVersion",
                              L"GameBuild", L"Comments"}) {
    std::printf("%s: %s\n", narrowed(name).c_str(), stringValue(info, name).c_str());
  }

  void* value = nullptr;
  UINT length = 0;
  // The backslash alone names the root block, the fixed binary part. Its length is checked before
  // the cast so that a short block isn't read past its end.
  if (VerQueryValueW(info.data(), L"\\", &value, &length) && length >= sizeof(VS_FIXEDFILEINFO)) {
    const auto* fixed = static_cast<const VS_FIXEDFILEINFO*>(value);
    std::printf("fixed file version: %s\n",
                dotted(fixed->dwFileVersionMS, fixed->dwFileVersionLS).c_str());
    std::printf("fixed product version: %s\n",
                dotted(fixed->dwProductVersionMS, fixed->dwProductVersionLS).c_str());
    std::printf("file type: %s\n", fixed->dwFileType == VFT_DLL ? "dll" : "other");
  } else {
    std::puts("fixed file version: (missing)");
  }

  // The entry is a list of WORD pairs, language then code page. Four bytes make one pair, and only
  // the first is printed, such as "0x0409 1200".
  if (VerQueryValueW(info.data(), L"\\VarFileInfo\\Translation", &value, &length) &&
      length >= 4) {
    const auto* words = static_cast<const WORD*>(value);
    std::printf("translation: 0x%04X %u\n", unsigned{words[0]}, unsigned{words[1]});
  } else {
    std::puts("translation: (missing)");
  }
  // Missing entries still end in 0; they show only in the printed text.
  return 0;
}
