# Installs the release package of a Windows build as INSTALL.txt tells a player to, and plays it
# on the simulated game under Wine: the zip unpacked into a game folder that already holds the
# host, the model lists made with the tools' qor-tool.exe from files of names, a session that
# places a listed prop and saves the map, a second game folder without lists, and the uninstall.
#   cmake -DPACKAGE=<tools/package> -DBUILD=<build folder> -DOUT=<scratch folder>
#         -DVERSION=<editorVersion> -DSIM=<qor-sim.exe> -DHOST=<Trovanel.dll>
#         -DNAMES=<folder of KIND.names.txt> -DPLAYED=<script> -DWITHOUT_LISTS=<script>
#         -DWINE_RUN=... -DWINE=... [-DTIMEOUT=<seconds for all its runs>] -P play_install.cmake
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/deadline.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/wine-log.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/make_package.cmake)

set(faults "")
file(REMOVE_RECURSE ${OUT})
file(MAKE_DIRECTORY ${OUT}/game ${OUT}/bare-game ${OUT}/tools)
qor_make_package(${PACKAGE} ${BUILD} ${OUT}/zips ${VERSION} made)
set(zip ${OUT}/zips/QORMapEditor-${VERSION}.zip)
set(tools_zip ${OUT}/zips/QORMapEditor-tools-${VERSION}.zip)
if(NOT EXISTS ${tools_zip})
  message(FATAL_ERROR "no ${tools_zip}, whose qor-tool.exe makes the model lists:\n${made}")
endif()

# runWine(NAME WORKDIR OUTPUT_FILE PROGRAM ARGS...): PROGRAM under Wine, its stdout into
# OUTPUT_FILE; a fault unless it exits 0 with nothing but Wine's own lines on stderr. Through
# files: a Wine process started by the run would hold a pipe open.
function(runWine name workdir output)
  set(errors ${OUT}/${name}.stderr)
  foreach(attempt 1 2)
    qor_run_timeout(limit)
    execute_process(COMMAND ${WINE_RUN} ${WINE} ${ARGN} WORKING_DIRECTORY ${workdir}
      INPUT_FILE /dev/null OUTPUT_FILE ${output} ERROR_FILE ${errors} RESULT_VARIABLE status
      ${limit})
    # Killed by Wine's server after it ended (see wine-log.cmake): once more.
    if(NOT status STREQUAL qor_wine_killed)
      break()
    endif()
  endforeach()
  file(READ ${errors} err)
  qor_split_wine_log(err wine_log)
  if(NOT status EQUAL 0 OR NOT err STREQUAL "")
    file(READ ${output} out)
    qor_wine_log_tail(wine_log 40 tail)
    string(JOIN " " command ${ARGN})
    string(APPEND faults "${name}: ${command} exited ${status}\n"
      "--- stdout\n${out}--- stderr\n${err}${tail}")
    set(faults "${faults}" PARENT_SCOPE)
  endif()
endfunction()

# fileHash(PATH VAR): PATH's SHA-256, or "missing".
function(fileHash path var)
  set(hash missing)
  if(EXISTS ${path})
    file(SHA256 ${path} hash)
  endif()
  set(${var} ${hash} PARENT_SCOPE)
endfunction()

# The game folders hold the host as it was installed before the editor; the zip must bring
# nothing that replaces it.
foreach(game ${OUT}/game ${OUT}/bare-game)
  file(COPY_FILE ${HOST} ${game}/Trovanel.dll)
  qor_run_timeout(limit)
  execute_process(COMMAND ${CMAKE_COMMAND} -E tar xf ${zip} WORKING_DIRECTORY ${game}
    RESULT_VARIABLE status ${limit})
  fileHash(${game}/Trovanel.dll after)
  fileHash(${HOST} before)
  if(NOT status EQUAL 0 OR NOT after STREQUAL before)
    string(APPEND faults "unpacking ${zip} into ${game} failed (${status}) or changed "
      "Trovanel.dll\n")
  endif()
endforeach()
qor_run_timeout(limit)
execute_process(COMMAND ${CMAKE_COMMAND} -E tar xf ${tools_zip} WORKING_DIRECTORY ${OUT}/tools
  ${limit})
set(game ${OUT}/game)
set(data ${game}/QORMapEditor)
fileHash(${game}/QORMapEditor.asi packaged)

# qor-tool list KIND KIND.names.txt > QORMapEditor/KIND.txt, run where the names are. Each name
# line must come out as one model line.
set(listed_count 0)
foreach(kind props vehicles peds)
  runWine(list_${kind} ${NAMES} ${data}/${kind}.txt ${OUT}/tools/qor-tool.exe list ${kind}
    ${kind}.names.txt)
  file(STRINGS ${NAMES}/${kind}.names.txt names REGEX "^[^#]")
  file(STRINGS ${data}/${kind}.txt listed REGEX "^[^#]")
  list(LENGTH names names_of_kind)
  list(LENGTH listed listed_of_kind)
  if(NOT names_of_kind EQUAL listed_of_kind)
    string(APPEND faults "${kind}.txt lists ${listed_of_kind} models of ${names_of_kind} names\n")
  endif()
  math(EXPR listed_count "${listed_count} + ${listed_of_kind}")
endforeach()

# play(NAME GAME SCRIPT): the session in the game folder as installed, with nothing of the build
# copied in, and on the virtual clock so that no frame depends on how busy the machine is; its
# stdout into the variable NAME_out.
function(play name game script)
  runWine(${name} ${CMAKE_CURRENT_LIST_DIR} ${OUT}/${name}.stdout ${SIM} --script ${script}
    --game ${game} --installed --virtual-clock)
  file(READ ${OUT}/${name}.stdout out)
  set(${name}_out "${out}" PARENT_SCOPE)
  set(faults "${faults}" PARENT_SCOPE)
endfunction()

play(played ${game} ${PLAYED})
string(REPLACE "." "\\." version "${VERSION}")
foreach(line "\\[QOR\\] catalogue: ${listed_count} models \\("
    "\\[QOR\\] v${version} ready \\(game [0-9]+\\)")
  if(NOT played_out MATCHES "${line}")
    string(APPEND faults "the session's log has no line matching ${line}:\n${played_out}")
  endif()
endforeach()
# The package's plug-in is the one that ran, not the build's.
fileHash(${game}/QORMapEditor.asi played)
if(NOT played STREQUAL packaged)
  string(APPEND faults "the game folder's QORMapEditor.asi is not the package's after the run\n")
endif()
file(GLOB maps RELATIVE ${data}/Maps ${data}/Maps/*.xml)
if(NOT maps STREQUAL "untitled.xml")
  string(APPEND faults "QORMapEditor/Maps holds \"${maps}\", not the saved untitled.xml\n")
endif()

play(without_lists ${OUT}/bare-game ${WITHOUT_LISTS})

# Uninstalling: the .asi, the QORMapEditor folder and the INSTALL.txt unpacked beside them go,
# and the game folder is as the host left it. Whatever else the editor wrote there would stay.
foreach(folder ${game} ${OUT}/bare-game)
  file(REMOVE ${folder}/QORMapEditor.asi ${folder}/INSTALL.txt)
  file(REMOVE_RECURSE ${folder}/QORMapEditor)
  file(GLOB_RECURSE left RELATIVE ${folder} LIST_DIRECTORIES true ${folder}/*)
  if(NOT left STREQUAL "Trovanel.dll")
    string(APPEND faults "after uninstalling, ${folder} holds \"${left}\", not only Trovanel.dll\n")
  endif()
endforeach()

if(faults)
  message(FATAL_ERROR "${faults}--- tools/package said\n${made}")
endif()
message("${made}installed as INSTALL.txt says: ${listed_count} models listed, a prop placed and "
  "saved, the notice without lists, and nothing left after uninstalling")
