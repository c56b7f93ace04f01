#include "model_list.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <optional>
#include <unordered_map>

#include "base/world_extent.h"
#include "input_file.h"
#include "platform/os.h"
#include "storage/files.h"
#include "storage/model_key.h"
#include "storage/model_name.h"
#include "storage/numbers.h"

namespace qortool {
namespace {

// What each list is called on the command line and what its first line says it holds.
struct ListKind {
  std::string_view word;
  ItemKind kind;
  std::string_view header;
};
constexpr ListKind listKinds[] = {
    {"props", ItemKind::prop,
     "# QOR Map Editor props: category|model||bounds minimum x,y,z|bounds maximum x,y,z"},
    {"vehicles", ItemKind::vehicle, "# QOR Map Editor vehicles: class|model|key"},
    {"peds", ItemKind::ped, "# QOR Map Editor peds: class|model|key"},
};

const ListKind* listKindNamed(std::string_view word) {
  for (const ListKind& list : listKinds) {
    if (list.word == word) return &list;
  }
  return nullptr;
}

const ListKind& listKindOf(ItemKind kind) {
  for (const ListKind& list : listKinds) {
    if (list.kind == kind) return list;
  }
  return listKinds[0];
}

// One number of a bounds field, trimmed, in the form the list will hold: "+" dropped, which the
// reader would take but the number parser here does not. None unless the whole piece is one
// number whose float (as the editor narrows it) is finite.
std::optional<std::string> boundsNumberText(std::string_view piece) {
  std::string text = qor::trimText(piece);
  if (text.starts_with('+')) {
    text.erase(0, 1);
    if (text.starts_with('-')) return std::nullopt;
  }
  double value = 0;
  const char* end = text.data() + text.size();
  auto [stop, error] = std::from_chars(text.data(), end, value);
  if (text.empty() || error != std::errc() || stop != end) return std::nullopt;
  if (!std::isfinite(qor::narrowToFloat(value))) return std::nullopt;
  return text;
}

// "x,y,z" with three finite numbers, as the list writes it; none otherwise.
std::optional<std::string> boundsText(std::string_view field) {
  std::vector<std::string> pieces = qor::splitText(field, ',');
  if (pieces.size() != 3) return std::nullopt;
  std::string out;
  for (const std::string& piece : pieces) {
    std::optional<std::string> number = boundsNumberText(piece);
    if (!number) return std::nullopt;
    out += (out.empty() ? "" : ",") + *number;
  }
  return out;
}

// The file's own name for the first line, which must stay one line.
std::string lastComponent(std::string_view path) {
  std::size_t cut = path.find_last_of("/\\");
  std::string name(cut == std::string_view::npos ? path : path.substr(cut + 1));
  for (char& c : name) {
    if (c == '\n' || c == '\r') c = '?';
  }
  return name;
}

// The list line for one names line, or the problem that leaves it out. `seen` holds the keys of
// the names already listed and their lines.
std::optional<std::string> listLine(ItemKind kind, std::string_view text, std::size_t number,
                                    std::unordered_map<ModelKey, std::size_t>& seen,
                                    std::string& problem) {
  if (!qor::isUtf8(text)) {
    problem = "not UTF-8 text";
    return std::nullopt;
  }
  std::vector<std::string> fields = qor::splitText(text, '|');
  for (std::string& field : fields) field = qor::trimText(field);
  bool props = kind == ItemKind::prop;
  if (fields.size() > (props ? 4u : 2u)) {
    problem = props ? "more fields than NAME|CATEGORY|MIN|MAX (a name can't hold \"|\")"
                    : "more fields than NAME|CLASS (a name can't hold \"|\")";
    return std::nullopt;
  }
  const std::string& name = fields[0];
  if (name.empty()) {
    problem = "empty name";
    return std::nullopt;
  }
  // The editor would leave it out: no map or favourites file could hold it as written.
  if (std::string_view fault = qor::modelNameFault(name); !fault.empty()) {
    problem = "name " + std::string(fault) + ": " + qor::shownName(name);
    return std::nullopt;
  }
  std::string category(fields.size() > 1 && !fields[1].empty() ? std::string_view(fields[1])
                                                              : defaultCategory(kind));
  // The editor would take the whole list line for a comment.
  if (category.starts_with('#')) {
    problem = (props ? "a category can't start with \"#\": " : "a class can't start with \"#\": ") +
              category;
    return std::nullopt;
  }
  std::string bounds;
  if (fields.size() == 3) {
    problem = "a bounds minimum without a maximum";
    return std::nullopt;
  }
  if (fields.size() == 4) {
    std::optional<std::string> low = boundsText(fields[2]), high = boundsText(fields[3]);
    if (!low || !high) {
      problem = "bounds that are not three finite numbers: " + (low ? fields[3] : fields[2]);
      return std::nullopt;
    }
    auto corner = [](const std::string& written) {
      std::vector<std::string> v = qor::splitText(written, ',');
      return Vec4{qor::narrowToFloat(qor::textToDouble(v[0])),
                  qor::narrowToFloat(qor::textToDouble(v[1])),
                  qor::narrowToFloat(qor::textToDouble(v[2])), 0};
    };
    if (!qor::plausibleBox(corner(*low), corner(*high))) {
      problem = "bounds that are no model's box (a minimum above its maximum, or past " +
                qor::fixedText(qor::widestModel, 0) + " m): " + fields[2] + "|" + fields[3];
      return std::nullopt;
    }
    bounds = "||" + *low + "|" + *high;
  }
  ModelKey key = qor::modelKeyOf(name);
  auto [first, isNew] = seen.emplace(key, number);
  if (!isNew) {
    problem = "duplicate of line " + std::to_string(first->second) + ": " + name;
    return std::nullopt;
  }
  if (props) return category + "|" + name + bounds + "\n";
  return category + "|" + name + "|" + qor::keyText(key) + "\n";
}

}  // namespace

std::string_view defaultCategory(ItemKind kind) {
  return kind == ItemKind::prop ? "Everything Else" : "Other";
}

ModelList makeModelList(ItemKind kind, std::string_view names, std::string_view source) {
  ModelList list;
  const ListKind& listKind = listKindOf(kind);
  list.text.append(listKind.header).append("; made by qor-tool list ").append(listKind.word);
  list.text.append(" from ").append(lastComponent(source)).append("\n");
  std::unordered_map<ModelKey, std::size_t> seen;
  std::string decoded;
  if (qor::startsUtf16(names)) {
    decoded = names;
    qor::decodeUtf16File(decoded);
    names = decoded;
  }
  qor::LineSplitter split(names);
  std::size_t number = 0;
  for (std::string_view line; split.next(line);) {
    ++number;
    std::string text = qor::trimText(line);
    if (text.empty() || text[0] == '#') continue;
    std::string problem;
    if (std::optional<std::string> listed = listLine(kind, text, number, seen, problem)) {
      list.text += *listed;
    } else {
      list.problems.push_back({number, std::move(problem)});
    }
  }
  return list;
}

int runListCommand(std::string_view kind, const char* file) {
  const ListKind* listKind = listKindNamed(kind);
  if (!listKind) {
    std::fprintf(stderr, "qor-tool: unknown list \"%.*s\": props, vehicles or peds\n",
                 static_cast<int>(kind.size()), kind.data());
    return 2;
  }
  std::string bytes;
  if (!readInputFile(file, bytes)) return 1;
  ModelList list = makeModelList(listKind->kind, bytes, file);
  for (const ListProblem& problem : list.problems) {
    std::fprintf(stderr, "%s:%zu: %s\n", file, problem.line, problem.text.c_str());
  }
  // Byte for byte: a name may hold a NUL, which a C string would end at.
  if (std::fwrite(list.text.data(), 1, list.text.size(), stdout) != list.text.size() ||
      std::fflush(stdout) != 0) {
    std::fprintf(stderr, "qor-tool: couldn't write the list\n");
    return 1;
  }
  return list.problems.empty() ? 0 : 1;
}

}  // namespace qortool
