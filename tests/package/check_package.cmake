# Makes the release package of a Windows build with tools/package and looks into it as a player
# gets it: the entries of the zip, the plug-in's sections, imports and version resource (read by
# Windows itself, under Wine), INSTALL.txt, and the tools' zip when the build has qor-tool.exe.
#   cmake -DPACKAGE=<tools/package> -DBUILD=<build folder> -DOUT=<scratch folder>
#         -DVERSION=<editorVersion> -DGAME_BUILD=<known game build> -DOBJDUMP=<objdump>
#         -DTOOL_EXPECTED=<0|1> -DVERSION_INFO=<version_info.exe> -DWINE_RUN=... -DWINE=...
#         [-DTIMEOUT=<seconds for all its runs>] -P check_package.cmake
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/deadline.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/wine-log.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/make_package.cmake)

set(faults "")
file(REMOVE_RECURSE ${OUT})
file(MAKE_DIRECTORY ${OUT}/unpacked ${OUT}/tools)

qor_make_package(${PACKAGE} ${BUILD} ${OUT}/zips ${VERSION} made)
set(zip ${OUT}/zips/QORMapEditor-${VERSION}.zip)
if(NOT made MATCHES "made ${OUT}/zips/QORMapEditor-${VERSION}\\.zip \\([0-9]+ bytes\\)\n")
  string(APPEND faults "tools/package does not say what it made, with its size:\n${made}")
endif()

# The entries of `archive` against `expected`, exactly; unpacked into `folder`.
function(check_entries archive folder)
  qor_run_timeout(limit)
  execute_process(COMMAND ${CMAKE_COMMAND} -E tar tf ${archive} OUTPUT_VARIABLE listing
    RESULT_VARIABLE status ${limit})
  string(REGEX REPLACE "\n$" "" listing "${listing}")
  string(REPLACE "\n" ";" entries "${listing}")
  set(expected ${ARGN})
  list(SORT entries)
  list(SORT expected)
  if(NOT status EQUAL 0 OR NOT entries STREQUAL expected)
    string(REPLACE ";" "\n  " have "${entries}")
    string(REPLACE ";" "\n  " want "${expected}")
    set(faults "${faults}${archive} holds\n  ${have}\nnot exactly\n  ${want}\n" PARENT_SCOPE)
  endif()
  qor_run_timeout(limit)
  execute_process(COMMAND ${CMAKE_COMMAND} -E tar xf ${archive} WORKING_DIRECTORY ${folder} ${limit})
endfunction()

# The plug-in, its data folder with only the folders the editor uses (no settings, favourites,
# maps or model lists of the simulated game), and INSTALL.txt; nothing of the simulated host.
check_entries(${zip} ${OUT}/unpacked QORMapEditor.asi INSTALL.txt QORMapEditor/
  QORMapEditor/Maps/ QORMapEditor/Maps/Autoload/)
set(asi ${OUT}/unpacked/QORMapEditor.asi)

# Stripped: the build's own file keeps its debug data, which shows the check can see it.
foreach(file ${asi} ${BUILD}/plugin/QORMapEditor.asi)
  qor_run_timeout(limit)
  execute_process(COMMAND ${OBJDUMP} -h ${file} OUTPUT_VARIABLE sections RESULT_VARIABLE status
    ${limit})
  string(REGEX MATCHALL "\\.debug_[a-z_]+" debug "${sections}")
  if(NOT status EQUAL 0)
    string(APPEND faults "${OBJDUMP} -h ${file} failed\n")
  elseif(file STREQUAL asi AND debug)
    string(APPEND faults "the packaged plug-in keeps its debug sections: ${debug}\n")
  elseif(NOT file STREQUAL asi AND NOT debug)
    string(APPEND faults "the build's plug-in has no debug sections left to strip\n")
  endif()
endforeach()

# What it needs of Windows, which every game machine has, and the host; nothing of a compiler's.
set(allowed KERNEL32.dll msvcrt.dll USER32.dll Trovanel.dll)
qor_run_timeout(limit)
execute_process(COMMAND ${OBJDUMP} -p ${asi} OUTPUT_VARIABLE dump ${limit})
string(REGEX MATCHALL "DLL Name: [^\n]+" names "${dump}")
string(REPLACE "DLL Name: " "" names "${names}")
foreach(name IN LISTS names)
  if(NOT name IN_LIST allowed)
    string(APPEND faults "the packaged plug-in imports ${name}, not one of ${allowed}\n")
  endif()
endforeach()
if(NOT "Trovanel.dll" IN_LIST names)
  string(APPEND faults "the packaged plug-in imports nothing from Trovanel.dll\n")
endif()

# The version resource as Windows reads it from the unpacked file. Through a file: a Wine
# process started by the run would hold a pipe open.
set(output ${OUT}/version_info.out)
qor_run_timeout(limit)
execute_process(COMMAND ${WINE_RUN} ${WINE} ${VERSION_INFO} ${asi} INPUT_FILE /dev/null
  OUTPUT_FILE ${output} ERROR_FILE ${output} RESULT_VARIABLE status ${limit})
file(READ ${output} shown)
qor_split_wine_log(shown wine_log)
string(REPLACE "\r" "" shown "${shown}")
set(want "CompanyName: QOR Map Editor
FileDescription: QOR Map Editor, the in-game map editor plug-in
FileVersion: ${VERSION}
InternalName: QORMapEditor
OriginalFilename: QORMapEditor.asi
ProductName: QOR Map Editor
ProductVersion: ${VERSION}
GameBuild: ${GAME_BUILD}
Comments: made for game build ${GAME_BUILD}
fixed file version: ${VERSION}.0
fixed product version: ${VERSION}.0
file type: dll
translation: 0x0409 1200
")
if(NOT status EQUAL 0 OR NOT shown STREQUAL want)
  qor_wine_log_tail(wine_log 40 tail)
  string(APPEND faults "the version resource reads (exit ${status})\n${shown}not\n${want}${tail}")
endif()

# The players' texts end their lines as Windows does, every one of them.
function(check_windows_lines path)
  # As bytes: file(READ) in text takes the carriage returns away.
  file(READ ${path} content HEX)
  string(REGEX MATCHALL ".." bytes "${content}")
  set(previous "")
  set(bad FALSE)
  foreach(byte IN LISTS bytes)
    if((byte STREQUAL "0a" AND NOT previous STREQUAL "0d") OR
       (previous STREQUAL "0d" AND NOT byte STREQUAL "0a"))
      set(bad TRUE)
      break()
    endif()
    set(previous ${byte})
  endforeach()
  if(bad OR previous STREQUAL "0d")
    get_filename_component(name ${path} NAME)
    set(faults "${faults}${name} has a line that does not end in CR LF\n" PARENT_SCOPE)
  endif()
endfunction()

check_windows_lines(${OUT}/unpacked/INSTALL.txt)
file(READ ${OUT}/unpacked/INSTALL.txt install)
foreach(list props.txt vehicles.txt peds.txt)
  if(NOT install MATCHES "${list}")
    string(APPEND faults "INSTALL.txt does not name the model list ${list}\n")
  endif()
endforeach()

set(tools_zip ${OUT}/zips/QORMapEditor-tools-${VERSION}.zip)
if(TOOL_EXPECTED)
  if(EXISTS ${tools_zip})
    check_entries(${tools_zip} ${OUT}/tools qor-tool.exe README-tools.txt)
    check_windows_lines(${OUT}/tools/README-tools.txt)
  else()
    string(APPEND faults "the build has qor-tool.exe, but no ${tools_zip} was made\n")
  endif()
elseif(EXISTS ${tools_zip} OR NOT made MATCHES "QORMapEditor-tools-${VERSION}\\.zip not made\n")
  string(APPEND faults "without qor-tool.exe the tools' zip is neither left out nor said to be\n")
endif()

if(faults)
  message(FATAL_ERROR "${faults}--- tools/package said\n${made}")
endif()
message("${made}the package holds what a player needs and nothing else")
