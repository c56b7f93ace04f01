// Drawing: the rects and texts the plug-in drew in the last completed frame, expected and printed.
// Places and sizes are screen fractions from the top-left corner. A printed line reads as the
// expectation that checks it, so an author can paste it after `expect `.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/host.h"
#include "scenario/commands_internal.h"

namespace sim::scenario {
namespace {

// A little over a pixel of a 1080-line screen: what rounding to pixels may move a thing by.
constexpr float defaultWithin = 0.002f;

// Rounding to four decimals shifts a value by at most 0.00005, far less than defaultWithin, so a
// printed place still matches the thing it was read from.
std::string fraction(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.4f", value);
  return text;
}

std::string colourText(std::uint32_t colour) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08X", colour);
  return text;
}

// The word order is that of `expect rect` in the table below; a change to one needs the same
// change in the other, or printed lines can't be pasted.
std::string rectLine(const DrawRect& r) {
  return "rect at " + fraction(r.x) + " " + fraction(r.y) + " size " + fraction(r.width) + " " +
         fraction(r.height) + " colour " + colourText(r.colour);
}

std::string textLine(const DrawText& t) {
  return "text " + quoted(t.text) + " at " + fraction(t.x) + " " + fraction(t.y) + " align " +
         std::to_string(t.alignment) + " colour " + colourText(t.colour) + " scale " +
         fraction(t.scale);
}

std::string plural(std::size_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

// The fewest single-character edits that make `needle` appear somewhere in `hay`: how near a
// drawn text came to containing what a script looked for.
std::size_t editsToContain(std::string_view needle, std::string_view hay) {
  // After round i, row[j] is the fewest edits between the needle's first i characters and some
  // stretch of `hay` that ends at j. Starting from zeros lets that stretch begin anywhere at no
  // cost.
  std::vector<std::size_t> row(hay.size() + 1, 0);  // an empty needle is in every place
  for (std::size_t i = 1; i <= needle.size(); ++i) {
    std::size_t diagonal = row[0];
    // Against an empty stretch, all i characters of the needle have to go.
    row[0] = i;
    for (std::size_t j = 1; j <= hay.size(); ++j) {
      std::size_t above = row[j];
      // The cheapest of three: drop the needle's character, take in an extra one from `hay`, or
      // pair the two, which costs 1 only if they differ. `diagonal` is the previous round's row[j
      // - 1], kept because this round has already overwritten it.
      row[j] = std::min({above + 1, row[j - 1] + 1, diagonal + (needle[i - 1] != hay[j - 1])});
      diagonal = above;
    }
  }
  // The minimum over the row lets the stretch end anywhere. "cat" in "a cut" gives 1, the a for
  // the u; with an empty `hay` the result is the needle's length.
  return *std::min_element(row.begin(), row.end());
}

// --- reading the arguments --------------------------------------------------------------------

constexpr auto atWord = choices<bool>({{"at", true}});
constexpr auto sizeWord = choices<bool>({{"size", true}});

// The options a drawing expectation may take, each read once here.
struct Options {
  // An empty optional means the script left the option out, and then any value is accepted. Only
  // `within` has a default.
  std::optional<int> align;
  std::optional<std::uint32_t> colour;
  std::optional<float> scale;
  float within = defaultWithin;
};

// An option the command doesn't take: never given.
constexpr std::size_t notTaken = std::numeric_limits<std::size_t>::max();

// Reads the options from the arguments at those places.
bool readOptions(Arguments& a, std::size_t align, std::size_t colour, std::size_t scale,
                 std::size_t within, Options& out) {
  int alignment = 0;
  std::uint32_t rgba = 0;
  float value = 0;
  if (a.given(align)) {
    if (!a.whole(align, 0, 2, alignment)) return false;
    out.align = alignment;
  }
  if (a.given(colour)) {
    if (!a.word32(colour, rgba)) return false;
    out.colour = rgba;
  }
  if (a.given(scale)) {
    if (!a.decimal(scale, value)) return false;
    out.scale = value;
  }
  if (a.given(within)) {
    if (!a.decimal(within, out.within)) return false;
    // close() compares the tolerance with an absolute difference, so a negative one could never be
    // met; it is refused while the script is read.
    if (out.within < 0) return a.fail("the tolerance " + quoted(a.text(within)) + " is negative");
  }
  return true;
}

// The options as the script wrote them, for a failure's "expected ..." part.
std::string optionsText(const Options& o) {
  std::string out;
  if (o.align) out += " align " + std::to_string(*o.align);
  if (o.colour) out += " colour " + colourText(*o.colour);
  if (o.scale) out += " scale " + fraction(*o.scale);
  return out + " within " + fraction(o.within);
}

// The limit itself counts as close. A NaN on either side compares false, so it never does.
bool close(float have, float want, float within) { return std::abs(have - want) <= within; }

// --- texts ------------------------------------------------------------------------------------

std::vector<const DrawText*> containing(Player& p, const std::string& text) {
  std::vector<const DrawText*> out;
  for (const DrawText& drawn : p.host.frameTexts()) {
    if (drawn.text.find(text) != std::string::npos) out.push_back(&drawn);
  }
  return out;
}

bool expectDrawn(Arguments& a, Step& step) {
  // The arguments are read now, but the step runs later, so it captures its own copy of the text
  // instead of referring to `a`.
  step = [text = a.text(0)](Player& p) {
    if (!containing(p, text).empty()) return;
    const auto& texts = p.host.frameTexts();
    std::string expected =
        "expected a text containing " + quoted(text) + " drawn in the last frame";
    // Has to come before texts.front(), which needs at least one text.
    if (texts.empty()) return p.fail(expected + ", it drew no text");
    const DrawText* alike = &texts.front();
    std::size_t fewest = std::numeric_limits<std::size_t>::max();
    for (const DrawText& drawn : texts) {
      std::size_t edits = editsToContain(text, drawn.text);
      // Strictly fewer, so of equally similar texts the first drawn is reported.
      if (edits < fewest) {
        fewest = edits;
        alike = &drawn;
      }
    }
    p.fail(expected + ", found none in " + plural(texts.size(), "text", "texts") +
           ", the most alike " + textLine(*alike));
  };
  return true;
}

bool expectNotDrawn(Arguments& a, Step& step) {
  step = [text = a.text(0)](Player& p) {
    auto found = containing(p, text);
    if (found.empty()) return;
    p.fail("expected no text containing " + quoted(text) + " drawn in the last frame, found " +
           std::to_string(found.size()) + ", the first " + textLine(*found.front()));
  };
  return true;
}

// The fixed words take up places too: 0 is the text, 1 `at`, 2 and 3 the place, and 4 to 7 the
// options in the table's order.
bool expectText(Arguments& a, Step& step) {
  float x = 0;
  float y = 0;
  Options o;
  if (!a.decimal(2, x) || !a.decimal(3, y) || !readOptions(a, 4, 5, 6, 7, o)) return false;
  step = [text = a.text(0), x, y, o](Player& p) {
    const auto& texts = p.host.frameTexts();
    // The nearest in place, first among those with the text; ties go to the first drawn.
    const DrawText* nearest = nullptr;
    bool nearestHasText = false;
    float nearestOff = 0;
    for (const DrawText& drawn : texts) {
      // The whole text has to be equal here, while `expect drawn` is content with a part of it.
      bool same = drawn.text == text;
      if (same && close(drawn.x, x, o.within) && close(drawn.y, y, o.within) &&
          (!o.align || drawn.alignment == *o.align) && (!o.colour || drawn.colour == *o.colour) &&
          (!o.scale || close(drawn.scale, *o.scale, o.within))) {
        return;
      }
      // The larger of the two offsets, the measure that `within` limits. Align, colour and scale
      // don't count, so the nearest may be 0 away and still fail on one of them.
      float off = std::max(std::abs(drawn.x - x), std::abs(drawn.y - y));
      // A text with the right wording displaces any without it, however near, and is never
      // displaced by one. Looking for "A" at 0.5 0.5, a "B" drawn exactly there gives way to an
      // "A" at 0.9 0.5; after that only a nearer "A" replaces it.
      if (!nearest || (same && !nearestHasText) || (same == nearestHasText && off < nearestOff)) {
        nearest = &drawn;
        nearestHasText = same;
        nearestOff = off;
      }
    }
    std::string expected = "expected text " + quoted(text) + " at " + fraction(x) + " " +
                           fraction(y) + optionsText(o) + " in the last frame";
    if (!nearest) return p.fail(expected + ", it drew no text");
    p.fail(expected + (nearestHasText ? ", the nearest with that text "
                                      : ", none is that text, the nearest to that place ") +
           textLine(*nearest));
  };
  return true;
}

// --- rects ------------------------------------------------------------------------------------

bool expectRect(Arguments& a, Step& step) {
  DrawRect want{};
  Options o;
  if (!a.decimal(1, want.x) || !a.decimal(2, want.y) || !a.decimal(4, want.width) ||
      !a.decimal(5, want.height) || !readOptions(a, notTaken, 6, notTaken, 7, o)) {
    return false;
  }
  step = [want, o](Player& p) {
    const DrawRect* nearest = nullptr;
    float nearestOff = 0;
    for (const DrawRect& drawn : p.host.frameRects()) {
      // The largest of the four differences, so one comparison with `within` covers place and size
      // together.
      float off = std::max({std::abs(drawn.x - want.x), std::abs(drawn.y - want.y),
                            std::abs(drawn.width - want.width),
                            std::abs(drawn.height - want.height)});
      if (off <= o.within && (!o.colour || drawn.colour == *o.colour)) return;
      // A rect that failed on its colour alone is kept as well, so the message can show that only
      // the colour is wrong.
      if (!nearest || off < nearestOff) {
        nearest = &drawn;
        nearestOff = off;
      }
    }
    std::string expected = "expected a rect at " + fraction(want.x) + " " + fraction(want.y) +
                           " size " + fraction(want.width) + " " + fraction(want.height) +
                           optionsText(o) + " in the last frame";
    if (!nearest) return p.fail(expected + ", it drew no rect");
    p.fail(expected + ", the nearest " + rectLine(*nearest));
  };
  return true;
}

// --- the whole frame --------------------------------------------------------------------------

bool printFrame(Arguments&, Step& step) {
  step = [](Player& p) {
    const auto& rects = p.host.frameRects();
    const auto& texts = p.host.frameTexts();
    std::size_t r = 0;
    std::size_t t = 0;
    // Merges the two lists into one by `order`, which relies on each list being in rising order
    // already. Rects with orders 0 and 2 and texts with 1 and 3 print as rect, text, rect, text.
    while (r < rects.size() || t < texts.size()) {
      // The end of the texts is tested first, so texts[t] is read only while one is left.
      if (t == texts.size() || (r < rects.size() && rects[r].order < texts[t].order)) {
        p.print(rectLine(rects[r++]));
      } else {
        p.print(textLine(texts[t++]));
      }
    }
    p.print("frame: " + plural(rects.size(), "rect", "rects") + ", " +
            plural(texts.size(), "text", "texts"));
  };
  return true;
}

// Each argument's position in a list is the index its function reads it by, so inserting or moving
// one means renumbering the calls in that function.
constexpr Command expectations[] = {
    {"expect drawn", {"TEXT"}, expectDrawn},
    {"expect not-drawn", {"TEXT"}, expectNotDrawn},
    {"expect text",
     {"TEXT", atWord, "X", "Y", named("align", "N"), named("colour", "RGBA"),
      named("scale", "SCALE"), named("within", "FRACTION")},
     expectText},
    {"expect rect",
     {atWord, "X", "Y", sizeWord, "WIDTH", "HEIGHT", named("colour", "RGBA"),
      named("within", "FRACTION")},
     expectRect},
};

constexpr Command prints[] = {
    {"print frame", {}, printFrame},
};

}  // namespace

std::span<const Command> drawingExpectationCommands() { return expectations; }
std::span<const Command> drawingPrintCommands() { return prints; }

}  // namespace sim::scenario
