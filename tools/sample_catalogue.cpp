// qor-sample-catalogue: makes the sample model lists of data/QORMapEditor (props.txt, vehicles.txt,
// peds.txt) from a fixed seed, so the lists can be remade and checked rather than edited by hand.
//
//   qor-sample-catalogue --write DIR   writes the three lists into DIR
//   qor-sample-catalogue --check DIR   exits 1, naming the first difference, unless DIR holds them
//                                      byte for byte
//
// Every number is made from integers (centimetres) and every choice from one splitmix64 stream, so
// the output is the same with any compiler and standard library.

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "storage/model_key.h"
#include "storage/numbers.h"

namespace {

// Builds three model lists in memory, then either writes them to a folder or compares them with
// the files already there. One random stream runs through the props, then the vehicles, then the
// peds, and a set of used names goes with it, so no generated name repeats an earlier one. The
// order of draws is therefore part of the result: one more draw, a reordered table or a changed
// word count alters what comes after it. After such a change the lists have to be written again
// before a check can pass.
constexpr std::uint64_t seed = 0x51C0A7A106E5EEDULL;

// A counter stepped by a fixed odd constant, with each value scrambled on its way out. The whole
// state is one 64-bit number, so equal seeds give equal streams. It is passed by reference
// everywhere; a copy would replay the same numbers.
class Random {
 public:
  explicit Random(std::uint64_t state) : state_(state) {}
  std::uint64_t next() {
    // The sum and the products below wrap modulo 2 to the 64th, which is defined for unsigned
    // types. A signed type here would make the overflow undefined.
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
  }
  // Uniform enough in [low, high] for sample data.
  int between(int low, int high) {
    // Costs exactly one draw. The range includes both ends: between(70, 130) takes a remainder by
    // 61, 0 to 60, and adds 70. high must not be below low, since high = low - 1 would divide by
    // zero.
    return low + static_cast<int>(next() % static_cast<std::uint64_t>(high - low + 1));
  }
  // True for draws 1 to percent, so 10 means 10 values in 100; 0 is never true and 100 always is.
  // It uses up a draw either way.
  bool chance(int percent) { return between(1, 100) <= percent; }

 private:
  std::uint64_t state_;
};

// Centimetres as metres with two decimals: -45 is "-0.45".
std::string metres(int cm) {
  char text[32];
  // The sign is dropped before dividing and printed on its own, because the whole part of -45 is 0
  // and can't carry a minus. The part is padded to two digits: 5 gives "0.05", where an unpadded 5
  // would read as half a metre.
  int whole = (cm < 0 ? -cm : cm) / 100, part = (cm < 0 ? -cm : cm) % 100;
  std::snprintf(text, sizeof text, "%s%d.%02d", cm < 0 ? "-" : "", whole, part);
  return text;
}

std::string point(int x, int y, int z) { return metres(x) + "," + metres(y) + "," + metres(z); }

// --- props -------------------------------------------------------------------------------------

struct Noun {
  const char* word;
  // Along x, y and z in that order. boundsOf scales each one separately, so models of one noun
  // differ in proportion as well as size.
  int width, depth, height;  // centimetres, a typical one
};

// One heading of the props list. Its line count grows with nouns times modifiers times one to nine
// variants, so a small change here moves the total a good deal.
struct Category {
  const char* name;
  const char* material;  // the third field when a line has one and the modifier isn't a material
  std::vector<Noun> nouns;
  // Keep it at or below the number of modifier words, 32. Beyond that the run would wrap onto
  // words already used, and numbered names made before would be dropped as duplicates.
  int modifiers;  // how many of the modifier words its models use
};

// The table is built on the first call and lives until the program ends, so propsText can keep
// pointers to its entries while it shuffles them.
const std::vector<Category>& categories() {
  static const std::vector<Category> list = {
      {"Barriers", "concrete", {{"barrier", 300, 60, 110}, {"jersey", 400, 60, 80}, {"bollard", 30, 30, 100}, {"roadblock", 250, 80, 120}, {"railguard", 400, 30, 70}, {"hoarding", 300, 20, 240}}, 14},
      {"Benches", "wood", {{"bench", 180, 60, 90}, {"pew", 300, 70, 100}, {"stool", 40, 40, 60}, {"seatrow", 240, 60, 85}, {"picnicbench", 200, 150, 80}}, 13},
      {"Bins", "plastic", {{"bin", 60, 60, 100}, {"dumpster", 200, 120, 140}, {"wheelie", 60, 70, 110}, {"litterbin", 50, 50, 90}, {"recyclebin", 70, 70, 120}, {"skip", 360, 180, 130}}, 13},
      {"Building Parts", "concrete", {{"pillar", 60, 60, 400}, {"beam", 600, 30, 40}, {"slab", 400, 400, 20}, {"archway", 400, 80, 450}, {"awning", 300, 150, 60}, {"chimney", 80, 80, 300}, {"balcony", 300, 120, 110}}, 14},
      {"Cables And Pipes", "metal", {{"pipe", 600, 40, 40}, {"duct", 300, 60, 60}, {"cablereel", 120, 80, 120}, {"conduit", 400, 20, 20}, {"manifold", 150, 80, 100}, {"hosereel", 80, 50, 90}}, 12},
      {"Chairs", "plastic", {{"chair", 50, 50, 90}, {"armchair", 90, 85, 95}, {"deckchair", 60, 120, 80}, {"officechair", 65, 65, 110}, {"foldchair", 45, 50, 85}, {"rocker", 65, 100, 105}}, 14},
      {"Construction", "metal", {{"scaffold", 250, 120, 400}, {"formwork", 240, 20, 120}, {"rebarstack", 300, 100, 60}, {"mixer", 150, 120, 150}, {"brickpile", 120, 100, 90}, {"sandbag", 60, 40, 20}, {"plankstack", 400, 100, 50}}, 14},
      {"Containers", "metal", {{"container", 600, 240, 260}, {"tank", 300, 300, 300}, {"silo", 400, 400, 900}, {"drum", 60, 60, 90}, {"tote", 120, 100, 115}, {"cage", 120, 100, 180}}, 13},
      {"Crates", "wood", {{"crate", 100, 100, 100}, {"pallet", 120, 100, 15}, {"carton", 60, 40, 40}, {"chest", 90, 50, 50}, {"lockbox", 60, 40, 30}, {"toolcase", 70, 35, 30}, {"fruitbox", 50, 35, 30}}, 14},
      {"Doors And Gates", "metal", {{"door", 100, 10, 210}, {"gate", 400, 10, 180}, {"shutter", 300, 20, 300}, {"turnstile", 100, 80, 110}, {"portcullis", 400, 20, 400}, {"hatchdoor", 100, 100, 10}}, 13},
      {"Electrical", "metal", {{"generator", 180, 100, 120}, {"transformer", 150, 150, 200}, {"fusebox", 60, 30, 80}, {"solarpanel", 170, 100, 10}, {"battery", 80, 60, 60}, {"pylon", 600, 600, 2500}, {"junction", 40, 30, 50}}, 14},
      {"Fences", "wood", {{"fence", 300, 10, 150}, {"picket", 200, 8, 100}, {"railing", 250, 10, 110}, {"meshpanel", 350, 10, 200}, {"hedgeframe", 200, 60, 120}, {"postandrail", 300, 12, 120}}, 15},
      {"Flags And Banners", "cloth", {{"flag", 150, 10, 600}, {"banner", 300, 5, 150}, {"pennant", 400, 5, 60}, {"windsock", 80, 250, 500}, {"bunting", 600, 5, 40}}, 12},
      {"Food And Drink", "plastic", {{"bottle", 10, 10, 30}, {"can", 8, 8, 12}, {"burger", 12, 12, 8}, {"pizzabox", 40, 40, 5}, {"cup", 9, 9, 12}, {"melon", 30, 25, 25}, {"breadloaf", 30, 12, 12}, {"keg", 40, 40, 60}}, 14},
      {"Furniture", "wood", {{"sofa", 220, 90, 90}, {"wardrobe", 120, 60, 200}, {"bookcase", 90, 35, 180}, {"bedframe", 200, 160, 60}, {"dresser", 120, 50, 90}, {"cabinet", 80, 45, 100}, {"shelving", 100, 40, 200}}, 15},
      {"Garden", "wood", {{"planter", 100, 40, 50}, {"wheelbarrow", 150, 60, 60}, {"gnome", 25, 25, 40}, {"birdbath", 60, 60, 90}, {"trellis", 180, 10, 200}, {"shed", 250, 200, 240}, {"hosepipe", 40, 40, 30}}, 14},
      {"Industrial", "metal", {{"forklift", 120, 250, 220}, {"conveyor", 600, 100, 100}, {"press", 200, 150, 300}, {"hopper", 250, 250, 400}, {"crane", 400, 400, 1800}, {"boiler", 200, 200, 250}, {"vat", 250, 250, 200}}, 14},
      {"Kitchen", "metal", {{"fridge", 70, 70, 180}, {"oven", 60, 60, 90}, {"sink", 80, 55, 90}, {"counter", 200, 60, 90}, {"microwave", 50, 35, 30}, {"kettle", 20, 15, 25}, {"pan", 45, 30, 8}}, 14},
      {"Lamps And Lights", "metal", {{"streetlamp", 60, 60, 700}, {"floodlight", 80, 60, 400}, {"lantern", 25, 25, 45}, {"desklamp", 20, 30, 50}, {"spotlight", 50, 50, 60}, {"lightbar", 120, 20, 10}, {"beacon", 30, 30, 30}}, 14},
      {"Machines", "metal", {{"vending", 90, 80, 190}, {"arcade", 70, 80, 180}, {"atm", 70, 60, 160}, {"jukebox", 90, 60, 150}, {"photobooth", 150, 100, 210}, {"washer", 60, 60, 85}, {"ticketbox", 50, 40, 150}}, 14},
      {"Office", "plastic", {{"desk", 160, 80, 75}, {"filecabinet", 50, 60, 130}, {"monitor", 55, 20, 45}, {"printer", 50, 45, 35}, {"whiteboard", 180, 5, 120}, {"watercooler", 35, 35, 110}, {"partition", 160, 5, 150}}, 14},
      {"Plants", "organic", {{"bush", 150, 150, 120}, {"fern", 80, 80, 70}, {"pottedplant", 50, 50, 100}, {"cactus", 40, 40, 150}, {"flowerbed", 200, 100, 40}, {"reeds", 100, 100, 160}, {"grassclump", 60, 60, 40}}, 14},
      {"Ramps", "metal", {{"ramp", 200, 400, 100}, {"kicker", 150, 200, 60}, {"quarterpipe", 400, 300, 250}, {"loadingramp", 250, 500, 120}, {"wedge", 100, 150, 50}, {"halfpipe", 600, 1000, 350}}, 13},
      {"Road Signs", "metal", {{"sign", 70, 10, 250}, {"stopsign", 75, 10, 240}, {"arrowsign", 120, 10, 220}, {"speedsign", 70, 10, 230}, {"billboard", 1200, 60, 900}, {"signpost", 40, 40, 300}, {"gantry", 1500, 100, 700}}, 14},
      {"Rocks", "stone", {{"rock", 150, 120, 100}, {"boulder", 400, 350, 300}, {"pebbles", 80, 80, 15}, {"cliffpiece", 1000, 600, 800}, {"stoneslab", 200, 150, 30}, {"outcrop", 600, 500, 400}}, 13},
      {"Sports", "plastic", {{"goal", 730, 200, 245}, {"hoop", 180, 120, 350}, {"tennisnet", 1280, 10, 110}, {"ball", 22, 22, 22}, {"hurdle", 120, 60, 100}, {"trampoline", 360, 360, 90}, {"punchbag", 40, 40, 150}}, 14},
      {"Stairs And Platforms", "metal", {{"stairs", 120, 400, 300}, {"ladder", 50, 10, 400}, {"platform", 400, 400, 100}, {"catwalk", 800, 120, 20}, {"stage", 800, 600, 120}, {"podium", 100, 100, 60}}, 13},
      {"Street Furniture", "metal", {{"busstop", 400, 150, 260}, {"phonebox", 100, 100, 240}, {"postbox", 50, 50, 130}, {"newsstand", 60, 50, 110}, {"hydrant", 40, 40, 80}, {"parkingmeter", 30, 30, 150}, {"bikerack", 200, 60, 80}}, 14},
      {"Tables", "wood", {{"table", 150, 90, 75}, {"picnictable", 200, 160, 75}, {"barstand", 60, 60, 110}, {"worktable", 200, 80, 90}, {"coffeetable", 100, 60, 45}, {"stall", 250, 150, 230}}, 14},
      {"Tools", "metal", {{"toolbox", 50, 25, 25}, {"anvil", 70, 30, 40}, {"workbench", 180, 70, 90}, {"jackstand", 30, 30, 40}, {"shovel", 30, 10, 120}, {"drill", 30, 10, 25}, {"compressor", 70, 40, 70}}, 14},
      {"Toys", "plastic", {{"teddy", 30, 25, 40}, {"rockinghorse", 100, 40, 80}, {"blocks", 40, 40, 30}, {"kite", 80, 10, 100}, {"slide", 120, 350, 200}, {"swingset", 350, 200, 250}, {"sandpit", 250, 250, 30}}, 14},
      {"Traffic", "plastic", {{"cone", 40, 40, 70}, {"drumcone", 60, 60, 100}, {"trafficlight", 40, 40, 450}, {"roadlamp", 30, 30, 40}, {"delineator", 20, 20, 110}, {"speedbump", 350, 50, 10}, {"barrel", 60, 60, 110}}, 14},
      {"Trees", "organic", {{"tree", 500, 500, 900}, {"palm", 400, 400, 1100}, {"pine", 400, 400, 1400}, {"stump", 80, 80, 60}, {"sapling", 100, 100, 250}, {"deadtree", 500, 500, 800}, {"log", 500, 60, 60}}, 14},
      {"Vehicle Parts", "metal", {{"tyre", 70, 25, 70}, {"tyrestack", 70, 70, 140}, {"engineblock", 80, 70, 70}, {"wreck", 200, 450, 140}, {"carpanel", 150, 10, 80}, {"wheelrim", 50, 20, 50}, {"exhaust", 200, 20, 20}}, 14},
      {"Walls", "concrete", {{"wall", 400, 30, 300}, {"brickwall", 400, 25, 200}, {"retaining", 800, 60, 250}, {"glasswall", 300, 10, 300}, {"drystone", 500, 50, 120}, {"soundwall", 600, 30, 400}, {"rampart", 1000, 300, 600}}, 15},
      {"Water And Docks", "wood", {{"pier", 400, 1200, 150}, {"buoy", 100, 100, 200}, {"pontoon", 300, 800, 60}, {"mooring", 40, 40, 80}, {"lifering", 80, 10, 80}, {"rowboat", 150, 400, 70}, {"jetty", 300, 2000, 200}}, 14},
      {"Everything Else", "mixed", {{"sculpture", 200, 200, 400}, {"statue", 100, 100, 300}, {"fountain", 500, 500, 250}, {"trophy", 30, 30, 50}, {"clock", 60, 20, 60}, {"mannequin", 50, 40, 180}, {"tent", 300, 250, 200}, {"umbrella", 250, 250, 240}, {"ladderstack", 60, 40, 250}, {"junkpile", 300, 300, 150}, {"easel", 70, 70, 170}, {"globe", 50, 50, 60}}, 16},
  };
  return list;
}

// Words that set one model of a kind apart from the next. The first ones are materials and go into
// the third field; the rest fall back to the category's material.
const std::vector<std::string>& modifiers() {
  // Position matters as well as spelling: the first materialModifiers entries are taken as
  // materials by index, so a new look goes after them and a new material needs that constant
  // raised.
  static const std::vector<std::string> list = {
      "wood",  "metal",  "plastic", "concrete", "stone",  "glass",  "rusty", "painted",
      "red",   "blue",   "green",   "yellow",   "white",  "black",  "old",   "new",
      "large", "small",  "tall",    "low",      "wide",   "narrow", "dirty", "clean",
      "striped", "worn", "broken",  "tidy",     "grey",   "orange", "dark",  "light"};
  return list;
}
constexpr std::size_t materialModifiers = 5;  // wood .. stone; glass and on are looks

// The props that the simulated world already knows by its own record: they head their categories
// with the exact boxes the world has for them, so catalogue and game agree.
struct KnownProp {
  const char* category;
  const char* name;
  const char* material;
  // Centimetres, x, y, z, like the nouns' sizes, but written out as they stand with no random
  // variation: -3990 becomes "-39.90".
  int min[3], max[3];
};
// The category must match a name in categories() exactly, or the entry is never written. These
// names have no modifier word between noun and number, so the generated pattern doesn't produce
// them.
const KnownProp knownProps[] = {
    {"Crates", "prop_crate_01", "wood", {-50, -50, 0}, {50, 50, 100}},
    {"Benches", "prop_bench_01", "wood", {-90, -30, 0}, {90, 30, 90}},
    {"Traffic", "prop_cone_01", "plastic", {-20, -20, 0}, {20, 20, 70}},
    {"Barriers", "prop_barrier_01", "concrete", {-150, -30, 0}, {150, 30, 110}},
    {"Walls", "prop_wall_long", "concrete", {-3990, -20, 0}, {3990, 20, 300}},
};

// A model's box around its origin: centred on x and y, standing on z = 0, except for the few that
// the game measures from their middle.
std::string boundsOf(Random& random, const Noun& noun) {
  // Scales by 70 to 130 percent in whole numbers, rounding down: 8 cm at 70 percent is 5.
  // Multiplying before dividing matters, as 70 / 100 on its own would be 0.
  auto vary = [&random](int cm) { return cm * random.between(70, 130) / 100; };
  // The added centimetre keeps small things from ending up with a flat box. The sizes are drawn
  // one after the other here because arguments of a single call have no fixed order of evaluation,
  // and the lists could then differ between compilers. Draws of 70, 130 and 100 percent for a 100
  // cm cube give halves of 36 and 66 and a height of 101.
  int halfWidth = vary(noun.width) / 2 + 1, halfDepth = vary(noun.depth) / 2 + 1;
  int height = vary(noun.height) + 1;
  // About one box in ten is centred on z instead. With a height of 101 the bottom is -50 and the
  // top 51, so the height stays whole even when it is odd.
  int bottom = random.chance(10) ? -(height / 2) : 0;
  return point(-halfWidth, -halfDepth, bottom) + "|" +
         point(halfWidth, halfDepth, bottom + height);
}

// Adds the names it makes to names and the lines it writes to count; it resets neither, so the
// caller starts count at zero.
std::string propsText(Random& random, std::set<std::string>& names, std::size_t& count) {
  std::ostringstream out;
  out << "# QOR Map Editor props: category|model|material|bounds minimum x,y,z|bounds maximum x,y,z\n"
         "# Metres. A line may stop after the model or the material: that model has no bounds.\n"
         "# Made by tools/sample_catalogue.cpp; remake it rather than edit it.\n";
  // Categories in a shuffled order: the editor sorts them itself.
  std::vector<const Category*> order;
  for (const Category& category : categories()) order.push_back(&category);
  // A Fisher-Yates shuffle from the end: position i - 1 swaps with one of 0 to i - 1, itself
  // included. It is written out because std::shuffle may give a different order in another
  // standard library.
  for (std::size_t i = order.size(); i > 1; --i) std::swap(order[i - 1], order[random.next() % i]);

  const std::vector<std::string>& words = modifiers();
  for (const Category* category : order) {
    out << "\n# " << category->name << "\n";
    for (const KnownProp& known : knownProps) {
      // Compared as a std::string, since two char pointers would be compared by address and not by
      // text.
      if (std::string(known.category) != category->name) continue;
      // Reserved before the generated names of this category are tried. Known props take nothing
      // from the random stream, so editing their boxes leaves the other lines as they were.
      names.insert(known.name);
      out << known.category << '|' << known.name << '|' << known.material << '|'
          << point(known.min[0], known.min[1], known.min[2]) << '|'
          << point(known.max[0], known.max[1], known.max[2]) << '\n';
      ++count;
    }
    // Each category takes a run of the modifier words of its own, starting somewhere in the list.
    std::size_t first = random.next() % words.size();
    for (const Noun& noun : category->nouns) {
      for (int m = 0; m < category->modifiers; ++m) {
        // The run wraps at the end of the list. With 32 words, a start of 30 and 14 modifiers it
        // takes words 30 and 31, then 0 to 11.
        std::size_t w = (first + static_cast<std::size_t>(m)) % words.size();
        const std::string& word = words[w];
        // Drawn anew for each noun and word, so the numbering has no gaps from this choice but
        // stops at a different place for each pair.
        int variants = random.between(1, 9);
        for (int v = 1; v <= variants; ++v) {
          char number[16];
          std::snprintf(number, sizeof number, "%02d", v);
          std::string name = std::string("prop_") + noun.word + "_" + word + "_" + number;
          // A name already taken is skipped and not replaced, so the number of props isn't fixed
          // by the tables alone. The skip comes before the draws below, so a dropped name uses
          // none of them.
          if (!names.insert(name).second) continue;
          // Tests the word's place in the list, not its text. A "wood" bin is wood although bins
          // are plastic, while a "glass" one, at index 5, falls back to plastic.
          std::string material = w < materialModifiers ? word : category->material;
          // Picks how much the line says, so that shorter lines occur too: 1 to 6 stops after the
          // name, 7 to 12 after the material, and 13 to 100 has bounds as well.
          int form = random.between(1, 100);
          out << category->name << '|' << name;
          if (form <= 6) {
            // name only
          } else if (form <= 12) {
            out << '|' << material;
          } else {
            // boundsOf takes four draws, three sizes and the choice of origin, which the shorter
            // forms don't. Moving the limits above therefore changes the lines that follow, not
            // just the ones that switch form.
            out << '|' << material << '|' << boundsOf(random, noun);
          }
          out << '\n';
          ++count;
        }
      }
    }
  }
  return out.str();
}

// --- vehicles and peds -------------------------------------------------------------------------

// Made-up words for makes and looks, from syllables no real model list uses as a whole.
std::string inventedWord(Random& random) {
  static const char* const syllables[] = {
      "ka", "ve", "lor", "mi", "dan", "sor", "tu", "bre", "quin", "fal", "ro", "zen", "pa", "ter",
      "vo", "lin", "ash", "mar", "cel", "dro", "nu", "sa", "til", "gor", "wen", "ba", "ri", "xo",
      "em", "ul", "fen", "io", "stra", "pel", "od", "yr"};
  // Taken from the array, so adding a syllable can't leave it out, though it does change which
  // syllable each draw picks.
  constexpr std::size_t count = std::size(syllables);
  std::string word;
  // One draw for the length and one for each syllable. The same syllable may come twice, and whole
  // words can repeat between calls; classesText deals with that.
  int parts = random.between(2, 3);
  for (int i = 0; i < parts; ++i) word += syllables[random.next() % count];
  return word;
}

struct Group {
  const char* name;  // the class
  const char* stem;  // what its models' names start with after the kind
  int count;         // models of the class besides the world's own
  // Unused slots are nullptr and are passed over one by one, so a single name may stand in either
  // slot.
  const char* known[2];
};

// A line's third field: mostly none; sometimes the key in 0x hex (the name's own key written out,
// or, for a model the game knows by a key that isn't its name's, a key of its own); and now and
// then text that isn't a 0x key, which leaves the name's key in force.
std::string keyField(Random& random, const std::string& name, std::set<std::uint64_t>& keys) {
  // One draw settles the form: 1 to 8 the name's own key, 9 to 12 a drawn key, 13 and 14 a key
  // without its prefix, 15 and 16 an empty field, and from 17 on no field at all.
  int form = random.between(1, 100);
  if (form <= 8) return "|" + qor::keyText(qor::modelKeyOf(name));
  if (form <= 12) {
    // Drawn again while it is 0, the key that names no model, or equal to a key drawn earlier. The
    // set is shared by vehicles and peds, so a drawn key isn't given out twice across the two
    // lists.
    std::uint64_t key = random.next();
    while (key == 0 || !keys.insert(key).second) key = random.next();
    return "|" + qor::keyText(key);
  }
  if (form <= 14) return "|" + qor::keyText(qor::modelKeyOf(name)).substr(2);  // no prefix: not a key
  // Just the separator: the line then has a third field that is empty, which a reader must handle
  // apart from a line with no third field.
  if (form <= 16) return "|";
  return "";
}

// Serves both vehicles and peds; kind is the prefix of the generated names and header the first
// line. Groups keep their table order here, unlike the shuffled categories of the props.
std::string classesText(Random& random, const char* kind, const char* header,
                        const std::vector<Group>& groups, std::set<std::string>& names,
                        std::set<std::uint64_t>& keys, std::size_t& count) {
  std::ostringstream out;
  out << header << "# Made by tools/sample_catalogue.cpp; remake it rather than edit it.\n";
  for (const Group& group : groups) {
    out << "\n# " << group.name << "\n";
    for (const char* known : group.known) {
      if (!known) continue;
      names.insert(known);
      out << group.name << '|' << known << '\n';
      ++count;
    }
    // i moves on only when a name is accepted, so a group gets exactly count models besides the
    // known ones. A repeated word is simply tried again, which needs count to stay well below the
    // number of words inventedWord can make.
    for (int i = 0; i < group.count;) {
      std::string name = std::string(kind) + "_" + group.stem + "_" + inventedWord(random);
      // Checked before keyField is called, so a rejected name draws no form and leaves no key in
      // the set.
      if (!names.insert(name).second) continue;
      out << group.name << '|' << name << keyField(random, name, keys) << '\n';
      ++count;
      ++i;
    }
  }
  return out.str();
}

// The counts add up to 272, and the four known models make 276 lines whatever the seed is, since
// classesText replaces repeated names.
const std::vector<Group> vehicleGroups = {
    {"Compacts", "compact", 18, {"veh_hatch", nullptr}},
    {"Sedans", "sedan", 24, {nullptr, nullptr}},
    {"Coupes", "coupe", 16, {nullptr, nullptr}},
    {"Sports", "sport", 22, {nullptr, nullptr}},
    {"Muscle", "muscle", 18, {nullptr, nullptr}},
    {"SUVs", "suv", 20, {nullptr, nullptr}},
    {"Off-Road", "offroad", 16, {nullptr, nullptr}},
    {"Vans", "van", 14, {"veh_van", nullptr}},
    {"Trucks", "truck", 16, {nullptr, nullptr}},
    {"Buses", "bus", 8, {"veh_bus", nullptr}},
    {"Motorcycles", "moto", 20, {"veh_bike", nullptr}},
    {"Bicycles", "cycle", 8, {nullptr, nullptr}},
    {"Service", "service", 12, {nullptr, nullptr}},
    {"Emergency", "rescue", 12, {nullptr, nullptr}},
    {"Industrial", "hauler", 12, {nullptr, nullptr}},
    {"Utility", "utility", 12, {nullptr, nullptr}},
    {"Boats", "boat", 14, {nullptr, nullptr}},
    {"Aircraft", "air", 10, {nullptr, nullptr}},
};

// 210 generated models and two known ones, 212 in all. The stem goes between "ped" and the
// invented word, as in "ped_guard_" and a word.
const std::vector<Group> pedGroups = {
    {"Workers", "worker", 30, {"ped_worker", nullptr}},
    {"Athletes", "athlete", 20, {"ped_jogger", nullptr}},
    {"Shoppers", "shopper", 30, {nullptr, nullptr}},
    {"Business", "suit", 24, {nullptr, nullptr}},
    {"Tourists", "tourist", 20, {nullptr, nullptr}},
    {"Security", "guard", 16, {nullptr, nullptr}},
    {"Medics", "medic", 10, {nullptr, nullptr}},
    {"Farmers", "farmer", 14, {nullptr, nullptr}},
    {"Elderly", "senior", 16, {nullptr, nullptr}},
    {"Performers", "busker", 12, {nullptr, nullptr}},
    {"Animals", "animal", 18, {nullptr, nullptr}},
};

struct Lists {
  std::string props, vehicles, peds;
  // They start at zero because the functions that fill them only add. main reports them and uses
  // propCount as a lower limit.
  std::size_t propCount = 0, vehicleCount = 0, pedCount = 0;
};

// The three calls must stay in this order, since each starts in the stream where the one before
// stopped. Seeding anew inside makes every call of this function return the same lists.
Lists generate() {
  Random random(seed);
  std::set<std::string> names;
  std::set<std::uint64_t> keys;
  Lists lists;
  lists.props = propsText(random, names, lists.propCount);
  lists.vehicles = classesText(random, "veh",
                               "# QOR Map Editor vehicles: class|model|key (0x hex, optional)\n",
                               vehicleGroups, names, keys, lists.vehicleCount);
  lists.peds = classesText(random, "ped",
                           "# QOR Map Editor peds: class|model|key (0x hex, optional)\n",
                           pedGroups, names, keys, lists.pedCount);
  return lists;
}

bool readFile(const std::string& path, std::string& text) {
  // Binary, so that line ends aren't translated on Windows. In text mode a file with CR LF ends
  // could pass as equal to the generated text, which has bare newlines.
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  text.assign(std::istreambuf_iterator<char>(in), {});
  return true;
}

// Names the first line where `have` differs from `want`.
bool same(const std::string& path, const std::string& want) {
  std::string have;
  // Any file that can't be opened is reported this way, one that exists but may not be read
  // included.
  if (!readFile(path, have)) {
    std::cerr << path << ": missing\n";
    return false;
  }
  if (have == want) return true;
  std::size_t at = 0, line = 1;
  while (at < have.size() && at < want.size() && have[at] == want[at]) {
    if (have[at] == '\n') ++line;
    ++at;
  }
  std::cerr << path << ":" << line << ": differs from what the generator makes\n";
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  // With any other number of arguments the mode stays empty and the usage is printed, so argv[2]
  // below is read only when it is there.
  std::string mode = argc == 3 ? argv[1] : "";
  if (mode != "--write" && mode != "--check") {
    std::cerr << "usage: qor-sample-catalogue --write DIR | --check DIR\n";
    return 2;
  }
  std::string folder = std::string(argv[2]) + "/";
  Lists lists = generate();
  std::cerr << "qor-sample-catalogue: " << lists.propCount << " props in " << categories().size()
            << " categories, " << lists.vehicleCount << " vehicles, " << lists.pedCount
            << " peds\n";
  // The model browser is meant to be tried on a catalogue the size players have.
  if (lists.propCount < 15000 || categories().size() < 30) {
    // Returns before a file is opened, so a table cut too far leaves the lists in the folder as
    // they were. This applies to --check as well.
    std::cerr << "qor-sample-catalogue: too few props or categories for a sample catalogue\n";
    return 1;
  }
  const std::pair<const char*, const std::string*> files[] = {
      {"props.txt", &lists.props}, {"vehicles.txt", &lists.vehicles}, {"peds.txt", &lists.peds}};
  bool ok = true;
  for (const auto& [name, text] : files) {
    std::string path = folder + name;
    if (mode == "--check") {
      // same() stands first so that it runs even after an earlier file failed; with ok first, the
      // && would skip the remaining files and their messages.
      ok = same(path, *text) && ok;
    } else {
      // Replaces a file that is there, and writes newlines as they are so that a later --check
      // matches. The folder has to exist already, as opening a file doesn't create it.
      std::ofstream out(path, std::ios::binary);
      out << *text;
      // Flushed before the test because buffered output may fail only when it is handed on. A file
      // that couldn't be opened ends up here too, since the stream stays failed. The loop goes on
      // to the next list, so a failed run may leave some lists new and others old.
      if (!out.flush()) {
        std::cerr << path << ": cannot write\n";
        ok = false;
      }
    }
  }
  if (mode == "--check" && !ok) {
    std::cerr << "remake them: qor-sample-catalogue --write data/QORMapEditor\n";
  }
  // 1 when any list differed or couldn't be written; wrong usage has already returned 2, so a
  // script can tell the two apart.
  return ok ? 0 : 1;
}
