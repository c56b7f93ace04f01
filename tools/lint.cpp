/*
 * Checks a map's text line by line and reports where the editor would read something other than
 * what the line seems to say. Two readings of the same line are set against each other:
 * readerValue and the scan in lintLine imitate the editor's plain text search, while viewLine
 * splits the line as an XML reader would. A Linter compares them, puts the values read through the
 * rules for numbers, keys and the world's bounds, and keeps roots and counts from line to line, so
 * the lines must pass through it in order. What depends on the whole text waits for finish, after
 * which the findings are sorted by line. binaryReason stands apart and tells from the first bytes
 * why a file is no text.
 */
#include "lint.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>
#include <unordered_map>

#include "base/angle.h"
#include "base/world_extent.h"
#include "document/map_document.h"
#include "storage/files.h"
#include "storage/map_file.h"
#include "storage/model_key.h"
#include "storage/numbers.h"

namespace qortool {
namespace {

// --- what the editor reads -------------------------------------------------------------------
// The editor takes a line for an element when a "<" anywhere on it is followed by one of these
// words, and looks each attribute up as the first " name=\"" of the whole line.

enum class Element { root, item, hide };
// In the order of Element: elementOf turns an index here into an Element and wordOf turns it back,
// so the two lists change together. The arrays of three in lintLine and the articles in
// withArticle follow the same order.
constexpr std::string_view elementWords[] = {"QORMap", "Item", "Hide"};

// The writer puts version and game on the root too; the editor never reads them back.
constexpr std::string_view rootAttributes[] = {"name", "items", "version", "game"};

// Takes the text after the opening bracket and compares beginnings, not whole words: "Items" gives
// item as well, while "/Item" gives nothing because of the slash.
std::optional<Element> elementOf(std::string_view afterOpen) {
  for (std::size_t i = 0; i < std::size(elementWords); ++i) {
    if (afterOpen.starts_with(elementWords[i])) return static_cast<Element>(i);
  }
  return std::nullopt;
}

std::string_view wordOf(Element element) { return elementWords[static_cast<std::size_t>(element)]; }

std::string_view withArticle(Element element) {
  static constexpr std::string_view named[] = {"a root", "an Item", "a Hide"};
  return named[static_cast<std::size_t>(element)];
}

// The names of Item and Hide come from the storage code's own lists, so a name added there is
// known here too. A number among them also has to join the list of names in lintItem or lintHide
// before its value is checked.
std::vector<std::string_view> attributesOf(Element element) {
  switch (element) {
    case Element::item: return {qor::mapItemAttributes.begin(), qor::mapItemAttributes.end()};
    case Element::hide: return {qor::mapHideAttributes.begin(), qor::mapHideAttributes.end()};
    default: return {std::begin(rootAttributes), std::end(rootAttributes)};
  }
}

// Where the editor finds `name` on the line, and the value it reads there: empty when absent or
// when no closing quote follows on the line.
struct ReaderValue {
  std::size_t at = std::string_view::npos;  // of the blank before the name
  std::string_view text;
  bool found() const { return at != std::string_view::npos; }
};

// Searches the whole line without regard to tags, so the match may lie in a comment or in another
// element; lintAttributes compares positions to find that out. The blank in the pattern keeps x
// from matching the end of a longer name such as max. In a line that starts with an opening
// bracket and Item x="5", the blank is at 5, the pattern is 4 long and the value starts at 9.
ReaderValue readerValue(std::string_view line, std::string_view name) {
  std::string pattern = " ";
  pattern += name;
  pattern += "=\"";
  ReaderValue value;
  value.at = line.find(pattern);
  if (!value.found()) return value;
  std::size_t open = value.at + pattern.size();
  std::size_t close = line.find('"', open);
  if (close != std::string_view::npos) value.text = line.substr(open, close - open);
  return value;
}

// --- what the line seems to say --------------------------------------------------------------
// An XML reader's view of the line, forgiving enough to see what the author meant.

struct Attribute {
  // The views and offsets refer to the whole line, not to the tag, so that unseen can look at the
  // character before the name and lintAttributes can compare them with what readerValue found.
  std::string_view name;
  std::string_view value;
  std::size_t at = 0;   // of the name
  std::size_t end = 0;  // past the value, or the name when it has none
  char quote = 0;       // '"' or '\'', 0 for an unquoted value or none
  bool hasValue = false;
  bool spacedEquals = false;
  bool closed = true;  // the quote closes on the line
};

struct Tag {
  std::string_view name;
  std::size_t at = 0;  // of the "<"
  // Empty when the tag's name begins with none of the element words.
  std::optional<Element> element;
  std::vector<Attribute> attributes;
  bool closed = false;  // a ">" ends it on this line
};

// Where an element word stands that an XML reader would not take for an element.
enum class Hidden { comment, value, markup };

struct HiddenElement {
  Element element;
  Hidden where;
};

// Holds views into the line it was made from, so it is good only as long as that text is.
struct LineView {
  std::vector<Tag> tags;
  std::vector<HiddenElement> hidden;
  std::vector<std::string_view> texts;  // non-blank text outside markup
  bool closesRoot = false;              // a </QORMap> stands on it
};

bool blank(char c) { return c == ' ' || c == '\t'; }
// A slash ends a name, so a tag that closes itself right after its name keeps the slash out of it.
// An opening bracket ends one too, which lets a tag that was left open stop where the next begins.
bool nameEnd(char c) {
  return blank(c) || c == '/' || c == '>' || c == '<' || c == '=' || c == '"' || c == '\'';
}
bool letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

std::string_view trimBlanks(std::string_view text) {
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

void noteHidden(std::string_view line, std::size_t from, std::size_t to, Hidden where,
                LineView& view) {
  // When no bracket is left, find gives npos, the largest value there is, so the test against `to`
  // ends the loop as well. elementOf gets the rest of the line, past `to`, since the editor's own
  // scan knows no such border.
  for (std::size_t at = line.find('<', from); at < to; at = line.find('<', at + 1)) {
    if (auto element = elementOf(line.substr(at + 1))) view.hidden.push_back({*element, where});
  }
}

// The attributes of a tag from `at`, up to its ">" or the end of the line; `at` ends past it.
void readTagBody(std::string_view line, std::size_t& at, Tag& tag, LineView& view) {
  const std::size_t size = line.size();
  // Each turn either moves `at` forward or returns, which is what ends the loop on malformed text
  // too.
  while (at < size) {
    char c = line[at];
    if (blank(c) || c == '/') {
      ++at;
      continue;
    }
    if (c == '>') {
      tag.closed = true;
      ++at;
      return;
    }
    // The next tag begins before this one has ended. `at` stays on the bracket and closed stays
    // false, so viewLine reads the new tag from here and lintTag reports the open one.
    if (c == '<') return;
    if (nameEnd(c)) {  // a stray = or quote
      ++at;
      continue;
    }
    Attribute attribute;
    attribute.at = at;
    std::size_t end = at;
    while (end < size && !nameEnd(line[end])) ++end;
    attribute.name = line.substr(at, end - at);
    // Blanks before the = are passed over, which the editor's pattern does not do; spacedEquals
    // keeps the difference for unseen to report.
    std::size_t equals = end;
    while (equals < size && blank(line[equals])) ++equals;
    if (equals >= size || line[equals] != '=') {
      // No = follows, so this is a bare name. Reading goes on right behind it, and the next word
      // becomes an attribute of its own.
      at = attribute.end = end;
      tag.attributes.push_back(attribute);
      continue;
    }
    attribute.hasValue = true;
    std::size_t value = equals + 1;
    while (value < size && blank(line[value])) ++value;
    // True for blanks on either side: in x = "1" the name ends at 1, the = is at 2 and the quote
    // at 4, so both comparisons hold.
    attribute.spacedEquals = equals != end || value != equals + 1;
    if (value < size && (line[value] == '"' || line[value] == '\'')) {
      attribute.quote = line[value];
      std::size_t close = line.find(attribute.quote, value + 1);
      attribute.closed = close != std::string_view::npos;
      // A quote that does not close takes the rest of the line as its value. `at` then goes to the
      // end of the line, which leaves the tag itself unclosed too.
      std::size_t stop = attribute.closed ? close : size;
      attribute.value = line.substr(value + 1, stop - value - 1);
      noteHidden(line, value + 1, stop, Hidden::value, view);
      at = attribute.closed ? close + 1 : size;
    } else {
      // An unquoted value runs to a blank or the end of the tag. A slash ends it only directly
      // before the closing bracket, so a/b stays one value.
      std::size_t stop = value;
      while (stop < size && !blank(line[stop]) && line[stop] != '>' &&
             !line.substr(stop).starts_with("/>")) {
        ++stop;
      }
      attribute.value = line.substr(value, stop - value);
      at = stop;
    }
    attribute.end = at;
    tag.attributes.push_back(attribute);
  }
}

// One line; `inComment` carries a comment left open from line to line.
LineView viewLine(std::string_view line, bool& inComment) {
  LineView view;
  const std::size_t size = line.size();
  std::size_t at = 0;
  // Markup an XML reader skips, from `at` to the end of `close`: its element words are noted.
  auto skipTo = [&](std::string_view close, Hidden where) {
    // Without the closing text the rest of the line is skipped, and the result tells the caller
    // that the markup is still open.
    std::size_t end = line.find(close, at);
    std::size_t stop = end == std::string_view::npos ? size : end;
    noteHidden(line, at, stop, where, view);
    at = end == std::string_view::npos ? size : end + close.size();
    return end != std::string_view::npos;
  };
  while (at < size) {
    if (inComment) {
      // A comment that does not end here leaves inComment set, so the next line starts inside it.
      inComment = !skipTo("-->", Hidden::comment);
      continue;
    }
    std::string_view rest = line.substr(at);
    if (rest.starts_with("<!--")) {
      // The opening is stepped over before the end is looked for, so its two dashes can't serve as
      // part of the closing ones.
      at += 4;
      inComment = true;
      continue;
    }
    if (rest.starts_with("<?")) {
      // The result is dropped here and for the closing tags and declarations below: such markup
      // ends with the line, and just comments are carried on to the next.
      skipTo("?>", Hidden::markup);
      continue;
    }
    if (rest.starts_with("<!") || rest.starts_with("</")) {
      // Takes the root's closing tag in exactly this spelling. It stays set once found, whatever
      // else follows on the line.
      view.closesRoot = view.closesRoot || rest.starts_with("</QORMap>");
      ++at;
      skipTo(">", Hidden::markup);
      continue;
    }
    // A bracket counts as a tag only with a letter right behind it; otherwise it falls through to
    // the text below.
    if (rest.size() > 1 && rest[0] == '<' && letter(rest[1])) {
      Tag tag;
      tag.at = at;
      std::size_t end = at + 1;
      while (end < size && !nameEnd(line[end])) ++end;
      tag.name = line.substr(at + 1, end - at - 1);
      // Looking at the name gives the same answer as looking at the rest of the line, as the
      // editor does, because no element word holds a character that ends a name.
      tag.element = elementOf(tag.name);
      at = end;
      readTagBody(line, at, tag, view);
      view.tags.push_back(std::move(tag));
      continue;
    }
    // The search starts one further on, since `at` may itself be on a bracket that opens no tag;
    // from `at` it would find that one again and the loop would stand still.
    std::size_t next = line.find('<', at + 1);
    std::size_t stop = next == std::string_view::npos ? size : next;
    std::string_view text = trimBlanks(line.substr(at, stop - at));
    if (!text.empty()) view.texts.push_back(text);
    at = stop;
  }
  return view;
}

// --- findings --------------------------------------------------------------------------------

// Texts are shown in findings as they are, but a long one is cut.
std::string cut(std::string_view text) {
  // Counted in bytes, before the dots: a text of 40 stays whole, one of 41 loses its last byte to
  // "...".
  constexpr std::size_t longest = 40;
  std::string out(text.substr(0, longest));
  if (text.size() > longest) out += "...";
  return out;
}
std::string quoted(std::string_view text) { return "\"" + cut(text) + "\""; }

// Wider than blank(), which is for the gaps between attributes. These six are the ones C takes for
// white space in its default locale, written out so that the locale set has no say.
bool cSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool hexDigit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Tells a number that was lost to zero from a zero that was meant. The digits of the exponent
// don't count: "0e5" gives false, "1e-400" gives true because of its 1.
bool anyNonZeroDigit(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == 'e' || c == 'E' || c == 'p' || c == 'P') break;
    if (c >= '1' && c <= '9') return true;
  }
  return false;
}

// Why the editor doesn't see an attribute written as `a`, which it finds only as a blank, the
// name, = and a double quote; empty when it does.
std::string unseen(std::string_view line, const Attribute& a) {
  // The first reason that fits is the one given. Each text starts with a blank, as the caller puts
  // it straight after the attribute as written.
  if (!a.hasValue) return " has no value: it is ignored";
  if (a.quote != '"') return " is ignored: the editor reads only values in double quotes";
  if (a.spacedEquals) return " is ignored: the editor reads no blanks around the =";
  // The test for 0 keeps the index in range. An attribute that follows the last one's closing
  // quote without a gap ends up here too, since the character before it is that quote.
  if (a.at == 0 || line[a.at - 1] != ' ') {
    return " is ignored: the editor needs a blank, not a tab, before the name";
  }
  return {};
}

// Whether the "&" at `at` starts an XML entity or character reference such as &amp; or &#34;.
bool entityAt(std::string_view value, std::size_t at) {
  // Judges the form alone, not whether the name is a known one. In "&#34;" the # is passed, the
  // name starts at 2 and ends at 4, and the semicolon there makes it a reference; "&;" has no name
  // and is none.
  std::size_t end = at + 1;
  if (end < value.size() && value[end] == '#') ++end;
  std::size_t name = end;
  while (end < value.size() && (letter(value[end]) || (value[end] >= '0' && value[end] <= '9'))) {
    ++end;
  }
  return end > name && end < value.size() && value[end] == ';';
}

// An entity, which the editor keeps as text.
bool hasEntity(std::string_view value) {
  for (std::size_t at = value.find('&'); at != std::string_view::npos;
       at = value.find('&', at + 1)) {
    if (entityAt(value, at)) return true;
  }
  return false;
}

// The first "<", or "&" that starts no entity, in a quoted value: no XML parser reads the file.
char rawMarkup(std::string_view value) {
  // Gives the character itself, so the caller can name it, or 0 when there is none: "a&b" gives
  // the ampersand, "a&amp;b" gives 0.
  for (std::size_t at = value.find_first_of("&<"); at != std::string_view::npos;
       at = value.find_first_of("&<", at + 1)) {
    if (value[at] == '<' || !entityAt(value, at)) return value[at];
  }
  return 0;
}

// Keeps the state of one run and does not reset it, so each text needs a Linter of its own, as
// lintMap makes one. The catalogue is held by pointer and may be null, which turns off the checks
// of models and keys against it.
class Linter {
 public:
  explicit Linter(const qor::Catalogue* catalogue) : catalogue_(catalogue) {
    if (!catalogue_) return;
    for (std::size_t i = 0; i < catalogue_->entries.size(); ++i) {
      const qor::CatalogueEntry& entry = catalogue_->entries[i];
      // emplace leaves an entry that is already there alone, so where a key occurs twice the lower
      // index stays.
      byKey_.emplace(entry.key, i);
      byName_.emplace(qor::modelKeyOf(entry.model), i);
    }
  }

  std::vector<Finding> run(std::string_view text) {
    qor::LineSplitter lines(text);
    bool inComment = false;
    for (std::string_view line; lines.next(line);) {
      // Raised before the line is looked at, so lines count from 1 and 0 is free to mean "none" in
      // countLine_.
      ++lineNumber_;
      lintLine(line, viewLine(line, inComment));
    }
    finish();
    // finish adds findings for earlier lines after the rest, hence the sort. It is a stable one so
    // that the findings of one line keep the order in which they were made.
    std::stable_sort(findings_.begin(), findings_.end(),
                     [](const Finding& a, const Finding& b) { return a.line < b.line; });
    return std::move(findings_);
  }

 private:
  void add(std::string text) { add(lineNumber_, std::move(text)); }
  void add(std::size_t line, std::string text) { findings_.push_back({line, std::move(text)}); }

  void lintLine(std::string_view line, const LineView& view) {
    // What the editor takes, exactly as it scans.
    bool takes[3] = {};
    for (std::size_t at = line.find('<'); at != std::string_view::npos;
         at = line.find('<', at + 1)) {
      // Set from the raw line rather than from view.tags, so that element words in comments and
      // quoted values count, as they do for the editor.
      if (auto element = elementOf(line.substr(at + 1))) takes[static_cast<int>(*element)] = true;
    }
    // The first tag of each element, filled in by lintTag. An entry stays null when the element's
    // word stands only inside a comment, a value or other markup. The pointers lead into view.tags
    // and are not kept past this call.
    const Tag* first[3] = {};
    for (const Tag& tag : view.tags) lintTag(tag, first);
    for (const HiddenElement& hidden : view.hidden) {
      std::string word(wordOf(hidden.element));
      if (hidden.where == Hidden::comment) {
        add("the editor reads the <" + word + " in this comment all the same");
      } else {
        add("the editor reads the \"<" + word + "\" inside " +
            (hidden.where == Hidden::value ? "a quoted value" : "markup") + " as " +
            std::string(withArticle(hidden.element)));
      }
    }
    for (std::string_view text : view.texts)
      add("text outside an element is ignored: " + quoted(text));
    // Both elements search the line from its start, so where each gives a key, the Hide gets the
    // one that stands first, which may be the Item's.
    if (takes[static_cast<int>(Element::item)] && takes[static_cast<int>(Element::hide)]) {
      add("an Item and a Hide on one line: the editor reads both from all of the line's "
          "attributes");
    }
    // The editor reads every line, not only those inside the root.
    for (Element element : {Element::item, Element::hide}) {
      // A line that holds the root as well is let through without asking which of the two comes
      // first. The tests below rest on earlier lines alone, because rootLines_ and rootClosed_ are
      // brought up to date further down.
      if (!takes[static_cast<int>(element)] || takes[static_cast<int>(Element::root)]) continue;
      std::string word(wordOf(element));
      if (rootClosed_) {
        add("the editor reads this " + word + " though it stands after </QORMap>");
      } else if (rootLines_.empty()) {
        add("the editor reads this " + word + " though it stands before the <QORMap root");
      }
    }
    if (takes[static_cast<int>(Element::root)]) lintRoot(line, first[0]);
    if (takes[static_cast<int>(Element::item)]) lintItem(line, first[1]);
    if (takes[static_cast<int>(Element::hide)]) lintHide(line, first[2]);
    // Set last, so that elements on the same line as the closing tag are not reported as standing
    // after it.
    rootClosed_ = rootClosed_ || view.closesRoot;
  }

  void lintTag(const Tag& tag, const Tag* (&first)[3]) {
    std::string name = "<" + std::string(tag.name);
    if (!tag.element) {
      // A name that would match in lower case, such as "item", is most likely a slip, and gets the
      // finding that shows the right spelling instead of the general one.
      std::string folded = qor::toLowerAscii(tag.name);
      for (std::string_view word : elementWords) {
        if (folded.starts_with(qor::toLowerAscii(word))) {
          add(name + " is ignored: element names are case-sensitive (<" + std::string(word) + ")");
          return;
        }
      }
      add(name + " is not an element the editor reads: it is ignored");
      return;
    }
    Element element = *tag.element;
    std::string word(wordOf(element));
    // A reference into the caller's array, so setting it below both hands the tag to lintLine and
    // marks the element as seen for the next tag.
    const Tag*& seen = first[static_cast<int>(element)];
    if (seen) {
      add("a second <" + word + " on the line is not read: the editor reads one a line");
      return;
    }
    seen = &tag;
    // The names differ when the tag has more letters than the word, as "Items" has, since
    // elementOf compares beginnings.
    if (tag.name != word) add("the editor reads " + name + " as <" + word);
    if (!tag.closed) {
      add("the <" + word + " does not end on this line: the editor reads only this line of it");
    }
  }

  // The form of the attributes an element seems to have, against what the editor finds.
  void lintAttributes(std::string_view line, const Tag* tag, Element element) {
    // Without a tag there is no intended form to compare with. The callers still check the values,
    // because the editor reads them from the line regardless.
    if (!tag) return;
    const std::vector<std::string_view> known = attributesOf(element);
    std::string word(wordOf(element));
    std::vector<std::string_view> given;
    for (const Attribute& a : tag->attributes) {
      std::string shown(a.name);
      std::string written = cut(line.substr(a.at, a.end - a.at));
      // Comes before the test for known names, so a raw character is reported in an attribute the
      // editor ignores too. An unclosed value is passed over, as where it was meant to end is
      // unknown.
      if (char raw = a.quote && a.closed ? rawMarkup(a.value) : 0) {
        add(written + " is not XML: a raw \"" + raw + "\" in a value, which XML writes as " +
            (raw == '&' ? "&amp;" : "&lt;"));
      }
      bool isKnown = std::find(known.begin(), known.end(), a.name) != known.end();
      if (!isKnown) {
        std::string folded = qor::toLowerAscii(a.name);
        // The lowered name is compared with the known names as they stand: Name on the root finds
        // name and gets the finding about case.
        auto match = std::find_if(known.begin(), known.end(),
                                  [&](std::string_view k) { return k == folded; });
        if (match != known.end()) {
          add(written + " is ignored: attribute names are case-sensitive (" + std::string(*match) +
              ")");
        } else {
          add(written + " is ignored: the " + word + " has no attribute " + shown);
        }
        continue;
      }
      if (std::find(given.begin(), given.end(), a.name) != given.end()) {
        // The value shown is what the editor's search finds, which need not be the first one
        // given: with x='1' x="2" it is 2, as the first is in single quotes.
        ReaderValue read = readerValue(line, a.name);
        add(written + " is given twice: the editor reads " + quoted(read.text));
        continue;
      }
      // Noted even if the editor turns out not to see it, so that a repeat is recognised and the
      // loop over missing names below does not report it again.
      given.push_back(a.name);
      ReaderValue read = readerValue(line, a.name);
      if (std::string why = unseen(line, a); !why.empty()) {
        add(written + why);
        // This spelling is not seen, yet the search found the name, so the value comes from
        // another place on the line.
        if (read.found()) {
          add("the editor reads " + shown + " as " + quoted(read.text) +
              ", from elsewhere on the line");
        }
      } else if (!a.closed) {
        add("the value of " + shown + " has no closing quote on this line: it reads as empty");
      } else if (read.at + 1 != a.at) {
        // read.at is the blank before the name, so for this very attribute read.at + 1 would equal
        // a.at. The attribute is in a form the search accepts, so a difference means that an
        // earlier match won.
        add("the editor reads " + shown + " as " + quoted(read.text) +
            ", from elsewhere on the line, not " + quoted(a.value));
      } else if (hasEntity(a.value)) {
        add(written + ": the editor decodes no entities, so it reads " + quoted(a.value) +
            " as it stands");
      }
    }
    for (std::string_view name : known) {
      if (std::find(given.begin(), given.end(), name) != given.end()) continue;
      if (name == "version" || name == "game") continue;  // never read
      // The tag lacks this name, but the search covers the whole line and may find it in a comment
      // or in another element.
      ReaderValue read = readerValue(line, name);
      if (read.found()) {
        add("the " + word + " has no " + std::string(name) + ", but the editor reads " +
            std::string(name) + "=" + quoted(read.text) + " from elsewhere on the line");
      }
    }
  }

  // What a number attribute is to the world's rule, which the editor puts it through.
  enum class Role { x, y, z, angle, radius, flag };

  static Role roleOf(std::string_view name) {
    if (name == "x") return Role::x;
    if (name == "y") return Role::y;
    if (name == "z") return Role::z;
    if (name == "radius") return Role::radius;
    if (name == "pitch" || name == "roll" || name == "yaw") return Role::angle;
    // The remaining names have no range to keep to, and ruled has nothing to say about them.
    return Role::flag;
  }

  // What the world's rule makes of a value read: the text after the reason, empty when the
  // value stands. `leftOut` is set when its element goes for it.
  static std::string ruled(Role role, float value, std::string_view element, bool& leftOut) {
    bool finite = std::isfinite(value);
    switch (role) {
      case Role::x:
      case Role::y:
      case Role::z: {
        // Has to come before the clamp: infinity would be brought to the world's edge, while NaN
        // passes through std::clamp unordered.
        if (!finite) {
          leftOut = true;
          return "the editor leaves the " + std::string(element) + " out";
        }
        float low = role == Role::z ? qor::worldBottom : -qor::worldEdge;
        float high = role == Role::z ? qor::worldTop : qor::worldEdge;
        float kept = std::clamp(value, low, high);
        // clamp hands a value inside the bounds back unchanged, so exact equality is the right
        // test for "nothing happened".
        if (kept == value) return {};
        return "the editor reads it as " + qor::fixedText(kept, 4) + ", at the world's edge";
      }
      case Role::angle: {
        float kept = qor::wrapDegrees(value);
        if (kept == value) return {};
        return "the editor reads it as " + qor::fixedText(kept, 3);
      }
      case Role::radius:
        // Written as a negation so that NaN, for which each comparison is false, also counts as no
        // width. Infinity passes here and is brought down to the widest hide below.
        if (!(value > 0)) {
          leftOut = true;
          return "the editor leaves the Hide out";
        }
        if (value <= qor::widestHide) return {};
        return "the editor reads it as " + qor::fixedText(qor::widestHide, 2);
      case Role::flag:
        break;
    }
    return {};
  }

  // A number attribute, as the editor reads it; nothing when it is absent or empty. True when the
  // world's rule leaves its element out.
  bool lintNumber(std::string_view line, std::string_view name, std::string_view element) {
    ReaderValue read = readerValue(line, name);
    // Covers an absent attribute, an empty value and one without a closing quote, as readerValue
    // gives empty text for the three alike.
    if (read.text.empty()) return false;
    std::string shown = std::string(name) + " " + quoted(read.text);
    std::optional<qor::LeadingNumber> extent = qor::scanLeadingDouble(read.text);
    Role role = roleOf(name);
    if (!extent) {
      add(shown + " is not a number: it reads as 0");
      return false;
    }
    double wide = extent->value;
    // The rule is applied to the float, while the double is kept to tell how an infinity or a zero
    // came about.
    float value = qor::narrowToFloat(wide);
    std::string_view number = read.text.substr(0, extent->length);
    bool leftOut = false;
    std::string rule = ruled(role, value, element, leftOut);
    if (std::isnan(value)) {
      add(shown + " is not a number the editor can use: " + (rule.empty() ? "it reads as NaN" : rule));
    } else if (std::isinf(value)) {
      // Infinity in the double without outOfRange means that the text itself spells infinity;
      // otherwise the number grew too large, in the double or on its way to a float.
      bool written = std::isinf(wide) && !extent->outOfRange;
      if (rule.empty()) {
        add(shown + (written ? " is infinite" : " is too large: it reads as infinity"));
      } else {
        add(shown + (written ? " is infinite: " : " is too large: ") + rule);
      }
    } else if (value == 0 && anyNonZeroDigit(number)) {
      add(shown + " is too small: it reads as 0");
    } else if (!rule.empty()) {
      // ruled gives text for a radius in two cases, and leftOut tells them apart. For radius "-1"
      // it is set, and the finding reads: radius "-1" is no width: the editor leaves the Hide out.
      // A flag never gets here, as its rule is empty.
      const char* why = role == Role::angle ? " is more than a half turn: "
                        : role != Role::radius ? " is outside the world: "
                        : leftOut              ? " is no width: "
                                               : " is wider than a hide of one object: ";
      add(shown + why + rule);
    }
    // What follows the number. White space alone is not worth a finding, so "12 " passes, while
    // "12 abc" is reported as read "12" with "abc" ignored.
    std::string_view junk = read.text.substr(extent->length);
    while (!junk.empty() && cSpace(junk.front())) junk.remove_prefix(1);
    if (!junk.empty()) {
      add(shown + ": the editor reads " + quoted(trimBlanks(number)) + " and ignores " +
          quoted(junk));
    }
    return leftOut;
  }

  // Digits after the key's prefix: saturation and text after them.
  void lintKeyDigits(std::string_view shown, std::string_view digits) {
    std::size_t count = 0, significant = 0;
    while (count < digits.size() && hexDigit(digits[count])) {
      // Leading zeros add no bits and are not counted. Sixteen hex digits of four bits fill 64
      // bits, so a 17-digit key that starts with a zero still fits, and one that starts with a 1
      // does not.
      if (significant > 0 || digits[count] != '0') ++significant;
      ++count;
    }
    if (significant > 16) add(std::string(shown) + " is longer than 64 bits: it reads as all ones");
    if (count > 0 && count < digits.size()) {
      add(std::string(shown) + ": the editor ignores " + quoted(digits.substr(count)) +
          " after the digits");
    }
  }

  void lintRoot(std::string_view line, const Tag* tag) {
    lintAttributes(line, tag, Element::root);
    rootLines_.push_back(lineNumber_);
    // Overwritten by each root, so after the last line it holds the name the editor ends up with,
    // which finish quotes.
    lastRootName_ = std::string(readerValue(line, "name").text);
    ReaderValue count = readerValue(line, "items");
    // The first root with an items attribute supplies the count; later ones don't replace it.
    if (!countLine_ && count.found()) {
      countLine_ = lineNumber_;
      countText_ = std::string(count.text);
    }
  }

  void lintItem(std::string_view line, const Tag* tag) {
    lintAttributes(line, tag, Element::item);
    ReaderValue kind = readerValue(line, "kind");
    // Prop is what the editor falls back to, so a missing kind passes without a finding. A kind
    // that is present but empty is reported, as is an unknown word.
    ItemKind kindRead = ItemKind::prop;
    if (kind.text == "vehicle") {
      kindRead = ItemKind::vehicle;
    } else if (kind.text == "ped") {
      kindRead = ItemKind::ped;
    } else if (kind.found() && kind.text != "prop") {
      add("kind " + quoted(kind.text) + " reads as prop");
    }
    std::string_view model = readerValue(line, "model").text;
    ReaderValue key = readerValue(line, "key");
    std::string shown = "key " + quoted(key.text);
    ModelKey value = 0;
    // A key in the prefixed form wins over the model, even when it is 0: the Item is then dropped
    // although its model might have given a key. The two characters of the prefix are cut off
    // before the digits are checked.
    if (std::optional<ModelKey> written = qor::prefixedHexKey(key.text)) {
      value = *written;
      lintKeyDigits(shown, key.text.substr(2));
      if (value == 0) add(shown + " reads as 0: the editor drops the Item");
    } else {
      value = qor::modelKeyOf(model);
      if (key.found() && !key.text.empty()) {
        add(shown + " is not read as a key (that takes a lower-case 0x): " +
            (value == 0 ? "with no model, the editor drops the Item"
                        : "the Item takes the key of its model"));
      } else if (value == 0) {
        add("the Item has no model and no key: the editor drops it");
      }
    }
    bool leftOut = false;
    for (std::string_view name :
         {"x", "y", "z", "pitch", "roll", "yaw", "frozen", "collision", "visible", "invincible"}) {
      // The call stands before the || on purpose: the other way round, the first value that leaves
      // the Item out would keep the remaining attributes from being checked.
      leftOut = lintNumber(line, name, "Item") || leftOut;
    }
    // An Item the editor drops is not counted, so finish compares the root's count with the Items
    // kept, and it is not looked up in the catalogue either.
    if (value == 0 || leftOut) return;
    ++itemsRead_;
    lintModel(model, value, kindRead);
  }

  void lintModel(std::string_view model, ModelKey key, ItemKind kind) {
    if (!catalogue_) return;
    std::string name = model.empty() ? "the Item's model" : "model " + quoted(model);
    auto found = byKey_.find(key);
    if (found == byKey_.end()) {
      // With the key unknown, the name is tried, to tell a wrong key for a known model from a
      // model the catalogue lacks. Names are looked up by the key modelKeyOf makes of them, not by
      // spelling.
      auto named = model.empty() ? byName_.end() : byName_.find(qor::modelKeyOf(model));
      if (named != byName_.end()) {
        add("key " + qor::keyText(key) + " is not the catalogue's key of " + quoted(model) + " (" +
            qor::keyText(catalogue_->entries[named->second].key) + ")");
      } else if (model.empty()) {
        add("key " + qor::keyText(key) + " is not in the catalogue");
      } else {
        add(name + " is not in the catalogue");
      }
      return;
    }
    const qor::CatalogueEntry& entry = catalogue_->entries[found->second];
    // Compares the keys of the two names, so spellings that give the same key count as one model.
    if (!model.empty() && qor::modelKeyOf(entry.model) != qor::modelKeyOf(model)) {
      add("key " + qor::keyText(key) + " is the catalogue's " + quoted(entry.model) + ", not " +
          quoted(model));
    }
    if (entry.kind != kind) {
      add(quoted(entry.model) + " is a " + qor::kindWord(entry.kind) +
          " in the catalogue, but the Item reads as a " + qor::kindWord(kind));
    }
  }

  void lintHide(std::string_view line, const Tag* tag) {
    lintAttributes(line, tag, Element::hide);
    ReaderValue key = readerValue(line, "key");
    std::string shown = "key " + quoted(key.text);
    if (key.text.empty()) {
      add("the Hide has no key: the editor drops it");
    } else if (qor::textToHexKey(key.text) == 0) {
      add(shown + " reads as 0: the editor drops the Hide");
    } else {
      // A Hide's key is read more loosely than an Item's: white space, a sign and a 0x in either
      // case may come first, and the prefix may be missing. They are removed here so that
      // lintKeyDigits starts at the digits: " +0X1F" leaves "1F". The prefix goes only if a hex
      // digit follows it, since otherwise the 0 alone is the number.
      std::string_view digits = key.text;
      while (!digits.empty() && cSpace(digits.front())) digits.remove_prefix(1);
      if (!digits.empty() && (digits[0] == '+' || digits[0] == '-')) digits.remove_prefix(1);
      if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X') &&
          hexDigit(digits[2])) {
        digits.remove_prefix(2);
      }
      lintKeyDigits(shown, digits);
    }
    // Whether the Hide is left out does not matter here, as Hides are not counted.
    for (std::string_view name : {"x", "y", "z", "radius"}) lintNumber(line, name, "Hide");
  }

  void finish() {
    // Starts at 1 because the first root is the expected one: three roots give two findings, both
    // with the name of the last.
    for (std::size_t i = 1; i < rootLines_.size(); ++i) {
      add(rootLines_[i], "another <QORMap root: the editor takes the map's name from the last, " +
                             quoted(lastRootName_));
    }
    if (!countLine_) return;
    bool digits = !countText_.empty() && std::all_of(countText_.begin(), countText_.end(),
                                                     [](char c) { return c >= '0' && c <= '9'; });
    if (!digits) {
      add(countLine_, "items " + quoted(countText_) + " is not a count");
    } else if (countText_ != std::to_string(itemsRead_)) {
      // Compared as text, so a count of whatever length needs no conversion that could overflow.
      // With items "3" and two Items kept, the finding says that the editor reads 2 items.
      add(countLine_, "items " + quoted(countText_) + ", but the editor reads " +
                          std::to_string(itemsRead_) + (itemsRead_ == 1 ? " item" : " items"));
    }
  }

  const qor::Catalogue* catalogue_;
  // First entry of each key, as the editor's lookup finds it; and of each name's key.
  std::unordered_map<ModelKey, std::size_t> byKey_;
  // Its values are indexes into the catalogue's entries, as in byKey_, so the entries must not
  // change during the run.
  std::unordered_map<ModelKey, std::size_t> byName_;
  std::vector<Finding> findings_;
  std::size_t lineNumber_ = 0;
  std::vector<std::size_t> rootLines_;
  std::string lastRootName_;
  // 0 until a root with an items attribute has been read.
  std::size_t countLine_ = 0;
  std::string countText_;
  std::size_t itemsRead_ = 0;
  bool rootClosed_ = false;  // a line before this one closed the root
};

// The length of the UTF-8 sequence at `at`, 0 when it is none; a sequence cut by the end of
// `bytes` counts as whole.
std::size_t utf8Length(std::string_view bytes, std::size_t at) {
  auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
  unsigned char lead = byte(at);
  if (lead < 0x80) return 1;
  std::size_t length = 0;
  // Narrowed below for four lead bytes. After E0 and F0 a lower byte would spell a character that
  // fits a shorter sequence, after ED a higher one would give a surrogate, and after F4 one past
  // U+10FFFF.
  unsigned char low = 0x80, high = 0xBF;  // the range of the first continuation byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  for (std::size_t i = 1; i < length; ++i) {
    // Returns what is left, so the caller's step lands exactly on the end. binaryReason needs
    // this, since its cut at 1024 bytes may fall inside a character.
    if (at + i >= bytes.size()) return bytes.size() - at;
    unsigned char c = byte(at + i);
    if (c < (i == 1 ? low : 0x80) || c > (i == 1 ? high : 0xBF)) return 0;
  }
  return length;
}

}  // namespace

// Gives the reason, or nothing when the bytes pass for text. Quoted values are skipped, so bytes
// in some other encoding within a name don't make the whole file count as binary.
std::string binaryReason(std::string_view bytes) {
  if (bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF")) return "it is UTF-16";
  std::string_view head = bytes.substr(0, 1024);
  bool inValue = false;
  for (std::size_t at = 0; at < head.size();) {
    char c = head[at];
    // A value ends with its line here, so that a missing quote does not hide the rest of the bytes
    // from the check.
    if (c == '\n' || c == '\r') inValue = false;
    if (c == '"') inValue = !inValue;
    if (inValue) {
      ++at;
      continue;
    }
    std::size_t length = utf8Length(head, at);
    // The zero byte is tested by itself because utf8Length takes it for an ordinary character of
    // length 1.
    if (c == '\0' || length == 0) return "it holds binary data";
    at += length;
  }
  return {};
}

// The catalogue may be null; findings that need it are then left out. They come back ordered by
// line.
std::vector<Finding> lintMap(std::string_view text, const qor::Catalogue* catalogue) {
  return Linter(catalogue).run(text);
}

}  // namespace qortool
