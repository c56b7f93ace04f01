# A case of a command-line tool's table of cases, "name|arguments|exit|stdout|stderr" with the
# arguments between commas, cut into the variables named: the arguments joined with | as
# tests/tools/run_tool.cmake takes them, the last two the regexes of stdout and stderr.
function(qor_tool_case case name arguments exit stdout stderr)
  string(REPLACE "|" ";" fields "${case}")
  list(GET fields 0 value)
  set(${name} "${value}" PARENT_SCOPE)
  list(GET fields 1 value)
  string(REPLACE "," "|" value "${value}")
  set(${arguments} "${value}" PARENT_SCOPE)
  list(GET fields 2 value)
  set(${exit} "${value}" PARENT_SCOPE)
  list(GET fields 3 value)
  set(${stdout} "${value}" PARENT_SCOPE)
  list(GET fields 4 value)
  set(${stderr} "${value}" PARENT_SCOPE)
endfunction()
