#pragma once
// What the simulated host exports from its Trovanel.dll as qorSimInput, so that a test can wait
// for the plug-in's raw mouse thread: the system's own input reaches that thread in its own time,
// and the next frame must see what was sent. The game's host has no such export: then the win32
// layer reports nothing and the system answers alone.

#include <cstdint>

extern "C" {

struct QorSimInput {
  std::uint32_t size;  // sizeof(QorSimInput) as the host was built; fields grow at the end
  // Work handed to a thread of the plug-in's (+1: the thread started, a thread message posted),
  // or done (-1: the thread waits for its next message again, or has ended).
  void (*threadWork)(int delta);
  // A raw mouse record was handled by the plug-in's window; its extra information.
  void (*rawMouseHandled)(std::uintptr_t extraInformation);
  // Non-zero: the window system refuses the plug-in's raw input registrations (error 5), as a
  // simulated machine may be told to.
  int (*rawInputRefused)();
};

using QorSimInputFunction = const QorSimInput* (*)();

}  // extern "C"
