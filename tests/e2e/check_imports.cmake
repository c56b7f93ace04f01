# Fails unless FILE is a PE32+ x86-64 image that imports only from Trovanel.dll and Windows' own
# libraries, and takes getPadState at run time rather than importing it. A missing -static, or a
# stray dependency, would leave the plug-in needing DLLs no game folder has.
#   cmake -DOBJDUMP=<x86_64-w64-mingw32-objdump> -DFILE=<QORMapEditor.asi> [-DTIMEOUT=<seconds>]
#     -P check_imports.cmake
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/deadline.cmake)

# Lower case. What the plug-in may need from Windows, and nothing that ships with a compiler.
set(system_dlls
  kernel32.dll kernelbase.dll ntdll.dll user32.dll gdi32.dll advapi32.dll shell32.dll ole32.dll
  oleaut32.dll shlwapi.dll winmm.dll ws2_32.dll msvcrt.dll ucrtbase.dll)
set(host_dll trovanel.dll)
# The host may lack these, so the plug-in looks them up by name.
set(run_time_lookups getPadState)

qor_run_timeout(limit)
execute_process(COMMAND ${OBJDUMP} -p ${FILE} OUTPUT_VARIABLE dump ERROR_VARIABLE errors
  RESULT_VARIABLE status ${limit})
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${OBJDUMP} -p ${FILE} failed: ${errors}")
endif()

set(faults "")
if(NOT dump MATCHES "file format pei-x86-64")
  string(APPEND faults "  not an x86-64 PE image\n")
endif()
if(NOT dump MATCHES "Magic[ \t]+020b[ \t]+\\(PE32\\+\\)")
  string(APPEND faults "  not PE32+\n")
endif()

string(REPLACE "\n" ";" lines "${dump}")
set(dll "")
set(imports_host FALSE)
foreach(line IN LISTS lines)
  if(line MATCHES "^[ \t]*DLL Name: (.+)$")
    string(STRIP "${CMAKE_MATCH_1}" name)
    string(TOLOWER "${name}" dll)
    if(dll STREQUAL host_dll)
      set(imports_host TRUE)
    elseif(NOT dll IN_LIST system_dlls AND NOT dll MATCHES "^api-ms-win-[a-z0-9-]+\\.dll$")
      string(APPEND faults "  imports ${name}, which is neither Trovanel.dll nor a Windows library\n")
    endif()
    message("imports ${name}")
  elseif(dll STREQUAL host_dll AND line MATCHES "^[ \t]+[0-9a-f]+[ \t]+[0-9]+[ \t]+([A-Za-z_][A-Za-z0-9_]*)")
    if(CMAKE_MATCH_1 IN_LIST run_time_lookups)
      string(APPEND faults "  imports ${CMAKE_MATCH_1} from Trovanel.dll instead of looking it up\n")
    endif()
  elseif(line MATCHES "^The Export Tables|^PE File Base Relocations")
    set(dll "")
  endif()
endforeach()
if(NOT imports_host)
  string(APPEND faults "  imports nothing from Trovanel.dll: the host's calls are not linked\n")
endif()

if(faults)
  message(FATAL_ERROR "${FILE}:\n${faults}")
endif()
message("${FILE}: PE32+ x86-64, imports only Trovanel.dll and Windows libraries")
