#pragma once
// The menu on screen: once a frame while the editor is open it reads the keys and buttons it uses
// (and consumes them, so they never also work the world), moves through the current page and draws
// it as a panel at the left edge: a header, up to fifteen rows, a scroll bar and a help box. While
// the value entry box is open it runs that box instead.

#include <string>
#include <string_view>
#include <vector>

namespace qor::ui {

// The frame's menu. Does nothing at all while no page exists.
void drawMenu();

// Whether the controller's A and B work the menu; false once a stick or trigger was used, until a
// D-pad button or View brings them back.
bool padOnMenu();

// A and B on the menu, as at load.
void resetMenuDraw();

// `label` cut until it fits `room` at the rows' text scale: while it is longer than 4 bytes and too
// wide, it loses its last 4 bytes, and the rest of a character those cut into, and gets "..".
std::string shortenLabel(std::string label, float room, float aspect);

// `text` broken at blanks into lines no wider than `limit` at the help box's scale; a word wider
// than the limit stands alone, unbroken.
std::vector<std::string> wrapHelp(std::string_view text, float limit, float aspect);

}  // namespace qor::ui
