# Wine writes its own messages (WINEDEBUG, see wine.cmake) to the same stderr as the program it
# runs. The drivers of the Windows runs take them apart with these, so that checks see the
# program's output alone, and a run that failed can show what Wine said.

# How CMake reports a run whose process got SIGKILL. Under Wine the program's own end never looks
# like that (a crash ends with its exception code): Wine's server sends SIGKILL to a process
# whose Unix side is still alive about a second after its last thread ended, which a loaded
# machine can make it, and the exit code the program gave is lost on the way. The drivers run
# such a run once more.
set(qor_wine_killed "Subprocess killed")

# A line as Wine writes it with +timestamp,+pid: "12.345:0104:0108:trace:process:...". Another
# process of the run (a desktop process it started) may write one into the middle of a line of
# the program's, so they are taken wherever they begin.
set(qor_wine_line "[0-9]+\\.[0-9]+:[0-9a-f]+:[0-9a-f]+:(trace|warn|err|fixme):[^\n]*(\n|$)")

# Moves Wine's lines out of the text in the variable `qor_text` into the variable `qor_log`.
function(qor_split_wine_log qor_text qor_log)
  # Semicolons would split the list of matches: they are set aside while the lines are taken.
  string(ASCII 1 semicolon)
  string(REPLACE ";" "${semicolon}" all "${${qor_text}}")
  string(REGEX MATCHALL "${qor_wine_line}" lines "${all}")
  string(JOIN "" lines ${lines})
  string(REGEX REPLACE "${qor_wine_line}" "" all "${all}")
  string(REPLACE "${semicolon}" ";" all "${all}")
  string(REPLACE "${semicolon}" ";" lines "${lines}")
  if(NOT lines STREQUAL "" AND NOT lines MATCHES "\n$")
    string(APPEND lines "\n")
  endif()
  set(${qor_text} "${all}" PARENT_SCOPE)
  set(${qor_log} "${lines}" PARENT_SCOPE)
endfunction()

# The last lines, about `count`, of the Wine log in the variable `qor_log`, under a heading, into
# the variable `qor_out`; nothing for an empty log.
function(qor_wine_log_tail qor_log count qor_out)
  set(text "${${qor_log}}")
  set(heading "--- Wine's log")
  string(REGEX MATCHALL "\n" newlines "${text}")
  list(LENGTH newlines total)
  if(total GREATER count)
    # Cut by characters, then at a line's start: cheap however long the log.
    string(LENGTH "${text}" length)
    math(EXPR keep "${count} * 160")
    if(length GREATER keep)
      math(EXPR from "${length} - ${keep}")
      string(SUBSTRING "${text}" ${from} -1 text)
      string(FIND "${text}" "\n" first)
      math(EXPR first "${first} + 1")
      string(SUBSTRING "${text}" ${first} -1 text)
      set(heading "--- Wine's log, the end of its ${total} lines")
    endif()
  endif()
  if(text STREQUAL "")
    set(${qor_out} "" PARENT_SCOPE)
  else()
    set(${qor_out} "${heading}\n${text}" PARENT_SCOPE)
  endif()
endfunction()
