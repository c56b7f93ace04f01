#pragma once
// Entering and leaving the editor.

namespace qor {

bool editorOpen();
// Opens (only with a player ped) or closes the editor; nothing when already in that state.
void setEditorOpen(bool open);
// Closed, as at load, without leaving: the game's camera and player are not touched.
void resetEditorMode();

}  // namespace qor
