#include "storage/files.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "data_folder_fixture.h"
#include "host/platform.h"
#include "platform/os.h"

#ifndef _WIN32
#include <sys/stat.h>  // mkfifo: the standard library can't make a pipe
#endif

namespace qor {
namespace {

namespace fs = std::filesystem;

// A scratch folder of this test's own, as a UTF-16 path ending in a separator.
class FilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root = fs::temp_directory_path() /
           ("qor-files-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
            "-" + std::to_string(sim::currentProcessId()));
    fs::remove_all(root);
    fs::create_directories(root);
  }
  void TearDown() override { fs::remove_all(root); }

  std::u16string path(const std::string& name) const {
    return toUtf16((root / name).string());
  }
  void write(const std::string& name, const std::string& bytes) const {
    std::ofstream(root / name, std::ios::binary) << bytes;
  }
  std::string read(const std::string& name) const {
    std::ifstream in(root / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  fs::path root;
};

std::vector<std::string> splitLines(std::string_view bytes) {
  std::vector<std::string> lines;
  LineSplitter split(bytes);
  for (std::string_view line; split.next(line);) lines.emplace_back(line);
  return lines;
}

// The map reader splits its bytes in memory and every other reader takes readLines: both must see
// the same lines.
TEST_F(FilesTest, ReadLinesSplitsAsTheFilesAreWritten) {
  struct Case {
    const char* what;
    std::string bytes;
    std::vector<std::string> lines;
  } cases[] = {
      {"CR LF pairs and an empty line", "a\r\n\r\nb", {"a", "", "b"}},
      {"one final line feed", "a\n", {"a"}},
      {"no final line feed", "a\nb", {"a", "b"}},
      {"only the byte order mark", "\xEF\xBB\xBF", {}},
      {"byte order mark then text", "\xEF\xBB\xBFx=1\n", {"x=1"}},
      {"two line feeds", "a\n\nb\n", {"a", "", "b"}},
      {"empty file", "", {}},
      // Old editors end lines with a carriage return alone: it breaks a line as a line feed does.
      {"carriage returns alone", "a\rb\rc", {"a", "b", "c"}},
      {"a final carriage return", "a\rb\r", {"a", "b"}},
      {"CR, LF and CR LF mixed", "a\rb\nc\r\nd", {"a", "b", "c", "d"}},
      {"a carriage return before CR LF is a line of its own", "a\r\r\nb", {"a", "", "b"}},
      {"LF then CR is two breaks", "a\n\rb", {"a", "", "b"}},
      {"a carriage return at the end after a line feed", "a\n\r", {"a", ""}},
      {"only a carriage return", "\r", {""}},
      {"byte order mark then CR alone", "\xEF\xBB\xBF" "a\rb", {"a", "b"}},
  };
  for (const Case& c : cases) {
    write("lines.txt", c.bytes);
    EXPECT_EQ(readLines(path("lines.txt")), c.lines) << c.what;
    EXPECT_EQ(splitLines(c.bytes), c.lines) << c.what << ", in memory";
  }
  EXPECT_TRUE(readLines(path("missing.txt")).empty());
  EXPECT_TRUE(readLines(toUtf16(root.string())).empty()) << "a folder reads as nothing";
}

// Text files written by PowerShell or Notepad in UTF-16 read as the text they hold, whichever the
// byte order, and what can't be decoded becomes U+FFFD rather than bytes no reader expects.
TEST_F(FilesTest, ReadLinesReadsUtf16FilesAsTheirText) {
  const std::string unknown = "\xEF\xBF\xBD";  // U+FFFD
  struct Case {
    const char* what;
    std::string bytes;
    std::vector<std::string> lines;
  } cases[] = {
      {"little-endian, CR LF", std::string("\xFF\xFEx\0=\0" "1\0\r\0\n\0y\0", 14), {"x=1", "y"}},
      {"big-endian", std::string("\xFE\xFF\0a\0\n\0b", 8), {"a", "b"}},
      {"a character past ASCII", std::string("\xFF\xFE\xE9\0\xAC\x20", 6),
       {"\xC3\xA9\xE2\x82\xAC"}},
      {"a surrogate pair", std::string("\xFF\xFE\x3D\xD8\x00\xDE", 6), {"\xF0\x9F\x98\x80"}},
      {"a high surrogate alone", std::string("\xFF\xFE\x3D\xD8z\0", 6), {unknown + "z"}},
      {"a high surrogate last", std::string("\xFF\xFEz\0\x3D\xD8", 6), {"z" + unknown}},
      {"a low surrogate alone", std::string("\xFF\xFE\x00\xDEz\0", 6), {unknown + "z"}},
      {"two high surrogates, then a low", std::string("\xFF\xFE\x3D\xD8\x3D\xD8\x00\xDE", 8),
       {unknown + "\xF0\x9F\x98\x80"}},
      {"an odd byte count", std::string("\xFF\xFE" "a\0b", 5), {"a" + unknown}},
      {"one byte after the mark", "\xFF\xFE" "a", {unknown}},
      {"only the mark", "\xFF\xFE", {}},
      {"a NUL character stays one", std::string("\xFF\xFE" "a\0\0\0b\0", 8),
       {std::string("a\0b", 3)}},
      // Without the mark nothing is decoded: the editor's files are UTF-8.
      {"UTF-16 without its mark", std::string("a\0b\0", 4), {std::string("a\0b\0", 4)}},
      {"one byte of a mark", "\xFF" "a", {"\xFF" "a"}},
  };
  for (const Case& c : cases) {
    write("lines.txt", c.bytes);
    EXPECT_EQ(readLines(path("lines.txt")), c.lines) << c.what;
    std::string text;
    ASSERT_TRUE(readTextFile(path("lines.txt"), text));
    EXPECT_TRUE(isUtf8(text) || !startsUtf16(c.bytes)) << c.what << ": decoded, the text is UTF-8";
  }
}

TEST(Utf8, TellsWellFormedTextFromOther) {
  const struct {
    std::string text;
    bool utf8;
  } cases[] = {
      {"", true}, {"plain", true}, {"caf\xC3\xA9", true}, {"\xE2\x82\xAC", true},
      {"\xF0\x9F\x98\x80", true}, {"\xF4\x8F\xBF\xBF", true}, {std::string("\0", 1), true},
      {"caf\xE9", false},              // Latin-1
      {"\xC3", false},                 // cut short
      {"\xC0\xAF", false},             // an overlong "/"
      {"\xE0\x80\xAF", false},         // overlong
      {"\xED\xA0\x80", false},         // a surrogate
      {"\xF4\x90\x80\x80", false},     // past U+10FFFF
      {"\x80", false},                 // a continuation byte alone
      {"\xE2\x82" "a", false},
  };
  for (const auto& c : cases) EXPECT_EQ(isUtf8(c.text), c.utf8) << ::testing::PrintToString(c.text);
}

// The reader sizes its buffer from the file's size; a file that grew or shrank after that must
// still come back whole, also across the reader's blocks, and with nothing left over.
TEST_F(FilesTest, ReadFileGivesTheWholeFileWhateverSizeItWasTold) {
  std::string bytes(200'000, '\0');
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>('a' + i * 7 % 26);
  write("big.txt", bytes);
  const std::size_t told[] = {0, 10, 65'536, 199'999, 200'000, 200'001, 1'000'000};
  for (std::size_t size : told) {
    os::misjudgeNextFileSize(size);
    std::string got = "left over";
    EXPECT_TRUE(readFile(path("big.txt"), got)) << "told " << size;
    EXPECT_TRUE(got == bytes) << "told " << size << ", read " << got.size() << " bytes";
  }
  std::string got;
  EXPECT_TRUE(readFile(path("big.txt"), got));
  EXPECT_TRUE(got == bytes) << "its true size";
  write("empty.txt", "");
  EXPECT_TRUE(readFile(path("empty.txt"), got));
  EXPECT_TRUE(got.empty());
  EXPECT_FALSE(readFile(path("missing.txt"), got));
}

// A file past the limit is refused whole, never read in part; one at the limit reads. The files
// are sparse, so nothing of their size is written.
TEST_F(FilesTest, ReadFileRefusesAFileLargerThanTheLimit) {
  struct Case {
    const char* what;
    std::uint64_t size;
    bool read;
  } cases[] = {
      {"at the limit", os::readLimitBytes, true},
      {"one byte past it", os::readLimitBytes + 1, false},
      {"far past it", os::readLimitBytes * 16, false},
  };
  for (const Case& c : cases) {
    write("sparse.bin", "");
    fs::resize_file(root / "sparse.bin", c.size);
    std::string got = "left over";
    EXPECT_EQ(os::readFile(path("sparse.bin"), got),
              c.read ? os::ReadResult::ok : os::ReadResult::tooBig) << c.what;
    EXPECT_EQ(got.size(), c.read ? c.size : 0) << c.what;
    got = "left over";
    EXPECT_EQ(readFile(path("sparse.bin"), got), c.read) << c.what;
  }
  EXPECT_EQ(sim::host().logLines().back(),
            "[QOR] couldn't read " + toUtf8(path("sparse.bin")) + ": larger than 256 MiB");

  // One that grew past the limit after its size was asked is refused too.
  os::misjudgeNextFileSize(10);
  std::string got = "left over";
  EXPECT_EQ(os::readFile(path("sparse.bin"), got), os::ReadResult::tooBig);
  EXPECT_TRUE(got.empty());
}

// Only regular files are read: a folder, and a device the system opens by name, come back as
// refused at once instead of as an empty file or a read that never ends.
TEST_F(FilesTest, ReadFileRefusesWhatIsNotARegularFile) {
  std::string got = "left over";
  EXPECT_EQ(os::readFile(toUtf16(root.string()), got), os::ReadResult::notAFile);
  EXPECT_TRUE(got.empty());
  EXPECT_EQ(os::readFile(path("missing.txt"), got), os::ReadResult::cannotOpen);
#ifdef _WIN32
  EXPECT_EQ(os::readFile(u"NUL", got), os::ReadResult::notAFile);
  EXPECT_EQ(os::readFile(path("nul.xml"), got), os::ReadResult::notAFile) << "in any folder";
#else
  // Through a link, as a file in the data folder could be: /dev/zero would read for ever.
  fs::create_symlink("/dev/zero", root / "zero.xml");
  EXPECT_EQ(os::readFile(path("zero.xml"), got), os::ReadResult::notAFile);
  EXPECT_TRUE(readLines(path("zero.xml")).empty());
  EXPECT_EQ(sim::host().logLines().back(),
            "[QOR] couldn't read " + toUtf8(path("zero.xml")) + ": not a regular file");
  // A pipe nobody writes to: opening it the plain way would wait for a writer for ever.
  ASSERT_EQ(mkfifo((root / "pipe.xml").c_str(), 0666), 0);
  EXPECT_EQ(os::readFile(path("pipe.xml"), got), os::ReadResult::notAFile);
  EXPECT_TRUE(got.empty());
  // Linked files are read as what they point to.
  write("real.txt", "x\n");
  fs::create_symlink(root / "real.txt", root / "link.txt");
  EXPECT_EQ(readLines(path("link.txt")), std::vector<std::string>{"x"});
#endif
}

TEST_F(FilesTest, ListFilesSortsWithoutCaseAndSkipsFolders) {
  for (const char* name : {"b.xml", "A.xml", "a2.xml", "notes.txt"}) write(name, "x");
  fs::create_directory(root / "c.xml");
  std::u16string folder = toUtf16(root.string() + "/");
  EXPECT_EQ(listFiles(folder, u"*.xml"), (std::vector<std::string>{"A.xml", "a2.xml", "b.xml"}));
  EXPECT_TRUE(listFiles(toUtf16((root / "nowhere/").string()), u"*.xml").empty());
}

TEST_F(FilesTest, SafeWriteReplacesTheTargetInOneStep) {
  write("map.xml", "old");
  EXPECT_TRUE(safeWrite(path("map.xml"), "new contents"));
  EXPECT_EQ(read("map.xml"), "new contents");
  EXPECT_FALSE(fs::exists(root / "map.xml.tmp"));
}

// Faults that stop root too: a folder where the temporary file goes, a path under a regular file,
// and a disk that fills up part-way through the write. The old map must stay whole every time.
TEST_F(FilesTest, AFailedSafeWriteLeavesTheOldFileWhole) {
  write("map.xml", "the old map");
  fs::create_directory(root / "map.xml.tmp");
  EXPECT_FALSE(safeWrite(path("map.xml"), "new"));
  EXPECT_EQ(read("map.xml"), "the old map");
  fs::remove(root / "map.xml.tmp");

  write("plain", "a file, not a folder");
  EXPECT_FALSE(safeWrite(path("plain/map.xml"), "new"));

  os::failNextWriteAfter(3);
  EXPECT_FALSE(safeWrite(path("map.xml"), "a much longer new map"));
  EXPECT_EQ(read("map.xml"), "the old map");
  EXPECT_FALSE(fs::exists(root / "map.xml.tmp")) << "the half-written file is cleaned up";
  EXPECT_TRUE(safeWrite(path("map.xml"), "next")) << "the fault was for one write only";
}

class DataFolders : public testing::DataFolderTest {};

// The folders are made on first use only; after a reset (a second load of the plug-in) they are
// worked out and made again.
TEST_F(DataFolders, AreMadeOnFirstUseAndAgainAfterAReset) {
  ASSERT_EQ(toUtf8(autoloadFolder()), "QORMapEditor\\Maps\\Autoload\\");
  fs::remove_all(root / "QORMapEditor");
  EXPECT_EQ(toUtf8(autoloadFolder()), "QORMapEditor\\Maps\\Autoload\\");
  EXPECT_FALSE(fs::exists(root / "QORMapEditor")) << "worked out once, not made again";

  resetDataFolders();
  EXPECT_EQ(toUtf8(mapsFolder()), "QORMapEditor\\Maps\\");
  EXPECT_TRUE(fs::is_directory(root / "QORMapEditor"));
  EXPECT_TRUE(fs::is_directory(inData("Maps")));
  EXPECT_FALSE(fs::exists(inData("Maps/Autoload"))) << "each folder is made on its own first use";
  EXPECT_EQ(toUtf8(autoloadFolder()), "QORMapEditor\\Maps\\Autoload\\");
  EXPECT_TRUE(fs::is_directory(inData("Maps/Autoload")));
}

TEST(FileHelpers, FileExistsIsFalseForFoldersAndMissingPaths) {
  fs::path here = fs::temp_directory_path();
  EXPECT_FALSE(fileExists(toUtf16(here.string())));
  EXPECT_FALSE(fileExists(toUtf16((here / "qor-no-such-file").string())));
}

TEST(FileHelpers, TheDataFolderSitsBesideThePlugIn) {
  EXPECT_EQ(dataFolderFor(u"C:\\Game\\mods\\QORMapEditor.asi"), u"C:\\Game\\mods\\QORMapEditor\\");
  EXPECT_EQ(dataFolderFor(u"/games/kelvane/QORMapEditor.so"), u"/games/kelvane/QORMapEditor\\");
  EXPECT_EQ(dataFolderFor(u"QORMapEditor.asi"), u"QORMapEditor\\");
}

TEST(TextHelpers, SplitTrimFoldAndCompare) {
  EXPECT_EQ(splitText("x,,y", ','), (std::vector<std::string>{"x", "", "y"}));
  EXPECT_EQ(splitText("", ','), std::vector<std::string>{""});
  EXPECT_EQ(splitText("a|b|", '|'), (std::vector<std::string>{"a", "b", ""}));
  EXPECT_EQ(trimText(" \ta b \r\n"), "a b");
  EXPECT_EQ(trimText(" \t\r\n"), "");
  EXPECT_EQ(toLowerAscii("Prop_ÄB"), "prop_Äb");  // the bytes of Ä stay as they are
  EXPECT_TRUE(lessNoCase("A.xml", "a2.xml"));
  EXPECT_FALSE(lessNoCase("a2.xml", "A.xml"));
  EXPECT_TRUE(lessNoCase("abc", "ABCD"));
  EXPECT_FALSE(lessNoCase("ABC", "abc"));
  EXPECT_TRUE(lessNoCase("z", "\xC3\x84")) << "bytes compare unsigned";
}

// Only A to Z fold, and the search and the file order fold alike: a byte of a UTF-8 name folded
// as a letter would match or sort what it shouldn't.
TEST(TextHelpers, OnlyAToZFoldForTheSearchAndTheFileOrder) {
  for (int i = 0; i < 256; ++i) {
    std::string byte(1, static_cast<char>(i));
    std::string folded = toLowerAscii(byte);
    bool letter = i >= 'A' && i <= 'Z';
    EXPECT_EQ(folded, letter ? std::string(1, static_cast<char>(i - 'A' + 'a')) : byte) << i;
    EXPECT_FALSE(lessNoCase(byte, folded) || lessNoCase(folded, byte)) << i;
  }
}

// The word fold is the byte fold in every lane, whatever its neighbours hold: a carry or borrow
// between lanes would fold the byte beside a letter, or miss one.
TEST(TextHelpers, TheWordFoldIsTheByteFoldInEveryLane) {
  const std::uint64_t neighbours[] = {0, 0x4141414141414141, 0x5A5A5A5A5A5A5A5A,
                                      0xFFFFFFFFFFFFFFFF, 0x40405B5B60607B7B, 0x8081C1DAFE7F3F20};
  for (std::uint64_t around : neighbours) {
    for (int lane = 0; lane < 8; ++lane) {
      for (int i = 0; i < 256; ++i) {
        int shift = 8 * lane;
        std::uint64_t word = (around & ~(std::uint64_t{0xFF} << shift)) |
                             std::uint64_t(static_cast<unsigned>(i)) << shift;
        std::uint64_t want = 0;
        for (int b = 0; b < 8; ++b) {
          auto c = static_cast<char>((word >> (8 * b)) & 0xFF);
          want |= std::uint64_t{static_cast<unsigned char>(foldAscii(c))} << (8 * b);
        }
        ASSERT_EQ(foldAsciiWord(word), want) << std::hex << word;
      }
    }
  }
}

}  // namespace
}  // namespace qor
