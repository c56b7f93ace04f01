#include <gtest/gtest.h>

#include <string>

#include "platform/os.h"

namespace {

// Both systems must turn the same bytes into the same text: a name written on one reads the same
// on the other, and ill-formed bytes never stop a read.
TEST(Utf, ConvertsAsTheSystemDoesAndReplacesIllFormedInput) {
  struct Case {
    const char* what;
    std::string utf8;
    std::u16string utf16;
  } cases[] = {
      {"ascii", "map.xml", u"map.xml"},
      {"two-byte", "K\xC3\xA4se", u"K\u00E4se"},
      {"three-byte", "\xE2\x82\xAC", u"\u20AC"},
      {"four-byte", "\xF0\x9F\x99\x82", u"\U0001F642"},
      {"lone continuation byte", "a\x80" "b", u"a\uFFFDb"},
      {"truncated sequence", "a\xE2\x82", u"a\uFFFD"},
      {"overlong slash", "\xC0\xAF", u"\uFFFD\uFFFD"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(os::toUtf16(c.utf8), c.utf16) << c.what;
  }
  EXPECT_EQ(os::toUtf8(u"K\u00E4se \U0001F642"), "K\xC3\xA4se \xF0\x9F\x99\x82");
  EXPECT_EQ(os::toUtf8(std::u16string(1, char16_t(0xD800))), "\xEF\xBF\xBD") << "lone surrogate";
  EXPECT_EQ(os::toUtf16(""), u"");
}

}  // namespace
