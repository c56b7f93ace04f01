cmake_minimum_required(VERSION 3.25)
# Checks what the files of a tree include, and fails naming each include it refuses:
# - in src/, outside src/platform/posix and src/platform/win32, anything but a standard C++ header
#   (<...>) or a project header ("...");
# - in src/, a project header of a folder that is not below the file's own in the stack
#   (cmake/layers.cmake), or of a platform implementation;
# - in sim/ and sandbox/, a header of src/ but those of src/platform/ itself and the hook tables
#   that cmake/layers.cmake names (QOR_OUTSIDE_SRC_HEADERS);
# - anywhere, a quoted include that climbs (a ".." in its path): a header is named from the top of
#   its tree, so that the check sees which folder it comes from.
# Run with -DSOURCE_DIR=<top of the tree, holding src/ and perhaps sim/ and sandbox/>.
if(NOT SOURCE_DIR OR NOT IS_DIRECTORY "${SOURCE_DIR}/src")
  message(FATAL_ERROR "check_includes.cmake: -DSOURCE_DIR=<folder> must name a tree with src/ "
    "in it, not \"${SOURCE_DIR}\"")
endif()
include(${CMAKE_CURRENT_LIST_DIR}/layers.cmake)

set(standard_headers
  algorithm any array atomic barrier bit bitset cassert cctype cerrno cfenv cfloat charconv chrono
  cinttypes climits clocale cmath codecvt compare complex concepts condition_variable coroutine
  csetjmp csignal cstdarg cstddef cstdint cstdio cstdlib cstring ctime cuchar cwchar cwctype deque
  exception execution expected filesystem format forward_list fstream functional future
  initializer_list iomanip ios iosfwd iostream istream iterator latch limits list locale map memory
  memory_resource mutex new numbers numeric optional ostream queue random ranges ratio regex
  scoped_allocator semaphore set shared_mutex source_location span sstream stack stdexcept
  stop_token streambuf string string_view syncstream system_error thread tuple type_traits typeindex
  typeinfo unordered_map unordered_set utility valarray variant vector version)

set(faults "")
# The stack itself: each folder lists only folders below it.
set(below "")
foreach(folder IN LISTS QOR_LAYERS)
  foreach(listed IN LISTS QOR_LAYER_INCLUDES_${folder})
    if(NOT listed IN_LIST below)
      string(APPEND faults "  cmake/layers.cmake: ${folder} lists ${listed}, which is not below it\n")
    endif()
  endforeach()
  list(APPEND below ${folder})
endforeach()
set(sources_pattern "\\.(h|hpp|cpp|cc|inl)$")

# The quoted includes of the file `rel` (relative to SOURCE_DIR), each as it is written, into `out`;
# with `all`, the angle-bracket ones too, as <...>.
function(includes_of rel all out)
  file(STRINGS ${SOURCE_DIR}/${rel} lines REGEX "^[ \t]*#[ \t]*include")
  set(found "")
  foreach(line IN LISTS lines)
    if(line MATCHES "#[ \t]*include[ \t]*\"([^\"]+)\"")
      list(APPEND found "\"${CMAKE_MATCH_1}\"")
    elseif(all AND line MATCHES "#[ \t]*include[ \t]*<([^>]+)>")
      list(APPEND found "<${CMAKE_MATCH_1}>")
    endif()
  endforeach()
  set(${out} "${found}" PARENT_SCOPE)
endfunction()

# A fault when the quoted include `inc` of `rel` climbs; true in `out` when it did.
function(refuse_climbing rel inc out)
  set(${out} FALSE PARENT_SCOPE)
  if(NOT inc MATCHES "(^|/)\\.\\.(/|$)")
    return()
  endif()
  get_filename_component(dir ${SOURCE_DIR}/${rel} DIRECTORY)
  get_filename_component(target ${dir}/${inc} ABSOLUTE)
  file(RELATIVE_PATH target_rel ${SOURCE_DIR} ${target})
  set(how "")
  if(target_rel MATCHES "^(src|${tree_alternatives})/(.+)$")
    set(how ": name it from ${CMAKE_MATCH_1}/, \"${CMAKE_MATCH_2}\"")
  endif()
  set(faults "${faults}  ${rel}: \"${inc}\" climbs out of its folder (to ${target_rel})${how}\n"
    PARENT_SCOPE)
  set(${out} TRUE PARENT_SCOPE)
endfunction()
list(JOIN QOR_OUTSIDE_TREES "|" tree_alternatives)

# src/: the stack.
file(GLOB_RECURSE sources RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/src/*)
list(FILTER sources INCLUDE REGEX "${sources_pattern}")
foreach(rel IN LISTS sources)
  string(REGEX REPLACE "^src/([^/]+)/.*" "\\1" folder "${rel}")
  if(NOT folder IN_LIST QOR_LAYERS)
    string(APPEND faults "  ${rel}: the folder ${folder} has no place in the stack\n")
    continue()
  endif()
  # System headers are the platform implementations' to include; project headers still only from
  # the platform.
  set(all TRUE)
  if(rel MATCHES "^src/platform/(posix|win32)/")
    set(all FALSE)
  endif()
  includes_of(${rel} ${all} includes)
  get_filename_component(dir ${SOURCE_DIR}/${rel} DIRECTORY)
  foreach(written IN LISTS includes)
    string(REGEX REPLACE "^.(.*).$" "\\1" inc "${written}")
    if(written MATCHES "^<")
      if(NOT inc IN_LIST standard_headers)
        string(APPEND faults "  ${rel}: <${inc}> is not a standard C++ header\n")
      endif()
      continue()
    endif()
    refuse_climbing(${rel} "${inc}" climbed)
    if(climbed)
      continue()
    endif()
    if(NOT EXISTS ${dir}/${inc} AND NOT EXISTS ${SOURCE_DIR}/src/${inc})
      string(APPEND faults "  ${rel}: \"${inc}\" is not a project header\n")
    elseif(inc MATCHES "(^|/)(posix|win32)/" AND NOT rel MATCHES "^src/platform/(posix|win32)/")
      string(APPEND faults "  ${rel}: \"${inc}\" reaches into a platform implementation\n")
    elseif(inc MATCHES "^([^/]+)/" AND EXISTS ${SOURCE_DIR}/src/${inc})
      set(target_folder ${CMAKE_MATCH_1})
      if(NOT target_folder STREQUAL folder AND NOT target_folder IN_LIST
         QOR_LAYER_INCLUDES_${folder})
        string(APPEND faults
          "  ${rel}: ${folder} -> ${target_folder} (\"${inc}\") is not down the stack\n")
      endif()
    endif()
  endforeach()
endforeach()

# sim/ and sandbox/: their own headers and each other's, the system's, and of src/ only the
# platform's interface. A quoted include is looked for as the compiler does: beside the file,
# then from the top of each tree, src/ last.
foreach(tree IN LISTS QOR_OUTSIDE_TREES)
  if(NOT IS_DIRECTORY ${SOURCE_DIR}/${tree})
    continue()
  endif()
  file(GLOB_RECURSE sources RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/${tree}/*)
  list(FILTER sources INCLUDE REGEX "${sources_pattern}")
  foreach(rel IN LISTS sources)
    includes_of(${rel} FALSE includes)
    get_filename_component(dir ${SOURCE_DIR}/${rel} DIRECTORY)
    foreach(written IN LISTS includes)
      string(REGEX REPLACE "^.(.*).$" "\\1" inc "${written}")
      refuse_climbing(${rel} "${inc}" climbed)
      if(climbed OR EXISTS ${dir}/${inc})
        continue()
      endif()
      set(outside_header FALSE)
      foreach(other IN LISTS QOR_OUTSIDE_TREES)
        if(EXISTS ${SOURCE_DIR}/${other}/${inc})
          set(outside_header TRUE)
        endif()
      endforeach()
      if(outside_header)
        continue()
      endif()
      if(NOT EXISTS ${SOURCE_DIR}/src/${inc})
        string(APPEND faults "  ${rel}: \"${inc}\" is not a project header\n")
      elseif(inc MATCHES "^platform/[^/]+$" OR inc IN_LIST QOR_OUTSIDE_SRC_HEADERS)
        continue()
      elseif(inc MATCHES "^platform/")
        string(APPEND faults "  ${rel}: ${tree} -> src/platform (\"${inc}\") reaches into a "
          "platform implementation, beyond the hook tables of cmake/layers.cmake\n")
      else()
        string(REGEX MATCH "^[^/]+" target_folder "${inc}")
        string(APPEND faults "  ${rel}: ${tree} -> src/${target_folder} (\"${inc}\"): ${tree}/ reaches "
          "src/ only through src/platform/\n")
      endif()
    endforeach()
  endforeach()
endforeach()

if(faults)
  message(FATAL_ERROR "Includes the stack does not allow:\n${faults}")
endif()
