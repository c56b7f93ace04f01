cmake_minimum_required(VERSION 3.25)
# Fails when a file of src/ outside src/platform/posix and src/platform/win32 includes anything but
# a standard C++ header (<...>) or a project header ("...").  Run with -DSOURCE_DIR=<top of the tree>.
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
  if(rel MATCHES "^src/platform/(posix|win32)/")
    continue()
  endif()
  if(NOT rel MATCHES "\\.(h|hpp|cpp|cc|inl)$")
    continue()
  endif()
  file(STRINGS ${SOURCE_DIR}/${rel} lines REGEX "^[ \t]*#[ \t]*include")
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
      elseif(inc MATCHES "(^|/)(posix|win32)/")
        string(APPEND faults "  ${rel}: \"${inc}\" reaches into a platform implementation\n")
      endif()
    endif()
  endforeach()
endforeach()
if(faults)
  message(FATAL_ERROR "System headers in the portable core:\n${faults}")
endif()
