#pragma once
// The scenario commands, a table for each group in a file of its own. commands() lists the groups
// one after another in this order, which is also the README's.

#include <span>

#include "scenario/script.h"

namespace sim::scenario {

std::span<const Command> frameAndKeyCommands();         // frames_keys.cpp: frames, keys, stop
std::span<const Command> optionCommands();              // options.cpp
std::span<const Command> fileCommands();                // files.cpp
std::span<const Command> mouseAndPadCommands();         // mouse_pads.cpp
std::span<const Command> expectationCommands();         // expectations.cpp
std::span<const Command> drawingExpectationCommands();  // drawing.cpp
std::span<const Command> printCommands();               // prints.cpp
std::span<const Command> drawingPrintCommands();        // drawing.cpp
std::span<const Command> pictureCommands();             // pictures.cpp: screenshot, expect pixel

// Argument `i` is a path inside the game folder: relative, / between its parts, no . or ..
// (files.cpp).
bool gamePath(Arguments& a, std::size_t i);

}  // namespace sim::scenario
