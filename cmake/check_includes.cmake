cmake_minimum_required(VERSION 3.25)
# Fails when a file of src/ outside src/platform/posix and src/platform/win32 includes anything but
# a standard C++ header (<...>) or a project header ("..."), and when a project header it includes
# lies in a folder that is not below its own in the stack.  Run with -DSOURCE_DIR=<top of the tree>.

# The stack, bottom first. A folder includes its own headers and those of the folders it lists;
# folders on one step (bridge and input, ui and overlay) don't include each other, except that the
# overlay shows what the menu is doing.
set(layer_platform "")
set(layer_base platform)
set(layer_document platform base)
set(layer_storage platform base document)
set(layer_bridge platform base document storage)
set(layer_input platform base document storage)
set(layer_camera platform base document storage input)
set(layer_editor platform base document storage bridge input camera)
set(layer_ui platform base document storage bridge input camera editor)
set(layer_overlay platform base document storage bridge input camera editor ui)
set(layer_app platform base document storage bridge input camera editor ui overlay)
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

file(GLOB_RECURSE sources RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/src/*)
set(faults "")
foreach(rel IN LISTS sources)
  if(NOT rel MATCHES "\\.(h|hpp|cpp|cc|inl)$")
    continue()
  endif()
  string(REGEX REPLACE "^src/([^/]+)/.*" "\\1" folder "${rel}")
  if(NOT DEFINED layer_${folder})
    string(APPEND faults "  ${rel}: the folder ${folder} has no place in the stack\n")
    continue()
  endif()
  file(STRINGS ${SOURCE_DIR}/${rel} lines REGEX "^[ \t]*#[ \t]*include")
  if(rel MATCHES "^src/platform/(posix|win32)/")
    # System headers are theirs to include; project headers still only from the platform.
    list(FILTER lines INCLUDE REGEX "\"")
  endif()
  foreach(line IN LISTS lines)
    if(line MATCHES "#[ \t]*include[ \t]*<([^>]+)>")
      if(NOT CMAKE_MATCH_1 IN_LIST standard_headers)
        string(APPEND faults "  ${rel}: <${CMAKE_MATCH_1}> is not a standard C++ header\n")
      endif()
    elseif(line MATCHES "#[ \t]*include[ \t]*\"([^\"]+)\"")
      set(inc ${CMAKE_MATCH_1})
      get_filename_component(dir ${SOURCE_DIR}/${rel} DIRECTORY)
      if(NOT EXISTS ${dir}/${inc} AND NOT EXISTS ${SOURCE_DIR}/src/${inc})
        string(APPEND faults "  ${rel}: \"${inc}\" is not a project header\n")
      elseif(inc MATCHES "(^|/)(posix|win32)/" AND NOT rel MATCHES "^src/platform/(posix|win32)/")
        string(APPEND faults "  ${rel}: \"${inc}\" reaches into a platform implementation\n")
      elseif(inc MATCHES "^([^/]+)/" AND EXISTS ${SOURCE_DIR}/src/${inc})
        set(target_folder ${CMAKE_MATCH_1})
        if(NOT target_folder STREQUAL folder AND NOT target_folder IN_LIST layer_${folder})
          string(APPEND faults "  ${rel}: ${folder} -> ${target_folder} (\"${inc}\") is not down the stack\n")
        endif()
      endif()
    endif()
  endforeach()
endforeach()
if(faults)
  message(FATAL_ERROR "Includes the stack does not allow:\n${faults}")
endif()
