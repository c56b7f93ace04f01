/*
 * Scans the text once from front to back with a shared cursor, after a separate pass has checked
 * every byte's encoding. The main loop takes the character data up to each "<", then reads either
 * a closing tag or an element's name and attributes, and matches tags through a stack of open
 * names. Each parsing step returns an empty string to go on or a message to stop, and callers pass
 * the first message straight up.
 */
#pragma once
// A small well-formedness check of XML 1.0 text, enough for files of elements and attributes: the
// declaration, balanced tags with legal names, quoted attribute values without "<" or a bare "&",
// no attribute twice in one element, one root element, UTF-8 throughout. Returns the first fault
// found, empty when the text is well-formed.

#include <cstddef>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace qor::testing {

class XmlCheck {
 public:
  static std::string fault(std::string_view text) { return XmlCheck(text).run(); }

 private:
  explicit XmlCheck(std::string_view text) : s_(text) {}

  static bool nameStart(char c) {
    // Bytes from 0x80 up count as letters, so names outside ASCII pass whole. The cast is needed
    // because a plain char may be signed.
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == ':' ||
           static_cast<unsigned char>(c) >= 0x80;
  }
  static bool nameChar(char c) {
    return nameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
  }
  static bool blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

  // Near the end substr gives a shorter piece, which compares unequal. It would throw with the
  // cursor past the end, so every move of i_ must stay within the size.
  bool at(std::string_view piece) const { return s_.substr(i_, piece.size()) == piece; }
  void skipBlanks() {
    while (i_ < s_.size() && blank(s_[i_])) ++i_;
  }
  std::string where() const { return " at byte " + std::to_string(i_); }

  std::string name(std::string& out) {
    if (i_ >= s_.size() || !nameStart(s_[i_])) return "a name expected" + where();
    std::size_t start = i_;
    while (i_ < s_.size() && nameChar(s_[i_])) ++i_;
    out = std::string(s_.substr(start, i_ - start));
    return {};
  }

  // Character data or an attribute value: no "<", and "&" only as a known reference.
  std::string characterData(std::string_view data) const {
    // After a known reference the scan goes on with the very next character, so the "<" in "&#<;"
    // is still found.
    for (std::size_t k = 0; k < data.size(); ++k) {
      if (data[k] == '<') return "\"<\" in character data";
      if (data[k] != '&') continue;
      std::size_t end = data.find(';', k);
      if (end == std::string_view::npos) return "a bare \"&\"";
      std::string_view ref = data.substr(k + 1, end - k - 1);
      bool known = ref == "amp" || ref == "lt" || ref == "gt" || ref == "quot" || ref == "apos" ||
                   (ref.size() > 1 && ref[0] == '#');
      if (!known) return "an unknown reference &" + std::string(ref) + ";";
    }
    return {};
  }

  std::string utf8() const {
    for (std::size_t k = 0; k < s_.size();) {
      auto c = static_cast<unsigned char>(s_[k]);
      // The lead byte's top bits give the number of bytes that follow: 0xC3 >> 5 is 6, so one
      // more. 9 marks a byte that can't start a character, such as a stray 0x80.
      std::size_t more = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : 9;
      if (more == 9 || k + more >= s_.size()) return "not UTF-8 at byte " + std::to_string(k);
      for (std::size_t m = 1; m <= more; ++m) {
        if ((static_cast<unsigned char>(s_[k + m]) >> 6) != 2) return "not UTF-8 at byte " + std::to_string(k);
      }
      if (c < 0x20 && !blank(static_cast<char>(c))) return "a control character at byte " + std::to_string(k);
      k += more + 1;
    }
    return {};
  }

  // After "<" and the name: attributes, then ">" or "/>".
  std::string attributes(bool& selfClosed) {
    std::set<std::string> seen;
    for (;;) {
      // Remembered to tell whether blanks were skipped: in a="1"b="2" the cursor hasn't moved when
      // b is reached, which is a fault. The tag's end is tested first, as it needs no blank before
      // it.
      std::size_t before = i_;
      skipBlanks();
      if (at("/>")) {
        i_ += 2;
        selfClosed = true;
        return {};
      }
      if (at(">")) {
        ++i_;
        selfClosed = false;
        return {};
      }
      if (i_ == before) return "a blank expected before an attribute" + where();
      std::string attribute;
      if (std::string f = name(attribute); !f.empty()) return f;
      if (!seen.insert(attribute).second) return "attribute " + attribute + " twice" + where();
      skipBlanks();
      if (!at("=")) return "\"=\" expected" + where();
      ++i_;
      skipBlanks();
      if (i_ >= s_.size() || (s_[i_] != '"' && s_[i_] != '\'')) return "a quote expected" + where();
      char quote = s_[i_++];
      // Only the same kind of quote ends the value, so the other kind may stand inside it.
      std::size_t end = s_.find(quote, i_);
      if (end == std::string_view::npos) return "an unclosed attribute value" + where();
      if (std::string f = characterData(s_.substr(i_, end - i_)); !f.empty()) {
        return f + " in attribute " + attribute + where();
      }
      i_ = end + 1;
    }
  }

  std::string run() {
    if (std::string f = utf8(); !f.empty()) return f;
    // A declaration counts only at byte 0. Anywhere else "<?" fails as a missing name, and so do
    // comments and other "<!" markup.
    if (at("<?xml")) {
      std::size_t end = s_.find("?>");
      if (end == std::string_view::npos) return "an unclosed declaration";
      i_ = end + 2;
    }
    std::vector<std::string> open;
    bool rootSeen = false;
    while (i_ < s_.size()) {
      std::size_t lt = s_.find('<', i_);
      std::string_view data = s_.substr(i_, lt == std::string_view::npos ? std::string_view::npos : lt - i_);
      if (open.empty() && data.find_first_not_of(" \t\r\n") != std::string_view::npos) {
        return "text outside the root element" + where();
      }
      if (std::string f = characterData(data); !f.empty()) return f + where();
      // No tag is left; the checks after the loop decide whether the elements were complete.
      if (lt == std::string_view::npos) break;
      i_ = lt + 1;
      if (at("/")) {
        ++i_;
        std::string closing;
        if (std::string f = name(closing); !f.empty()) return f;
        skipBlanks();
        if (!at(">")) return "\">\" expected" + where();
        ++i_;
        // Only the innermost open element may close: in <a><b></a> the stack ends with b, so </a>
        // is a fault.
        if (open.empty() || open.back() != closing) return "</" + closing + "> closes nothing open";
        open.pop_back();
        continue;
      }
      if (open.empty() && rootSeen) return "a second root element" + where();
      std::string element;
      if (std::string f = name(element); !f.empty()) return f;
      bool selfClosed = false;
      if (std::string f = attributes(selfClosed); !f.empty()) return f;
      // Set for a self-closed root too, which never enters the stack; without it <a/><b/> would
      // pass as one root.
      rootSeen = true;
      if (!selfClosed) open.push_back(element);
    }
    if (!open.empty()) return "<" + open.back() + "> is never closed";
    if (!rootSeen) return "no root element";
    return {};
  }

  // A view, not a copy: the caller's text must outlive the check, which ends within fault().
  std::string_view s_;
  std::size_t i_ = 0;
};

}  // namespace qor::testing
