#pragma once
// The editor's one table of world bindings: every frame's key, mouse and controller presses that
// the menu left over, turned into the editing operations in a fixed order.

namespace qor {

// While the editor is open and the value entry box closed, after the crosshair pick, with the
// frame's clock time and frame time. Ctrl+Z and Ctrl+S end the frame's dispatch.
void dispatchInput(double now, float dt);

// As at load.
void resetDispatch();

}  // namespace qor
