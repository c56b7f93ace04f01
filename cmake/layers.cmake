# The plug-in's folders of src/ as a stack, bottom first, and what each may include: the one home of
# the list, read by the include check (check_includes.cmake, in script mode too) and by the build's
# source lists that name the folders one by one (qor_layer_globs below).
include_guard(GLOBAL)

set(QOR_LAYERS platform base document storage bridge input camera editor ui overlay app)

# A folder includes its own headers and those of the folders it lists here, all below it; folders
# on one step (bridge and input, ui and overlay) don't include each other, except that the overlay
# shows what the menu is doing.
set(QOR_LAYER_INCLUDES_platform "")
set(QOR_LAYER_INCLUDES_base platform)
set(QOR_LAYER_INCLUDES_document platform base)
set(QOR_LAYER_INCLUDES_storage platform base document)
set(QOR_LAYER_INCLUDES_bridge platform base document storage)
set(QOR_LAYER_INCLUDES_input platform base document storage)
set(QOR_LAYER_INCLUDES_camera platform base document storage input)
set(QOR_LAYER_INCLUDES_editor platform base document storage bridge input camera)
set(QOR_LAYER_INCLUDES_ui platform base document storage bridge input camera editor)
set(QOR_LAYER_INCLUDES_overlay platform base document storage bridge input camera editor ui)
set(QOR_LAYER_INCLUDES_app platform base document storage bridge input camera editor ui overlay)

# The trees beside src/ that the include check covers: the simulated game and host, and the
# sandbox built on it. They see of src/ only the platform's interface, the headers of
# src/platform/ itself, and of its implementations only the hook tables through which the
# simulated host stands in for what Windows gives the posix build, and for the Windows clock.
set(QOR_OUTSIDE_TREES sim sandbox)
set(QOR_OUTSIDE_SRC_HEADERS platform/posix/sim_hooks.h platform/win32/sim_clock.h
  platform/win32/sim_input.h)

# qor_layer_globs(out root [EXCLUDE folder...] [EXTRA folder...]): the patterns root/FOLDER/*.cpp
# for the folders of the stack, bottom first, less those excluded, then the extra ones; for
# file(GLOB_RECURSE).
function(qor_layer_globs out root)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "" "EXCLUDE;EXTRA")
  set(folders ${QOR_LAYERS})
  if(arg_EXCLUDE)
    list(REMOVE_ITEM folders ${arg_EXCLUDE})
  endif()
  list(APPEND folders ${arg_EXTRA})
  list(TRANSFORM folders PREPEND "${root}/")
  list(TRANSFORM folders APPEND "/*.cpp")
  set(${out} ${folders} PARENT_SCOPE)
endfunction()
