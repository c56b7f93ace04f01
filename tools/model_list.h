#pragma once
// qor-tool list: the model lists the editor reads (props.txt, vehicles.txt, peds.txt) made from a
// plain file of model names, as players collect them, one a line.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/game_types.h"

namespace qortool {

// What was wrong with one line of the names, which the list leaves out.
struct ListProblem {
  std::size_t line = 0;  // from 1
  std::string text;
};

struct ModelList {
  std::string text;  // the list file's bytes, its first line a comment saying what made it
  std::vector<ListProblem> problems;
};

// The list of kind `kind` made of `names`, the bytes of a names file called `source` (its last
// path component goes into the first line). A names line is "NAME", "NAME|CATEGORY" and, for
// props, "NAME|CATEGORY|MINX,MINY,MINZ|MAXX,MAXY,MAXZ" (metres); each field is trimmed of blanks
// and tabs. The names are decoded from UTF-16 and split into lines as the editor reads its
// lists, a byte order mark skipped; blank lines and lines whose first non-blank character is "#"
// are skipped. No category gives defaultCategory(kind). Left out, each with a problem: an empty
// name, a name the editor would leave out (modelNameFault), a name whose key another name before
// it has (case folded, as modelKeyOf folds), too many fields, bounds that are not three finite
// numbers each, a category starting with "#", text that is not UTF-8.
ModelList makeModelList(ItemKind kind, std::string_view names, std::string_view source);

// "Everything Else" for props, "Other" for vehicles and peds.
std::string_view defaultCategory(ItemKind kind);

// `qor-tool list KIND FILE`: the list on stdout, each problem on stderr as "FILE:LINE: TEXT".
// 0 when nothing was reported, 1 when something was (the list is still written) or FILE can't be
// read, 2 for a KIND other than props, vehicles or peds.
int runListCommand(std::string_view kind, const char* file);

}  // namespace qortool
